#include "properties/property.h"

#include "BWArrayString.h"
#include "host/engineState.h"
#include "properties/PropertyTable.h"
#include "bwLog.h"
#include "host/lumaret.h"
#include "styles/style.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kHalfInch = 457200;
constexpr int32_t kOneInch = 914400;

DocProperties BaseDocProperties()
{
    DocProperties doc{};
    doc.barTabKolor = kBlackKolor;
    doc.margins = {kOneInch, kOneInch, kOneInch, kOneInch};
    doc.textOverrideKolor = kNoKolor;
    doc.backOverrideKolor = kNoKolor;
    doc.backgroundKolor = kNoKolor;
    doc.pictureIndex = kNoIndex;
    doc.opacity = 100;
    doc.backgroundScale = 1000;
    return doc;
}

StyleEntry NormalStyle(const LumaretDoc *document)
{
    StyleEntry normal{};
    document->styles->getEntry(&normal, 0);
    return normal;
}

// The record at an index of the table, or the base record of the type after
// the assertion when it is of another type.
void FetchRecordOfType(const LumaretDoc *document, uint32_t index, int32_t propType,
                       const char *mismatch, PropertyRecord *record)
{
    document->properties->getEntry(record, index);
    BW_ASSERT(record->propType == propType, mismatch, SetBaseProperties(propType, record));
}

// Reported, but the record is stored as it is.
void ReportBadFontSize(const CharProperties &characters)
{
    BW_ASSERT(characters.quarto >= kMinQuarto && characters.quarto <= kMaxQuarto, "Bad font size");
}

} // namespace

DocProperties DefaultDocProperties()
{
    DocProperties doc = BaseDocProperties();
    doc.defaultTabWidth = kHalfInch;
    doc.startPageNumber = 1;
    doc.widowsAndOrphans = 1;
    doc.topMarginPushes = 1;
    doc.bottomMarginPushes = 1;
    return doc;
}

void SanitizeBorder(PropertyRecord *record)
{
    BorderInfo *border = nullptr;
    Kolor lineKolor = kBlackKolor;
    switch (record->propType) {
    case kPropPara:
        border = &record->props.paraProps.borderInfo;
        break;
    case kPropFrame:
        border = &record->props.frameProps.border;
        break;
    case kPropTable:
        border = &record->props.tableProps.border;
        lineKolor = kLightGrayKolor;
        break;
    case kPropBorder:
        border = &record->props.borderInfo;
        break;
    default:
        return;
    }
    if (border->borderKind != 0)
        return;
    border->lineStyle = 0;
    border->lineWidth = 0;
    border->thickness = 0;
    border->offset = 0;
    border->lineKolor = lineKolor;
    border->innerKolor = kNoKolor;
}

uint32_t IndexForProperties(LumaretDoc *document, const PropertyRecord &record)
{
    PropertyRecord stored = record;
    SanitizeBorder(&stored);
    if (stored.propType == kPropPara) {
        if (document->paraCacheIndex != kNoPropertyIndex
            && std::memcmp(&stored.props.paraProps, &document->paraPropertyCache,
                           sizeof(ParaProperties)) == 0)
            return document->paraCacheIndex;
    } else if (stored.propType == kPropChar) {
        if (document->charCacheIndex != kNoPropertyIndex
            && std::memcmp(&stored.props.charProps, &document->charPropertyCache,
                           sizeof(CharProperties)) == 0)
            return document->charCacheIndex;
        ReportBadFontSize(stored.props.charProps);
    }
    BW_ASSERT(PropertyLayoutSize(stored.propType) != 0, "Bad propType", return kNoPropertyIndex);

    PropertyTable *table = document->properties;
    uint32_t index = table->indexOfEqualRecord(stored);
    if (index == kNoPropertyIndex) {
        stored.tableIndex = static_cast<uint32_t>(table->count());
        const uint64_t added = table->addEntry(&stored);
        if (added == kBWNotFound)
            return kNoPropertyIndex;
        index = static_cast<uint32_t>(added);
    }
    if (stored.propType == kPropPara) {
        document->paraPropertyCache = stored.props.paraProps;
        document->paraCacheIndex = index;
    } else if (stored.propType == kPropChar) {
        document->charPropertyCache = stored.props.charProps;
        document->charCacheIndex = index;
    }
    return index;
}

void SetBaseProperties(int32_t propType, PropertyRecord *record)
{
    *record = PropertyRecord{};
    record->propType = propType;
    record->tableIndex = kNoPropertyIndex;
    PropertyRecord::Layouts &props = record->props;
    switch (propType) {
    case kPropChar:
        props.charProps.textKolor = kBlackKolor;
        props.charProps.backgroundKolor = kNoKolor;
        break;
    case kPropPara:
        props.paraProps.borderInfo.lineKolor = kBlackKolor;
        props.paraProps.borderInfo.innerKolor = kNoKolor;
        props.paraProps.borderInfo.backgroundKolor = kNoKolor;
        break;
    case kPropChapter:
    case kPropFrame:
    case kPropList:
    case kPropNone:
        break;
    case kPropTable:
        props.tableProps.titleRow = 1;
        props.tableProps.stripeKolor = kNoKolor;
        props.tableProps.border = {14, 0, 6350, 0, 0, kLightGrayKolor, kNoKolor, kWhiteKolor};
        break;
    case kPropBorder:
        props.borderInfo.lineKolor = kBlackKolor;
        props.borderInfo.innerKolor = kNoKolor;
        props.borderInfo.backgroundKolor = kNoKolor;
        break;
    case kPropDoc:
        props.docProps = BaseDocProperties();
        break;
    default:
        BW_ASSERT_FAILED("Bad propType");
        record->propType = kPropNone;
        break;
    }
}

void SetDefaultProperties(LumaretDoc *document, int32_t propType, PropertyRecord *record)
{
    switch (propType) {
    case kPropChar:
        FetchRecordOfType(document, NormalStyle(document).secondFormatting, kPropChar,
                          "Normal's 2nd formatting not char props", record);
        break;
    case kPropPara:
        FetchRecordOfType(document, NormalStyle(document).firstFormatting, kPropPara,
                          "Normal's 1st formatting not para props", record);
        break;
    case kPropTable:
        document->properties->getEntry(record, document->normalTablePropIndex);
        break;
    case kPropList:
        document->properties->getEntry(record, document->normalListPropIndex);
        break;
    case kPropChapter:
    case kPropBorder:
    case kPropNone:
        SetBaseProperties(propType, record);
        break;
    case kPropDoc:
        SetBaseProperties(propType, record);
        record->props.docProps = DefaultDocProperties();
        break;
    default:
        BW_ASSERT_FAILED("Bad propType");
        SetBaseProperties(kPropNone, record);
        break;
    }
}

void GetNormalListRecord(const LumaretDoc *document, PropertyRecord *list)
{
    const bool ownList = !document->window && document->docType != kDocNote;
    if (!ownList && g_prefDoc) {
        g_prefDoc->properties->getEntry(list, g_prefDoc->normalListPropIndex);
    } else {
        // Without the preferences document the engine was not started; the
        // built-in list keeps the document usable.
        BW_ASSERT(ownList, "FinitLumaret not called");
        SetBaseProperties(kPropList, list);
        list->props.listProps.indent = kHalfInch;
        list->props.listProps.markers[0] = {1, 0, 0x2022, 0};
        list->props.listProps.markers[1] = {1, 0, u'-', 0};
    }
}

bool SetNormalListProps(LumaretDoc *document)
{
    PropertyRecord list;
    GetNormalListRecord(document, &list);
    list.tableIndex = static_cast<uint32_t>(document->properties->count());
    const uint64_t index = document->properties->addEntry(&list);
    if (index == kBWNotFound)
        return false;
    document->normalListPropIndex = static_cast<uint32_t>(index);
    return true;
}

bool StoreFirstRecords(LumaretDoc *document, PropertyRecord *records, uint32_t count,
                       uint32_t *indexes)
{
    PropertyTable *table = document->properties;
    bool distinct = table->count() == 0 && count <= table->allocatedCount();
    uint32_t typesSeen = 0;
    for (uint32_t i = 0; i < count; ++i) {
        PropertyRecord &record = records[i];
        SanitizeBorder(&record);
        record.tableIndex = i;
        indexes[i] = i;
        const int32_t type = record.propType;
        const uint32_t typeBit = type >= 0 && type < 32 ? 1u << type : 0;
        distinct = distinct && typeBit && !(typesSeen & typeBit) && PropertyLayoutSize(type) != 0;
        typesSeen |= typeBit;
        if (type == kPropChar)
            ReportBadFontSize(record.props.charProps);
    }
    // Records of distinct types never equal one another: the search that
    // IndexForProperties makes could find nothing.
    if (distinct)
        return table->copyEntries(records, count);
    for (uint32_t i = 0; i < count; ++i) {
        indexes[i] = IndexForProperties(document, records[i]);
        if (indexes[i] == kNoPropertyIndex)
            return false;
    }
    return true;
}

void DeleteTab(ParaProperties *properties, uint32_t tabIndex)
{
    const uint32_t count = std::min<uint32_t>(properties->tabCount, kMaxTabs);
    BW_ASSERT(tabIndex < count, "Bad tabIndex", return);
    std::memmove(&properties->tabs[tabIndex], &properties->tabs[tabIndex + 1],
                 (count - tabIndex - 1) * sizeof(uint32_t));
    properties->tabs[count - 1] = 0;
    properties->tabCount = static_cast<uint16_t>(count - 1);
}

int32_t StepOffsetFontSize(int32_t size, int32_t step)
{
    // Sizes of 10 and above move from the even size at or above them.
    const int64_t start = size < 10 ? size : int64_t{size} + (size & 1);
    int64_t result = start;
    if (step < 0) {
        if (start >= 25)
            result = start % 12 == 0 ? start - 12 : start - start % 12;
        else if (start >= 11)
            result = start - 2;
        else
            result = start - 1;
    } else if (step > 0 && start <= size) {
        if (start >= 24)
            result = start - start % 12 + 12;
        else if (start >= 10)
            result = start + 2;
        else
            result = start + 1;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(result, 4, 2000));
}

int32_t RelativeFontSize(int32_t size, int32_t relativeSize)
{
    const int32_t step = relativeSize > 0 ? 1 : -1;
    for (int32_t i = 0; i < std::abs(relativeSize); ++i)
        size = StepOffsetFontSize(size, step);
    return size;
}
