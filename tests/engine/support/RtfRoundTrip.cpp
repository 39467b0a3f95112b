/*
 * Looks for the first difference between a document and the copy read back from its RTF, and puts
 * it in words. RtfRoundTripDifference compares the raw text, then the knots, character runs,
 * paragraphs and styles. The text comes first because the later passes find a place in the copy by
 * shifting the source's cp by the distance between the two body starts. Records are compared by
 * RecordDifference, which first levels what RTF cannot carry; it expects the source's record
 * first.
 */
#include "RtfRoundTrip.h"

#include "document/textFetch.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>
#include "knots/knot.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "properties/fontNames.h"
#include "properties/atoms.h"
#include "properties/molecule.h"
#include "properties/propertyFetch.h"
#include "properties/propertyRecords.h"
#include "styles/style.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "bwFonts.h"

namespace {

QString StyleName(const LumaretDoc *document, uint32_t index)
{
    return document->styles->stringAtIndex(index);
}

// Fields no RTF carries: the engine's transient marks, the size a relative
// size hides, and the list and prefix fields that list knots own.
void ClearUnwritten(PropertyRecord &record)
{
    if (record.propType == kPropChar) {
        // A relative size shows a size of its own, stepped from the style's.
        if (record.props.charProps.relativeSize != 0)
            record.props.charProps.quarto = 0;
        record.props.charProps.marked = 0;
        record.props.charProps.hidden = 0;
        record.props.charProps.allowColorExchange = 0;
    } else if (record.propType == kPropPara) {
        ParaProperties &paragraph = record.props.paraProps;
        std::fill(std::begin(paragraph.prefix), std::end(paragraph.prefix), 0);
        std::fill(std::begin(paragraph.suffix), std::end(paragraph.suffix), 0);
        paragraph.listIndex = 0;
        paragraph.listLevel = 0;
    }
}

// The font a font of the source comes back as: the reader maps each name to
// an installed face.
int32_t AsRead(uint16_t fontIndex)
{
    const FontNameList names = FontNamesSnapshot();
    // An index past the end of the font table has no name to map and is compared as it stands.
    return fontIndex < names->size() ? IndexOfFont(MapFontName(names->at(fontIndex))) : fontIndex;
}

// What RTF cannot tell apart: lengths that differ by less than a twip (it
// states lengths in twips), and invalid colours (every one means none).
bool SameToRtf(const PropertyRecord &a, const PropertyRecord &b, const AtomDescriptor &descriptor)
{
    int32_t first = 0;
    int32_t second = 0;
    // The descriptor knows the field only by its offset, so the value is copied out of the
    // record's bytes, which also spares any need for alignment.
    std::memcpy(&first, a.props.bytes + descriptor.fieldOffset, sizeof first);
    std::memcpy(&second, b.props.bytes + descriptor.fieldOffset, sizeof second);
    // The caller asks only about fields that already differ, so two valid colours are a real
    // difference and only a pair of invalid ones passes.
    if (descriptor.kind == AtomKind::Colour)
        return !KolorIsValid(Kolor(uint32_t(first))) && !KolorIsValid(Kolor(uint32_t(second)));
    if (descriptor.kind != AtomKind::Measure && descriptor.kind != AtomKind::Height
        && descriptor.kind != AtomKind::LineWidth)
        return false;
    // A twip is 635 units and the cast cuts toward zero: 457200 and 457500 both give 720, while
    // 457199 gives 719.
    const auto twips = [](int32_t emu) { return int32_t(float(emu) / 12700.0f * 20.0f); };
    return twips(first) == twips(second);
}

// Finds the copy's style in the source by name, since the two tables may number their styles
// differently; the bases are compared by name for the same reason. When a name occurs twice in the
// source, the first one counts.
QString StyleDifference(LumaretDoc *source, LumaretDoc *copy, uint32_t index)
{
    const QString name = StyleName(copy, index);
    uint64_t found = 0;
    while (found < source->styles->count() && StyleName(source, uint32_t(found)) != name)
        ++found;
    if (found == source->styles->count())
        return QStringLiteral("style %1 not in the source").arg(name);
    const StyleEntry entry = StyleEntryAt(copy, index);
    const StyleEntry original = StyleEntryAt(source, uint32_t(found));
    if (entry.propType != original.propType || StyleName(copy, entry.basedOn) != StyleName(source, original.basedOn))
        return QStringLiteral("style %1: kind or base").arg(name);
    QString difference = RecordDifference(source, StoredRecordAt(source, original.firstFormatting), copy,
                                          StoredRecordAt(copy, entry.firstFormatting));
    // A paragraph style carries a second record, which is looked at only when the first shows no
    // difference.
    if (difference.isEmpty() && entry.propType == kPropPara)
        difference = RecordDifference(source, StoredRecordAt(source, original.secondFormatting), copy,
                                      StoredRecordAt(copy, entry.secondFormatting));
    return difference.isEmpty() ? QString() : QStringLiteral("style %1: %2").arg(name, difference);
}

// The data a kink carries for its knot's type, as the RTF writer carries it:
// check states, divider kinds, cell colours, picture placing and size.
std::vector<int64_t> KinkData(const LumaretDoc *document, const KinkEntry &kink)
{
    switch (kink.knotType) {
    case kKnotCheckbox: return {kink.value & 0xFF};
    case kKnotDivider: return {kink.value, kink.extra & 0xFF};
    case kKnotRow: {
        // A cell's colour; every invalid colour means none.
        const Kolor colour(kink.value);
        // The start of a row has no cell colour; the row's other kinks have one each.
        if (kink.kinkRole == kKinkStart)
            return {};
        // One value for every invalid colour lets two different invalid ones compare as equal.
        return {KolorIsValid(colour) ? int64_t(colour.value()) : -1};
    }
    case kKnotPicture: {
        QSize size;
        // With an index past the table, or an entry without an image, the size stays the default
        // QSize of -1 by -1, so a picture lost on the way differs from one that came through.
        if (kink.value < document->pictureInfos->count()) {
            const PictureEntry entry = document->pictureInfos->valueAt<PictureEntry>(kink.value);
            if (const LumaretImage *image = ObjectImage(entry.image))
                size = image->image().size();
        }
        return {kink.extra, kink.half1, kink.half2, size.width(), size.height()};
    }
    default: return {};
    }
}

// The first difference between the two documents' knots after the initial
// chapter: where their kinks stand, their types and roles, their data and
// the property records of lists and tables.
QString KnotDifference(LumaretDoc *source, LumaretDoc *copy)
{
    const int32_t sourceBody = KnotLimitCp(source, 0);
    const int32_t copyBody = KnotLimitCp(copy, 0);
    const uint64_t sourceFirst = source->knots->indexOfCpAfter(sourceBody);
    const uint64_t copyFirst = copy->knots->indexOfCpAfter(copyBody);
    // Equal counts past the initial chapter let the loop below use one index for both documents
    // without running off the copy's end.
    if (source->knots->count() - sourceFirst != copy->knots->count() - copyFirst)
        return QStringLiteral("kink count");
    for (uint64_t i = 0; sourceFirst + i < source->knots->count(); ++i) {
        const int32_t cp = source->knots->cpAtIndex(sourceFirst + i);
        const KinkEntry a = source->knots.valueAt(sourceFirst + i);
        const KinkEntry b = copy->knots.valueAt(copyFirst + i);
        // Places are measured from each body's start, as the initial chapters may differ in
        // length: with bodies at 5 and 8, a source kink at 12 matches a copy kink at 15.
        if (copy->knots->cpAtIndex(copyFirst + i) - copyBody != cp - sourceBody || a.knotType != b.knotType
            || a.kinkRole != b.kinkRole)
            return QStringLiteral("kink at %1").arg(cp);
        if (const std::vector<int64_t> sourceData = KinkData(source, a), copyData = KinkData(copy, b);
            sourceData != copyData) {
            QString values;
            // Type and role are equal by now, so both lists have the same length and the values
            // pair up, the source's first.
            for (size_t j = 0; j < sourceData.size() && j < copyData.size(); ++j)
                values += QStringLiteral(" %1/%2").arg(sourceData[j]).arg(copyData[j]);
            return QStringLiteral("data of the kink at %1 (type %2):%3").arg(cp).arg(a.knotType).arg(values);
        }
        const bool hasRecord = (a.knotType == kKnotList || a.knotType == kKnotTable) && a.kinkRole == kKinkStart;
        if (!hasRecord)
            continue;
        if (const QString difference = RecordDifference(source, StoredRecordAt(source, a.propertyIndex), copy,
                                                        StoredRecordAt(copy, b.propertyIndex));
            !difference.isEmpty())
            return QStringLiteral("properties of the knot at %1: %2").arg(cp).arg(difference);
    }
    return QString();
}

// The styles a reading gives whatever the RTF's styles: list levels' and links'.
bool IsKeptStyle(const LumaretDoc *document, uint32_t style)
{
    const uint32_t id = StyleEntryAt(document, style).styleId;
    return (id >= kFirstListStyleId && id <= kLastListStyleId) || id == kLinkStyleId;
}

// A list item's indents are its list's when the list has an indent: the
// paragraph's own are neither shown nor written.
bool ListOwnsIndents(LumaretDoc *document, int32_t cp, const PropertyRecord &paragraph)
{
    const uint32_t id = StyleEntryAt(document, paragraph.props.paraProps.styleIndex).styleId;
    DocRange list;
    KinkEntry start;
    // The order of these tests matters: the range is filled by the search for the list knot, and
    // only then can its first cp lead to the start kink that holds the list's record. A paragraph
    // that fails any test answers for its own indents.
    if (id < kFirstListStyleId || id > kLastListStyleId || !CpIsWithinKnot(document, cp, kKnotList, &list, false)
        || !KinkEntryAtCp(document, list.firstCp, &start))
        return false;
    return StoredRecordAt(document, start.propertyIndex).props.listProps.indent != 0;
}

} // namespace

// Takes the records by value because it changes them before comparing. Only the first record's
// font goes through the reader's mapping; the copy's has been through it already, so the two
// arguments cannot be swapped.
QString RecordDifference(const LumaretDoc *a, PropertyRecord first, const LumaretDoc *b, PropertyRecord second)
{
    if (first.propType == kPropChar)
        first.props.charProps.fontIndex = uint16_t(AsRead(first.props.charProps.fontIndex));
    ClearUnwritten(first);
    ClearUnwritten(second);
    // The names are read before the indexes are set to 0. Without that step, a style numbered
    // differently in the copy would count as a difference under the same name.
    const QString firstStyle = StyleName(a, OwnStyleIndex(first));
    const QString secondStyle = StyleName(b, OwnStyleIndex(second));
    SetOwnStyleIndex(&first, 0);
    SetOwnStyleIndex(&second, 0);
    // A style mismatch leads the answer as source/copy, and the other fields are still compared
    // after it.
    QString difference = firstStyle == secondStyle ? QString() : firstStyle + u'/' + secondStyle + u' ';
    if (PropertyRecordsEqual(first, second))
        return difference;
    const MoleculePtr molecule(MoleculeWithDifferences(first, second));
    for (uint32_t offset = 0; molecule && offset < molecule->usedBytes;) {
        AtomView atom;
        // ReadAtom answers where the next atom begins, so the loop moves on even when the atom is
        // skipped below.
        offset = ReadAtom(molecule.get(), offset, &atom);
        const AtomDescriptor *descriptor = AtomDescriptorFor(atom.propType, atom.atomId);
        if (descriptor && SameToRtf(first, second, *descriptor))
            continue;
        // An atom without a tag still adds a question mark, since an empty answer means that the
        // records are equal.
        difference += QString::fromLatin1(descriptor && descriptor->tag ? descriptor->tag : "?") + u' ';
    }
    return difference;
}

QString RtfRoundTripDifference(LumaretDoc *source, LumaretDoc *copy, bool styles)
{
    const int32_t sourceBody = KnotLimitCp(source, 0);
    const int32_t copyBody = KnotLimitCp(copy, 0);
    if (RawTextString(source, sourceBody, source->userLength) != RawTextString(copy, copyBody, copy->userLength))
        return QStringLiteral("text");
    // Run by run: each step goes to the nearer end of the two documents' runs.
    if (const QString difference = KnotDifference(source, copy); !difference.isEmpty())
        return difference;
    for (int32_t cp = sourceBody; cp < source->userLength;) {
        const int32_t copyCp = cp - sourceBody + copyBody;
        DocRange inSource;
        DocRange inCopy;
        PropertyRecord a;
        PropertyRecord b;
        FetchCharProps(source, cp, &inSource, &a);
        FetchCharProps(copy, copyCp, &inCopy, &b);
        // Only the source's style is set to 0. The copy keeps what it names, so a style that came
        // through when none was wanted shows up as a difference.
        if (!styles && !IsKeptStyle(source, a.props.charProps.styleIndex))
            a.props.charProps.styleIndex = 0;
        if (const QString difference = RecordDifference(source, a, copy, b); !difference.isEmpty())
            return QStringLiteral("characters at %1: %2").arg(cp).arg(difference);
        // The copy's limit is brought back to the source's count before the two are compared: with
        // bodies at 5 and 8, a source run ending at 20 and a copy run ending at 18 give min(20,
        // 15), so the next step starts at 15.
        cp = std::min(inSource.limitCp, inCopy.limitCp - copyBody + sourceBody);
    }
    for (int32_t cp = sourceBody; cp < source->userLength;) {
        const int32_t copyCp = cp - sourceBody + copyBody;
        DocRange inSource;
        DocRange inCopy;
        PropertyRecord a;
        PropertyRecord b;
        FetchMainTextParaProps(source, cp, &inSource, &a);
        FetchMainTextParaProps(copy, copyCp, &inCopy, &b);
        if (!styles && !IsKeptStyle(source, a.props.paraProps.styleIndex))
            a.props.paraProps.styleIndex = 0;
        // Giving the source's record the copy's indents takes these two fields out of the
        // comparison and leaves the rest in it.
        if (ListOwnsIndents(source, cp, a)) {
            a.props.paraProps.firstIndent = b.props.paraProps.firstIndent;
            a.props.paraProps.leftIndent = b.props.paraProps.leftIndent;
        }
        // Starts are compared apart from the records, because paragraphs divided at different
        // places can still carry equal records.
        if (inSource.firstCp - sourceBody != inCopy.firstCp - copyBody)
            return QStringLiteral("paragraph at %1 starts elsewhere").arg(cp);
        if (const QString difference = RecordDifference(source, a, copy, b); !difference.isEmpty())
            return QStringLiteral("paragraph at %1: %2").arg(cp).arg(difference);
        cp = std::min(inSource.limitCp, inCopy.limitCp - copyBody + sourceBody);
    }
    if (!styles) {
        // Without styles the list levels' and links' styles come back still.
        for (uint64_t i = 1; i < copy->styles->count(); ++i) {
            // Entry 0 is passed over, as the copy may have it in either case. The whole table is
            // searched, so a style that no text uses is found too.
            if (!IsKeptStyle(copy, uint32_t(i)))
                return QStringLiteral("styles written");
        }
        return QString();
    }
    // Goes by the copy's styles after entry 0, so a style of the source that is absent from the
    // copy is not reported.
    for (uint64_t i = 1; i < copy->styles->count(); ++i) {
        if (const QString difference = StyleDifference(source, copy, uint32_t(i)); !difference.isEmpty())
            return difference;
    }
    return QString();
}
