#include "Controllers/NBPrefController.h"
#include "Controllers/NBPrefController_Model.h"

#include "BWPreferences.h"
#include "PreferencesFixture.h"

class PrefModelSettingsTest : public PreferencesFixture
{
};

// What the user chose reaches the model while the preferences are installed
// as its settings, and the model's defaults return when they go.
TEST_F(PrefModelSettingsTest, InstalledPreferencesAreTheModelsSettings)
{
    BWPreferences store;
    NBPrefController preferences(store);
    preferences.setBackupCount(2);
    preferences.setBackupFrequency(4);
    preferences.setFileIconSize(64);
    preferences.setAutoLists(false);
    preferences.setDefaultTabWidth(228600);
    preferences.setShowPageBreaks(true);
    preferences.setPageFooter(true);
    preferences.setMarginLeft(914400);
    {
        const NBPrefModelSettings installed(preferences);
        const NBModelSettings &settings = ModelSettings();
        EXPECT_EQ(&settings, static_cast<const NBModelSettings *>(&installed));
        EXPECT_EQ(settings.backupCount(), 2u);
        EXPECT_EQ(settings.backupFrequency(), 4);
        EXPECT_EQ(settings.fileIconSize(), 64u);
        EXPECT_FALSE(settings.autoLists());
        EXPECT_EQ(settings.defaultTabWidth(), 228600);
        EXPECT_EQ(settings.defaultFontName(), preferences.defaultFont().family());

        const NBPrintPreferences print = installed.printPreferences();
        EXPECT_TRUE(print.showPageBreaks);
        EXPECT_TRUE(print.pageFooter);
        EXPECT_EQ(print.marginLeft, 914400);
        // The footer holds a line of 9-point text and a little room.
        EXPECT_GT(print.footerHeight, 9.0);
        EXPECT_LT(print.footerHeight, 20.0);
    }
    const NBModelSettings defaults;
    EXPECT_EQ(ModelSettings().backupCount(), defaults.backupCount());
    EXPECT_TRUE(ModelSettings().autoLists());
}
