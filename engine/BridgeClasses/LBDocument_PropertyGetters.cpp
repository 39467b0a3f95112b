/*
 * Turns the formatting under a pane's selection into key-value maps, one for characters and one
 * for paragraphs. Each getter reads the record at the selection's start and, when asked for the
 * whole span, steps run by run to the selection's limit, dropping keys on which a later record
 * differs. An absent key can therefore mean mixed values. Tab stops are merged by position
 * instead, so a stop found in only some paragraphs stays in the list and is flagged.
 */
#include "LBDocument.h"

#include "formatValues.h"

#include "LBTextServices.h"

#include "layout/fonts.h"
#include "layout/headerTabs.h"
#include "panes/paneRecords.h"
#include "properties/propertyFetch.h"

#include <QFont>
#include <QList>

#include <algorithm>
#include <vector>

namespace {

// The character keys of one record, all but the font.
QVariantMap CharacterKeys(const CharProperties &p)
{
    return {
        {"c_style", int(p.styleIndex)},   {"strike", bool(p.strikeThrough)}, {"outline", bool(p.outline)},
        {"shadow", bool(p.shadow)},       {"nolink", bool(p.suppressLink)},  {"no_leading", bool(p.ignoreLeading)},
        {"under", int(p.underline)},      {"caps", int(p.capStyle)},         {"rel_size", int(p.relativeSize)},
        {"expand", int(p.expand)},        {"subscript", int(p.subscript)},   {"color", ColourValue(p.textKolor)},
        {"c_back_color", ColourValue(p.backgroundKolor)}, {"bold", bool(p.bold)}, {"italic", bool(p.italic)},
    };
}

// Compares the four fields that decide whether one font can stand for several runs; a single
// mismatch makes characterProperties leave out the "font" key.
bool SameFont(const CharProperties &a, const CharProperties &b)
{
    return a.fontIndex == b.fontIndex && a.quarto == b.quarto && a.bold == b.bold && a.italic == b.italic;
}

// The paragraph keys of one record, all but the tabs.
QVariantMap ParagraphKeys(const ParaProperties &p)
{
    QVariantMap keys{
        {"p_style", int(p.styleIndex)},     {"top", bool(p.topOfPage)},         {"bottom", bool(p.bottomOfPage)},
        {"keep", bool(p.keepLinesTogether)}, {"next", bool(p.keepWithNext)},     {"big1", bool(p.bigFirstChar)},
        {"header_tabs", bool(p.headerTabs)}, {"no_spell", bool(p.noSpellCheck)}, {"drop_cap", int(p.dropCapLineCount)},
        {"p_align", int(p.horzAlign)},      {"line1", int(p.firstLineAtom)},    {"indent1", int(p.firstIndent)},
        {"indent_l", int(p.leftIndent)},    {"indent_r", int(p.rightIndent)},   {"before", int(p.spaceBefore)},
        {"after", int(p.spaceAfter)},       {"line_height", int(p.forcedHeight)}, {"multiple", int(p.scaledHeight)},
        {"p_back_color", ColourValue(p.borderInfo.backgroundKolor)},
    };
    // The first unit holds the length and the text starts at the second. The length is capped at
    // 4, so a larger stored count cannot read further.
    const auto text = [](const uint16_t *units) {
        return QString(reinterpret_cast<const QChar *>(units + 1), std::min<int>(units[0], 4));
    };
    // An empty prefix or suffix adds no key, so after merging a missing key means either that
    // there is none or that the paragraphs differ.
    if (p.prefix[0] != 0)
        keys.insert("prefix", text(p.prefix));
    if (p.suffix[0] != 0)
        keys.insert("suffix", text(p.suffix));
    return keys;
}

// Keeps only the keys whose values the other map states alike.
void KeepCommonKeys(QVariantMap *keys, const QVariantMap &other)
{
    // A key missing from the other map yields an invalid QVariant there, which differs from the
    // stored value and so removes the key too. Keys are never added, so the map only shrinks from
    // run to run.
    for (auto it = keys->begin(); it != keys->end();) {
        if (other.value(it.key()) != it.value())
            it = keys->erase(it);
        else
            ++it;
    }
}

// A tab stop over several paragraphs; common when every paragraph has it alike.
struct MergedTab
{
    uint32_t position;
    uint32_t leader;
    uint32_t alignment;
    bool common;
};

// A packed stop keeps its position in the low 25 bits, the leader in bits 26 to 28 and the
// alignment in the top three. For example, 0x24000048 gives position 72, leader 1 and alignment 1.
constexpr uint32_t TabPosition(uint32_t tab) { return tab & 0x1FFFFFF; }
constexpr uint32_t TabLeader(uint32_t tab) { return (tab >> 26) & 7; }
constexpr uint32_t TabAlignment(uint32_t tab) { return tab >> 29; }

// Call it with first set for the first paragraph and an empty list. If that one has stops at 72
// and 144 and the next has 144 and 216, the result holds all three, with only 144 common, provided
// its leader and alignment agree.
void MergeTabs(std::vector<MergedTab> *merged, const ParaProperties &paragraph, bool first)
{
    std::vector<bool> seen(merged->size(), false);
    for (uint16_t i = 0; i < paragraph.tabCount && i < kMaxTabs; ++i) {
        const uint32_t tab = paragraph.tabs[i];
        auto it = std::find_if(merged->begin(), merged->end(),
                               [&](const MergedTab &m) { return m.position == TabPosition(tab); });
        if (it == merged->end()) {
            // A new position beyond the limit is dropped, which keeps the merged list small enough
            // to be packed back into a paragraph's tab array.
            if (merged->size() >= size_t(kMaxTabs))
                continue;
            // A stop first met in a later paragraph was missing from the earlier ones, so it
            // starts out as not common.
            merged->push_back({TabPosition(tab), TabLeader(tab), TabAlignment(tab), first});
            seen.push_back(true);
            continue;
        }
        seen[size_t(it - merged->begin())] = true;
        // The leader and alignment met first are kept; a conflict only clears the flag.
        if (it->leader != TabLeader(tab) || it->alignment != TabAlignment(tab))
            it->common = false;
    }
    for (size_t i = 0; i < seen.size(); ++i) {
        if (!seen[i])
            (*merged)[i].common = false;
    }
    // Sorting has to come last, because seen matches the merged stops by index.
    std::sort(merged->begin(), merged->end(),
              [](const MergedTab &a, const MergedTab &b) { return a.position < b.position; });
}

// The header tab stops after the merged stops, as the first paragraph's
// indents place them in the text width.
void AddHeaderTabStops(const LumaretDoc *document, const Pane *pane, int32_t textWidth, ParaProperties paragraph,
                       std::vector<MergedTab> *merged)
{
    // The paragraph is a by-value copy: it lends its indents while its own stops are overwritten
    // with the merged ones, leaving the caller's record untouched.
    paragraph.tabCount = uint16_t(std::min(merged->size(), size_t(kMaxTabs)));
    for (uint16_t i = 0; i < paragraph.tabCount; ++i) {
        const MergedTab &tab = (*merged)[i];
        paragraph.tabs[i] = tab.position | (tab.leader << 26) | (tab.alignment << 29);
    }
    const uint16_t before = paragraph.tabCount;
    AddHeaderTabs(document, pane, textWidth, &paragraph);
    // Only entries from the old count onward are copied back, which relies on AddHeaderTabs
    // appending its stops after the existing ones.
    for (uint16_t i = before; i < paragraph.tabCount; ++i) {
        const uint32_t tab = paragraph.tabs[i];
        merged->push_back({TabPosition(tab), TabLeader(tab), TabAlignment(tab), true});
    }
}

} // namespace

std::optional<QVariantMap> LBDocument::characterProperties(Pane *pane, bool wholeSpan)
{
    if (!pane)
        return std::nullopt;
    const SelectState &selection = pane->selectState;
    CharProperties first = selection.charProps;
    QVariantMap keys;
    bool fontUniform = true;
    // At an insertion point the selection's own character properties are used and the document is
    // not read.
    if (selection.firstCp == selection.limitCp) {
        keys = CharacterKeys(first);
    } else {
        PropertyRecord record;
        DocRange run{};
        FetchCharProps(m_lumaretDoc, selection.firstCp, &run, &record);
        first = record.props.charProps;
        keys = CharacterKeys(first);
        // The test against run.firstCp ends the loop if a fetched run fails to advance, which
        // would otherwise repeat forever.
        for (int32_t cp = run.limitCp; wholeSpan && cp < selection.limitCp && cp > run.firstCp;) {
            FetchCharProps(m_lumaretDoc, cp, &run, &record);
            KeepCommonKeys(&keys, CharacterKeys(record.props.charProps));
            fontUniform = fontUniform && SameFont(first, record.props.charProps);
            cp = run.limitCp;
        }
    }
    if (fontUniform) {
        const QFont font = FontForProperties(first);
        keys.insert("font", font);
        // A font can be bold or italic by itself while the record's flag is off, so these lines
        // can turn the keys on but never off.
        if (font.bold())
            keys.insert("bold", true);
        if (font.italic())
            keys.insert("italic", true);
    }
    return keys;
}

std::optional<QVariantMap> LBDocument::paragraphProperties(Pane *pane, bool wholeSpan, bool headerTabs)
{
    // Any frameIndex other than 0xFFFFFFFF gives no paragraph properties at all.
    if (!pane || pane->selectState.frameIndex != 0xFFFFFFFF)
        return std::nullopt;
    const SelectState &selection = pane->selectState;
    PropertyRecord record;
    DocRange paragraph{};
    FetchParaProps(m_lumaretDoc, pane, selection.firstCp, &paragraph, &record);
    // Copied because the loop below reuses record, while the first paragraph is still needed for
    // the header tabs.
    const ParaProperties first = record.props.paraProps;
    QVariantMap keys = ParagraphKeys(first);
    std::vector<MergedTab> tabs;
    MergeTabs(&tabs, first, true);
    bool anyHeaderTabs = first.headerTabs;
    for (int32_t cp = paragraph.limitCp; wholeSpan && cp < selection.limitCp && cp > paragraph.firstCp;) {
        FetchParaProps(m_lumaretDoc, pane, cp, &paragraph, &record);
        KeepCommonKeys(&keys, ParagraphKeys(record.props.paraProps));
        MergeTabs(&tabs, record.props.paraProps, false);
        anyHeaderTabs = anyHeaderTabs || record.props.paraProps.headerTabs;
        cp = paragraph.limitCp;
    }
    // Only the paragraphs' own stops count: header tabs follow them and stay
    // out of the ruler's reach.
    keys.insert("realtab", int(tabs.size()));
    LBTextServices *services = CurrentLBTextServices();
    // One paragraph with header tabs is enough to add them. Without text services there is no
    // width to place them in, so they are left out.
    if (headerTabs && anyHeaderTabs && services)
        AddHeaderTabStops(m_lumaretDoc, pane, services->draftWidth(this, pane), first, &tabs);
    if (!tabs.empty()) {
        QVariantList list;
        for (const MergedTab &tab : tabs) {
            // "ninch" is the inverse of common: it is true when the paragraphs disagree on this
            // stop.
            list.append(QVariantMap{{"pos", int(tab.position)},
                                    {"t_align", int(tab.alignment)},
                                    {"leader", int(tab.leader)},
                                    {"ninch", !tab.common}});
        }
        keys.insert("tabs", list);
    }
    return keys;
}
