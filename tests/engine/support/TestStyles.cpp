#include "TestStyles.h"

#include "properties/property.h"

uint32_t AddParagraphStyle(LumaretDoc *document, const QString &name, const ParagraphStyleChange &change,
                           uint32_t basedOn, uint32_t nextStyle, uint32_t styleId)
{
    PropertyRecord paragraph;
    PropertyRecord characters;
    SetDefaultProperties(document, kPropPara, &paragraph);
    SetDefaultProperties(document, kPropChar, &characters);
    if (change)
        change(paragraph.props.paraProps, characters.props.charProps);
    return CreateStyle(document, name, styleId, basedOn, nextStyle, paragraph, characters);
}

ParagraphStyleChange LeftIndented(int32_t leftIndent)
{
    return [leftIndent](ParaProperties &paragraph, CharProperties &) { paragraph.leftIndent = leftIndent; };
}

uint32_t AddRecordStyle(LumaretDoc *document, const QString &name, int32_t propType,
                        const std::function<void(PropertyRecord &)> &change)
{
    PropertyRecord record;
    SetDefaultProperties(document, propType, &record);
    if (change)
        change(record);
    return CreateStyle(document, name, kUserStyleId, 0, kNoStyle, record, PropertyRecord());
}
