#include "clip/copyRange.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "properties/PropertyTable.h"
#include "links/bookmark.h"
#include "bwLog.h"
#include "bwStrings.h"
#include "knots/knot.h"
#include "knots/pictureRecords.h"
#include "properties/property.h"
#include "edit/registeredRange.h"
#include "edit/replaceRange.h"
#include "styles/style.h"
#include "knots/variable.h"

// A bookmark copied into a document that already uses its GUID waits in the
// GUID map with the value -2 - its index until RenewCopiedBookmarks gives it a
// GUID of its own.

namespace {

constexpr uint32_t kUnusedGuid = 0xFFFFFFFF;

bool IsPendingRenewal(uint32_t value)
{
    return int32_t(value) <= -2;
}

uint32_t PendingValue(uint32_t bookmarkIndex)
{
    return uint32_t(-2 - int64_t(bookmarkIndex));
}

uint32_t PendingIndex(uint32_t value)
{
    return uint32_t(-2 - int64_t(int32_t(value)));
}

// The map entry of a GUID: the last (from the end) or the first one.
uint64_t FindGuid(const BWArrayString *map, const QString &guid, bool lowest)
{
    const uint64_t count = map->count();
    for (uint64_t n = 0; n < count; ++n) {
        const uint64_t i = lowest ? n : count - 1 - n;
        if (map->stringAtIndex(i) == guid)
            return i;
    }
    return kBWNotFound;
}

// Enters a new bookmark (index `index` in bookmarkKnots) in the GUID map: the
// bookmarks after it move up by one first.
bool EnterBookmark(LumaretDoc *document, uint32_t index, const QString &guid)
{
    BWArrayString *map = document->bookmarkGuidMap;
    for (uint64_t i = 0; i < map->count(); ++i) {
        uint32_t value = map->valueAt<uint32_t>(i);
        if (int32_t(value) >= 0 && value >= index)
            ++value;
        else if (IsPendingRenewal(value) && PendingIndex(value) >= index)
            --value;
        else
            continue;
        map->setValueAt(i, value);
    }
    const uint64_t found = FindGuid(map, guid, false);
    if (found != kBWNotFound && map->valueAt<uint32_t>(found) == kUnusedGuid) {
        map->setValueAt(found, index);
        return true;
    }
    const uint32_t value = found == kBWNotFound ? index : PendingValue(index);
    return map->addEntry(&value, guid) != kBWNotFound;
}

// The destination's copy of a source picture, made once per copy.
uint32_t CopiedPicture(LumaretDoc *target, const LumaretDoc *source, uint32_t pictureIndex,
                       CopiedPictures *copied)
{
    const auto known = copied->find(pictureIndex);
    if (known != copied->end())
        return known->second;
    BW_ASSERT(pictureIndex < source->pictureInfos->count(), "Bad picture index", return kNoIndex);
    PictureEntry entry;
    source->pictureInfos->getEntry(&entry, pictureIndex);
    // The picture is shared; the data cached from it belongs to each document.
    entry.cachedData[0] = nullptr;
    entry.cachedData[1] = nullptr;
    entry.usedMark = 0;
    const uint64_t added = target->pictureInfos->addEntry(&entry);
    if (added == kBWNotFound)
        return kNoIndex;
    RetainObject(entry.image);
    RetainObject(entry.path);
    RetainObject(entry.name);
    copied->emplace(pictureIndex, uint32_t(added));
    return uint32_t(added);
}

// The destination's index of a kink's record; styles copied first for the
// kinds that have styles.
uint32_t CopiedKinkProperties(LumaretDoc *target, LumaretDoc *source, uint32_t propertyIndex,
                              bool *stylesChanged)
{
    BW_ASSERT(propertyIndex < source->properties->count(), "Bad property index", return kNoIndex);
    PropertyRecord record = StoredRecordAt(source, propertyIndex);
    const int32_t kind = record.propType;
    if (kind == kPropChar || kind == kPropPara || kind == kPropTable || kind == kPropList) {
        bool created = false;
        if (!CopyStyle(target, source, &record, &created))
            return kNoIndex;
        *stylesChanged = *stylesChanged || created;
    }
    return IndexForProperties(target, record);
}

BWArrayCP *StartTable(LumaretDoc *document, uint32_t knotType)
{
    switch (knotType) {
    case kKnotBookmark:
        return document->bookmarkKnots;
    case kKnotChapter:
        return document->chapterKnots;
    case kKnotList:
        return document->listKnots;
    case kKnotTable:
        return document->tableKnots;
    default:
        return nullptr;
    }
}

} // namespace

bool _CopyKnots(LumaretDoc *destination, int32_t destinationCp, const DocRange &source,
                bool *stylesChanged, CopiedPictures *pictures)
{
    LumaretDoc *origin = source.lumaretDoc;
    const BWArrayCP *sourceKnots = origin->knots;
    const uint64_t firstIndex = sourceKnots->indexOfCpAfter(source.firstCp);
    if (firstIndex == kBWNotFound)
        return true;
    for (uint64_t i = firstIndex; i < sourceKnots->count(); ++i) {
        const int32_t sourceCp = sourceKnots->cpAtIndex(i);
        if (sourceCp >= source.limitCp)
            break;
        KinkEntry kink;
        sourceKnots->getEntry(&kink, i);
        if (kink.propertyIndex != kNoIndex) {
            kink.propertyIndex = CopiedKinkProperties(destination, origin, kink.propertyIndex, stylesChanged);
            if (kink.propertyIndex == kNoIndex)
                return false;
        }
        const int32_t cp = sourceCp + destinationCp - source.firstCp;
        if (kink.knotType == kKnotVariable && kink.value < 32)
            destination->variableMask |= 1u << kink.value;
        if (kink.knotType == kKnotPicture) {
            kink.value = CopiedPicture(destination, origin, kink.value, pictures);
            if (kink.value == kNoIndex)
                return false;
        }
        const bool start = kink.kinkRole == kKinkStart;
        BWArrayCP *starts = start ? StartTable(destination, kink.knotType) : nullptr;
        uint64_t startIndex = 0;
        if (starts) {
            startIndex = starts->indexOfCpAfter(cp);
            if (startIndex == kBWNotFound || !starts->insertEntry(nullptr, startIndex, cp))
                return false;
        }
        BWArrayCP *knots = destination->knots;
        const uint64_t at = knots->indexOfCpAfter(cp);
        if (at == kBWNotFound || !knots->insertEntry(&kink, at, cp))
            return false;
        if (start && kink.knotType == kKnotBookmark
            && !EnterBookmark(destination, uint32_t(startIndex), BookmarkGuid(origin, uint32_t(origin->bookmarkKnots->indexOfCp(sourceCp)))))
            return false;
    }
    return true;
}

void RenewCopiedBookmarks(LumaretDoc *destination, const LumaretDoc *source, int32_t first,
                          int32_t limit)
{
    BWArrayString *map = destination->bookmarkGuidMap;
    BWArrayCP *knots = destination->knots;
    const uint64_t firstIndex = knots->indexOfCpAfter(first);
    for (uint64_t i = firstIndex; i != kBWNotFound && i < knots->count() && knots->cpAtIndex(i) < limit; ++i) {
        KinkEntry kink;
        knots->getEntry(&kink, i);
        // A picture number's extra names no bookmark.
        if (kink.knotType != kKnotVariable || kink.extra == kNoIndex || kink.value == kVarPicNo)
            continue;
        // A reference the source cannot resolve refers to no bookmark here either.
        uint64_t found = kBWNotFound;
        if (kink.extra < source->bookmarkGuidMap->count()) {
            const QString guid = source->bookmarkGuidMap->stringAtIndex(kink.extra);
            found = FindGuid(map, guid, true);
            if (found == kBWNotFound)
                found = map->addEntry(&kUnusedGuid, guid);
        }
        kink.extra = found == kBWNotFound ? kNoIndex : uint32_t(found);
        knots->replaceEntryAtIndex(i, &kink);
    }

    for (uint64_t i = 0; i < map->count(); ++i) {
        const uint32_t value = map->valueAt<uint32_t>(i);
        if (!IsPendingRenewal(value))
            continue;
        const uint32_t bookmark = PendingIndex(value);
        const QString guid = guidString();
        map->replaceEntry(&bookmark, guid, i);
        if (bookmark >= destination->bookmarkKnots->count())
            continue;
        const int32_t start = destination->bookmarkKnots->cpAtIndex(bookmark);
        KnotInfo knot;
        if (!FetchKnot(destination, start, &knot, kKnotBookmark) || knot.kinkCount < 2)
            continue;
        DocRange text{destination, start + 1, knot.kinkCps[1]};
        RegisteredRange keep(&text, 0);
        ReplaceRangeSimpleWithString(text, nullptr, guid);
    }
}
