#include "LBDocument.h"

#include "formatValues.h"

#include "properties/PropertyTable.h"
#include "properties/fontNames.h"
#include "styles/style.h"

#include <QFont>

#include <cstring>

// Changes the records themselves rather than the runs: every character record
// follows the new font at once, whatever text or style refers to it.
void LBDocument::setNormalFont(const QFont &font, bool force)
{
    const uint16_t fontIndex = uint16_t(IndexOfFont(font.family()));
    const int16_t quarto = int16_t(QuartoForPoints(font.pointSizeF()));
    const StyleEntry normal = StyleEntryAt(m_lumaretDoc, 0);
    const PropertyRecord paragraph = StoredRecordAt(m_lumaretDoc, normal.firstFormatting);
    PropertyRecord characters = StoredRecordAt(m_lumaretDoc, normal.secondFormatting);
    const uint16_t oldFont = characters.props.charProps.fontIndex;
    const int16_t oldQuarto = characters.props.charProps.quarto;
    characters.props.charProps.fontIndex = fontIndex;
    characters.props.charProps.quarto = quarto;
    ChangeStyle(m_lumaretDoc, 0, normal.propType, normal.basedOn, normal.nextStyle, paragraph, characters);

    PropertyTable *table = m_lumaretDoc->properties;
    for (uint64_t i = 0; i < table->count(); ++i) {
        PropertyRecord record = table->recordAt(i);
        if (record.propType != kPropChar)
            continue;
        CharProperties &properties = record.props.charProps;
        const PropertyRecord before = record;
        if (force || properties.fontIndex == oldFont)
            properties.fontIndex = fontIndex;
        if (force || properties.quarto == oldQuarto)
            properties.quarto = quarto;
        if (std::memcmp(&before.props, &record.props, sizeof record.props) != 0)
            table->replaceEntryAtIndex(i, &record);
    }
}
