#include "BWAttributedString.h"

#include "bwFonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <vector>

// Setting an attributed string in lines. Each line or paragraph of the text is
// one QTextLayout, stacked from the top; a paragraph that another follows gets
// the paragraph spacing below it. The truncating modes shorten a line that is
// too wide before it is set, with an ellipsis in the format of the text beside
// the cut.

namespace {

constexpr char16_t kEllipsis = 0x2026;
// The width of lines when none is given.
constexpr double kUnlimitedWidth = 1e6;

// A stretch of the text set as one QTextLayout, without its line or paragraph end.
struct Block
{
    int start;
    int length;
    bool endsParagraph;
};

std::vector<Block> Blocks(const QString &text)
{
    std::vector<Block> blocks;
    if (text.isEmpty())
        return blocks;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool paragraphEnd = c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
        if (!paragraphEnd && c != QChar::LineSeparator)
            continue;
        blocks.push_back({start, i - start, paragraphEnd});
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    blocks.push_back({start, int(text.size()) - start, true});
    return blocks;
}

QTextCharFormat TextFormat(const BWCharFormat &format)
{
    QTextCharFormat textFormat;
    textFormat.setFont(format.font, QTextCharFormat::FontPropertiesAll);
    if (format.colour.isValid())
        textFormat.setForeground(format.colour);
    return textFormat;
}

// The text a QTextLayout sets: pieces of the string in their formats, and the
// ellipsis of a truncated line.
class DisplayText
{
public:
    explicit DisplayText(const BWAttributedString &source) : m_source(source) {}

    void appendSource(int start, int length)
    {
        const int end = start + length;
        for (const BWFormatRun &run : m_source.runs()) {
            const int from = std::max(run.start, start);
            const int to = std::min(run.start + run.length, end);
            if (from < to)
                add(m_source.text().mid(from, to - from), run.format);
        }
    }
    void appendEllipsis(const BWCharFormat &format) { add(QString(QChar(kEllipsis)), format); }

    std::unique_ptr<QTextLayout> newLayout(const QFont &font, const QTextOption &option) const
    {
        auto layout = std::make_unique<QTextLayout>(m_text, font, TypesettingDevice());
        layout->setTextOption(option);
        layout->setFormats(m_formats);
        return layout;
    }

private:
    void add(const QString &text, const BWCharFormat &format)
    {
        m_formats.append({int(m_text.size()), int(text.size()), TextFormat(format)});
        m_text += text;
    }

    const BWAttributedString &m_source;
    QString m_text;
    QList<QTextLayout::FormatRange> m_formats;
};

bool Truncates(BWLineBreakMode mode)
{
    return mode == BWLineBreakMode::TruncateHead || mode == BWLineBreakMode::TruncateTail
           || mode == BWLineBreakMode::TruncateMiddle;
}

QTextOption OptionOf(const BWParagraphStyle &style, bool limited)
{
    QTextOption option(style.alignment);
    if (limited && style.lineBreakMode == BWLineBreakMode::WordWrap)
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    else if (limited && style.lineBreakMode == BWLineBreakMode::CharWrap)
        option.setWrapMode(QTextOption::WrapAnywhere);
    else
        option.setWrapMode(QTextOption::NoWrap);
    return option;
}

// A block that would run wider than the width, cut at its head, middle or
// tail, where an ellipsis takes the place of what is left out.
void AppendTruncated(DisplayText &display, const BWAttributedString &string, const Block &block, double width)
{
    DisplayText whole(string);
    whole.appendSource(block.start, block.length);
    const std::unique_ptr<QTextLayout> probe =
        whole.newLayout(string.formatAt(block.start).font, QTextOption(Qt::AlignLeft));
    probe->beginLayout();
    QTextLine line = probe->createLine();
    line.setLineWidth(kUnlimitedWidth);
    probe->endLayout();
    const double natural = line.naturalTextWidth();
    if (natural <= width) {
        display.appendSource(block.start, block.length);
        return;
    }
    // The cursor positions of the block (between whole characters) and their x.
    std::vector<std::pair<int, double>> cuts;
    for (int k = 0; k <= block.length; ++k) {
        if (probe->isValidCursorPosition(k))
            cuts.emplace_back(k, line.cursorToX(k));
    }
    // The ellipsis takes the format of the character before it (at the head, of
    // the one after it) and must fit with it.
    const auto format = [&string, &block](int k) {
        return string.formatAt(block.start + std::clamp(k, 0, block.length - 1));
    };
    const auto ellipsisWidth = [](const BWCharFormat &in) {
        return QFontMetricsF(in.font, TypesettingDevice()).horizontalAdvance(QChar(kEllipsis));
    };
    const BWLineBreakMode mode = string.paragraphStyle().lineBreakMode;
    if (mode == BWLineBreakMode::TruncateHead) {
        int skip = block.length;
        for (const auto &[k, x] : cuts) {
            if (natural - x + ellipsisWidth(format(k)) <= width) {
                skip = k;
                break;
            }
        }
        display.appendEllipsis(format(skip));
        display.appendSource(block.start + skip, block.length - skip);
        return;
    }
    // The most characters kept at the start: in the middle mode, with at most
    // half the room left beside the ellipsis.
    const double sides = mode == BWLineBreakMode::TruncateTail ? 1 : 2;
    int keep = 0;
    double keptWidth = 0;
    for (const auto &[k, x] : cuts) {
        if (sides * x > width)
            break;
        if (sides * x + ellipsisWidth(format(k - 1)) <= width) {
            keep = k;
            keptWidth = x;
        }
    }
    display.appendSource(block.start, keep);
    display.appendEllipsis(format(keep - 1));
    if (mode != BWLineBreakMode::TruncateMiddle)
        return;
    const double room = width - keptWidth - ellipsisWidth(format(keep - 1));
    for (const auto &[k, x] : cuts) {
        if (k >= keep && natural - x <= room) {
            display.appendSource(block.start + k, block.length - k);
            return;
        }
    }
}

// The string's lines set in a width (none: without limit), from y = 0 down,
// and the rectangle that their text covers.
struct Typeset
{
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    QRectF used;
};

Typeset TypesetString(const BWAttributedString &string, std::optional<double> width)
{
    const BWParagraphStyle &style = string.paragraphStyle();
    double lineWidth = kUnlimitedWidth;
    if (width)
        lineWidth = std::max(0.0, style.tailIndent > 0 ? style.tailIndent : *width + style.tailIndent);
    const QTextOption option = OptionOf(style, width.has_value());
    Typeset typeset;
    double y = 0;
    double left = kUnlimitedWidth;
    double right = 0;
    const std::vector<Block> blocks = Blocks(string.text());
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const Block &block = blocks[b];
        DisplayText display(string);
        if (width && Truncates(style.lineBreakMode))
            AppendTruncated(display, string, block, lineWidth);
        else
            display.appendSource(block.start, block.length);
        // An empty line takes the height of the font of its end.
        std::unique_ptr<QTextLayout> layout = display.newLayout(string.formatAt(block.start).font, option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, y));
            // Unrounded, as the font measures a line.
            y += line.ascent() + line.descent();
            if (line.naturalTextWidth() > 0) {
                left = std::min(left, line.naturalTextRect().left());
                right = std::max(right, line.naturalTextRect().right());
            }
        }
        layout->endLayout();
        if (block.endsParagraph && b + 1 < blocks.size())
            y += style.paragraphSpacing;
        typeset.layouts.push_back(std::move(layout));
    }
    typeset.used = left < right ? QRectF(left, 0, right - left, y) : QRectF(0, 0, 0, y);
    return typeset;
}

}  // namespace

QSizeF BWAttributedString::size() const
{
    return TypesetString(*this, std::nullopt).used.size();
}

QRectF BWAttributedString::boundingRect(double width) const
{
    return TypesetString(*this, width).used;
}

void BWAttributedString::draw(QPainter &painter, const QRectF &rect) const
{
    const Typeset typeset = TypesetString(*this, rect.width());
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    for (const std::unique_ptr<QTextLayout> &layout : typeset.layouts)
        layout->draw(&painter, rect.topLeft());
    painter.restore();
}
