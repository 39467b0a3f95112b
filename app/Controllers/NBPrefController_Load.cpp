/*
 * Fills the controller's members from the preference store and puts defaults in place of many
 * absent or unusable values. loadPreferences reads the flags from a table, then calls loadColors,
 * loadNumbers and loadTexts, and takes the date options last. A safe start matters to loadNumbers,
 * which then skips the stored folders and workbench state. Some defaults are written here, while
 * other members simply keep the value they had when their key is absent.
 */
#include "Controllers/NBPrefController.h"
#include "Controllers/NBPrefController_Encodings.h"
#include "Model/NBNote.h"

#include "BWFavoriteColorManager.h"
#include "BWPreferences.h"
#include "BWWindowTabManager.h"
#include "BWXmlDecoder.h"
#include "bwFileSupportCore.h"
#include "bwFonts.h"
#include "bwGeometryText.h"
#include "bwKolorString.h"
#include "bwLog.h"
#include "properties/fontNames.h"

#include <QLocale>

namespace {

constexpr Kolor kWhite{255, 255, 255, 100};
constexpr Kolor kBlack{0, 0, 0, 100};
constexpr Kolor kDefaultPdfBackground{192, 192, 192, 100};
constexpr Kolor kDefaultTitleRow{230, 230, 230, 100};
constexpr Kolor kDefaultGutter{0, 0, 0, 10};
constexpr double kDefaultFontSize = 12.0;
constexpr char16_t kDefaultBookmark = u'\u2691';

// A stored zoom: the rule of "hfquilo.globalZoom" keeps 0 (off); not a number
// counts as out of range.
double ReadZoom(float stored, bool zeroAllowed)
{
    // A value out of range is reset rather than clamped: 1.5 is kept, but 4.5 becomes 1.0 and not
    // 4.0. A zero stays 0.0 where it is allowed and becomes 1.0 elsewhere.
    const bool inRange = zeroAllowed ? stored >= 0.0f && stored <= 4.0f : stored > 0.0f && stored <= 4.0f;
    return inRange ? double(stored) : 1.0;
}

// The folder of a stored locator, when it is found and may be written to.
QString ReadFolder(const BWPreferences &store, const QString &key)
{
    // The result is empty for an absent locator, for one that does not verify and for a folder
    // that cannot be written to, so callers cannot tell these cases apart.
    std::optional<BWFileLocator> locator = store.locatorForKey(key);
    if (!locator || !locator->verify(nullptr) || !CanWriteToFolder(locator->path()))
        return QString();
    return locator->path();
}

// A stored border style: the name of its record, which must begin with a
// "border" element that has one.
std::optional<QString> BorderStyleName(const QString &record)
{
    const std::unique_ptr<BWXmlDecoder> decoder = BorderStyleDecoder(record);
    if (!decoder)
        return std::nullopt;
    const QString name = decoder->stringAttributeForTag(u"name");
    // Tests for null and not for empty, so a name that is present but empty is accepted.
    if (name.isNull())
        return std::nullopt;
    return name;
}

std::optional<NBTemplate> TemplateFromValue(const QVariant &value)
{
    // The stored type decides the format: a string is read as XML and a map as a dictionary.
    // Anything else, including the invalid value of an absent key, means no template.
    if (value.typeId() == QMetaType::QString)
        return NBTemplate::initWithXml(value.toString());
    if (value.typeId() == QMetaType::QVariantMap)
        return NBTemplate::initWithDict(value.toMap());
    return std::nullopt;
}

} // namespace

void NBPrefController::loadPreferences(bool safeStart)
{
    for (const FlagRow &row : flagRows()) {
        const QString key = QString::fromLatin1(row.key);
        // The row holds a pointer to a member, so one loop fills all the flags in the table. The
        // row's default picks the reader, because a flag that starts as true needs one that
        // answers yes for an absent key.
        this->*row.member = row.defaultValue ? m_store.defaultYesBoolForKey(key) : m_store.boolForKey(key);
    }
    loadColors();
    loadNumbers(safeStart);
    loadTexts();
    m_dateTextOptions = DateTextOptions::stored(m_store);
}

void NBPrefController::loadColors()
{
    BWFavoriteColorManager::loadColors(m_store, QStringLiteral("hfquilo.favoriteColors"));
    const BWPreferences &store = m_store;
    m_defaultFont = store.fontForKey(QStringLiteral("hfquilo.font")).value_or(DefaultUserFontOfSize(kDefaultFontSize));
    IndexOfFont(m_defaultFont.family());

    // These colours are held twice, as a Kolor and as the BWColor made from it. Setting both in
    // one place keeps them equal, and code that changes one must change the other.
    const auto readPair = [&store](const char *key, Kolor defaultKolor, Kolor &kolor, BWColor &color) {
        kolor = store.kolorForKey(QString::fromLatin1(key), defaultKolor);
        color = ColorFromKolor(kolor);
    };
    readPair("hfquilo.color", kWhite, m_backgroundKolor, m_backgroundColor);
    readPair("hfquilo.fontColor", kBlack, m_defaultKolor, m_defaultColor);
    readPair("hfquilo.frameColor", kDefaultCasingKolor, m_casingKolor, m_casingColor);
    readPair("hfquilo.floaterBG", kWhite, m_floaterBackgroundKolor, m_floaterBackgroundColor);
    readPair("hfquilo.pdfBackground", kDefaultPdfBackground, m_pdfBackgroundKolor, m_pdfBackgroundColor);
    readPair("hfquilo.titleRowColor", kDefaultTitleRow, m_titleRowKolor, m_titleRowColor);
    readPair("hfquilo.gutterColor", kDefaultGutter, m_gutterKolor, m_gutterColor);

    // Without a stored colour both members keep their values and the stored index is not read at
    // all. That matters because index 0 is itself a standard section colour.
    if (store.objectForKey(QStringLiteral("hfquilo.sectionColor")).isValid()) {
        m_defaultSectionKolor = store.kolorForKey(QStringLiteral("hfquilo.sectionColor"));
        m_defaultSectionColorIndex = store.integerForKey(QStringLiteral("hfquilo.sectionColorIndex"));
    }
    m_sectionColorScheme = int32_t(store.integerForKey(QStringLiteral("hfquilo.sectionColorScheme")));
    // The colour and its converted twin are replaced together, or both stay as they are when the
    // key is absent.
    if (store.objectForKey(QStringLiteral("hfquilo.navHighlightColor")).isValid()) {
        m_navHighlightKolor = store.kolorForKey(QStringLiteral("hfquilo.navHighlightColor"));
        m_navHighlightColor = ColorFromKolor(m_navHighlightKolor);
    }

    // At most eight stored highlights; the defaults fill the rest.
    m_highlights = defaultHighlights();
    const QVariantList stored = store.mutableArrayForKey(QStringLiteral("hfquilo.highlights"));
    // The smaller count bounds both lists: with three stored entries, slots 0 to 2 are replaced
    // and the others keep their defaults.
    for (qsizetype i = 0; i < std::min<qsizetype>(stored.size(), kHighlightCount); ++i) {
        // An entry of the wrong type is passed over and its slot keeps the default, so later
        // entries do not move up.
        BW_ASSERT(stored[i].typeId() == QMetaType::QVariantMap, "Not a dictionary", continue);
        const QVariantMap entry = stored[i].toMap();
        m_highlights[size_t(i)] = {entry.value(QStringLiteral("name")).toString(),
                                   KolorFromString(entry.value(QStringLiteral("color")).toString())};
    }
    m_mostRecentHighlight = store.kolorForKey(QStringLiteral("hfquilo.mostRecentHighlight"));
    // The fallback is the second highlight, so this has to come after m_highlights is filled.
    if (!KolorIsValid(m_mostRecentHighlight))
        m_mostRecentHighlight = m_highlights[1].kolor;

    m_fillKolor = store.kolorForKey(QStringLiteral("hfquilo.drawFill"));
    m_lineKolor = store.kolorForKey(QStringLiteral("hfquilo.drawLine"), kBlack);
    const float lineWidth = store.floatForKey(QStringLiteral("hfquilo.drawWidth"));
    // A width of 0 stands for the default of 1.0, so a zero width cannot be kept through this key.
    m_lineWidth = lineWidth == 0.0f ? 1.0 : double(lineWidth);
}

void NBPrefController::loadNumbers(bool safeStart)
{
    const BWPreferences &store = m_store;
    const auto integer = [&store](const char *key) { return store.integerForKey(QString::fromLatin1(key)); };
    // A stored number, or the default when it is absent.
    const auto integerOr = [&store](const char *key, int64_t absent) {
        // The marker tells an absent number from a stored 0: a stored search order of 0 stays 0,
        // while an absent one becomes 3.
        const int64_t value = store.integerForKeyIfPresent(QString::fromLatin1(key));
        return value == kPreferenceNotFound ? absent : value;
    };
    // A stored number whose 0 means the default.
    const auto nonZeroOr = [&integer](const char *key, int64_t zero) {
        // Use this only where 0 is not a meaningful setting: a stored count of 0 recent pages
        // comes back as 10.
        const int64_t value = integer(key);
        return value == 0 ? zero : value;
    };

    m_countOfRecentPages = uint64_t(nonZeroOr("hfquilo.recentPages", 10));
    // The ordinary zoom may not be 0, whereas the global and help zooms below may.
    m_zoomValue = ReadZoom(store.floatForKey(QStringLiteral("hfquilo.zoom")), false);
    m_globalZoom = ReadZoom(store.floatForKey(QStringLiteral("hfquilo.globalZoom")), true);
    m_helpZoom = ReadZoom(store.floatForKey(QStringLiteral("hfquilo.helpZoom")), true);
    const int64_t ruleLine = integer("hfquilo.rules");
    // Values from 0 to 8 are kept; -1 or 9 becomes 0.
    m_ruleLine = ruleLine >= 0 && ruleLine <= 8 ? int32_t(ruleLine) : 0;

    m_videoSizeIndex = uint64_t(integer("hfquilo.video"));
    m_preferredAudioGuid = store.stringForKey(QStringLiteral("hfquilo.audioInput"));
    m_preferredVideoGuid = store.stringForKey(QStringLiteral("hfquilo.videoInput"));
    // A safe start leaves both paths as they were and does no checks on the folders.
    if (!safeStart) {
        m_recordingPath = ReadFolder(store, QStringLiteral("hfquilo.recordingPath"));
        m_openNoteFilePath = ReadFolder(store, QStringLiteral("hfquilo.openNotePath"));
    }

    m_searchString = store.stringForKey(QStringLiteral("hfquilo.searchString"));
    m_replaceString = store.stringForKey(QStringLiteral("hfquilo.replaceString"));
    m_searchTagGuid = store.stringForKey(QStringLiteral("hfquilo.searchTag"));
    m_searchStartDate = DayIndex(integer("hfquilo.searchStartDate2"));
    m_searchEndDate = DayIndex(integer("hfquilo.searchEndDate2"));
    m_searchScope = int32_t(integer("hfquilo.searchScope"));
    m_searchSort = int32_t(integerOr("hfquilo.searchSort", 3));

    const QVariant printInfo = store.objectForKey(QStringLiteral("hfquilo.printInfo"));
    // Only a byte array is decoded. A value of another type, or data that PrintInfoFromData turns
    // down, ends in the default layout, so m_printInfo is set either way.
    m_printInfo = (printInfo.typeId() == QMetaType::QByteArray ? PrintInfoFromData(printInfo.toByteArray())
                                                              : std::nullopt)
                      .value_or(DefaultPrintInfo());
    m_printScope = int32_t(integer("hfquilo.printScope"));
    // The rectangle is just a carrier for four margins: x is left, y is top, width is right and
    // height is bottom. Text that does not parse leaves the margins unchanged.
    if (const std::optional<QRectF> margins = ExactRectFromText(store.stringForKey(QStringLiteral("hfquilo.printMargins")))) {
        m_marginLeft = measure(margins->x());
        m_marginTop = measure(margins->y());
        m_marginRight = measure(margins->width());
        m_marginBottom = measure(margins->height());
    }

    // Count and frequency are taken over only when backupSet is true; otherwise the members keep
    // their values. A stored frequency of 1 is turned into 3.
    if (store.boolForKey(QStringLiteral("hfquilo.backupSet"))) {
        m_backupCount = uint64_t(integer("hfquilo.backupCount"));
        m_backupFrequency = int32_t(integer("hfquilo.backupFrequency"));
        if (m_backupFrequency == 1)
            m_backupFrequency = 3;
    }

    m_tabOverride = integerOr("hfquilo.tabOverride", kPreferenceNotFound);
    if (m_tabOverride == kPreferenceNotFound) {
        // Presence is read apart from the value because absent and false lead to different
        // results: an absent or true oneWindow gives 2, a stored false gives 0. Only true also
        // forces the scratchpad open.
        const bool oneWindowStored = store.objectForKey(QStringLiteral("hfquilo.oneWindow")).isValid();
        const bool oneWindow = store.boolForKey(QStringLiteral("hfquilo.oneWindow"));
        m_tabOverride = !oneWindowStored || oneWindow ? 2 : 0;
        if (oneWindow)
            m_forceScratchpadOpen = true;
    }
    // Passed on after the fallback above, so that the tab manager gets the final value and not the
    // marker for an absent key.
    BWWindowTabManager::sharedInstance().setTabOverride(int32_t(m_tabOverride));
    for (int group = 0; group < kFavoriteLinkGroups; ++group) {
        // Emptied first, because the loop below appends and a second load would otherwise double
        // the links. Entries that are not maps are dropped.
        m_favoriteLinks[size_t(group)].clear();
        const QVariantList stored = store.mutableArrayForKey(QStringLiteral("hfquilo.favoriteLinks%1").arg(group));
        for (const QVariant &link : stored) {
            if (link.typeId() == QMetaType::QVariantMap)
                m_favoriteLinks[size_t(group)].append(link);
        }
    }

    m_dropOption = int32_t(integer("hfquilo.importOption"));
    m_commandNumFunction = int32_t(integer("hfquilo.cmdNumFun"));
    m_defaultSubscript = measure(integer("hfquilo.defaultSub4"));
    m_pictureScale = uint64_t(integer("hfquilo.pictureScale"));
    m_fileIconSize = uint64_t(nonZeroOr("hfquilo.iconSize", 128));
    m_defaultLinkSize = uint64_t(nonZeroOr("hfquilo.linkSize", 12));
    m_floatingNoteNumber = uint64_t(integer("hfquilo.floatingNote"));
    m_defaultTabWidth = measure(nonZeroOr("hfquilo.defaultTab", 457200));
    const int64_t digits = integer("hfquilo.significantDigits");
    // From 1 to 25 digits are accepted; 0 or 26 gives 6.
    m_significantDigits = digits >= 1 && digits <= 25 ? uint64_t(digits) : 6;
    // The locale decides only when no unit is stored; integerOr keeps a stored unit even if it is
    // 0.
    const int32_t localeUnits = QLocale().measurementSystem() == QLocale::MetricSystem ? kUnitCentimetres : kUnitInches;
    m_defaultUnits = int32_t(integerOr("hfquilo.defaultUnits", localeUnits));
    m_favoriteLinkOpenMask = uint64_t(integerOr("hfquilo.favoriteLinkOpenMask", 0xFF));

    // Both cases ignore the stored workbench state and open it, with function 0 on a safe start
    // and 2 otherwise. m_lastRunVersion must hold its value before this method runs.
    if (safeStart || m_lastRunVersion <= 3) {
        m_workbenchOpen = true;
        m_workbenchFunction = safeStart ? 0 : 2;
    } else {
        m_workbenchOpen = store.boolForKey(QStringLiteral("hfquilo.workbench"));
        m_workbenchFunction = int32_t(integer("hfquilo.workbenchIndex"));
    }
    m_formatOpenStatus = store.mutableDictForKey(QStringLiteral("hfquilo.openStatus"));

    // A true extractPDF wins over the numbered option and gives 1; the number is read only when it
    // is false.
    m_pdfImportOption = store.boolForKey(QStringLiteral("hfquilo.extractPDF")) ? 1 : int32_t(integer("hfquilo.pdfImport"));
    m_pdfScale = nonZeroOr("hfquilo.pdfScale", 100);
    m_pdfInterval = measure(integer("hfquilo.pdfInterval"));
}

void NBPrefController::loadTexts()
{
    const BWPreferences &store = m_store;
    const QVariantList shortcuts = store.mutableArrayForKey(QStringLiteral("hfquilo.shortcuts"));
    // The length is tested before the entry is read, so a short list is not overrun. All slots are
    // assigned, which clears texts from an earlier load where the list has none.
    for (qsizetype i = 0; i < kShortcutCount; ++i)
        m_shortcuts[size_t(i)] = i < shortcuts.size() && shortcuts[i].typeId() == QMetaType::QString
                                     ? shortcuts[i].toString()
                                     : QString();

    // The second key is consulted only when the first is absent. A value that is present under the
    // first key but cannot be read gives no template and does not fall back.
    QVariant storedTemplate = store.objectForKey(QStringLiteral("hfquilo.defaultTemplate3"));
    if (!storedTemplate.isValid())
        storedTemplate = store.objectForKey(QStringLiteral("hfquilo.defaultTemplate"));
    m_defaultTemplate = TemplateFromValue(storedTemplate);
    m_templateOpenFlags = store.mutableDictForKey(QStringLiteral("hfquilo.templateFlags"));

    const QVariantList sizes = store.mutableArrayForKey(QStringLiteral("hfquilo.defaultSizes"));
    for (qsizetype i = 0; i < kNoteTypeSlots; ++i) {
        // A slot past the end of the list, or one whose text does not parse, gets a size of 0 by
        // 0, so a stored list shorter than kNoteTypeSlots is no error.
        const std::optional<QSizeF> size = i < sizes.size() ? ExactSizeFromText(sizes[i].toString()) : std::nullopt;
        m_defaultNoteSizes[size_t(i)] = size.value_or(QSizeF(0, 0));
    }

    const QString bookmark = store.stringForKey(QStringLiteral("hfquilo.bookmark"));
    // The test for empty has to come first, as front() needs at least one character.
    m_bookmarkCharacter = bookmark.isEmpty() ? kDefaultBookmark : bookmark.front().unicode();

    // Cleared because the loop appends. Records without a readable name are left out, while the
    // others are kept whole and in stored order; SortedPlace relies on that order being ascending
    // by name.
    m_noteBorderStyles.clear();
    for (const QVariant &record : store.mutableArrayForKey(QStringLiteral("hfquilo.noteBorders"))) {
        if (record.typeId() != QMetaType::QString)
            continue;
        if (const std::optional<QString> name = BorderStyleName(record.toString()))
            m_noteBorderStyles.push_back({*name, record.toString()});
    }
    // The point (-1, -1) stands for no stored position: firstTimeSetup moves the window only when
    // both coordinates are above zero.
    m_prefPanelPosition = ExactPointFromText(store.stringForKey(QStringLiteral("hfquilo.prefPosition"))).value_or(QPointF(-1, -1));
}
