#include "draw/divider.h"

#include "BWArrayCP.h"
#include "bwLog.h"
#include "bwQtColor.h"
#include "draw/drawPrimitives.h"
#include "draw/marks.h"
#include "draw/selectionColours.h"
#include "knots/knotVisibility.h"
#include "layout/fonts.h"
#include "properties/propertyFetch.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

struct DividerKink
{
    int32_t cp = 0;
    KinkEntry entry{};
};

DividerKink FindDividerKink(const FormatLineState &state)
{
    DividerKink kink;
    const BWArrayCP *knots = state.doc->knots;
    kink.cp = state.limitCp - 1;
    knots->getEntry(&kink.entry, knots->indexOfCpSafe(kink.cp));
    if (kink.entry.knotType == kKnotDivider)
        return kink;
    kink.cp = _VisibleCpCore(state.doc, state.pane, state.firstCp, true, false);
    knots->getEntry(&kink.entry, knots->indexOfCpSafe(kink.cp));
    BW_ASSERT(kink.entry.knotType == kKnotDivider, "Divider not found");
    return kink;
}

bool DrawnInPrint(const FormatLineState &state, bool magic, int32_t cp)
{
    return !magic || state.limitCp == state.rangeLimitCp
           || cp == _VisibleCpCore(state.doc, state.pane, state.rangeFirstCp, true, false);
}

QColor DividerColour(const FormatLineState &state, Kolor kolor)
{
    if (state.darkMode && kolor == Kolor(0x64000000u)
        && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::palette().color(QPalette::Text);
    return QColorFromColor(ColorFromKolor(kolor));
}

// A word of text centred on (cx, the band's middle); answers its size.
QSizeF DrawWord(QPainter *painter, const QString &word, const QFont &font, const QColor &colour, double cx,
                double top, double height)
{
    const QFontMetricsF metrics(font, painter->device());
    const QSizeF size(metrics.horizontalAdvance(word), metrics.height());
    painter->save();
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(QPointF(cx - size.width() / 2, top + (height - size.height()) / 2 + metrics.ascent()), word);
    painter->restore();
    return size;
}

// The path of every ornament but the words and the pyramid.
QPainterPath OrnamentPath(uint32_t kind, const QRectF &band, float halfLength)
{
    const double cx = band.center().x();
    const double cy = band.center().y();
    const double y = band.y();
    const double h = band.height();
    QPainterPath path;
    const auto line = [&path](double x0, double x1, double at) {
        path.moveTo(x0, at);
        path.lineTo(x1, at);
    };
    switch (kind) {
    case kDividerTwoDiamonds: {
        const double d2 = band.width() / 12.0;
        QRectF a;
        QRectF b;
        _AddDiamondToPath(&path, &a, cx - d2 - 8.0, y, h);
        _AddDiamondToPath(&path, &b, cx + d2 + 8.0, y, h);
        const double gap = b.x() - a.right();
        const double y2 = a.y() + (a.height() + 0.5) / 2;
        line(a.x() - 8.0, a.x() - 8.0 - (gap - 16.0), y2);
        line(a.right() + 8.0, a.right() + 8.0 + (gap - 16.0), y2);
        line(b.right() + 8.0, b.right() + 8.0 + (gap - 16.0), y2);
        break;
    }
    case kDividerDiamond:
    case kDividerDiamondLine: {
        QRectF diamond;
        _AddDiamondToPath(&path, &diamond, cx, y, h);
        if (kind == kDividerDiamond)
            _AddSideLines(&path, true, diamond, band.width());
        else
            line(cx - halfLength, cx + halfLength, diamond.y() + (diamond.height() + 0.5) / 2);
        break;
    }
    case kDividerSquare:
    case kDividerSquareLine:
    case kDividerCircle:
    case kDividerCircleLine: {
        const double s = 2.0 * std::floor(h * 0.125) + 1.0;
        const QRectF shape(cx - s / 2, cy - s / 2, s, s);
        if (kind == kDividerSquare || kind == kDividerSquareLine)
            path.addRect(shape);
        else
            path.addEllipse(shape);
        if (kind == kDividerSquare || kind == kDividerCircle)
            _AddSideLines(&path, true, shape, band.width());
        else
            line(cx - halfLength, cx + halfLength, shape.y() + (s + 0.5) / 2);
        break;
    }
    case kDividerPlainLine:
        line(band.x(), band.right(), y + (h + 0.5) / 2);
        break;
    default:
        break;
    }
    return path;
}

void DrawPyramid(QPainter *painter, const QColor &colour, double cx, double cy, float halfLength)
{
    static constexpr double kWidths[] = {0.5, 2.0, 4.0};
    double length = halfLength;
    for (const double width : kWidths) {
        painter->setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
        painter->drawLine(QPointF(cx - length, cy + 0.25), QPointF(cx + length, cy + 0.25));
        length *= 0.67;
    }
}

void DrawOrnament(QPainter *painter, const FormatLineState &state, uint32_t kind, const CharProperties &properties,
                  const QRectF &band)
{
    const QColor colour = DividerColour(state, properties.textKolor);
    const float halfLength = std::min(static_cast<float>(band.width() / 3.0), 144.0f);
    const double cx = band.center().x();
    painter->save();
    painter->setBrush(Qt::NoBrush);
    if (kind == kDividerAsterisk) {
        const QFont font = FontForProperties(properties);
        for (const double at : {cx - halfLength, cx, cx + halfLength})
            DrawWord(painter, QStringLiteral("*"), font, colour, at, band.y(), band.height());
    } else if (kind == kDividerPyramid) {
        DrawPyramid(painter, colour, cx, band.center().y(), halfLength);
    } else if (kind == kDividerTheEnd) {
        const QSizeF size = DrawWord(painter, QStringLiteral("The End"), FontForProperties(properties), colour, cx,
                                     band.y(), band.height());
        QPainterPath sides;
        _AddSideLines(&sides, false, QRectF(cx - size.width() / 2, band.y(), size.width(), band.height()), band.width());
        painter->strokePath(sides, QPen(colour, 0.5));
    } else {
        const QPainterPath path = OrnamentPath(kind, band, halfLength);
        painter->fillPath(path, colour);
        painter->strokePath(path, QPen(colour, 0.5));
    }
    painter->restore();
}

}  // namespace

void _DrawDividerLine(QPainter *painter, const FormatLineState &state, const QRectF &lineRect)
{
    const DividerKink kink = FindDividerKink(state);
    const uint32_t kind = kink.entry.value;
    const bool magic = (kink.entry.extra & 0xFF) != 0;
    const QRectF band(lineRect.x() + state.leftEdge, lineRect.y() + state.spaceAbove, state.rightBound - state.leftEdge,
                      lineRect.height() - (state.spaceAbove + state.spaceBelow));
    bool drawn = true;
    if (state.printing) {
        drawn = DrawnInPrint(state, magic, kink.cp);
    } else {
        const SelectState &selection = state.pane->selectState;
        if (selection.frameIndex == kTextSelection && kink.cp >= selection.firstCp && kink.cp < selection.limitCp)
            DrawLineHighlight(painter, state.doc, state.pane, band);
        else if (magic && !state.pane->displayOptions.showMarks)
            drawn = DrawnInPrint(state, magic, kink.cp);
    }
    if (drawn) {
        PropertyRecord record;
        FetchCharProps(state.doc, kink.cp, nullptr, &record);
        if (KolorIsValid(record.props.charProps.textKolor))
            DrawOrnament(painter, state, kind, record.props.charProps, band);
    }
    if (!state.printing && state.pane->displayOptions.showMarks)
        _DrawOutline(painter, state.pane->zoomValue, band);
}
