#include "draw/lineRuns.h"

#include "bwLetterSpacing.h"
#include "bwLog.h"
#include "bwQtColor.h"
#include "bwTextDrawing.h"
#include "draw/drawPrimitives.h"
#include "draw/lineObjects.h"
#include "draw/marks.h"
#include "draw/selectionColours.h"
#include "host/engineState.h"
#include "layout/fonts.h"
#include "properties/propertyFetch.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLine>

#include <cmath>

namespace {

constexpr Kolor kFindMatchKolor{0x64C0C0C0u};
constexpr Kolor kLeaderLineKolor{0x64000000u};
constexpr char16_t kLeaderChars[] = u" .-=";

CharProperties CharPropsAt(LumaretDoc *document, int32_t cp)
{
    PropertyRecord record;
    FetchCharProps(document, cp, nullptr, &record);
    return record.props.charProps;
}

// The check-box gradients are made once and shared by every thread that draws.
const QGradientStops &CheckboxStops(bool checked)
{
    static const QGradientStops checkedStops{{0.0, Qt::white}, {1.0, QColor(109, 129, 255)}};
    static const QGradientStops uncheckedStops{{0.0, Qt::white}, {1.0, QColor(217, 227, 255)}};
    return checked ? checkedStops : uncheckedStops;
}

void DrawCheckbox(QPainter *painter, const FormatLineState &state, const LineRun &run, double x, double baseline)
{
    const double size = g_checkboxSize;
    if (size < 10.0)
        return;
    const double shift = BaselineShiftAt(state.doc, run.firstCp);
    QRectF box(std::rint(x), std::rint(baseline + shift - size + g_checkboxShift) + 2.0, size - 2.0, size - 2.0);
    painter->save();
    double frameWidth = 1.0;
    if (!state.printing) {
        // Angle 90: white at the box's bottom, the colour at its top.
        QLinearGradient gradient(box.bottomLeft(), box.topLeft());
        gradient.setStops(CheckboxStops(run.subtype != 0));
        QPainterPath rounded;
        rounded.addRoundedRect(box, 2.0, 2.0);
        painter->fillPath(rounded, gradient);
        const double scale = painter->worldTransform().m11();
        frameWidth = scale > 0 ? 1.0 / scale : 1.0;
    }
    QPainterPath frame;
    frame.addRoundedRect(box.adjusted(frameWidth / 2, frameWidth / 2, -frameWidth / 2, -frameWidth / 2), 2.0, 2.0);
    painter->strokePath(frame, QPen(Qt::gray, frameWidth));
    if (run.subtype != 0) {
        const double w = box.width();
        const double h = box.height();
        QPainterPath tick;
        tick.moveTo(box.x() + 0.25 * w, box.y() + 0.33 * h);
        tick.lineTo(box.x() + 0.5 * w, box.y() + 0.66 * h);
        tick.lineTo(box.x() + w + 0.5, box.y() - 0.5);
        painter->strokePath(tick, QPen(Qt::black, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    painter->restore();
}

// The text segment that drew the underlined characters, or null.
const LineRun *UnderlinedSegment(const FormatLineState &state, std::size_t underlineIndex)
{
    const LineRun &underline = state.runs[underlineIndex];
    for (std::size_t i = underlineIndex; i-- > 0;) {
        const LineRun &run = state.runs[i];
        if (run.kind != kRunSegment || !run.segment || run.firstCp > underline.limitCp)
            continue;
        return run.limitCp < underline.firstCp ? nullptr : &run;
    }
    return nullptr;
}

void DrawUnderline(QPainter *painter, const FormatLineState &state, std::size_t index, double x, double baseline)
{
    const LineRun &run = state.runs[index];
    const LineRun *segmentRun = UnderlinedSegment(state, index);
    if (!segmentRun)
        return;
    const LineSegment &segment = *segmentRun->segment;
    const CharProperties properties = CharPropsAt(state.doc, run.firstCp);
    float position = 0;
    const float t = FontUnderlineMetrics(properties, &position);
    const float zoom = PaneZoom(state);
    const auto snap = [zoom](double v) { return static_cast<float>(std::rint(v * zoom) / zoom); };
    const float x0 = static_cast<float>(x);
    const float x1 = static_cast<float>(x + run.width);
    const Kolor colour = properties.textKolor;
    if (run.strikeThrough) {
        const float y = snap(baseline + segment.baselineShift - 0.25 * segment.ascent);
        _DrawLineCore(painter, colour, nullptr, 0, x0, y, x1, y, t);
        return;
    }
    const float y = snap(baseline + position + segment.baselineShift);
    switch (run.subtype) {
    case 2:
        DrawWordUnderline(painter, static_cast<float>(x - run.x), y, t, {state.doc, run.firstCp, run.limitCp},
                          *segmentRun, colour);
        break;
    case 3: {
        _DrawLineCore(painter, colour, nullptr, 0, x0, y, x1, y, t);
        const float second = snap(y + 2.0 * t);
        _DrawLineCore(painter, colour, nullptr, 0, x0, second, x1, second, t);
        break;
    }
    case 4: {
        const double dashes[2] = {t, 3.0 * t};
        _DrawLineCore(painter, colour, dashes, 2, x0, y, x1, y, t);
        break;
    }
    case 5: {
        const double dashes[2] = {5.0 * t, 2.0 * t};
        _DrawLineCore(painter, colour, dashes, 2, x0, y, x1, y, t);
        break;
    }
    case 6:
        _DrawLineCore(painter, colour, nullptr, 0, x0, y, x1, y, 2.0f * t);
        break;
    case 8:
    case 9:
    case 10: {
        // Spelling marks and link marks show only in the document being edited.
        static constexpr Kolor kSpecial[] = {Kolor(0x640000F0u), Kolor(0x64F00000u), Kolor(0x6400F000u)};
        if (state.doc->active)
            DrawSpecialUnderline(painter, kSpecial[run.subtype - 8], x0, x1, y, zoom);
        break;
    }
    default:
        _DrawLineCore(painter, colour, nullptr, 0, x0, y, x1, y, t);
        break;
    }
}

void DrawLeader(QPainter *painter, const FormatLineState &state, const LineRun &run, double lineX, double x,
                double baseline)
{
    const uint32_t leader = (run.tabWord >> 26) & 0x7;
    if (leader == 0)
        return;
    if (leader >= 6) {
        BW_ASSERT_FAILED("Unknown leader");
        return;
    }
    if (leader >= 4) {
        if (run.width > 0) {
            const float y = static_cast<float>(SnapOrigin(baseline, PaneZoom(state)));
            _DrawLineCore(painter, kLeaderLineKolor, nullptr, 0, static_cast<float>(x), y,
                          static_cast<float>(x + run.width), y, leader == 4 ? 1.0f : 2.0f);
        }
        return;
    }
    const CharProperties properties = CharPropsAt(state.doc, run.firstCp);
    const std::unique_ptr<QTextLayout> glyph = _CreateLineForSingleCharacter(kLeaderChars[leader], properties);
    if (!glyph || glyph->lineCount() == 0)
        return;
    const QTextLine line = glyph->lineAt(0);
    const double c = line.naturalTextWidth();
    const QFont font = FontForProperties(properties);
    double gap = QFontMetricsF(font).maxWidth() / 4.0;
    if (gap <= 0)
        gap = 0.3125 * font.pointSizeF();
    const double pitch = std::max(2.0 * gap + c, 9.0);
    // Dots on a grid counted from the line's start line up from line to line.
    double dotX = lineX + std::floor((x - lineX + pitch - 1.0) / pitch) * pitch;
    const double last = x + run.width - (c + gap);
    for (; dotX <= last; dotX += pitch)
        line.draw(painter, QPointF(dotX, baseline - line.ascent()));
}

}  // namespace

float BaselineShiftAt(LumaretDoc *document, int32_t cp)
{
    return cp < 0 ? 0.0f : CharPropsAt(document, cp).subscript / 12700.0f;
}

float PaneZoom(const FormatLineState &state)
{
    return state.pane && state.pane->zoomValue > 0 ? state.pane->zoomValue : 1.0f;
}

bool IsPlain(const FormatLineState &state)
{
    return (state.flags & kFormatPlain) != 0;
}

void DrawLineSegment(QPainter *painter, const FormatLineState &state, const LineRun &run, double x,
                     double baseline)
{
    const LineSegment *segment = run.segment.get();
    if (!segment || (segment->isPrefix && IsPlain(state)))
        return;
    BW_ASSERT(segment->fitCount > 0, "Nothing in line segment");
    if (!segment->line || segment->line->lineCount() == 0)
        return;
    const QTextLine line = segment->line->lineAt(0);
    const QPointF origin(x, baseline + segment->baselineShift - line.ascent());
    if (!segment->expansion.empty()) {
        DrawSpacedTextLine(*painter, *segment->line, origin, segment->expansion, segment->shadow);
        return;
    }
    if (segment->shadow)
        DrawTextLineShadow(*painter, line, origin);
    line.draw(painter, origin);
}

void DrawLineRuns(QPainter *painter, FormatLineState &state, const QRectF &lineRect, const QRectF &content)
{
    const double textX = lineRect.x() + state.leftEdge;
    const double baseline = lineRect.y() + state.baseline;
    for (std::size_t i = 0; i < state.runs.size(); ++i) {
        const LineRun &run = state.runs[i];
        const double x = textX + run.x;
        switch (run.kind) {
        case kRunBackground:
            if (!IsPlain(state))
                DrawRectangleCore(painter, run.secondFill, run.fill, false, PaneZoom(state),
                                  QRectF(x, content.y(), run.width, content.height()));
            break;
        case kRunBarTab: {
            const float barX = static_cast<float>(lineRect.x() + run.x);
            _DrawLineCore(painter, state.doc->docProps.barTabKolor, nullptr, 0, barX,
                          static_cast<float>(content.top()), barX, static_cast<float>(content.bottom()), 1.0f);
            break;
        }
        case kRunCheckbox:
            DrawCheckbox(painter, state, run, x, baseline);
            break;
        case kRunUnderline:
            DrawUnderline(painter, state, i, x, baseline);
            break;
        case kRunFindMatch:
            if (!IsPlain(state) && !state.pane->flashing)
                painter->fillRect(QRectF(x, lineRect.y(), run.width, lineRect.height()), QColorFromKolor(kFindMatchKolor));
            break;
        case kRunSegment:
            DrawLineSegment(painter, state, run, x, baseline);
            break;
        case kRunSelection:
            if (!IsPlain(state) && !state.pane->flashing)
                DrawLineHighlight(painter, state.doc, state.pane, QRectF(x, lineRect.y(), run.width, lineRect.height()));
            break;
        case kRunTab:
            DrawLeader(painter, state, run, lineRect.x(), x, baseline);
            if (!state.printing && state.pane->displayOptions.showMarks)
                _DrawInvisibleChar(painter, state, run, lineRect);
            break;
        case kRunMark:
            _DrawInvisibleChar(painter, state, run, lineRect);
            break;
        case kRunPicture:
            DrawPictureRun(painter, state, run, x, lineRect);
            break;
        case kRunTag:
            DrawTagRun(painter, state, run, x, baseline);
            break;
        default:
            BW_ASSERT_FAILED("Unknown runType");
            break;
        }
    }
}
