#include "bwTextDrawing.h"

#include "BWAttributedString.h"
#include "bwFonts.h"
#include "bwLetterSpacing.h"
#include "bwQtColor.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <cmath>
#include <vector>

namespace {

constexpr double kShadowOffset = 4.0;
constexpr double kShadowBlur = 1.0;
constexpr double kShadowOpacity = 1.0 / 3.0;
constexpr double kOutlineShare = 0.03;  // the stroke's width as a share of the size
// A shadow larger than this many device pixels is drawn unblurred.
constexpr qint64 kMostShadowPixels = 4000000;

// One pass of a box blur of the given radius along rows (or columns) of the
// premultiplied pixels, every channel alike.
void BoxBlurPass(QImage &image, int radius, bool rows)
{
    const int length = rows ? image.width() : image.height();
    const int lines = rows ? image.height() : image.width();
    std::vector<QRgb> source(static_cast<std::size_t>(length));
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i)
            source[std::size_t(i)] = rows ? image.pixel(i, l) : image.pixel(l, i);
        for (int i = 0; i < length; ++i) {
            int sums[4] = {};
            for (int k = std::max(0, i - radius); k <= std::min(length - 1, i + radius); ++k) {
                const QRgb p = source[std::size_t(k)];
                sums[0] += qRed(p), sums[1] += qGreen(p), sums[2] += qBlue(p), sums[3] += qAlpha(p);
            }
            const int n = 2 * radius + 1;
            const QRgb blurred = qRgba(sums[0] / n, sums[1] / n, sums[2] / n, sums[3] / n);
            if (rows)
                image.setPixel(i, l, blurred);
            else
                image.setPixel(l, i, blurred);
        }
    }
}

}  // namespace

QColor SystemTextColor()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return Qt::black;
    return QGuiApplication::palette().color(QPalette::Text);
}

QSizeF SizeOfTextInFont(const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(font, TypesettingDevice());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void DrawCenteredString(QPainter &painter, const QString &text, const QRectF &rect, const QFont &font,
                        std::optional<QColor> colour, bool wrap)
{
    const std::optional<BWAttributedString> string = BWAttributedString::attributedStringFromString(
        text, font, kAlignCenterCode, colour, wrap ? BWLineBreakMode::WordWrap : BWLineBreakMode::TruncateTail);
    if (!string)
        return;
    // Set in the rectangle's width, as measured, so that a truncated line is cut
    // where it was measured; its text moves to the rounded offset.
    const QRectF bounds = string->boundingRect(rect.width());
    const QPointF offset(std::floor(float((rect.width() - bounds.width()) * 0.5)),
                         std::floor(float((rect.height() - bounds.height()) * 0.5)));
    string->draw(painter, rect.translated(offset - bounds.topLeft()));
}

double DrawTextWithCT(QPainter &painter, const QString &text, const QFont &font, Kolor kolor, bool underline,
                      bool outline, bool shadow, double x, double y, double kern)
{
    QFont face = font;
    face.setUnderline(underline);
    QTextCharFormat format;
    format.setFont(kern != 0 ? FontForSpacedText(face) : face, QTextCharFormat::FontPropertiesAll);
    const QColor colour = QColorFromColor(ColorFromKolor(kolor));
    if (outline) {
        format.setTextOutline(QPen(colour, kOutlineShare * face.pointSizeF()));
        format.setForeground(Qt::transparent);
    } else {
        format.setForeground(colour);
    }
    QTextLayout layout(text, face, TypesettingDevice());
    layout.setFormats({QTextLayout::FormatRange{0, int(text.size()), format}});
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return x;
    }
    line.setLineWidth(1e6);
    layout.endLayout();
    const QPointF origin(x, y - line.ascent());
    if (kern == 0) {
        if (shadow)
            DrawTextLineShadow(painter, line, origin);
        line.draw(&painter, origin);
        return x + line.naturalTextWidth();
    }
    // Qt drops a font's letter spacing on a layout for the typesetting device:
    // the glyphs are moved apart here instead, kern after each character.
    const std::vector<float> offsets = LetterSpacingOffsets(layout, line.textLength(),
                                                            [kern](int32_t) { return static_cast<float>(kern); });
    DrawSpacedTextLine(painter, layout, origin, offsets, shadow);
    return x + line.naturalTextWidth() + offsets.back();
}

void DrawTextLineShadow(QPainter &painter, const QTextLine &line, const QPointF &origin)
{
    DrawTextShadow(painter, line.naturalTextRect().translated(origin),
                   [&line, &origin](QPainter &target) { line.draw(&target, origin); });
}

void DrawTextShadow(QPainter &painter, const QRectF &letters, const std::function<void(QPainter &)> &drawLetters)
{
    DrawShadow(painter, letters, QPointF(kShadowOffset, kShadowOffset), kShadowBlur, kShadowOpacity, drawLetters);
}

void DrawShadow(QPainter &painter, const QRectF &shape, QPointF offset, double blur, double opacity,
                const std::function<void(QPainter &)> &drawShape)
{
    const QTransform device = painter.deviceTransform();
    const double scale = std::max(1.0, std::hypot(device.m11(), device.m12()));
    const int radius = std::max(1, int(std::lround(blur * scale)));
    const QRectF bounds = shape.adjusted(-2, -2, 2, 2);
    const QRect pixels = device.mapRect(bounds).toAlignedRect().adjusted(-radius, -radius, radius, radius);
    if (pixels.isEmpty())
        return;
    const QPointF shift = device.map(offset) - device.map(QPointF(0, 0));
    if (qint64(pixels.width()) * pixels.height() > kMostShadowPixels) {
        painter.save();
        painter.setOpacity(painter.opacity() * opacity);
        painter.translate(offset);
        drawShape(painter);
        painter.restore();
        return;
    }
    // The shape's coverage, turned black, then blurred.
    QImage mask(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter coverage(&mask);
        coverage.setRenderHints(painter.renderHints());
        coverage.setTransform(device * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
        drawShape(coverage);
        coverage.resetTransform();
        coverage.setCompositionMode(QPainter::CompositionMode_SourceIn);
        coverage.fillRect(mask.rect(), Qt::black);
    }
    BoxBlurPass(mask, radius, true);
    BoxBlurPass(mask, radius, false);
    painter.save();
    painter.resetTransform();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(QPointF(pixels.topLeft()) + shift, mask);
    painter.restore();
}
