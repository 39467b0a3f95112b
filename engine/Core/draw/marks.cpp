#include "draw/marks.h"

#include "bwKernelGraphics.h"
#include "bwLog.h"
#include "draw/drawPrimitives.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "properties/fontNames.h"

#include <QFontDatabase>
#include <QPainter>
#include <QTextLine>

#include <cmath>
#include <map>

namespace {

constexpr Kolor kMarkKolor{0x64808080u};
constexpr Kolor kOutlineKolor{0x64C0C0C0u};
constexpr char16_t kTabArrow = 0x2192;

QFont SmallFont()
{
    return g_smallSystemFont ? *g_smallSystemFont : QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
}

CharProperties MarkStyle()
{
    const QFont font = SmallFont();
    CharProperties properties{};
    properties.fontIndex = static_cast<uint16_t>(IndexOfFont(font.family()));
    properties.quarto = static_cast<int16_t>(std::lround(font.pointSizeF() * 4));
    properties.textKolor = kMarkKolor;
    properties.backgroundKolor = kNoKolor;
    return properties;
}

// Each mark glyph is typeset once and kept; marks are drawn on the main thread only.
const QTextLayout *CharacterLine(char16_t character)
{
    static std::map<char16_t, std::unique_ptr<QTextLayout>> lines;
    auto found = lines.find(character);
    if (found == lines.end()) {
        std::unique_ptr<QTextLayout> line = _CreateLineForSingleCharacter(character, MarkStyle());
        if (!line || line->lineCount() == 0)
            return nullptr;
        found = lines.emplace(character, std::move(line)).first;
    }
    return found->second.get();
}

void DrawGlyph(QPainter *painter, char16_t glyph, const LineRun &run, double x, const QRectF &line, float baseline)
{
    const QTextLayout *layout = CharacterLine(glyph);
    if (!layout)
        return;
    const QTextLine text = layout->lineAt(0);
    double offset = 0;
    if (glyph != kTabArrow && run.width != 0)
        offset = (run.width - text.naturalTextWidth()) / 2.0;
    text.draw(painter, QPointF(x + offset, line.y() + baseline - text.ascent()));
}

// A kink shown raw: its sign and its character in two hex digits, in grey 9-point text.
void DrawKinkText(QPainter *painter, const LineRun &run, double x, const QRectF &line)
{
    static constexpr char16_t kSigns[] = {0x2022, u'<', u'>', u'|'};
    const QString text = QChar(kSigns[run.subtype - kMarkSingleKink])
                         + QStringLiteral("%1").arg(unsigned(run.character), 2, 16, QLatin1Char('0'));
    QFont font = SmallFont();
    font.setPointSizeF(9.0);
    painter->save();
    painter->setFont(font);
    painter->setPen(QColor(128, 128, 128));
    painter->drawText(QRectF(x, line.y(), 2.0 * run.width, 1000000.0), Qt::AlignLeft | Qt::AlignTop, text);
    painter->restore();
}

}  // namespace

char16_t MarkGlyphFor(char16_t character)
{
    switch (character) {
    case 0x0020:
        return 0x00B7;
    case 0x00A0:
    case 0x2011:
    case 0x202F:
        return u'_';
    case 0x2028:
        return 0x21A9;
    case 0x0009:
        return kTabArrow;
    case 0x000A:
        return 0x00B6;
    case 0x000B:
        return 0x25FB;
    case 0x000C:
        return 0x25EB;
    case 0x0000:
        return 0x2016;
    default:
        return 0;
    }
}

void _DrawInvisibleChar(QPainter *painter, const FormatLineState &state, const LineRun &run, const QRectF &line)
{
    const double x = line.x() + state.leftEdge + run.x;
    if (run.kind == kRunTab) {
        DrawGlyph(painter, kTabArrow, run, x, line, state.baseline);
        return;
    }
    switch (run.subtype) {
    case kMarkBookmark:
        DrawGlyph(painter, g_lumaretConfig.bookmarkCharacter, run, x, line, state.baseline);
        break;
    case kMarkSingleKink:
    case kMarkFirstKink:
    case kMarkLastKink:
    case kMarkMiddleKink:
        DrawKinkText(painter, run, x, line);
        break;
    case kMarkCharacter: {
        const char16_t glyph = MarkGlyphFor(run.character);
        if (!glyph) {
            BW_ASSERT_FAILED("Unknown character for normallyHiddenShowItem");
            return;
        }
        DrawGlyph(painter, glyph, run, x, line, state.baseline);
        break;
    }
    case 6:
        _DrawOutline(painter, state.pane ? state.pane->zoomValue : 1.0f, QRectF(x, line.y(), run.width, line.height()));
        break;
    default:
        BW_ASSERT_FAILED("unknown showAllItem");
        break;
    }
}

void _DrawOutline(QPainter *painter, float zoom, const QRectF &rect)
{
    if (zoom <= 0)
        zoom = 1.0f;
    QRectF box;
    if (zoom == std::floor(zoom))
        box = IntegralRect(rect);
    else
        box = QRectF(SnapOrigin(rect.x(), zoom), SnapOrigin(rect.y(), zoom), SnapExtent(rect.width(), zoom),
                     SnapExtent(rect.height(), zoom));
    DrawRectangleCore(painter, kOutlineKolor, kNoKolor, false, zoom, box);
}
