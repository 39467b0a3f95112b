/*
 * Fills a text view in two passes: the whole description goes in with one plain format, then the
 * ranges that came with it are recoloured in place, so they must index exactly the inserted text.
 */
#include "OtherSources/styleDescriptionView.h"

#include "Model/NBTextStyles.h"
#include "draw/drawPrimitives.h"

#include <QApplication>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// The small application font stands to the regular one as 11 to 13 points.
constexpr double kSmallFontRatio = 11.0 / 13.0;

bool DescriptionIsDark(const QTextEdit &view)
{
    return view.palette().color(QPalette::Base).lightness() < 128;
}

} // namespace

void DisplayStyleDescription(int32_t style, int32_t domain, QTextEdit &view, bool small)
{
    const NBStyleDescription description = StyleDescription(style, domain);
    view.clear();
    if (description.text.isEmpty())
        return;
    QFont font = QApplication::font(&view);
    if (small)
        font.setPointSizeF(font.pointSizeF() * kSmallFontRatio);
    QTextCharFormat plain;
    plain.setFont(font);
    plain.setForeground(view.palette().color(QPalette::Text));
    QTextCursor cursor(view.document());
    cursor.insertText(description.text, plain);
    QTextCharFormat value;
    value.setForeground(QColorFromKolor(DescriptionIsDark(view) ? kStyleValueDarkKolor : kStyleValueKolor));
    // The ranges count from the start of the document, which holds because the view was cleared
    // first. Merging changes only the foreground, so the font of the first pass stays.
    for (const auto &[start, length] : description.values) {
        cursor.setPosition(int(start));
        cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(value);
    }
}
