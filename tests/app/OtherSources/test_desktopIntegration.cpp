#include "OtherSources/desktopIntegration.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <gtest/gtest.h>

// The program's icon as its windows carry it, and Qt's own texts in the
// user's language.

namespace desktopIntegrationTests {

// Every size the build draws is compiled in: the windows' icon needs no SVG
// plug-in.
TEST(DesktopIntegration, TheProgramIconHasEverySizeTheBuildDraws)
{
    const QList<QSize> sizes = ProgramIcon().availableSizes();
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256})
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
}

// Qt's texts (a dialog's buttons) follow the locale when Qt's translations
// for it are installed; a locale without them leaves them English.
TEST(DesktopIntegration, QtsOwnTextsFollowTheLocale)
{
    const QString german = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
    if (!QFileInfo::exists(german))
        GTEST_SKIP() << "Qt's translations (qt6-translations-l10n) are not installed";
    QTranslator *translator = InstallQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::German));
    ASSERT_NE(translator, nullptr);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));

    EXPECT_EQ(InstallQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Latin)), nullptr);
}

} // namespace desktopIntegrationTests
