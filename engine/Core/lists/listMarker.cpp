#include "lists/listMarker.h"

#include "BWArrayCP.h"
#include "bwFormatString.h"
#include "bwLog.h"
#include "knots/knot.h"
#include "lists/list.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"

#include <algorithm>
#include <array>

// The per-level runs of the list last counted, after its entries up to
// nextIndex. Markers are mostly asked in paragraph order (a layout pass, a
// drawing), so each marker only counts the entries since the one before.
struct ListCountMemo
{
    const BWArrayCP *cache = nullptr;
    int32_t listFirstCp = kNoCp;
    uint64_t entries = 0;  // the cache's count when it was counted
    uint64_t nextIndex = 0;
    std::array<int32_t, kListLevels> run{};
};

const char *const __numberFormatStrings[kNumberFormatCount] = {
    "Arabic (1)",      "ROMAN (I)",           "roman (i)",           "LETTER (A)",
    "letter (a)",      "Ordinal (1st)",       "Ordinal text (first)", "Cardinal text (one)",
    "Symbols (*)",     "Hexadecimal",         "Octal",               "Binary",
};

namespace {

const char *const kNumberDirectives[kNumberFormatCount] = {
    "%,d", "%R", "%r", "%L", "%l", "%i", "%>I", "%>a", "%z", "%x", "%o", "%b",
};

// The level value of a paragraph's style: 1 to 9 for "list 1" to "list 9", else 0.
uint32_t LevelValue(LumaretDoc *document, const PropertyRecord &paragraph)
{
    if (paragraph.propType != kPropPara)
        return 0;
    const uint32_t styleId = StyleEntryAt(document, paragraph.props.paraProps.styleIndex).styleId;
    return styleId >= kFirstListStyleId && styleId <= kLastListStyleId ? styleId - (kFirstListStyleId - 1) : 0;
}

// The index of the last entry at or before cp; kBWNotFound when there is none.
uint64_t LastEntryAtOrBefore(const BWArrayCP *cache, int32_t cp)
{
    uint64_t after = cache->indexOfCpAfter(cp + 1);
    if (after == kBWNotFound)
        after = cache->count();
    return after == 0 ? kBWNotFound : after - 1;
}

// Makes the cache hold exactly one entry per paragraph start of the list from
// listFirstCp + 1 on, each with its paragraph's level value.
bool RecountLevels(LumaretDoc *document, Pane *pane, BWArrayCP *cache, int32_t listFirstCp,
                   int32_t listLimit)
{
    uint64_t index = cache->indexOfCpAfter(listFirstCp + 1);
    if (index == kBWNotFound)
        return false;
    int32_t cp = listFirstCp + 1;
    while (cp < listLimit - 1) {
        DocRange paragraph;
        PropertyRecord record;
        FetchParaProps(document, pane, cp, &paragraph, &record);
        const uint32_t value = LevelValue(document, record);
        while (index < cache->count() && cache->cpAtIndex(index) < cp)
            cache->deleteEntryAtIndex(index);
        if (index < cache->count() && cache->cpAtIndex(index) == cp)
            cache->replaceEntryAtIndex(index, &value);
        else if (!cache->insertEntry(&value, index, cp))
            return false;
        ++index;
        BW_ASSERT(paragraph.limitCp > cp, "Bad paragraph range", return false);
        cp = paragraph.limitCp;
    }
    while (index < cache->count() && cache->cpAtIndex(index) < listLimit)
        cache->deleteEntryAtIndex(index);
    return true;
}

thread_local ListCountMemo *t_passMemo = nullptr;
// Outside a pass: an edit that changes the cache's entries changes their
// count or flags the list for a recount, which starts the memo afresh.
thread_local ListCountMemo t_standingMemo;

// The counter of each level for the paragraph whose cache entry is at index:
// every earlier paragraph of the list at the level counts, up to the last
// shallower one. Counted forward from where the memo stands: an entry at
// level v adds one to run[v] and starts every deeper level afresh, so run[k]
// is the number of items at k since the last shallower one.
std::array<int32_t, kListLevels> CountLevels(ListCountMemo &memo, const BWArrayCP *cache, uint64_t index,
                                             int32_t listFirstCp, uint32_t level)
{
    if (memo.cache != cache || memo.listFirstCp != listFirstCp || memo.entries != cache->count()
        || memo.nextIndex > index + 1) {
        memo = ListCountMemo{cache, listFirstCp, cache->count(), cache->indexOfCpAfter(listFirstCp + 1), {}};
        if (memo.nextIndex == kBWNotFound)
            memo.nextIndex = cache->count();
    }
    for (; memo.nextIndex <= index && memo.nextIndex < cache->count(); ++memo.nextIndex) {
        const uint32_t value = cache->valueAt<uint32_t>(memo.nextIndex);
        if (value == 0 || value > kListLevels)
            continue;
        ++memo.run[value - 1];
        std::fill(memo.run.begin() + value, memo.run.end(), 0);
    }
    std::array<int32_t, kListLevels> counters;
    counters.fill(1);
    for (uint32_t k = 0; k <= level && k < uint32_t(kListLevels); ++k)
        counters[k] = std::max(1, memo.run[k]);
    return counters;
}

}  // namespace

ListCountPass::ListCountPass() : m_memo(std::make_unique<ListCountMemo>()), m_outer(t_passMemo)
{
    t_passMemo = m_memo.get();
}

ListCountPass::~ListCountPass()
{
    t_passMemo = m_outer;
}

QString FormattedNumberString(int32_t number, int32_t format)
{
    if (number < 0 || format < 0 || format >= kNumberFormatCount)
        return QStringLiteral("");
    return FormatString(QString::fromLatin1(kNumberDirectives[format]), number);
}

QString ListEntryMarker(LumaretDoc *document, Pane *pane, BWArrayCP *levelCache,
                        int32_t paragraphCp, int32_t listFirstCp, uint32_t level,
                        const ListProperties &list)
{
    BW_ASSERT(level < uint32_t(kListLevels), "Bad list level", return QString());
    std::array<ListMarker, kListLevels> markers;
    std::copy(std::begin(list.markers), std::end(list.markers), markers.begin());
    if (markers[0].markerType == kMarkerInherit)
        markers[0] = {kMarkerNumber, 0, 0, u'.'};
    for (int i = 1; i < kListLevels; ++i) {
        if (markers[i].markerType == kMarkerInherit)
            markers[i] = markers[i - 1];
    }
    bool showAll = list.showAllLevels != 0;
    bool numbered = false;
    for (const ListMarker &marker : markers) {
        if (marker.markerType == kMarkerCheckbox)
            showAll = false;
        else if (marker.markerType == kMarkerNumber)
            numbered = true;
        else if (marker.markerType == kMarkerPicture) {
            BW_ASSERT_FAILED("Pictures not yet implemented");
            return QString();
        }
    }
    const ListMarker &marker = markers[level];
    if (marker.markerType == kMarkerCheckbox)
        return QString();
    if (!showAll && (marker.markerType == kMarkerCharacter || !numbered))
        return QString(QChar(marker.prefix));

    std::array<int32_t, kListLevels> counters;
    counters.fill(1);
    if (numbered) {
        const int32_t listLimit = KnotLimitCp(document, listFirstCp);
        // A document's cache is made with the first list it counts.
        if (!levelCache) {
            if (!document->listLevelCache)
                MakeTable(document->listLevelCache, 20, document->documentLength, BWArrayCP::kShiftAtEdit);
            levelCache = document->listLevelCache;
        }
        BW_ASSERT(listLimit != kNoCp && levelCache, "List not countable", return QString());
        const int32_t at = std::max(paragraphCp, listFirstCp + 1);
        ListCountMemo &memo = t_passMemo ? *t_passMemo : t_standingMemo;
        uint64_t entry = LastEntryAtOrBefore(levelCache, at);
        if (ListRecountFlag(document, listFirstCp) || entry == kBWNotFound
            || levelCache->cpAtIndex(entry) <= listFirstCp) {
            SetListRecountFlag(document, listFirstCp, false);
            memo = ListCountMemo();
            if (!RecountLevels(document, pane, levelCache, listFirstCp, listLimit))
                return QString();
            entry = LastEntryAtOrBefore(levelCache, at);
        }
        if (entry != kBWNotFound)
            counters = CountLevels(memo, levelCache, entry, listFirstCp, level);
    }

    QString text;
    const uint32_t lowest = showAll ? 0 : level;
    for (uint32_t k = level + 1; k-- > lowest;) {
        const ListMarker &shown = markers[k];
        QString piece;
        if (shown.markerType == kMarkerNumber) {
            if (shown.prefix)
                piece += QChar(shown.prefix);
            piece += FormattedNumberString(counters[k], shown.numberFormat);
            if (shown.suffix)
                piece += QChar(shown.suffix);
            else if (k < level && markers[k + 1].markerType == kMarkerNumber)
                piece += u'.';
        } else {
            piece = QChar(shown.markerType == kMarkerCharacter ? shown.prefix : char16_t(0x2022));
        }
        text.prepend(piece);
    }
    return text;
}

ListProperties ShownListLevels(ListProperties list)
{
    ListMarker *markers = list.markers;
    if (markers[0].markerType == kMarkerInherit)
        markers[0] = ListMarker{kMarkerNumber, 0, 0, u'.'};
    for (int level = 1; level < kListLevels; ++level) {
        if (markers[level].markerType == kMarkerInherit)
            markers[level] = markers[level - 1];
    }
    return list;
}
