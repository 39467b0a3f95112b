/*
 * Stands between the model and the preferences controller: an object here registers itself for the
 * model to find, then answers most questions by asking the controller at that moment, so a changed
 * preference shows at the next call. The exceptions are the footer height, measured once in the
 * constructor, and the dark appearance, read from a global. A second, smaller object does the same
 * for the sync and can also write. Both hold the controller by reference, so it must outlive them,
 * and both withdraw their registration when destroyed.
 */
#include "Controllers/NBPrefController_Model.h"

#include "Controllers/NBPrefController.h"

#include "bwAppearance.h"
#include "bwKolor.h"

#include <QFontMetricsF>

namespace {

constexpr double kFooterFontSize = 9;
constexpr double kFooterExtraHeight = 2;

} // namespace

// Works on its own copy of the font, so the caller's font keeps its size while family, weight and
// slant carry over.
QFont PageFooterFont(QFont userFont)
{
    userFont.setPointSizeF(kFooterFontSize);
    return userFont;
}

// Uses line spacing, which includes the gap to a next line, not just ascent plus descent. If the 9
// point font has a line spacing of 11.5, the result is 13.5.
double PageFooterHeight(const QFont &userFont)
{
    return QFontMetricsF(PageFooterFont(userFont)).lineSpacing() + kFooterExtraHeight;
}

// The footer is measured in the initialiser list, before the body registers the object, so the
// model cannot ask for print preferences while the height is unset. Font metrics need a running Qt
// GUI application, so construct this after it.
NBPrefModelSettings::NBPrefModelSettings(const NBPrefController &preferences)
    : m_preferences(preferences), m_footerHeight(PageFooterHeight(preferences.defaultFont()))
{
    SetModelSettings(this);
    SetPrintPreferencesSource(this);
}

NBPrefModelSettings::~NBPrefModelSettings()
{
    // Withdraws in the reverse order of the constructor. The registrations are cleared without a
    // look at who holds them, so keep to one live instance at a time.
    SetPrintPreferencesSource(nullptr);
    SetModelSettings(nullptr);
}

uint64_t NBPrefModelSettings::backupCount() const { return m_preferences.backupCount(); }
int32_t NBPrefModelSettings::backupFrequency() const { return m_preferences.backupFrequency(); }
bool NBPrefModelSettings::showDefaultTags() const { return m_preferences.showDefaultTags(); }
int32_t NBPrefModelSettings::commandNumFunction() const { return m_preferences.commandNumFunction(); }
int64_t NBPrefModelSettings::lastRunVersion() const { return m_preferences.lastRunVersion(); }
uint64_t NBPrefModelSettings::fileIconSize() const { return m_preferences.fileIconSize(); }
uint64_t NBPrefModelSettings::defaultLinkSize() const { return m_preferences.defaultLinkSize(); }
QString NBPrefModelSettings::defaultFontName() const { return m_preferences.defaultFont().family(); }
// Qt gives -1 here for a font whose size was set in pixels, so the default font has to carry a
// point size.
double NBPrefModelSettings::defaultFontSize() const { return m_preferences.defaultFont().pointSizeF(); }
// The controller hands out its own colour type; this and the floater background are converted to
// the model's Kolor on the way.
Kolor NBPrefModelSettings::defaultColor() const { return KolorFromColorCore(m_preferences.defaultColor()); }
Kolor NBPrefModelSettings::floaterBackgroundKolor() const
{
    return KolorFromColorCore(m_preferences.floaterBackgroundColor());
}
int32_t NBPrefModelSettings::defaultTabWidth() const { return m_preferences.defaultTabWidth(); }
bool NBPrefModelSettings::allowDarkMode() const { return m_preferences.allowDarkMode(); }
// Tells whether the interface is dark now, not what the user permits; the latter is allowDarkMode.
bool NBPrefModelSettings::darkAppearance() const { return g_darkMode; }
bool NBPrefModelSettings::autoLists() const { return m_preferences.autoLists(); }
bool NBPrefModelSettings::smartLinks() const { return m_preferences.smartLinks(); }
bool NBPrefModelSettings::checkSpelling() const { return m_preferences.checkSpelling(); }
bool NBPrefModelSettings::correctSpelling() const { return m_preferences.correctSpelling(); }
// Where the controller has no shortcut for the index, the model gets a null string instead of an
// empty optional.
QString NBPrefModelSettings::shortcutForFkey(uint32_t index) const
{
    return m_preferences.shortcutForFkey(index).value_or(QString());
}
bool NBPrefModelSettings::autoCalculate() const { return m_preferences.autoCalculate(); }
bool NBPrefModelSettings::RPNCalculator() const { return m_preferences.RPNCalculator(); }
bool NBPrefModelSettings::useDegrees() const { return m_preferences.useDegrees(); }
bool NBPrefModelSettings::allowScientific() const { return m_preferences.allowScientific(); }
int32_t NBPrefModelSettings::significantDigits() const { return int32_t(m_preferences.significantDigits()); }
int32_t NBPrefModelSettings::dropOption() const { return m_preferences.dropOption(); }
bool NBPrefModelSettings::dropAsIcon() const { return m_preferences.dropAsIcon(); }
bool NBPrefModelSettings::importFileIcons() const { return m_preferences.importFileIcons(); }
bool NBPrefModelSettings::useFilePreview() const { return m_preferences.useFilePreview(); }
bool NBPrefModelSettings::newTextBorder() const { return m_preferences.newTextBorder(); }
bool NBPrefModelSettings::newTextDate() const { return m_preferences.newTextDate(); }
DateTextOptions NBPrefModelSettings::dateTextOptions() const { return m_preferences.dateTextOptions(); }
bool NBPrefModelSettings::preferWebPages() const { return m_preferences.preferWebPages(); }
bool NBPrefModelSettings::preferPDFImages() const { return m_preferences.preferPDFImages(); }
bool NBPrefModelSettings::singlePagePDFAsImage() const { return m_preferences.singlePagePDFAsImage(); }
int32_t NBPrefModelSettings::pdfImportOption() const { return m_preferences.pdfImportOption(); }
int64_t NBPrefModelSettings::pdfScale() const { return m_preferences.pdfScale(); }
int32_t NBPrefModelSettings::pdfInterval() const { return m_preferences.pdfInterval(); }
QSizeF NBPrefModelSettings::defaultSizeForNoteType(int32_t noteType) const
{
    return m_preferences.defaultSizeForNoteType(noteType);
}

// Builds a fresh value at each call, so altered margins count from the next call on. Only
// footerHeight comes from this object.
NBPrintPreferences NBPrefModelSettings::printPreferences() const
{
    NBPrintPreferences print;
    print.marginLeft = m_preferences.marginLeft();
    print.marginRight = m_preferences.marginRight();
    print.marginTop = m_preferences.marginTop();
    print.marginBottom = m_preferences.marginBottom();
    print.pageFooter = m_preferences.pageFooter();
    print.footerHeight = m_footerHeight;
    print.showPageBreaks = m_preferences.showPageBreaks();
    return print;
}

NBPrefSyncPreferences::NBPrefSyncPreferences(NBPrefController &preferences) : m_preferences(preferences)
{
    SetSyncPreferences(this);
}

NBPrefSyncPreferences::~NBPrefSyncPreferences()
{
    SetSyncPreferences(nullptr);
}

bool NBPrefSyncPreferences::suppressSimpleSyncWarning() const
{
    return m_preferences.suppressSimpleSyncWarning();
}

// Needs the non-const controller reference this class holds, unlike the model settings above. The
// change goes to the controller; nothing is written to a file here.
void NBPrefSyncPreferences::setSuppressSimpleSyncWarning(bool suppress)
{
    m_preferences.setSuppressSimpleSyncWarning(suppress);
}
