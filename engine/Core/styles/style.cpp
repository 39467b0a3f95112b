/*
 * Knows the built-in styles by id, works out what kind a style index stands for and keeps the
 * sorted style list. A style index comes in three ranges: entries of the document's styles table,
 * built-in ids from kBuiltinStyleBase up, and pseudo-styles from kPseudoStyleBase up that carry a
 * kind. PropTypeForStyle decodes them, and ListedBefore builds on it for the order that
 * RebuildStyleList makes from scratch and AddToStyleList extends by one. Both read the styles
 * table, so an entry and its name must be stored there before the style is listed.
 */
#include "styles/style.h"

#include "BWArray.h"
#include "BWArrayString.h"
#include "host/engineState.h"
#include "host/LumaretHost.h"
#include "properties/PropertyTable.h"
#include "bwLog.h"
#include "host/lumaret.h"
#include "properties/property.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// The position is the style id, so moving a name changes what a stored id means: "link" is 6 and
// "list 1" to "list 9" are 21 to 29.
const char *const g_builtinStyleNames[kBuiltinStyleCount] = {
    "Normal",     "<Spare 7>", "note number", "<Spare 6>", "<Spare 5>", "page number",
    "link",       "<Spare 4>", "<Spare 3>",   "<Spare 2>", "<Spare 1>", "<Spare 0>",
    "<Spare 6>",  "note text", "<Spare 5>",   "header",    "footer",    "toc 1",
    "toc 2",      "toc 3",     "toc 4",       "list 1",    "list 2",    "list 3",
    "list 4",     "list 5",    "list 6",      "list 7",    "list 8",    "list 9",
};

namespace {

// Built-in ids 0 to 6 count as character styles, the rest as paragraph styles.
constexpr uint32_t kFirstParagraphStyleId = 7;
constexpr Kolor kLinkKolor{39, 43, 217, 100};

// The live entry with a built-in id, kNoIndex when there is none.
uint32_t LiveStyleWithId(const LumaretDoc *document, uint32_t styleId)
{
    const uint64_t count = document->styles->count();
    if (count == 0)
        return kNoIndex;
    // Id 0 is always entry 0, which the scan below therefore skips. Entries with kPropNone are not
    // in use and do not match.
    if (styleId == 0)
        return 0;
    for (uint64_t i = 1; i < count; ++i) {
        StyleEntry entry;
        document->styles->getEntry(&entry, i);
        if (entry.propType != kPropNone && entry.styleId == styleId)
            return static_cast<uint32_t>(i);
    }
    return kNoIndex;
}

void SetHostFont(PropertyRecord *record)
{
    // Without a host the record keeps its font.
    if (LumaretHost *host = CurrentLumaretHost())
        host->SetDefaultFont(record->props.charProps);
}

QString StyleName(const LumaretDoc *document, uint32_t styleIndex)
{
    if (styleIndex >= kBuiltinStyleBase && styleIndex < kBuiltinStyleBase + kBuiltinStyleCount)
        return QLatin1String(g_builtinStyleNames[styleIndex - kBuiltinStyleBase]);
    if (styleIndex < document->styles->count())
        return document->styles->stringAtIndex(styleIndex);
    return QString();
}

// Whether a style comes before another in the style list: by kind; within a
// kind the pseudo-style (or "Normal") first, then by name regardless of case (a
// missing name first); equal names in index order.
bool ListedBefore(const LumaretDoc *document, uint32_t left, uint32_t right)
{
    // Within one kind this gives the pseudo-style, then names such as "body", "Header", "toc 1".
    // The index settles equal names, so two different styles never tie, which the binary search in
    // AddToStyleList relies on.
    const uint32_t leftKind = PropTypeForStyle(document, left);
    const uint32_t rightKind = PropTypeForStyle(document, right);
    if (leftKind != rightKind)
        return leftKind < rightKind;
    const bool leftFirst = left >= kPseudoStyleBase || left == 0;
    const bool rightFirst = right >= kPseudoStyleBase || right == 0;
    if (leftFirst != rightFirst)
        return leftFirst;
    const int byName = QString::compare(StyleName(document, left), StyleName(document, right),
                                        Qt::CaseInsensitive);
    if (byName != 0)
        return byName < 0;
    return left < right;
}

} // namespace

uint32_t StyleIdForName(const QString &name)
{
    // The match is exact, case included, and a name used twice gives the lower id: "<Spare 6>"
    // answers 3.
    for (uint32_t id = 0; id < kBuiltinStyleCount; ++id) {
        if (name == QLatin1String(g_builtinStyleNames[id]))
            return id;
    }
    return kUserStyleId;
}

uint32_t PropTypeForStyle(const LumaretDoc *document, uint32_t styleIndex)
{
    // The kind is the distance from the base: kPseudoStyleBase + kPropPara gives kPropPara.
    if (styleIndex >= kPseudoStyleBase)
        return styleIndex - kPseudoStyleBase;
    if (styleIndex < kBuiltinStyleBase) {
        StyleEntry entry{};
        document->styles->getEntry(&entry, styleIndex);
        return entry.propType;
    }
    const uint32_t styleId = styleIndex - kBuiltinStyleBase;
    BW_ASSERT(styleId < kBuiltinStyleCount, "Bad styleId encoded in styleIndex");
    return styleId >= kFirstParagraphStyleId ? kPropPara : kPropChar;
}

// Fills the entry and its two records. A paragraph style gets a paragraph record first and a
// character record second; a character style gets its character record first and a kPropNone one
// second. The preferences document's own definition wins for a windowed document or a note.
void GetBuiltinStyleDef(LumaretDoc *document, uint32_t kind, uint32_t styleId, StyleEntry *entry,
                        PropertyRecord *first, PropertyRecord *second)
{
    *entry = {styleId, kind,      styleId == 0 ? kNoStyle : 0, kNoStyle, kNoStyle, kNoPropertyIndex,
              kNoPropertyIndex};
    const bool paragraph = kind == kPropPara;
    const bool usesPreferences = (document->window || document->docType == kDocNote) && g_prefDoc;
    const uint32_t preferred = usesPreferences ? LiveStyleWithId(g_prefDoc, styleId) : kNoIndex;
    if (preferred != kNoIndex) {
        StyleEntry defined;
        g_prefDoc->styles->getEntry(&defined, preferred);
        // Normal keeps its characters in the second record, so as a character style it has to take
        // that one.
        const bool normalAsCharacter = styleId == 0 && !paragraph;
        g_prefDoc->properties->getEntry(
            first, normalAsCharacter ? defined.secondFormatting : defined.firstFormatting);
        if (paragraph)
            g_prefDoc->properties->getEntry(second, defined.secondFormatting);
        else
            SetBaseProperties(kPropNone, second);
        // The font in Normal follows the host, when there is one, even if the preferences define
        // another.
        if (styleId == 0) {
            entry->nextStyle = 0;
            SetHostFont(paragraph ? second : first);
        }
        return;
    }

    PropertyRecord paragraphRecord;
    PropertyRecord characterRecord;
    if (styleId == 0) {
        // "Normal" when nothing defines it: plain records in the host's default font.
        SetBaseProperties(kPropPara, &paragraphRecord);
        SetBaseProperties(kPropChar, &characterRecord);
        SetHostFont(&characterRecord);
    } else {
        SetDefaultProperties(document, kPropPara, &paragraphRecord);
        SetDefaultProperties(document, kPropChar, &characterRecord);
    }
    if (styleId == kLinkStyleId) {
        characterRecord.props.charProps.textKolor = kLinkKolor;
        characterRecord.props.charProps.underline = 1;
    }
    if (styleId >= kFirstListStyleId && styleId <= kLastListStyleId) {
        // List 1, id 21, gets 2 x 457200 = 914400, and each deeper level 457200 more, up to
        // 4572000 for list 9.
        paragraphRecord.props.paraProps.leftIndent = static_cast<int32_t>(styleId - 19) * 457200;
        paragraphRecord.props.paraProps.firstIndent = -457200;
    }
    if (paragraph) {
        *first = paragraphRecord;
        *second = characterRecord;
    } else {
        *first = characterRecord;
        SetBaseProperties(kPropNone, second);
    }
}

bool RebuildStyleList(LumaretDoc *document)
{
    // The pseudo-styles in kind order: alone, they are the sorted list.
    static constexpr uint32_t kPseudoStyles[] = {
        kPseudoStyleBase + kPropChar, kPseudoStyleBase + kPropPara, kPseudoStyleBase + kPropChapter,
        kPseudoStyleBase + kPropTable, kPseudoStyleBase + kPropList};
    static_assert(std::is_sorted(std::begin(kPseudoStyles), std::end(kPseudoStyles)));
    BWArray *order = document->styleOrder;
    if (!order->copyEntries(kPseudoStyles, std::size(kPseudoStyles)))
        return false;
    const uint64_t count = document->styles->count();
    // Entry 0 is left out, and so are entries with kPropNone.
    for (uint64_t i = 1; i < count; ++i) {
        StyleEntry entry;
        document->styles->getEntry(&entry, i);
        const uint32_t key = static_cast<uint32_t>(i);
        if (entry.propType != kPropNone && order->addEntry(&key) == kBWNotFound)
            return false;
    }
    if (order->count() == std::size(kPseudoStyles))
        return true;
    // Sorted in place with a plain comparator.
    auto *keys = static_cast<uint32_t *>(order->firstEntry());
    std::sort(keys, keys + order->count(),
              [document](uint32_t left, uint32_t right) { return ListedBefore(document, left, right); });
    return true;
}

bool AddToStyleList(LumaretDoc *document, uint32_t styleIndex)
{
    if (PropTypeForStyle(document, styleIndex) == kPropNone)
        return true;
    // Every writer of styles leaves styleOrder sorted, and the order is total
    // (equal names fall back to the index): a binary search finds the one
    // place a full rebuild would give the style.
    BWArray *order = document->styleOrder;
    const auto *keys = static_cast<const uint32_t *>(order->firstEntry());
    // The search does not look for the style itself, so listing it again would insert a second
    // copy.
    const uint32_t *place = std::upper_bound(
        keys, keys + order->count(), styleIndex,
        [document](uint32_t left, uint32_t right) { return ListedBefore(document, left, right); });
    return order->insertEntry(&styleIndex, uint64_t(place - keys));
}

bool HasLinkStyle(const LumaretDoc *document, const CharProperties &properties)
{
    const uint32_t styleIndex = properties.styleIndex;
    if (styleIndex == kBuiltinStyleBase + kLinkStyleId)
        return true;
    // Entry 0 is Normal, and an index past the table, such as another built-in id or a
    // pseudo-style, has no entry to read.
    if (styleIndex == 0 || styleIndex >= document->styles->count())
        return false;
    StyleEntry entry;
    document->styles->getEntry(&entry, styleIndex);
    return entry.styleId == kLinkStyleId;
}
