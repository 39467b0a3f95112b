#pragma once

#include "Model/NBModelSettings.h"
#include "Model/NBSyncPreferences.h"
#include "Model/NBPageLayout.h"

#include <QFont>

class NBPrefController;

// The printed page footer's font: the user's font at 9 points; its height:
// that font's line height plus 2 points.
QFont PageFooterFont(QFont userFont);
double PageFooterHeight(const QFont &userFont);

// The preferences as the model reads them. The model lies below the interface
// and asks for its settings through these two interfaces; the application
// installs this at launch so that what the user chose reaches the notes,
// backups and page breaks, rather than the model's built-in defaults.
class NBPrefModelSettings final : public NBModelSettings, public NBPrintPreferencesSource
{
public:
    // Installs itself as the model's settings and print preferences until destroyed.
    explicit NBPrefModelSettings(const NBPrefController &preferences);
    ~NBPrefModelSettings() override;
    NBPrefModelSettings(const NBPrefModelSettings &) = delete;
    NBPrefModelSettings &operator=(const NBPrefModelSettings &) = delete;

    uint64_t backupCount() const override;
    int32_t backupFrequency() const override;
    bool showDefaultTags() const override;
    int32_t commandNumFunction() const override;
    int64_t lastRunVersion() const override;
    uint64_t fileIconSize() const override;
    uint64_t defaultLinkSize() const override;
    QString defaultFontName() const override;
    double defaultFontSize() const override;
    Kolor defaultColor() const override;
    Kolor floaterBackgroundKolor() const override;
    int32_t defaultTabWidth() const override;
    bool allowDarkMode() const override;
    bool darkAppearance() const override;
    bool autoLists() const override;
    bool smartLinks() const override;
    bool checkSpelling() const override;
    bool correctSpelling() const override;
    QString shortcutForFkey(uint32_t index) const override;
    bool autoCalculate() const override;
    bool RPNCalculator() const override;
    bool useDegrees() const override;
    bool allowScientific() const override;
    int32_t significantDigits() const override;
    int32_t dropOption() const override;
    bool dropAsIcon() const override;
    bool importFileIcons() const override;
    bool useFilePreview() const override;
    bool newTextBorder() const override;
    bool newTextDate() const override;
    DateTextOptions dateTextOptions() const override;
    bool preferWebPages() const override;
    bool preferPDFImages() const override;
    bool singlePagePDFAsImage() const override;
    int32_t pdfImportOption() const override;
    int64_t pdfScale() const override;
    int32_t pdfInterval() const override;
    QSizeF defaultSizeForNoteType(int32_t noteType) const override;

    NBPrintPreferences printPreferences() const override;

private:
    const NBPrefController &m_preferences;
    // The printed page footer's height: the line height of the user's font at
    // 9 points plus 2, measured once.
    double m_footerHeight;
};

// The sync's one preference, kept with the user's others: whether a simple
// sync asks before one copy replaces the other. Installed for the model
// until destroyed.
class NBPrefSyncPreferences final : public NBSyncPreferences
{
public:
    explicit NBPrefSyncPreferences(NBPrefController &preferences);
    ~NBPrefSyncPreferences() override;
    NBPrefSyncPreferences(const NBPrefSyncPreferences &) = delete;
    NBPrefSyncPreferences &operator=(const NBPrefSyncPreferences &) = delete;

    bool suppressSimpleSyncWarning() const override;
    void setSuppressSimpleSyncWarning(bool suppress) override;

private:
    NBPrefController &m_preferences;
};
