#include "attributedText.h"

#include "bwCharacters.h"
#include "document/textFetch.h"
#include "draw/drawPrimitives.h"
#include "properties/fontNames.h"
#include "properties/propertyFetch.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

QTextCharFormat FormatOf(const CharProperties &properties, const FontNameList &fonts)
{
    QTextCharFormat format;
    if (properties.fontIndex < fonts->size())
        format.setFontFamilies({fonts->at(properties.fontIndex)});
    format.setFontPointSize(properties.quarto / 4.0);
    format.setFontWeight(properties.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(properties.italic != 0);
    format.setFontUnderline(properties.underline != 0);
    format.setFontStrikeOut(properties.strikeThrough != 0);
    const QColor colour = QColorFromKolor(properties.textKolor);
    if (colour.isValid() && colour != Qt::black)
        format.setForeground(colour);
    return format;
}

} // namespace

std::unique_ptr<QTextDocument> ExportAttributedText(LumaretDoc *document, int32_t first, int32_t limit)
{
    if (!document || first >= limit)
        return nullptr;
    auto text = std::make_unique<QTextDocument>();
    QTextCursor cursor(text.get());
    const FontNameList fonts = FontNamesSnapshot();
    int32_t cp = first;
    while (cp < limit) {
        DocRange run;
        PropertyRecord record;
        FetchCharProps(document, cp, &run, &record);
        const int32_t runLimit = std::clamp(run.limitCp, cp + 1, limit);
        const QTextCharFormat format = FormatOf(record.props.charProps, fonts);
        QString piece;
        for (QChar unit : RawTextString(document, cp, runLimit)) {
            if (unit.unicode() < 2)
                continue;  // kinks: their knots show through their own text
            if (EndsParagraph(unit.unicode()) && unit.unicode() != kLineSeparator) {
                cursor.insertText(piece, format);
                piece.clear();
                cursor.insertBlock();
            } else {
                piece += unit.unicode() == kLineSeparator ? QChar(QChar::LineSeparator) : unit;
            }
        }
        cursor.insertText(piece, format);
        cp = runLimit;
    }
    return text;
}
