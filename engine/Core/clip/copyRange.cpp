#include "clip/copyRange.h"

#include "BWArrayCP.h"
#include "properties/PropertyTable.h"
#include "bwLog.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "edit/replaceRange.h"
#include "styles/style.h"
#include "document/textFetch.h"

#include <algorithm>
#include <vector>

namespace {

struct CopiedRun
{
    int32_t cp;  // in the destination
    uint32_t propertyIndex;
};

// Where a character record without a style of its own must be rebased part by
// part: at each source paragraph start inside [first, limit).
std::vector<int32_t> ParagraphStarts(LumaretDoc *document, int32_t first, int32_t limit)
{
    std::vector<int32_t> starts{first};
    while (first < limit && first < document->userLength) {
        DocRange paragraph{};
        FetchMainTextParaProps(document, first, &paragraph, nullptr);
        if (paragraph.limitCp <= first || paragraph.limitCp >= limit)
            break;
        first = paragraph.limitCp;
        starts.push_back(first);
    }
    return starts;
}

// The destination's index of one source record over [cp, limit) of the source.
uint32_t CopiedIndex(const DocRange &destination, const DocRange &source, int32_t cp, int32_t limit,
                     PropertyRecord record, bool rebase, bool *stylesChanged)
{
    LumaretDoc *target = destination.lumaretDoc;
    const uint32_t sourceStyle = OwnStyleIndex(record);
    bool created = false;
    if (!CopyStyle(target, source.lumaretDoc, &record, &created))
        return kNoPropertyIndex;
    if (created)
        *stylesChanged = true;
    if (rebase && !_MakePropsRelative(destination, source, cp, limit, sourceStyle, &record))
        return kNoPropertyIndex;
    return IndexForProperties(target, record);
}

// Puts the copied runs over [first, limit) of a run table: the run in force at
// limit resumes there, the runs inside make way. The new entries go in before
// the old ones go, so that a failure leaves the table whole.
bool PlaceRuns(BWArrayCP *runs, int32_t first, int32_t limit, const std::vector<CopiedRun> &copied)
{
    uint64_t end = runs->indexOfCp(limit);
    if (end < runs->count() && runs->cpAtIndex(end) != limit) {
        const uint32_t resumed = runs->valueAt<uint32_t>(end);
        if (!runs->insertEntry(&resumed, ++end, limit))
            return false;
    }
    const uint64_t start = runs->indexOfCpAfter(first);
    if (start == kBWNotFound || !runs->insertEntries(copied.size(), start))
        return false;
    for (size_t i = 0; i < copied.size(); ++i) {
        runs->replaceCp(copied[i].cp, start + i);
        runs->replaceEntryAtIndex(start + i, &copied[i].propertyIndex);
    }
    const uint64_t after = start + copied.size();
    end += copied.size();
    if (end > after)
        runs->deleteEntries(end - after, after);
    // A copy that ends with the record of the run after it ends no run there.
    if (!copied.empty() && after < runs->count() && runs->valueAt<uint32_t>(after) == copied.back().propertyIndex)
        runs->deleteEntryAtIndex(after);
    return true;
}

} // namespace

bool _CopyText(const DocRange &destination, const DocRange &source, DocRange *outRange)
{
    BW_ASSERT(source.limitCp >= source.firstCp, "Bad range", return false);
    DocRange target = destination;
    DocRange placed = destination;
    placed.limitCp = destination.firstCp;
    int32_t cp = source.firstCp;
    do {
        int32_t pieceLimit = source.limitCp;
        const char16_t *text = cp < source.limitCp ? DocumentTextPtr(source.lumaretDoc, cp, &pieceLimit) : nullptr;
        const int32_t length = std::min(pieceLimit, source.limitCp) - cp;
        if (!ReplaceRangeSimple(target, &placed, text, std::max(length, 0)))
            return false;
        target = {destination.lumaretDoc, placed.limitCp, placed.limitCp};
        cp += std::max(length, 1);
    } while (cp < source.limitCp);
    if (outRange)
        *outRange = {destination.lumaretDoc, destination.firstCp, placed.limitCp};
    return true;
}

bool _CopyProperties(const DocRange &destination, const DocRange &source, int32_t limit,
                     bool paragraphs, bool *stylesChanged)
{
    LumaretDoc *target = destination.lumaretDoc;
    LumaretDoc *origin = source.lumaretDoc;
    const int32_t propType = paragraphs ? kPropPara : kPropChar;
    BWArrayCP *runs = paragraphs ? target->paraRuns : target->charRuns;
    const BWArrayCP *sourceRuns = paragraphs ? origin->paraRuns : origin->charRuns;
    const int32_t length = source.limitCp - source.firstCp;
    if (length <= 0)
        return true;
    const int32_t first = destination.firstCp;
    BW_ASSERT(runs->count() > 0 && first < runs->maxCp(), "No properties found for cp", return false);
    const bool rebase = !target->noCopyStyles && !origin->noCopyStyles && !origin->noRemapFormat;
    const int32_t copyLimit = limit == kNoCp ? source.limitCp : limit;

    std::vector<CopiedRun> copied;
    for (uint64_t i = sourceRuns->indexOfCp(source.firstCp);
         i < sourceRuns->count() && sourceRuns->cpAtIndex(i) < source.limitCp; ++i) {
        const PropertyRecord record = StoredRecordAt(origin, sourceRuns->valueAt<uint32_t>(i));
        BW_ASSERT(record.propType == propType, "Bad propType 1", return false);
        const int32_t runFirst = std::max(sourceRuns->cpAtIndex(i), source.firstCp);
        const int32_t runLimit = std::min(sourceRuns->cpAtIndex(i + 1), source.limitCp);
        const bool perParagraph = rebase && !paragraphs && OwnStyleIndex(record) == 0;
        const std::vector<int32_t> parts =
            perParagraph ? ParagraphStarts(origin, runFirst, runLimit) : std::vector<int32_t>{runFirst};
        for (int32_t part : parts) {
            const uint32_t index =
                CopiedIndex(destination, source, part, copyLimit, record, rebase, stylesChanged);
            if (index == kNoPropertyIndex)
                return false;
            const int32_t cp = part - source.firstCp + first;
            if (copied.empty() || copied.back().propertyIndex != index)
                copied.push_back({cp, index});
        }
    }
    return PlaceRuns(runs, first, first + length, copied);
}

bool _MakePropsRelative(const DocRange &destination, const DocRange &source, int32_t sourceCp,
                        int32_t copyLimit, uint32_t sourceStyleIndex, PropertyRecord *record)
{
    LumaretDoc *target = destination.lumaretDoc;
    LumaretDoc *origin = source.lumaretDoc;
    const bool styled = record->propType == kPropPara || sourceStyleIndex != 0;
    const StyleEntry sourceStyle = StyleEntryAt(origin, styled ? sourceStyleIndex : 0);
    const PropertyRecord sourceBase =
        StoredRecordAt(origin, styled ? sourceStyle.firstFormatting : sourceStyle.secondFormatting);
    BW_ASSERT(sourceBase.propType == record->propType, "Bad propType", return false);

    const uint32_t mapped = OwnStyleIndex(*record);
    PropertyRecord targetBase;
    if (styled) {
        targetBase = StoredRecordAt(target, StyleEntryAt(target, mapped).firstFormatting);
    } else {
        DocRange paragraph{};
        PropertyRecord paragraphRecord;
        FetchMainTextParaProps(origin, sourceCp, &paragraph, &paragraphRecord);
        uint32_t targetParagraphStyle = 0;
        if (copyLimit >= paragraph.limitCp) {
            bool created = false;
            if (!CopyStyle(target, origin, &paragraphRecord, &created))
                return false;
            targetParagraphStyle = paragraphRecord.props.paraProps.styleIndex;
        }
        targetBase = StoredRecordAt(target, StyleEntryAt(target, targetParagraphStyle).secondFormatting);
    }
    BW_ASSERT(targetBase.propType == record->propType, "Bad propType", return false);
    _ApplyStyleDifferences(target, targetBase, *record, sourceBase, false, record);
    SetOwnStyleIndex(record, mapped);
    return true;
}
