#include "LBDocument.h"

#include "formatValues.h"

#include "properties/PropertyTable.h"
#include "properties/property.h"
#include "properties/fontNames.h"
#include "styles/style.h"

#include <QFont>

// The Normal style takes the font, and the text follows: with force all of
// it, else only what still had the Normal style's old font or size. Stored
// character records are rewritten where they stand, so every run that
// refers to one changes with it.
void LBDocument::setNormalFont(const QFont &font, bool force)
{
    LumaretDoc *doc = m_lumaretDoc;
    const uint16_t fontIndex = uint16_t(IndexOfFont(font.family()));
    const int16_t quarto = int16_t(QuartoForPoints(font.pointSizeF()));
    const StyleEntry normal = StyleEntryAt(doc, 0);
    PropertyRecord paragraph = StoredRecordAt(doc, normal.firstFormatting);
    PropertyRecord characters = StoredRecordAt(doc, normal.secondFormatting);
    const uint16_t oldFont = characters.props.charProps.fontIndex;
    const int16_t oldQuarto = characters.props.charProps.quarto;
    characters.props.charProps.fontIndex = fontIndex;
    characters.props.charProps.quarto = quarto;
    ChangeStyle(doc, 0, normal.propType, normal.basedOn, normal.nextStyle, paragraph, characters);

    PropertyTable *table = doc->properties;
    for (uint64_t index = 0; index < table->count(); ++index) {
        PropertyRecord record = table->recordAt(index);
        if (record.propType != kPropChar)
            continue;
        CharProperties &properties = record.props.charProps;
        const CharProperties before = properties;
        if (force || properties.fontIndex == oldFont)
            properties.fontIndex = fontIndex;
        if (force || properties.quarto == oldQuarto)
            properties.quarto = quarto;
        if (properties.fontIndex != before.fontIndex || properties.quarto != before.quarto)
            table->replaceEntryAtIndex(index, &record);
    }
    doc->charCacheIndex = kNoIndex;
}

void LBDocument::stepNormalFontSize(int32_t step)
{
    LumaretDoc *doc = m_lumaretDoc;
    const StyleEntry normal = StyleEntryAt(doc, 0);
    const PropertyRecord paragraph = StoredRecordAt(doc, normal.firstFormatting);
    PropertyRecord characters = StoredRecordAt(doc, normal.secondFormatting);
    int16_t &quarto = characters.props.charProps.quarto;
    quarto = int16_t(QuartoForPoints(StepOffsetFontSize(quarto / 4, step)));
    ChangeStyle(doc, 0, normal.propType, normal.basedOn, normal.nextStyle, paragraph, characters);
    doc->charCacheIndex = kNoIndex;
}
