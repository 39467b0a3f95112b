#include "bwLetterSpacing.h"

#include "bwTextDrawing.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>

namespace {

// Glyphs of one format, moved by their characters' spacing.
struct SpacedRun
{
    QGlyphRun glyphs;
    int format;  // index in the layout's formats, -1 for none
};

int FormatIndexAt(const QList<QTextLayout::FormatRange> &formats, int32_t unit)
{
    for (int i = 0; i < formats.size(); ++i) {
        if (unit >= formats[i].start && unit < formats[i].start + formats[i].length)
            return i;
    }
    return -1;
}

// Appends the glyphs to the last run when they are of the same face, format
// and decorations: a run per character would break underlines at every gap.
void AppendGlyphs(std::vector<SpacedRun> *runs, const QGlyphRun &glyphs, int format)
{
    if (!runs->empty()) {
        SpacedRun &last = runs->back();
        if (last.format == format && last.glyphs.rawFont() == glyphs.rawFont()
            && last.glyphs.flags() == glyphs.flags()) {
            last.glyphs.setGlyphIndexes(last.glyphs.glyphIndexes() + glyphs.glyphIndexes());
            last.glyphs.setPositions(last.glyphs.positions() + glyphs.positions());
            last.glyphs.setBoundingRect(last.glyphs.boundingRect().united(glyphs.boundingRect()));
            return;
        }
    }
    runs->push_back({glyphs, format});
}

std::vector<SpacedRun> SpacedRuns(const QTextLayout &layout, const QTextLine &line, const std::vector<float> &offsets)
{
    const QList<QTextLayout::FormatRange> formats = layout.formats();
    const int32_t first = line.textStart();
    const int32_t limit = first + std::min(line.textLength(), static_cast<int>(offsets.size()) - 1);
    std::vector<SpacedRun> runs;
    for (int32_t start = first; start < limit;) {
        // A character's glyphs are asked for whole: asked for by unit, a
        // glyph of several units comes once for each.
        int32_t end = start + 1;
        while (end < limit && !layout.isValidCursorPosition(end))
            ++end;
        const float shift = offsets[static_cast<std::size_t>(start - first)];
        const int format = FormatIndexAt(formats, start);
        for (QGlyphRun glyphs : line.glyphRuns(start, end - start)) {
            QList<QPointF> positions = glyphs.positions();
            for (QPointF &position : positions)
                position.rx() += shift;
            glyphs.setPositions(positions);
            glyphs.setBoundingRect(glyphs.boundingRect().translated(shift, 0));
            AppendGlyphs(&runs, glyphs, format);
        }
        start = end;
    }
    return runs;
}

// Outlined letters are filled in their colour and stroked with the outline pen.
void DrawOutlinedGlyphs(QPainter &painter, const QPointF &origin, const QGlyphRun &glyphs, const QBrush &fill,
                        const QPen &outline)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const QRawFont font = glyphs.rawFont();
    const QList<quint32> indexes = glyphs.glyphIndexes();
    const QList<QPointF> positions = glyphs.positions();
    for (int i = 0; i < indexes.size() && i < positions.size(); ++i)
        path.addPath(font.pathForGlyph(indexes[i]).translated(origin + positions[i]));
    painter.fillPath(path, fill);
    painter.strokePath(path, outline);
}

void DrawRuns(QPainter &painter, const QPointF &origin, const std::vector<SpacedRun> &runs,
              const QList<QTextLayout::FormatRange> &formats)
{
    painter.save();
    const QPen textPen = painter.pen();
    for (const SpacedRun &run : runs) {
        QPen pen = textPen;
        const QTextCharFormat *format = run.format >= 0 ? &formats[run.format].format : nullptr;
        if (format && format->hasProperty(QTextFormat::ForegroundBrush))
            pen.setBrush(format->foreground());
        if (format && format->hasProperty(QTextFormat::TextOutline)
            && format->textOutline().style() != Qt::NoPen) {
            DrawOutlinedGlyphs(painter, origin, run.glyphs, pen.brush(), format->textOutline());
            continue;
        }
        painter.setPen(pen);
        painter.drawGlyphRun(origin, run.glyphs);
    }
    painter.restore();
}

} // namespace

QFont FontForSpacedText(const QFont &font)
{
    // A spacing of 100 % leaves every advance as it is, yet tells the
    // typesetter that the text is spaced.
    QFont spaced = font;
    spaced.setLetterSpacing(QFont::PercentageSpacing, 100);
    return spaced;
}

std::vector<float> LetterSpacingOffsets(const QTextLayout &layout, int32_t count,
                                        const std::function<float(int32_t unit)> &spacingOf)
{
    std::vector<float> offsets(static_cast<std::size_t>(std::max(0, count)) + 1, 0.0f);
    for (int32_t i = 0; i < count; ++i) {
        const float spacing = layout.isValidCursorPosition(i) ? spacingOf(i) : 0.0f;
        offsets[static_cast<std::size_t>(i) + 1] = offsets[static_cast<std::size_t>(i)] + spacing;
    }
    return offsets;
}

void DrawSpacedTextLine(QPainter &painter, const QTextLayout &layout, const QPointF &origin,
                        const std::vector<float> &offsets, bool shadow)
{
    if (layout.lineCount() == 0 || offsets.empty())
        return;
    const QTextLine line = layout.lineAt(0);
    const std::vector<SpacedRun> runs = SpacedRuns(layout, line, offsets);
    const QList<QTextLayout::FormatRange> formats = layout.formats();
    if (shadow) {
        const auto [least, most] = std::minmax_element(offsets.begin(), offsets.end());
        const QRectF letters = line.naturalTextRect().adjusted(std::min(0.0f, *least), 0, std::max(0.0f, *most), 0);
        DrawTextShadow(painter, letters.translated(origin),
                       [&](QPainter &target) { DrawRuns(target, origin, runs, formats); });
    }
    DrawRuns(painter, origin, runs, formats);
}
