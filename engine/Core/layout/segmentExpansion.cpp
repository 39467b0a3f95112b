#include "layout/segmentExpansion.h"

#include "bwLetterSpacing.h"
#include "layout/segmentShaping.h"

#include <algorithm>

namespace {

// Where a format records its expansion, in points.
constexpr int kExpansionProperty = QTextFormat::UserProperty + 1;

// How far below a line's width the next narrower break is looked for: less than
// any character's advance, more than the typesetter's rounding (1/64 unit).
constexpr float kNarrowerStep = 0.02f;

// Lays the layout's line out to the next break at or after count units; its units.
int32_t LayOutToBreakAfter(QTextLayout *layout, int32_t count)
{
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid())
        line.setNumColumns(count);
    layout->endLayout();
    return line.isValid() ? line.textLength() : 0;
}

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
// stays within the width. Its break without the expansion is where that starts;
// the next break is found by laying the line out to more units, the one before
// by laying it out a little narrower than the line's own width.
int32_t ExpandedSuggestedBreak(QTextLayout *layout, float available)
{
    int32_t b = SuggestedBreak(layout, available);
    const QString text = layout->text();
    const std::vector<float> offsets = ExpansionOffsets(*layout, static_cast<int32_t>(text.size()));
    if (offsets.empty())
        return b;
    // The expanded width of the ink of the layout's line, laid out to count units.
    const auto inkWidth = [layout, &text, &offsets](int32_t count) {
        const int32_t ink = LastInkIndex(text, count);
        return static_cast<float>(layout->lineAt(0).cursorToX(ink)) + offsets[static_cast<std::size_t>(ink)];
    };
    if (inkWidth(b) <= available) {
        // Condensed text may take in more words.
        while (b < text.size()) {
            const int32_t next = LayOutToBreakAfter(layout, b + 1);
            if (next <= b || inkWidth(next) > available)
                break;
            b = next;
        }
        return b;
    }
    float width = available;
    while (b > 0 && inkWidth(b) > available) {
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
