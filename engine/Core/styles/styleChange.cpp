#include "styles/style.h"

#include "edit/editChange.h"
#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "properties/PropertyTable.h"
#include "bwLog.h"
#include "properties/molecule.h"
#include "properties/property.h"
#include "edit/replaceRange.h"

// Changing a style rewrites every record that uses it as the style's new
// record plus the record's own differences from the style's old record, so
// that direct formatting survives. Styles based on the changed one are rebased
// the same way, and their text in turn: changes flow down the basedOn tree.

namespace {

// Points a run at the stored copy of a record; false when it cannot be stored.
bool StoreRun(LumaretDoc *document, BWArrayCP *runs, uint64_t i, const PropertyRecord &record)
{
    const uint32_t index = IndexForProperties(document, record);
    if (index == kNoPropertyIndex)
        return false;
    runs->replaceEntryAtIndex(i, &index);
    return true;
}

// Gives the range one run of the record; false when it cannot be stored.
bool StoreAsOneRun(const DocRange &range, int32_t kind, BWArrayCP *runs, const PropertyRecord &record)
{
    const uint32_t index = IndexForProperties(range.lumaretDoc, record);
    if (index == kNoPropertyIndex)
        return false;
    uint64_t limit = 0;
    const int64_t first = SplitRuns(range, nullptr, kind, &limit, index);
    if (first < 0)
        return false;
    if (limit > uint64_t(first) + 1)
        runs->deleteEntries(limit - uint64_t(first) - 1, uint64_t(first) + 1);
    return true;
}

// Starts a run at cp when none does.
bool SplitRunAt(BWArrayCP *runs, int32_t cp)
{
    if (cp <= 0 || cp >= runs->maxCp())
        return true;
    int32_t actual = 0;
    const uint64_t i = runs->indexOfCp(cp, &actual);
    if (actual == cp)
        return true;
    const uint32_t index = runs->valueAt<uint32_t>(i);
    return runs->insertEntry(&index, i + 1, cp);
}

// The character runs of [first, limit) rebased from one character record on
// another; runs with a character style of their own keep it.
bool RemapCharacters(LumaretDoc *document, int32_t first, int32_t limit,
                     const PropertyRecord &oldBase, const PropertyRecord &newBase,
                     uint32_t onlyStyle)
{
    BWArrayCP *runs = document->charRuns;
    if (!SplitRunAt(runs, first) || !SplitRunAt(runs, limit))
        return false;
    for (uint64_t i = runs->indexOfCp(first); i < runs->count() && runs->cpAtIndex(i) < limit;
         ++i) {
        const PropertyRecord run = StoredRecordAt(document, runs->valueAt<uint32_t>(i));
        if (run.propType != kPropChar)
            continue;
        const uint16_t own = OwnStyleIndex(run);
        if (onlyStyle != kNoIndex && own != onlyStyle)
            continue;
        PropertyRecord rebased;
        _ApplyStyleDifferences(document, newBase, run, oldBase, false, &rebased);
        if (onlyStyle == kNoIndex)
            SetOwnStyleIndex(&rebased, own);
        if (!StoreRun(document, runs, i, rebased))
            return false;
    }
    return true;
}

// The paragraphs of style `from` rebased on the records of style `to` (the
// same style after a change, "Normal" after a deletion), with their text.
bool RemapParagraphs(LumaretDoc *document, uint32_t from, const StyleEntry &old, uint32_t to)
{
    BWArrayCP *runs = document->paraRuns;
    for (uint64_t i = 0; i < runs->count(); ++i) {
        const PropertyRecord run = StoredRecordAt(document, runs->valueAt<uint32_t>(i));
        if (run.propType != kPropPara || run.props.paraProps.styleIndex != from)
            continue;
        const DocRange paragraph{document, runs->cpAtIndex(i), runs->cpAtIndex(i + 1)};
        if (!_RemapParaStyle(paragraph, run, to, old))
            return false;
    }
    return true;
}

// The character records of a paragraph style at a cp.
PropertyRecord ParagraphCharacters(LumaretDoc *document, int32_t cp)
{
    const uint64_t i = document->paraRuns->indexOfCp(cp);
    const PropertyRecord paragraph = StoredRecordAt(document, document->paraRuns->valueAt<uint32_t>(i));
    const uint32_t style = paragraph.propType == kPropPara ? paragraph.props.paraProps.styleIndex : 0;
    return StoredRecordAt(document, StyleEntryAt(document, style).secondFormatting);
}

// The character runs of style `from` rebased from its old record on a new one
// (the style's new record, or with to 0 their paragraph's characters).
bool RemapCharacterStyle(LumaretDoc *document, uint32_t from, const PropertyRecord &oldRecord,
                         uint32_t to)
{
    BWArrayCP *runs = document->charRuns;
    for (uint64_t i = 0; i < runs->count(); ++i) {
        const PropertyRecord run = StoredRecordAt(document, runs->valueAt<uint32_t>(i));
        if (run.propType != kPropChar || run.props.charProps.styleIndex != from)
            continue;
        const int32_t cp = runs->cpAtIndex(i);
        const PropertyRecord newBase =
            to == 0 ? ParagraphCharacters(document, cp)
                    : StoredRecordAt(document, StyleEntryAt(document, to).firstFormatting);
        PropertyRecord rebased;
        _ApplyStyleDifferences(document, newBase, run, oldRecord, false, &rebased);
        SetOwnStyleIndex(&rebased, to);
        if (!StoreRun(document, runs, i, rebased))
            return false;
    }
    return true;
}

void InvalWholeDocument(LumaretDoc *document)
{
    FollowEdit(RelayChange(DocRange{document, 0, document->documentLength}, false));
}

bool _UpdateStyle(LumaretDoc *document, uint32_t styleIndex, uint32_t kind, StyleEntry entry,
                  PropertyRecord first, PropertyRecord second)
{
    BW_ASSERT(!(kind == uint32_t(kPropChar) && styleIndex == 0),
              "Illegal for normal character style", return false);
    const StyleEntry old = StyleEntryAt(document, styleIndex);
    SetOwnStyleIndex(&first, styleIndex);
    if (kind == uint32_t(kPropPara)) {
        const int stored = _SetParaStyle(document, &entry, &first, &second);
        if (stored == kStyleStoreFailed)
            return false;
        if (stored == kStyleStoreUnchanged && entry.basedOn == old.basedOn
            && entry.nextStyle == old.nextStyle)
            return true;
    } else {
        if (kind == uint32_t(kPropChar))
            first.props.charProps.marked = 0;
        const uint32_t index = IndexForProperties(document, first);
        if (index == kNoPropertyIndex)
            return false;
        if (styleIndex == 0) {
            uint32_t *normal = kind == uint32_t(kPropTable)  ? &document->normalTablePropIndex
                               : kind == uint32_t(kPropList) ? &document->normalListPropIndex
                                                             : nullptr;
            BW_ASSERT(normal, "Bad propType", return false);
            if (*normal == index)
                return true;
            // Tables and lists without a style of their own follow the new normal properties.
            const PropertyRecord oldNormal = StoredRecordAt(document, *normal);
            *normal = index;
            return RemapKnotStyles(document, int32_t(kind), 0, oldNormal, 0);
        }
        if (entry.firstFormatting == index)
            return true;
        entry.firstFormatting = index;
    }
    document->styles->replaceEntryAtIndex(styleIndex, &entry);

    const PropertyRecord oldFirst = StoredRecordAt(document, old.firstFormatting);
    const PropertyRecord newFirst = StoredRecordAt(document, entry.firstFormatting);
    const bool paragraph = kind == uint32_t(kPropPara);
    const bool charactersChanged = paragraph && old.secondFormatting != entry.secondFormatting;
    const PropertyRecord oldSecond =
        paragraph ? StoredRecordAt(document, old.secondFormatting) : PropertyRecord();
    const PropertyRecord newSecond =
        paragraph ? StoredRecordAt(document, entry.secondFormatting) : PropertyRecord();

    for (uint64_t i = 1; i < document->styles->count(); ++i) {
        const uint32_t dependent = uint32_t(i);
        StyleEntry d = StyleEntryAt(document, dependent);
        if (d.propType == uint32_t(kPropNone) || d.basedOn != styleIndex || dependent == styleIndex)
            continue;
        const PropertyRecord dFirst = StoredRecordAt(document, d.firstFormatting);
        if (styleIndex == 0 && charactersChanged && d.propType == uint32_t(kPropChar)) {
            PropertyRecord rebased;
            _ApplyStyleDifferences(document, newSecond, dFirst, oldSecond, false, &rebased);
            if (!_UpdateStyle(document, dependent, d.propType, d, rebased, PropertyRecord()))
                return false;
        } else if (d.propType == kind) {
            PropertyRecord rebasedFirst;
            _ApplyStyleDifferences(document, newFirst, dFirst, oldFirst, false, &rebasedFirst);
            PropertyRecord rebasedSecond;
            if (paragraph) {
                rebasedSecond = StoredRecordAt(document, d.secondFormatting);
                if (charactersChanged)
                    _ApplyStyleDifferences(document, newSecond, rebasedSecond, oldSecond, false,
                                           &rebasedSecond);
            }
            if (!_UpdateStyle(document, dependent, kind, d, rebasedFirst, rebasedSecond))
                return false;
        }
    }

    bool rewritten = false;
    if (kind == uint32_t(kPropChar))
        rewritten = RemapCharacterStyle(document, styleIndex, oldFirst, styleIndex);
    else if (paragraph)
        rewritten = RemapParagraphs(document, styleIndex, old, styleIndex);
    else if (kind == uint32_t(kPropTable) || kind == uint32_t(kPropList))
        rewritten = RemapKnotStyles(document, int32_t(kind), styleIndex, oldFirst, styleIndex);
    else
        BW_ASSERT_FAILED("Unknown propType");
    InvalWholeDocument(document);
    return rewritten;
}

} // namespace

bool _RemapParaStyle(const DocRange &paragraph, const PropertyRecord &record, uint32_t newStyle,
                     const StyleEntry &old)
{
    LumaretDoc *document = paragraph.lumaretDoc;
    const uint32_t target = newStyle == kNoIndex ? record.props.paraProps.styleIndex : newStyle;
    BW_ASSERT(target < document->styles->count() && PropTypeForStyle(document, target) == uint32_t(kPropPara),
              "Not a paragraph style", return false);
    const StyleEntry entry = StyleEntryAt(document, target);
    PropertyRecord rebased;
    _ApplyStyleDifferences(document, StoredRecordAt(document, entry.firstFormatting), record,
                           StoredRecordAt(document, old.firstFormatting), false, &rebased);
    rebased.props.paraProps.styleIndex = uint16_t(target);
    if (!StoreAsOneRun(paragraph, kPropPara, document->paraRuns, rebased))
        return false;
    return RemapCharacters(document, paragraph.firstCp, paragraph.limitCp,
                           StoredRecordAt(document, old.secondFormatting),
                           StoredRecordAt(document, entry.secondFormatting), kNoIndex);
}

bool _RemapCharStyle(const DocRange &run, const PropertyRecord &record, uint32_t newStyle,
                     const StyleEntry &old)
{
    LumaretDoc *document = run.lumaretDoc;
    // Text without a character style of its own is formatted against its paragraph's style.
    const PropertyRecord paragraphCharacters = ParagraphCharacters(document, run.firstCp);
    const PropertyRecord oldBase =
        OwnStyleIndex(record) != 0 ? StoredRecordAt(document, old.firstFormatting) : paragraphCharacters;
    const PropertyRecord newBase =
        newStyle == 0 ? paragraphCharacters
                      : StoredRecordAt(document, StyleEntryAt(document, newStyle).firstFormatting);
    PropertyRecord rebased;
    _ApplyStyleDifferences(document, newBase, record, oldBase, false, &rebased);
    SetOwnStyleIndex(&rebased, newStyle);
    return StoreAsOneRun(run, kPropChar, document->charRuns, rebased);
}

void _ApplyStyleDifferences(LumaretDoc *document, const PropertyRecord &newBase,
                            PropertyRecord dependent, const PropertyRecord &oldBase, bool check,
                            PropertyRecord *result)
{
    if (check) {
        BW_ASSERT(OwnStyleIndex(dependent) == 0 && OwnStyleIndex(oldBase) == 0,
                  "charProps.styleIndex not normal");
    }
    SetOwnStyleIndex(&dependent, OwnStyleIndex(oldBase));
    *result = newBase;
    MoleculePtr differences(MoleculeWithDifferences(dependent, oldBase));
    ApplyMoleculeToProps(document, kNoCp, result, differences.get());
    SetOwnStyleIndex(result, OwnStyleIndex(oldBase));
}

bool ChangeStyle(LumaretDoc *document, uint32_t styleIndex, uint32_t kind, uint32_t basedOn,
                 uint32_t nextStyle, PropertyRecord first, PropertyRecord second)
{
    BW_ASSERT(first.propType == int32_t(kind), "Invalid propType", return false);
    if (styleIndex >= kPseudoStyleBase)
        styleIndex = 0;
    BW_ASSERT(styleIndex < document->styles->count() || kind == uint32_t(kPropTable)
                  || kind == uint32_t(kPropList),
              "Bad styleIndex", return false);
    StyleEntry entry = StyleEntryAt(document, styleIndex);
    uint32_t base = styleIndex == 0 ? kNoStyle : ResolveBaseStyle(document, basedOn);
    if (base == kNoIndex)
        return false;
    entry.basedOn = base;
    if (kind == uint32_t(kPropPara))
        entry.nextStyle = nextStyle < kPseudoStyleBase ? nextStyle : 0;
    // The style order goes by kind and name, which a change of records and
    // links keeps for every style it touches: styleOrder stays as it is.
    return _UpdateStyle(document, styleIndex, kind, entry, first, second);
}

bool DeleteStyle(LumaretDoc *document, uint32_t styleIndex)
{
    if (styleIndex == 0 || styleIndex >= kMaxStyles || styleIndex >= document->styles->count())
        return false;
    const StyleEntry old = StyleEntryAt(document, styleIndex);
    if (old.propType == uint32_t(kPropNone))
        return false;
    for (uint64_t i = 1; i < document->styles->count(); ++i) {
        StyleEntry d = StyleEntryAt(document, uint32_t(i));
        if (d.propType != uint32_t(kPropNone) && d.basedOn == styleIndex) {
            d.basedOn = 0;
            document->styles->replaceEntryAtIndex(i, &d);
        }
    }
    bool done = false;
    if (old.propType == uint32_t(kPropChar))
        done = RemapCharacterStyle(document, styleIndex, StoredRecordAt(document, old.firstFormatting), 0);
    else if (old.propType == uint32_t(kPropPara))
        done = RemapParagraphs(document, styleIndex, old, 0);
    else if (old.propType == uint32_t(kPropTable) || old.propType == uint32_t(kPropList))
        done = RemapKnotStyles(document, int32_t(old.propType), styleIndex,
                               StoredRecordAt(document, old.firstFormatting), 0);
    else
        BW_ASSERT_FAILED("Unknown propType");
    // Paragraph levels of lists come from the styles "list 1" to "list 9".
    if (old.styleId >= kFirstListStyleId && old.styleId <= kLastListStyleId && document->listLevelCache)
        document->listLevelCache->setCount(0, document->documentLength);
    InvalWholeDocument(document);
    if (done) {
        StyleEntry deleted = old;
        deleted.propType = kPropNone;
        // An empty name, not a null one: a null name would remove the entry and
        // shift every later style index.
        document->styles->replaceEntry(&deleted, QLatin1String(""), styleIndex);
    }
    RebuildStyleList(document);
    return done;
}
