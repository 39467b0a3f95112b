#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

// Alignment codes of the attributed-string builders.
enum : int32_t { kAlignLeftCode = 100, kAlignCenterCode = 101, kAlignRightCode = 102 };

// How a paragraph that does not fit the width is set; the values are the ones
// documents and callers pass on. The clipping and truncating modes keep each
// line of the text (up to a line or paragraph end) on one line.
enum class BWLineBreakMode : int32_t {
    WordWrap = 0,        // wrapped at words, a word longer than the line anywhere
    CharWrap = 1,        // wrapped at any character
    Clip = 2,            // cut at the edge
    TruncateHead = 3,    // its start replaced by an ellipsis
    TruncateTail = 4,    // its end replaced by an ellipsis
    TruncateMiddle = 5,  // its middle replaced by an ellipsis
};

// The character format of a stretch of text. An invalid colour draws in the
// painter's pen.
struct BWCharFormat
{
    QFont font;
    QColor colour;
    bool operator==(const BWCharFormat &) const = default;
};

// A stretch of text in one format; the runs of a string follow each other
// without gaps and cover its text.
struct BWFormatRun
{
    int start = 0;
    int length = 0;
    BWCharFormat format;
    bool operator==(const BWFormatRun &) const = default;
};

// The one paragraph style of an attributed string.
struct BWParagraphStyle
{
    Qt::Alignment alignment = Qt::AlignLeft;
    BWLineBreakMode lineBreakMode = BWLineBreakMode::WordWrap;
    // Space below each paragraph that another follows, in points.
    double paragraphSpacing = 0;
    // 0 or less: how far lines end before the trailing edge; more: the lines'
    // width from the leading edge.
    double tailIndent = 0;
    bool operator==(const BWParagraphStyle &) const = default;
};

// A text to draw, with character formats over ranges of it and one paragraph
// style. Lines are set with QTextLayout against the typesetting device, so
// sizes are in points; "\n", "\r", "\r\n" and U+2029 end a paragraph and
// U+2028 a line.
class BWAttributedString
{
public:
    BWAttributedString() = default;
    BWAttributedString(const QString &text, const BWCharFormat &format, const BWParagraphStyle &style = {});

    // The text in the font (the system font at its size when none) and the
    // colour (the system's text colour when none), aligned by its code (100
    // left, 101 centre, 102 right; any other logs "Invalid alignment" and
    // aligns left), with the break mode, spacing after each paragraph and a
    // tail indent of -rightIndent. A null string gives nothing.
    static std::optional<BWAttributedString>
    attributedStringFromString(const QString &string, const std::optional<QFont> &font, int32_t alignment,
                               const std::optional<QColor> &colour,
                               BWLineBreakMode breakMode = BWLineBreakMode::TruncateTail, double spaceAfter = 0,
                               double rightIndent = 0);

    const QString &text() const { return m_text; }
    int length() const { return int(m_text.size()); }
    const std::vector<BWFormatRun> &runs() const { return m_runs; }
    const BWParagraphStyle &paragraphStyle() const { return m_style; }
    void setParagraphStyle(const BWParagraphStyle &style) { m_style = style; }

    // The format of the character at the index; a default one for an empty
    // string.
    BWCharFormat formatAt(int index) const;
    // Adds text in a format at the end.
    void append(const QString &text, const BWCharFormat &format);
    // Replaces length characters from start by the text, which takes the format
    // of the first replaced character (of the character before when none is
    // replaced). A range outside the text asserts and changes nothing.
    void replaceCharacters(int start, int length, const QString &text);

    // Replaces each occurrence of find (with or without regard to case) by the
    // replacement (an empty or null one deletes), searching on behind each
    // inserted replacement until the rest is shorter than find; answers the
    // number of replacements. An empty find logs "No find string" and answers 0.
    int replace(const QString &find, const QString &replacement, bool ignoreCase);
    // The same replacements on a copy, which is answered; nothing when there is
    // no occurrence or find is empty (which logs "No find string"). count, when
    // given, is set to the number of replacements.
    std::optional<BWAttributedString> stringByReplacing(const QString &find, const QString &replacement,
                                                        bool ignoreCase, int *count) const;

    // The size of the text set without a width limit: its widest line by the
    // height of its lines and paragraph spacing.
    QSizeF size() const;
    // The rectangle that the text covers when set in lines of the width from
    // (0, 0): aligned lines start right of 0.
    QRectF boundingRect(double width) const;
    // Draws the text set in lines of the rectangle's width from its top, cut
    // off at its edges.
    void draw(QPainter &painter, const QRectF &rect) const;

    bool operator==(const BWAttributedString &) const = default;

private:
    QString m_text;
    std::vector<BWFormatRun> m_runs;
    BWParagraphStyle m_style;
};
