#include "layout/lineCache.h"

#include "BWArrayCP.h"
#include "bwAppearance.h"
#include "document/tableOf.h"
#include "draw/selectionColours.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "layout/rowCells.h"
#include "tables/table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kCachedFormat = kFormatDraft | kFormatKeepRuns;

// A pane keeps the lines in its view and this many more (scrolling back and forth).
constexpr uint64_t kSpareLines = 128;

constexpr uint64_t kNoKnotCount = UINT64_MAX;

// Everything outside the text that a line's runs are formatted under, pane-wide.
struct FormatContext
{
    int32_t width = 0;
    float zoom = 0;
    std::array<unsigned char, sizeof(DisplayOptions)> options{};
    uint32_t displayIndex = 0;
    uint8_t printing = 0;
    uint8_t flashing = 0;
    uint8_t darkMode = 0;
    uint8_t selectLineEnds = 0;
    uint8_t active = 0;
    uint8_t suppressInvisibles = 0;
    uint8_t lineEditor = 0;
    uint8_t locked = 0;
    int32_t docType = 0;
    int32_t highlight = 0;
    uint32_t documentBackground = 0;
    float checkboxSize = 0;
    float checkboxShift = 0;
    // What date, time and reference fields show.
    int64_t printDate = 0;
    uint32_t printTime = 0;
    uint8_t suppressPageNumbers = 0;
    std::array<unsigned char, sizeof(DocProperties)> docProps{};

    bool operator==(const FormatContext &) const = default;
};

FormatContext CurrentContext(LumaretDoc *document, Pane *pane, int32_t width)
{
    FormatContext context;
    LumaretHost *host = CurrentLumaretHost();
    context.width = width;
    context.zoom = pane->zoomValue;
    std::memcpy(context.options.data(), &pane->displayOptions, sizeof(DisplayOptions));
    context.displayIndex = pane->displayIndex;
    context.printing = pane->printing;
    context.flashing = pane->flashing;
    context.darkMode = g_darkMode && g_lumaretConfig.allowDarkMode;
    context.selectLineEnds = g_lumaretConfig.selectLineEnds;
    context.active = document->active;
    context.suppressInvisibles = document->suppressInvisibles;
    context.lineEditor = document->lineEditor;
    context.locked = host && host->IsDocumentLocked(document);
    context.docType = document->docType;
    context.highlight = ShouldHighlightSelection(document, pane);
    if (context.darkMode && host)
        context.documentBackground = host->DocumentBackgroundKolor(document, pane).value();
    context.checkboxSize = g_checkboxSize;
    context.checkboxShift = g_checkboxShift;
    context.printDate = document->printDate;
    context.printTime = document->printTime;
    context.suppressPageNumbers = g_suppressVarPageNum;
    std::memcpy(context.docProps.data(), &document->docProps, sizeof(DocProperties));
    return context;
}

// What of the selection a line's runs show: its ends as seen from the line
// (clamped just outside it, relative to its first cp), or whole in dark mode,
// where the selection also splits the runs after the line's end.
struct SelectionFootprint
{
    uint32_t frameIndex = 0;
    int32_t units = 0;
    int32_t first = 0;
    int32_t limit = 0;

    bool operator==(const SelectionFootprint &) const = default;
};

SelectionFootprint FootprintOfSelection(const Pane &pane, const FormatLineState &line)
{
    const SelectState &selection = pane.selectState;
    SelectionFootprint footprint;
    footprint.frameIndex = selection.frameIndex;
    footprint.units = selection.units;
    const int32_t low = line.firstCp - 1;
    const int32_t high = line.limitCp + 1;
    if (line.darkMode) {
        footprint.first = selection.firstCp - line.firstCp;
        footprint.limit = selection.limitCp - line.firstCp;
    } else {
        footprint.first = std::clamp(selection.firstCp, low, high) - line.firstCp;
        footprint.limit = std::clamp(selection.limitCp, low, high) - line.firstCp;
    }
    return footprint;
}

uint64_t Mix(uint64_t hash, int64_t value)
{
    hash ^= static_cast<uint64_t>(value) + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    return hash;
}

// The find matches that meet the line (clamped to it) and the spelling errors
// that the formatter reads from its first cp (the one that holds it up to the
// first after its end), relative to the line's first cp.
uint64_t FootprintOfMarks(const LumaretDoc *document, const FormatLineState &line)
{
    uint64_t hash = 0;
    const int32_t low = line.firstCp - 1;
    const int32_t high = line.limitCp + 1;
    if (const BWArrayCP *finds = document->findLocations; finds && finds->count() > 0) {
        uint64_t index = finds->indexOfCpSafe(low);
        if (index == kBWNotFound)
            index = 0;
        for (; index < finds->count() && finds->cpAtIndex(index) <= high; ++index) {
            const int32_t first = finds->cpAtIndex(index);
            const int32_t limit = first + static_cast<int32_t>(finds->valueAt<uint32_t>(index));
            if (limit < low)
                continue;
            hash = Mix(Mix(hash, std::clamp(first, low, high) - line.firstCp),
                       std::clamp(limit, low, high) - line.firstCp);
        }
    }
    hash = Mix(hash, -1);
    if (const BWArrayCP *errors = document->spellingLocations; errors && errors->count() > 0) {
        uint64_t index = errors->indexOfCpSafe(line.firstCp);
        if (index == kBWNotFound)
            index = 0;
        for (; index < errors->count(); ++index) {
            const int32_t first = errors->cpAtIndex(index);
            hash = Mix(Mix(hash, first - line.firstCp), errors->valueAt<uint32_t>(index));
            if (first > line.limitCp)
                break;
        }
    }
    return hash;
}

// Pictures and tag images keep their kink's index in the knots table, which an
// edit before the line changes without touching the line; a table row's cells
// may hold them in the lines it keeps.
uint64_t KnotsBeforeLine(const LumaretDoc *document, const FormatLineState &line)
{
    const bool indexed = line.breakKind == kBreakTableRow
                         || std::any_of(line.runs.begin(), line.runs.end(), [](const LineRun &run) {
                                return run.kind == kRunPicture || run.kind == kRunTag;
                            });
    if (!indexed || !document->knots)
        return kNoKnotCount;
    const uint64_t index = document->knots->indexOfCpAfter(line.firstCp);
    return index == kBWNotFound ? document->knots->count() : index;
}

// How many of the pane's display lines meet its visible rectangle (all of them
// without a host): lines follow each other downward, so two binary searches
// find the first below the top and the first past the bottom.
uint64_t LinesInView(const Pane &pane)
{
    const DisplayLines lines = pane.displayLines;
    LumaretHost *host = CurrentLumaretHost();
    if (!lines || !host)
        return lines ? lines->count() : 0;
    const QRectF visible = host->VisibleRectForPane(pane.hostView, pane.floater);
    const auto firstLine = [lines](const auto &past) {
        uint64_t low = 0;
        for (uint64_t high = lines->count(); low < high;) {
            const uint64_t middle = low + (high - low) / 2;
            if (past(lines.valueAt(middle)))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    const uint64_t first = firstLine([&](const DisplayLine &line) { return line.frame[1] + line.frame[3] > visible.top(); });
    const uint64_t limit = firstLine([&](const DisplayLine &line) { return line.frame[1] >= visible.bottom(); });
    return limit > first ? limit - first : 0;
}

// What a table row's layout reads outside its own text, which edits elsewhere
// in the table change: the table's properties (its column widths among them)
// and the row's place, first, second, last, for its margins and borders.
struct RowFootprint
{
    std::array<unsigned char, sizeof(TableProperties)> properties{};
    int32_t rowNumber = 0;
    int32_t rowCount = 0;
    bool first = false;
    bool last = false;

    bool operator==(const RowFootprint &) const = default;
};

// The footprint of a row line (an empty one for other lines); the row line
// gets its table's range as formatting gives it, which a line that starts
// the table carries and edits in later rows change.
RowFootprint FootprintOfRow(LumaretDoc *document, FormatLineState *line)
{
    RowFootprint footprint;
    if (line->breakKind != kBreakTableRow)
        return footprint;
    KnotInfo table;
    KnotInfo row;
    TableProperties properties{};
    FetchTable(document, line->rowCp, &table, &row, &properties);
    if (table.kinkCount == 0 || row.kinkCount == 0) {
        footprint.rowNumber = footprint.rowCount = -1;
        return footprint;
    }
    const bool startsTable = line->firstCp <= table.firstCp + 1;
    line->tableFirstCp = startsTable ? table.firstCp : 0;
    line->tableLimitCp = startsTable ? table.limitCp : document->userLength;
    std::memcpy(footprint.properties.data(), &properties, sizeof(TableProperties));
    footprint.rowNumber = ApproximateRowNumber(&table, &row, &properties, line->tableFirstCp, line->tableLimitCp,
                                               &footprint.rowCount);
    footprint.first = IsFirstRow(table, row);
    footprint.last = IsLastRow(table, row);
    return footprint;
}

// Lines formatted for a piece of the text are not kept; a table row keeps
// its table's range (FootprintOfRow).
bool Cacheable(const FormatLineState &line)
{
    if (line.breakKind == kBreakTableRow)
        return line.rowCp != kNoCp;
    return line.rowCp == kNoCp && line.tableFirstCp == 0 && line.tableLimitCp == line.rangeLimitCp;
}

// Moves every cp of a line formatted at another first cp by delta.
void MoveLine(FormatLineState *line, int32_t delta)
{
    const auto move = [delta](int32_t &cp) {
        if (cp >= 0)
            cp += delta;
    };
    move(line->firstCp);
    move(line->limitCp);
    move(line->rowCp);
    if (line->rowCells) {
        for (KeptCell &cell : line->rowCells->cells) {
            move(cell.firstCp);
            move(cell.limitCp);
            for (KeptCellLine &kept : cell.lines)
                MoveLine(kept.state.get(), delta);
        }
    }
    for (LineRun &run : line->runs) {
        move(run.firstCp);
        move(run.limitCp);
        if (run.segment) {
            for (SegmentEntry &entry : run.segment->entries) {
                move(entry.firstCp);
                move(entry.limitCp);
            }
        }
    }
    for (uint32_t i = 0; i < line->knotMarkCount; ++i)
        move(line->knotMarks[i].cp);
}

struct CachedLine
{
    std::shared_ptr<FormatLineState> line;
    SelectionFootprint selection;
    uint64_t marks = 0;
    uint64_t knotsBefore = kNoKnotCount;
    RowFootprint row;
    uint64_t lastUse = 0;
    bool used = false;
};

} // namespace

class FormattedLineCache
{
public:
    FormattedLineCache()
        : m_keys(SlotKeys::create(64, INT32_MAX / 2, 0))
    {
    }

    std::shared_ptr<FormatLineState> line(LumaretDoc *document, Pane *pane, int32_t cp, int32_t width)
    {
        const FormatContext context = CurrentContext(document, pane, width);
        if (!m_haveContext || !(context == m_context)) {
            clear();
            m_context = context;
            m_haveContext = true;
        }
        const uint64_t index = m_keys->indexOfCpAfter(cp);
        if (index != kBWNotFound && index < m_keys->count() && m_keys->cpAtIndex(index) == cp) {
            CachedLine &cached = m_slots[m_keys.valueAt(index)];
            FormatLineState &line = *cached.line;
            if (line.firstCp != cp)
                MoveLine(&line, cp - line.firstCp);
            line.doc = document;
            line.pane = pane;
            line.listLevelCache = document->listLevelCache;
            line.rangeLimitCp = line.tableLimitCp = document->userLength;
            if (FootprintOfSelection(*pane, line) == cached.selection
                && FootprintOfMarks(document, line) == cached.marks
                && KnotsBeforeLine(document, line) == cached.knotsBefore
                && FootprintOfRow(document, &line) == cached.row) {
                cached.lastUse = ++m_clock;
                return cached.line;
            }
            remove(index);
        }
        auto line = std::make_shared<FormatLineState>();
        InitFormatLine(document, pane, line.get(), kCachedFormat);
        FormatLine(cp, width, line.get());
        if (Cacheable(*line))
            insert(document, *pane, line);
        return line;
    }

    void drop(int32_t firstCp, int32_t limitCp)
    {
        if (m_keys->count() == 0 || firstCp > limitCp)
            return;
        // Lines are at most m_longest long, so none that starts before that can meet first.
        const int32_t from = firstCp - std::min(m_longest, firstCp);
        uint64_t index = m_keys->indexOfCpAfter(from);
        while (index != kBWNotFound && index < m_keys->count() && m_keys->cpAtIndex(index) <= limitCp) {
            const FormatLineState &line = *m_slots[m_keys.valueAt(index)].line;
            const int32_t reach = line.limitCp + static_cast<int32_t>(line.pullBack) - line.firstCp;
            if (m_keys->cpAtIndex(index) + reach >= firstCp)
                remove(index);
            else
                ++index;
        }
    }

    void shift(int32_t firstCp, int32_t oldLimitCp, int32_t delta)
    {
        drop(firstCp - 1, oldLimitCp + 1);
        if (delta != 0 && m_keys->count() > 0)
            m_keys->adjustCpsAfter(firstCp, delta, kBWNotFound);
    }

    void clear()
    {
        m_keys->setCount(0, INT32_MAX / 2);
        m_slots.clear();
        m_free.clear();
        m_longest = 0;
    }

private:
    void insert(LumaretDoc *document, const Pane &pane, const std::shared_ptr<FormatLineState> &line)
    {
        uint32_t slot = 0;
        if (m_free.empty()) {
            slot = static_cast<uint32_t>(m_slots.size());
            m_slots.emplace_back();
        } else {
            slot = m_free.back();
            m_free.pop_back();
        }
        CachedLine &cached = m_slots[slot];
        cached.line = line;
        cached.selection = FootprintOfSelection(pane, *line);
        cached.marks = FootprintOfMarks(document, *line);
        cached.knotsBefore = KnotsBeforeLine(document, *line);
        cached.row = FootprintOfRow(document, line.get());
        cached.lastUse = ++m_clock;
        cached.used = true;
        const uint64_t index = m_keys->indexOfCpAfter(line->firstCp);
        m_keys.insertEntry(slot, index == kBWNotFound ? m_keys->count() : index, line->firstCp);
        m_longest = std::max(m_longest, line->limitCp + static_cast<int32_t>(line->pullBack) - line->firstCp);
        const uint64_t bound = LinesInView(pane) + kSpareLines;
        if (m_keys->count() > bound + bound / 4)
            evict(bound);
    }

    void remove(uint64_t index)
    {
        const uint32_t slot = m_keys.valueAt(index);
        m_slots[slot] = CachedLine{};
        m_free.push_back(slot);
        m_keys->deleteEntries(1, index);
    }

    // Keeps the bound most recently used lines.
    void evict(uint64_t bound)
    {
        std::vector<uint64_t> uses;
        uses.reserve(m_keys->count());
        for (const CachedLine &cached : m_slots) {
            if (cached.used)
                uses.push_back(cached.lastUse);
        }
        const auto cut = uses.end() - static_cast<std::ptrdiff_t>(bound);
        std::nth_element(uses.begin(), cut, uses.end());
        const uint64_t oldestKept = *cut;
        for (uint64_t index = m_keys->count(); index-- > 0;) {
            if (m_slots[m_keys.valueAt(index)].lastUse < oldestKept)
                remove(index);
        }
    }

    using SlotKeys = OwnedTableOf<uint32_t, BWArrayCP>;
    SlotKeys m_keys;  // a line's first cp -> its slot
    std::vector<CachedLine> m_slots;
    std::vector<uint32_t> m_free;
    FormatContext m_context;
    bool m_haveContext = false;
    int32_t m_longest = 0;  // the most cps a kept line reaches, pull-back included
    uint64_t m_clock = 0;
};

std::shared_ptr<FormatLineState> CachedFormattedLine(LumaretDoc *document, Pane *pane, int32_t cp,
                                                     int32_t width)
{
    // Only a document's own panes are invalidated with its text.
    const bool own = pane && pane >= document->panes && pane < document->panes + kMaxPanes;
    if (!document->window || !own) {
        // Without a window nothing invalidates lines, so none are kept.
        if (own)
            ForgetCachedLines(pane);
        auto line = std::make_shared<FormatLineState>();
        InitFormatLine(document, pane, line.get(), kCachedFormat);
        FormatLine(cp, width, line.get());
        return line;
    }
    if (!pane->lineCache)
        pane->lineCache = new FormattedLineCache();
    return pane->lineCache->line(document, pane, cp, width);
}

void DropCachedLines(Pane *pane, int32_t firstCp, int32_t limitCp)
{
    if (pane && pane->lineCache)
        pane->lineCache->drop(firstCp, limitCp);
}

void ShiftCachedLines(Pane *pane, int32_t firstCp, int32_t oldLimitCp, int32_t delta)
{
    if (pane && pane->lineCache)
        pane->lineCache->shift(firstCp, oldLimitCp, delta);
}

void ForgetCachedLines(Pane *pane)
{
    if (pane && pane->lineCache)
        pane->lineCache->clear();
}

void ForgetCachedLines(LumaretDoc *document)
{
    for (uint32_t i = 0; i < std::min(document->paneCount, kMaxPanes); ++i)
        ForgetCachedLines(&document->panes[i]);
}

void FreeLineCache(Pane *pane)
{
    if (!pane)
        return;
    delete pane->lineCache;
    pane->lineCache = nullptr;
}
