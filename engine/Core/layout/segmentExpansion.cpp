#include "layout/segmentExpansion.h"

#include "bwLetterSpacing.h"
#include "layout/lineSegment.h"
#include "layout/segmentShaping.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Where a format records its expansion, in points.
constexpr int kExpansionProperty = QTextFormat::UserProperty + 1;

// How far below a line's width the next narrower break is looked for: less than
// any character's advance, more than the typesetter's rounding (1/64 unit).
constexpr float kNarrowerStep = 0.02f;

} // namespace

void SetFormatExpansion(QTextCharFormat *format, double points)
{
    if (points == 0)
        return;
    format->setFont(FontForSpacedText(format->font()), QTextCharFormat::FontPropertiesAll);
    format->setProperty(kExpansionProperty, points);
}

float FormatExpansion(const QTextFormat &format)
{
    return static_cast<float>(format.doubleProperty(kExpansionProperty));
}

bool HasExpansion(const QList<QTextLayout::FormatRange> &formats)
{
    return std::any_of(formats.begin(), formats.end(),
                       [](const QTextLayout::FormatRange &range) { return FormatExpansion(range.format) != 0; });
}

std::vector<float> ExpansionOffsets(const QTextLayout &layout, int32_t count)
{
    const QList<QTextLayout::FormatRange> formats = layout.formats();
    if (!HasExpansion(formats))
        return {};
    return LetterSpacingOffsets(layout, count, [&formats](int32_t unit) {
        for (const QTextLayout::FormatRange &range : formats) {
            if (unit >= range.start && unit < range.start + range.length)
                return FormatExpansion(range.format);
        }
        return 0.0f;
    });
}

// The typesetter fills a line greedily: word after word while the line's ink
// stays within the width. Its break without the expansion is where that
// starts; the next break is the next line-break opportunity, the one before is
// where the typesetter breaks a little narrower than the line's own width.
// Lines are laid out to widths only: laid out to a count of columns, a line
// counts glyphs, and an accented letter or a ligature is one glyph.
int32_t ExpandedSuggestedBreak(QTextLayout *layout, float available)
{
    int32_t b = SuggestedBreak(layout, available);
    const QString text = layout->text();
    const std::vector<float> offsets = ExpansionOffsets(*layout, static_cast<int32_t>(text.size()));
    if (offsets.empty())
        return b;
    // The expanded width of the layout's line, laid out to its units: the
    // typesetter's own width (with the bearing it adds where an item ends)
    // and the expansion up to the last ink.
    const auto expandedWidth = [layout, &text, &offsets]() {
        const QTextLine line = layout->lineAt(0);
        const int32_t ink = LastInkIndex(text, line.textLength());
        return static_cast<float>(line.naturalTextWidth()) + offsets[static_cast<std::size_t>(ink)];
    };
    if (b == 0 || expandedWidth() <= available) {
        // Condensed text may take in more words: the next break fits where the
        // typesetter reaches it at the width less its expansion.
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        breaks.setPosition(b);
        for (qsizetype next = breaks.toNextBoundary(); next > b; next = breaks.toNextBoundary()) {
            const int32_t ink = LastInkIndex(text, static_cast<int32_t>(next));
            if (SuggestedBreak(layout, available - offsets[static_cast<std::size_t>(ink)]) < next)
                break;
            b = static_cast<int32_t>(next);
        }
        return b;
    }
    float width = available;
    while (b > 0 && expandedWidth() > available) {
        width = std::min(width, static_cast<float>(layout->lineAt(0).naturalTextWidth())) - kNarrowerStep;
        b = SuggestedBreak(layout, width);
    }
    return b;
}

int32_t LastInkIndex(const QString &text, int32_t count)
{
    int32_t ink = std::min(count, static_cast<int32_t>(text.size()));
    while (ink > 0 && text.at(ink - 1).isSpace())
        --ink;
    return ink;
}
