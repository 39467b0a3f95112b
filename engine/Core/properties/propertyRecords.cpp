#include "properties/propertyRecords.h"

#include <cstring>

uint32_t PropertyLayoutSize(int32_t propType)
{
    switch (propType) {
    case kPropChar:
        return sizeof(CharProperties);
    case kPropPara:
        return sizeof(ParaProperties);
    case kPropChapter:
        return sizeof(ChapterProperties);
    case kPropFrame:
        return sizeof(FrameProperties);
    case kPropTable:
        return sizeof(TableProperties);
    case kPropList:
        return sizeof(ListProperties);
    case kPropBorder:
        return sizeof(BorderInfo);
    case kPropDoc:
        return sizeof(DocProperties);
    default:
        return 0;
    }
}

bool PropertyRecordsEqual(const PropertyRecord &a, const PropertyRecord &b)
{
    const uint32_t size = PropertyLayoutSize(a.propType);
    return size != 0 && a.propType == b.propType
           && std::memcmp(a.props.bytes, b.props.bytes, size) == 0;
}
