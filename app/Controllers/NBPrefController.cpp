/*
 * Holds the user's preferences in memory and passes some of them on to the text engine.
 * Construction loads the values from the store, derives flags from the note sizes, sets the
 * engine's global settings and keeps a copy of the dictionary read. Later changes touch members
 * only: updateLumaret must run again before the engine sees them, and writeIfChanged compares the
 * store's dictionary with that copy before it writes.
 */
#include "Controllers/NBPrefController.h"
#include "Controllers/NBPrefWindow.h"

#include "BWArrayString.h"
#include "BWKernel.h"
#include "BWPreferences.h"
#include "NotificationCenter.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "layout/formatLine.h"
#include "properties/fontNames.h"
#include "properties/property.h"
#include "styles/style.h"

bool g_safeStart = false;

namespace {

// The values the text engine keeps fixed, whatever the preferences say.
constexpr float kCheckboxSize = 14.0f;
constexpr float kCheckboxShift = 2.0f;
constexpr float kTextMarginWidth = 12.0f;

NBPrefController *g_installed = nullptr;

} // namespace

NBPrefController &NBPrefController::sharedInstance()
{
    // An installed controller wins, and while one is installed the shared one is not even made by
    // this call.
    if (g_installed)
        return *g_installed;
    // g_safeStart is read once, when this line first runs; changing it afterwards has no effect on
    // the shared controller.
    static NBPrefController *const controller = new NBPrefController(BWPreferences::sharedInstance(), g_safeStart);
    return *controller;
}

void NBPrefController::installShared(NBPrefController *controller)
{
    g_installed = controller;
}

NBPrefController::NBPrefController(BWPreferences &store, bool safeStart)
    : m_store(store), m_safeStart(safeStart)
{
    m_lastRunVersion = readLastRunVersion();
    loadPreferences(safeStart);
    deriveFromNoteSizes();

    // These are globals, so constructing any controller, not just the shared one, sets them again.
    g_checkboxSize = kCheckboxSize;
    g_checkboxShift = kCheckboxShift;
    g_lumaretConfig.richTextImport = 1;
    g_lumaretConfig.textMargins = 1;
    g_lumaretConfig.textMarginWidth = kTextMarginWidth;
    g_lumaretConfig.lineBreaks = 1;
    // Copies members into the engine's settings, so it has to come after loadPreferences.
    updateLumaret();

    // True for a first run as well, where the version found is 0.
    if (m_lastRunVersion < 4)
        m_forceScratchpadOpen = true;

    // What was read is written back unless this run changes it; what was
    // read is also what "unchanged" means for writeIfChanged.
    if (const std::optional<QVariantMap> &read = m_store.openDict()) {
        // When there is no dictionary to read, m_lastWritten stays empty, and the first
        // writeIfChanged writes as soon as the store's dictionary holds any key.
        m_store.setObjects(*read);
        m_lastWritten = *read;
    }
}

// The store's "hfquilo.lastRunVersion", else the version whose marker the
// user defaults hold (3, 2 or 1), else 0.
int64_t NBPrefController::readLastRunVersion() const
{
    const int64_t stored = m_store.integerForKey(QStringLiteral("hfquilo.lastRunVersion"));
    if (stored != 0)
        return stored;
    const BWAppDelegate *delegate = BWKernel::appDelegate();
    const QVariantMap defaults = delegate ? delegate->userDefaults() : QVariantMap();
    // The newest marker is tested first, because the defaults may hold several: with both
    // "hfquilo.run" and "hfquilo.run3" present the answer is 3.
    if (defaults.contains(QStringLiteral("hfquilo.run3")))
        return 3;
    if (defaults.contains(QStringLiteral("hfquilo.run2")))
        return 2;
    if (defaults.contains(QStringLiteral("hfquilo.run")))
        return 1;
    return 0;
}

bool NBPrefController::writeIfChanged()
{
    // Setters don't touch the store, so the members must be put into its dictionary before the
    // comparison.
    savePreferences();
    const QVariantMap &writing = m_store.writingDict();
    if (writing == m_lastWritten)
        return false;
    m_store.finishWriting();
    m_lastWritten = writing;
    return true;
}

void NBPrefController::deriveFromNoteSizes()
{
    // For a QSizeF, isNull means that width and height are both 0. A default-constructed one is -1
    // by -1 and would count here as a size that is set. For slot 8 the width alone decides: 300 by
    // 0 makes m_textHasDefaultWidth true.
    m_mayScalePicture = m_defaultNoteSizes[4].isNull();
    m_mayScalePDF = m_defaultNoteSizes[6].isNull();
    m_textHasDefaultWidth = m_defaultNoteSizes[8].width() != 0;
}

QSizeF NBPrefController::defaultSizeForNoteType(int32_t noteType) const
{
    BW_ASSERT(noteType >= 0 && noteType < kNoteTypeSlots, "Bad note type", return QSizeF());
    return m_defaultNoteSizes[size_t(noteType)];
}

void NBPrefController::setDefaultSize(const QSizeF &size, int32_t noteType)
{
    BW_ASSERT(noteType >= 0 && noteType < kNoteTypeSlots, "Bad note type", return);
    m_defaultNoteSizes[size_t(noteType)] = size;
    // Keeps the three derived flags in step with the sizes.
    deriveFromNoteSizes();
}

std::optional<QString> NBPrefController::shortcutForFkey(uint32_t index) const
{
    if (index >= kShortcutCount)
        return std::nullopt;
    // A slot without text gives an empty string, which callers must tell apart from the none
    // returned for index 12 and above.
    return m_shortcuts[index];
}

void NBPrefController::setExpand(bool expanded, const QString &templateGroup)
{
    m_templateOpenFlags.insert(templateGroup, expanded);
}

bool NBPrefController::marginsSet() const
{
    // Four zero margins mean "not set", so a user's choice of zero on all sides can't be told from
    // no choice.
    return m_marginLeft != 0 || m_marginTop != 0 || m_marginRight != 0 || m_marginBottom != 0;
}

void NBPrefController::setShowTitleDate(bool value)
{
    m_showTitleDate = value;
    // Posted after the value is stored, so that a handler reading showTitleDate gets the new one.
    // It goes out even if the value is the same as before.
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.pageBreak"));
}

void NBPrefController::clearPrefHistory()
{
    // The search scope, the sort order and m_ignoreCase are not reset here.
    m_floatingNoteNumber = 0;
    m_searchString.clear();
    m_replaceString.clear();
    m_searchTagGuid.clear();
    m_searchStartDate = 0;
    m_searchEndDate = 0;
    m_wholeWords = false;
    m_searchTags = false;
    m_searchUseModDate = false;
}

void NBPrefController::updateLumaret()
{
    LumaretConfig &config = g_lumaretConfig;
    config.bookmarkCharacter = m_bookmarkCharacter;
    config.click3SelectLine = m_click3SelectLine;
    config.copyHtml = m_copyHtml;
    config.smartLinks = m_smartLinks;
    config.thickInsertionPoint = m_thickInsertionPoint;
    config.enterKeyJumps = m_enterKeyJumps;
    config.textSubstitution = m_textSubstitution;
    config.gutterKolor = m_gutterKolor;
    config.openFileLinks = m_openFileLinks;
    config.plainPaste = m_plainPaste;
    config.preferBuiltinImporter = m_preferBuiltinImporter;
    config.plainEmail = m_plainEmail;
    config.shrinkWithArrows = m_shrinkWithArrows;
    config.smartCopyPaste = m_smartCopyPaste;
    config.smartQuotes = m_smartQuotes;
    config.solidTitleRow = m_solidTitleRow;
    config.titleRowKolor = m_titleRowKolor;
    config.distanceUnit = m_defaultUnits;
    config.allowDarkMode = m_allowDarkMode;
    config.suppressContextKey = m_suppressContextKey;
}

void NBPrefController::updateLumaretTextDefaults()
{
    LumaretDoc *styles = g_prefDoc;
    if (!styles || !styles->styles || styles->styles->count() == 0)
        return;
    StyleEntry first = StyleEntryAt(styles, 0);
    // A paragraph style keeps its characters in its second record.
    uint32_t &characters = first.propType == uint32_t(kPropPara) ? first.secondFormatting : first.firstFormatting;
    // The changes below are made to this local record; the style is switched to them only once an
    // index for the record is known.
    PropertyRecord record = StoredRecordAt(styles, characters);
    BW_ASSERT(record.propType == kPropChar, "Not a character record", return);
    record.props.charProps.fontIndex = uint16_t(IndexOfFont(m_defaultFont.family()));
    // pointSizeF is -1 for a font sized in pixels, and the style then keeps its size. The record
    // counts in quarter points: 12 points are stored as 48 and 10.5 as 42.
    if (m_defaultFont.pointSizeF() > 0)
        record.props.charProps.quarto = int16_t(m_defaultFont.pointSizeF() * 4);
    record.props.charProps.textKolor = m_defaultKolor;
    const uint32_t index = IndexForProperties(styles, record);
    if (index != kNoPropertyIndex) {
        // This is a reference into the local entry, so the assignment changes the entry that the
        // next line puts back at index 0.
        characters = index;
        styles->styles->replaceEntryAtIndex(0, &first);
    }
    // Sent also when no index was found and the style stayed as it was.
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("lmb.stylePropChange"));
}

const std::array<NBHighlight, kHighlightCount> &NBPrefController::defaultHighlights()
{
    // Built on the first call; later calls return the same array.
    static const std::array<NBHighlight, kHighlightCount> highlights{{
        {QStringLiteral("Blue"), Kolor(169, 171, 255, 100)},
        {QStringLiteral("Yellow"), Kolor(255, 244, 68, 100)},
        {QStringLiteral("Red"), Kolor(255, 93, 89, 100)},
        {QStringLiteral("Orange"), Kolor(255, 204, 47, 100)},
        {QStringLiteral("Green"), Kolor(99, 255, 98, 100)},
        {QStringLiteral("Brown"), Kolor(207, 133, 70, 100)},
        {QStringLiteral("Purple"), Kolor(242, 150, 255, 100)},
        {QStringLiteral("Gray"), Kolor(209, 209, 209, 100)},
    }};
    return highlights;
}
