#include "styles/style.h"

#include "BWArrayString.h"
#include "properties/PropertyTable.h"
#include "bwLog.h"

// copyMark is kNoStyle normally and 0 while a source style is being copied, so
// that a cycle through basedOn ends; in the target, 0 marks a copied paragraph
// style whose next style is still to be copied.

namespace {

constexpr uint32_t kInPlay = 0;

void SetCopyMark(LumaretDoc *document, uint32_t styleIndex, uint32_t mark)
{
    StyleEntry entry = StyleEntryAt(document, styleIndex);
    entry.copyMark = mark;
    document->styles->replaceEntryAtIndex(styleIndex, &entry);
}

void ResetCopyMarks(LumaretDoc *document)
{
    for (uint64_t i = 0; i < document->styles->count(); ++i)
        if (StyleEntryAt(document, uint32_t(i)).propType != uint32_t(kPropNone))
            SetCopyMark(document, uint32_t(i), kNoStyle);
}

// The live style of a document that another document's style stands for: a
// user style by name (from the last entry down), a built-in one by id.
uint32_t MatchingStyle(const LumaretDoc *document, const StyleEntry &entry, const QString &name)
{
    if (entry.styleId != kUserStyleId) {
        if (entry.styleId == 0)
            return 0;
        for (uint64_t i = 1; i < document->styles->count(); ++i) {
            const StyleEntry candidate = StyleEntryAt(document, uint32_t(i));
            if (candidate.propType != uint32_t(kPropNone) && candidate.styleId == entry.styleId)
                return uint32_t(i);
        }
        return kNoIndex;
    }
    for (uint64_t i = document->styles->count(); i-- > 1;) {
        const StyleEntry candidate = StyleEntryAt(document, uint32_t(i));
        if (candidate.propType != uint32_t(kPropNone) && candidate.styleId == kUserStyleId
            && document->styles->stringAtIndex(i) == name)
            return uint32_t(i);
    }
    return kNoIndex;
}

// The target index of a source style, copied when missing; kNoIndex on failure.
uint32_t _CopyStyleCore(LumaretDoc *target, LumaretDoc *source, uint32_t sourceIndex,
                        int32_t propType, bool *created)
{
    const StyleEntry entry = StyleEntryAt(source, sourceIndex);
    BW_ASSERT(entry.propType == uint32_t(propType), "propType mismatch", return kNoIndex);
    const QString name = source->styles->stringAtIndex(sourceIndex);
    const uint32_t found = MatchingStyle(target, entry, name);
    if (found != kNoIndex)
        return found;

    SetCopyMark(source, sourceIndex, kInPlay);
    uint32_t base = entry.basedOn;
    if (base != kNoStyle && base != 0) {
        if (StyleEntryAt(source, base).copyMark != kInPlay) {
            base = _CopyStyleCore(target, source, base, int32_t(StyleEntryAt(source, base).propType),
                                  created);
            if (base == kNoIndex)
                return kNoIndex;
        } else {
            BW_ASSERT_FAILED("Base style in play");
            base = 0;
        }
    }
    const bool otherNext = entry.propType == uint32_t(kPropPara) && entry.nextStyle != kNoStyle
                           && entry.nextStyle != sourceIndex;
    const PropertyRecord first = StoredRecordAt(source, entry.firstFormatting);
    PropertyRecord second;
    if (entry.propType == uint32_t(kPropPara))
        second = StoredRecordAt(source, entry.secondFormatting);
    const uint32_t index = CreateStyle(target, name, entry.styleId, base, kNoStyle, first, second);
    SetCopyMark(source, sourceIndex, kNoStyle);
    if (index == kNoIndex)
        return kNoIndex;
    *created = true;
    if (otherNext)
        SetCopyMark(target, index, kInPlay);
    return index;
}

// Copies the next styles of copied paragraph styles until a pass adds none.
bool CopyNextStyles(LumaretDoc *target, LumaretDoc *source, bool *created)
{
    for (bool added = true; added;) {
        added = false;
        for (uint64_t i = 1; i < target->styles->count(); ++i) {
            StyleEntry entry = StyleEntryAt(target, uint32_t(i));
            if (entry.propType == uint32_t(kPropNone) || entry.copyMark == kNoStyle)
                continue;
            const uint32_t original = MatchingStyle(source, entry, target->styles->stringAtIndex(i));
            uint32_t next = kNoStyle;
            if (original != kNoIndex) {
                const uint32_t count = uint32_t(target->styles->count());
                next = _CopyStyleCore(target, source, StyleEntryAt(source, original).nextStyle,
                                      kPropPara, created);
                if (next == kNoIndex)
                    return false;
                added = added || target->styles->count() != count;
            }
            entry = StyleEntryAt(target, uint32_t(i));
            entry.nextStyle = next == kNoStyle ? uint32_t(i) : next;
            entry.copyMark = kNoStyle;
            target->styles->replaceEntryAtIndex(i, &entry);
        }
    }
    return true;
}

} // namespace

bool CopyStyle(LumaretDoc *target, LumaretDoc *source, PropertyRecord *record, bool *created)
{
    const uint32_t sourceIndex = OwnStyleIndex(*record);
    if (target->noCopyStyles || source->noCopyStyles || sourceIndex == 0)
        return true;
    const bool paragraph = record->propType == kPropPara;
    if (paragraph) {
        ResetCopyMarks(target);
        ResetCopyMarks(source);
    }
    const uint32_t index = _CopyStyleCore(target, source, sourceIndex, record->propType, created);
    if (index == kNoIndex)
        return false;
    SetOwnStyleIndex(record, index);
    return !paragraph || CopyNextStyles(target, source, created);
}
