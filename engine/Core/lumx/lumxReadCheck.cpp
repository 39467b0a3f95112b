#include "lumx/lumxReadCheck.h"

#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "properties/PropertyTable.h"
#include "knots/pictureRecords.h"
#include "styles/style.h"
#include "document/textFetch.h"

#include <initializer_list>
#include <vector>

namespace {

uint32_t RecordType(const LumaretDoc *document, uint32_t index)
{
    if (index >= document->properties->count())
        return kNoIndex;
    return uint32_t(document->properties->recordAt(index).propType);
}

bool TablesEndAtLength(const LumaretDoc *document)
{
    for (const BWArrayCP *table : std::initializer_list<const BWArrayCP *>{
             document->pieces, document->knots, document->charRuns, document->paraRuns,
             document->bookmarkKnots, document->chapterKnots, document->listKnots,
             document->tableKnots}) {
        if (table->maxCp() != document->documentLength)
            return false;
    }
    return true;
}

bool RunsAreSound(const LumaretDoc *document, const BWArrayCP *runs, int32_t propType)
{
    if (runs->count() == 0 || runs->cpAtIndex(0) != 0)
        return false;
    for (uint64_t i = 0; i < runs->count(); ++i) {
        if (RecordType(document, runs->valueAt<uint32_t>(i)) != uint32_t(propType))
            return false;
    }
    return true;
}

// A knot's kinks from its start to its end: a fixed set for its type, or as
// many as the knot records can hold.
bool HasItsKinks(uint32_t knotType, uint32_t kinkCount)
{
    const KnotDescriptor &descriptor = KnotDescriptorFor(knotType);
    return descriptor.extentClass == 1 ? kinkCount == descriptor.kinkCount : kinkCount <= uint32_t(kMaxKinks);
}

// Every kink stands on a kink character, every kink character has a kink,
// knots nest (a middle or end kink belongs to the innermost open knot) and have
// their number of kinks, and the text begins with its chapter.
bool KinksAreSound(const LumaretDoc *document)
{
    const BWArrayCP *knots = document->knots;
    const uint64_t count = knots->count();
    uint64_t kinkCharacters = 0;
    const QString text = RawTextString(document, 0, document->documentLength);
    for (const QChar unit : text) {
        if (unit.unicode() == kKinkInLine || unit.unicode() == kKinkParaEnd)
            ++kinkCharacters;
    }
    if (kinkCharacters != count || count == 0 || knots->cpAtIndex(0) != 0)
        return false;
    KinkEntry first;
    knots->getEntry(&first, 0);
    if (first.knotType != kKnotChapter || first.kinkRole != kKinkStart)
        return false;
    struct OpenKnot {
        uint32_t knotType;
        uint32_t kinkCount;
    };
    std::vector<OpenKnot> open;
    for (uint64_t i = 0; i < count; ++i) {
        const int32_t cp = knots->cpAtIndex(i);
        KinkEntry kink;
        knots->getEntry(&kink, i);
        const char16_t unit = text.at(cp).unicode();
        if ((unit != kKinkInLine && unit != kKinkParaEnd) || kink.knotType >= kKnotTypeCount
            || kink.kinkRole > kKinkEnd)
            return false;
        if (kink.propertyIndex != kNoIndex && kink.propertyIndex >= document->properties->count())
            return false;
        if (kink.knotType == kKnotPicture && kink.value >= document->pictureInfos->count())
            return false;
        if (kink.knotType == kKnotVariable && kink.extra != kNoIndex
            && kink.extra >= document->bookmarkKnots->count())
            return false;
        if (kink.knotType == kKnotAny)
            continue;  // repaired into a space by the reader, or left for the importer
        const bool atomic = KnotDescriptorFor(kink.knotType).extentClass == 0;
        if (atomic != (kink.kinkRole == kKinkSingle))
            return false;
        switch (kink.kinkRole) {
        case kKinkStart:
            open.push_back({kink.knotType, 1});
            break;
        case kKinkMiddle:
            if (open.empty() || open.back().knotType != kink.knotType)
                return false;
            ++open.back().kinkCount;
            break;
        case kKinkEnd:
            if (open.empty() || open.back().knotType != kink.knotType
                || !HasItsKinks(kink.knotType, open.back().kinkCount + 1))
                return false;
            open.pop_back();
            break;
        default:
            break;
        }
    }
    return open.empty();
}

bool StyleReferenceIsSound(const LumaretDoc *document, uint32_t styleIndex)
{
    return styleIndex < document->styles->count()
           || (styleIndex >= kBuiltinStyleBase && styleIndex < kBuiltinStyleBase + kBuiltinStyleCount)
           || (styleIndex >= kPseudoStyleBase && styleIndex <= kPseudoStyleBase + kPropDoc);
}

bool StylesAreSound(const LumaretDoc *document)
{
    const uint64_t count = document->styles->count();
    if (count == 0)
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        StyleEntry style;
        document->styles->getEntry(&style, i);
        const bool known = style.propType == kPropChar || style.propType == kPropPara
                           || style.propType == kPropTable || style.propType == kPropList;
        if (!known || (i == 0 && style.propType != kPropPara))
            return false;
        if (RecordType(document, style.firstFormatting) != style.propType)
            return false;
        const bool needsCharacters = i == 0;
        if (style.propType == kPropPara
            && (style.secondFormatting != kNoPropertyIndex || needsCharacters)
            && RecordType(document, style.secondFormatting) != uint32_t(kPropChar))
            return false;
        for (const uint32_t other : {style.basedOn, style.nextStyle}) {
            if (other != kNoStyle && other >= count)
                return false;
        }
    }
    return true;
}

bool RecordsAreSound(const LumaretDoc *document)
{
    for (uint64_t i = 0; i < document->properties->count(); ++i) {
        const PropertyRecord &record = document->properties->recordAt(i);
        if (record.propType >= kPropChar && record.propType <= kPropList
            && !StyleReferenceIsSound(document, OwnStyleIndex(record)))
            return false;
    }
    return RecordType(document, document->normalTablePropIndex) == uint32_t(kPropTable)
           && RecordType(document, document->normalListPropIndex) == uint32_t(kPropList);
}

} // namespace

bool LumxDocumentIsSound(const LumaretDoc *document)
{
    const int32_t length = document->documentLength;
    if (length < 1 || document->userLength < 0 || document->userLength >= length)
        return false;
    if (!TablesEndAtLength(document) || !EndsParagraph(CharacterAtCp(document, length - 1)))
        return false;
    if (document->docProps.pictureIndex != kNoIndex
        && document->docProps.pictureIndex >= document->pictureInfos->count())
        return false;
    return KinksAreSound(document) && RunsAreSound(document, document->charRuns, kPropChar)
           && RunsAreSound(document, document->paraRuns, kPropPara) && StylesAreSound(document)
           && RecordsAreSound(document);
}
