#include "layout/lineSegment.h"

#include "bwAppearance.h"
#include "bwCharacters.h"
#include "bwFonts.h"
#include "bwQtColor.h"
#include "bwSystemColor.h"
#include "bwThread.h"
#include "layout/fonts.h"
#include "layout/formatLine.h"
#include "layout/segmentExpansion.h"
#include "layout/segmentShaping.h"

#include <QPainter>
#include <QGlyphRun>
#include <QTextBoundaryFinder>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

constexpr char16_t kNonBreakingHyphen = 0x2011;
constexpr char16_t kEnDash = 0x2013;
constexpr char16_t kEmDash = 0x2014;
constexpr Kolor kLinkBlue{39, 43, 217, 100};

bool IsLetterOrDigit(QChar unit)
{
    return unit.isLetterOrNumber();
}

bool IsWhite(QChar unit)
{
    return unit.isSpace();
}

// The base direction of a segment's text: its paragraph's.
Qt::LayoutDirection BaseDirection(const LineSegment &segment)
{
    return segment.rightToLeftParagraph ? Qt::RightToLeft : Qt::LeftToRight;
}

// The suggested break of the segment's text for the width, shaping only as
// much of the text as the line could hold: a prefix of about twice what fits at
// an average advance of half an em, grown while its break lies too near its end.
// The layout that gave the break goes to layout; its text may be a prefix.
int32_t ShapedBreak(const LineSegment &segment, float available, std::unique_ptr<QTextLayout> *layout)
{
    const int32_t length = static_cast<int32_t>(segment.text.size());
    const double size = std::max(1.0, segment.firstFont.pointSizeF());
    // A pen already past the limit (after a tab) still shapes a few units: a
    // prefix of none would never grow.
    const double reach = std::max(0.0f, available);
    int32_t prefix = static_cast<int32_t>(std::min<double>(length, 2.5 * reach / size + 2 * kBreakLookahead));
    for (;;) {
        const bool whole = prefix >= length;
        *layout = NewSegmentLayout(whole ? segment.text : segment.text.left(prefix), segment.firstFont,
                                   whole ? segment.formats : FormatsIn(segment.formats, 0, prefix),
                                   BaseDirection(segment));
        const int32_t b = ExpandedSuggestedBreak(layout->get(), available);
        if (whole || (b < prefix - kBreakLookahead))
            return b;
        prefix = std::min(length, prefix * 2);
    }
}

// The index of the entry that holds the string index.
std::size_t EntryAt(const std::vector<SegmentEntry> &entries, int32_t index)
{
    std::size_t found = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (static_cast<int32_t>(entries[i].stringOffset) <= index)
            found = i;
    }
    return found;
}

int32_t EntryEnd(const LineSegment &segment, std::size_t index, int32_t textLength)
{
    return index + 1 < segment.entries.size()
               ? static_cast<int32_t>(segment.entries[index + 1].stringOffset)
               : textLength;
}

// The break moves of a segment that did not fit whole.
int32_t AdjustedBreak(const LineRun &run, int32_t suggested, int32_t lineFirstCp)
{
    const LineSegment &segment = *run.segment;
    const QString &text = segment.text;
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t b = suggested;
    const std::size_t e = EntryAt(segment.entries, b);
    const SegmentEntry &entry = segment.entries[e];
    const int32_t entryEnd = EntryEnd(segment, e, length);
    // A stretch for one cp (a link's text, a marker) is never split.
    if (entry.firstCp >= 0 && entry.limitCp - entry.firstCp == 1 && entryEnd - static_cast<int32_t>(entry.stringOffset) > 1
        && b > static_cast<int32_t>(entry.stringOffset)) {
        const bool opens = e == 0 && (run.order == 0 || run.firstCp == lineFirstCp);
        b = opens ? entryEnd : static_cast<int32_t>(entry.stringOffset);
    }
    if (b < 3 || b >= length || run.firstCp == lineFirstCp)
        return b;
    const QChar at = text.at(b);
    const bool dash = at.unicode() == kEnDash || at.unicode() == kEmDash;
    if (dash || (IsLetterOrDigit(text.at(b - 1)) && IsLetterOrDigit(at))) {
        for (int32_t i = b - 1; i > 0; --i) {
            if (IsWhite(text.at(i - 1)))
                return i;
        }
    }
    return b;
}

// What stands on a segment that opens its line when the typesetter places
// nothing: one cluster of a stretch of several cps, else the first stretch
// (the whole text when there is one).
int32_t ForcedFit(const LineSegment &segment)
{
    const int32_t length = static_cast<int32_t>(segment.text.size());
    const SegmentEntry &first = segment.entries.front();
    if (first.limitCp - first.firstCp > 1) {
        // Never half a character: a surrogate pair, a letter and its accents.
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, segment.text);
        const qsizetype end = std::min<qsizetype>(characters.toNextBoundary(), EntryEnd(segment, 0, length));
        return std::max<int32_t>(1, static_cast<int32_t>(end));
    }
    return segment.entries.size() == 1 ? length : EntryEnd(segment, 0, length);
}

QTextLine FirstLine(const QTextLayout &layout)
{
    return layout.lineCount() > 0 ? layout.lineAt(0) : QTextLine();
}

// What the character expansion adds before a string index of the segment.
float ExpansionBefore(const LineSegment &segment, int32_t index)
{
    if (segment.expansion.empty() || index <= 0)
        return 0.0f;
    return segment.expansion[std::min<std::size_t>(static_cast<std::size_t>(index), segment.expansion.size() - 1)];
}

// Whether the first count units hold a right-to-left character (or an
// embedding or override that starts right-to-left text).
bool HoldsRightToLeft(const QString &text, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x0590)
            continue;
        char32_t character = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < count && text.at(i + 1).isLowSurrogate())
            character = QChar::surrogateToUcs4(unit, text.at(++i).unicode());
        if (IsRightToLeftClass(QChar::direction(character)))
            return true;
    }
    return false;
}

// The x of a string index on the segment's measured line.
float LineX(const LineSegment &segment, const QTextLine &line, int32_t index)
{
    return static_cast<float>(line.cursorToX(segment.sharedOffset + index)) + ExpansionBefore(segment, index);
}

// A format holding the font of the properties and their character
// expansion. Setting a font on a format costs many times what copying a
// format does, and layout asks for one per run, so they are made once per
// thread; formats made from equal properties then share their data.
QTextCharFormat FontFormat(const CharProperties &properties)
{
    using Key = std::tuple<uint16_t, int16_t, bool, bool, int32_t>;
    thread_local std::map<Key, QTextCharFormat> formats;
    thread_local uint32_t generation = FontListGeneration();
    ForgetFontsOfOtherLists(formats, generation);
    const Key key{properties.fontIndex, properties.quarto, properties.bold != 0, properties.italic != 0,
                  properties.expand};
    const auto found = formats.find(key);
    if (found != formats.end())
        return found->second;
    QTextCharFormat format;
    format.setFont(FontForProperties(properties), QTextCharFormat::FontPropertiesAll);
    SetFormatExpansion(&format, properties.expand / double(kEmuPerPoint));
    return formats.emplace(key, format).first->second;
}

// Ends a segment whose line was measured by words (WordSuggestedBreak).
bool EndWordMeasuredSegment(LineRun *run, int32_t suggested, int32_t lineFirstCp)
{
    LineSegment &segment = *run->segment;
    const int32_t length = static_cast<int32_t>(segment.text.size());
    const int32_t b = suggested < length ? AdjustedBreak(*run, suggested, lineFirstCp) : suggested;
    const WordLine &line = *segment.words;
    run->width = WordLineX(line, b);
    segment.trailingWhite = run->width - WordLineX(line, LastInkIndex(segment.text, b));
    segment.ascent = line.ascent;
    segment.descent = line.descent + 0.5f + (segment.ignoreLeading ? 0.0f : std::max(0.0f, line.leading));
    segment.fitCount = static_cast<uint32_t>(b);
    EndWordLine(segment, b);
    segment.text.clear();
    return b == length;
}

} // namespace

void BeginLineSegment(LineRun *segment)
{
    segment->segment = std::make_unique<LineSegment>();
    segment->segment->open = true;
    segment->segment->entries.reserve(3);
}

void AddRunToLineSegment(LineRun *run, const char16_t *characters, int32_t count, int32_t firstCp,
                         int32_t limitCp, const CharProperties &properties)
{
    if (!run || !run->segment || !run->segment->open || count <= 0 || !characters)
        return;
    LineSegment &segment = *run->segment;
    const QTextCharFormat format = _CreateCharPropertyDict(properties);
    const int32_t offset = static_cast<int32_t>(segment.text.size());
    if (segment.entries.empty())
        segment.firstFont = format.font();
    segment.entries.push_back({static_cast<uint32_t>(offset), firstCp, limitCp});
    segment.text.append(QStringView(characters, count));
    // Stretches in equal formats are one range: the typesetter shapes each
    // range on its own, and would drop the kerning across an edge that only
    // marks where the text was fetched in pieces.
    if (!segment.formats.isEmpty() && segment.formats.last().format == format) {
        segment.formats.last().length += count;
    } else {
        QTextLayout::FormatRange range;
        range.start = offset;
        range.length = count;
        range.format = format;
        segment.formats.append(range);
    }
    if (firstCp >= 0 && run->firstCp < 0)
        run->firstCp = firstCp;
}

bool EndLineSegment(float available, LineRun *run, int32_t lineFirstCp)
{
    LineSegment &segment = *run->segment;
    segment.open = false;
    segment.fitCount = 0;
    const int32_t length = static_cast<int32_t>(segment.text.size());
    if (length == 0)
        return false;
    // A measuring pass measures plain text by words, else breaks on the
    // layout it shares where it can; else the segment is shaped alone.
    // A line decided while it was scanned holds its filled line already.
    const int32_t stretchCp = segment.words ? kNoCp : StretchCandidateCp(segment);
    const int32_t byWords = WordSuggestedBreak(segment, stretchCp, available);
    if (byWords > 0)
        return EndWordMeasuredSegment(run, byWords, lineFirstCp);
    std::unique_ptr<QTextLayout> layout;
    int32_t b = SharedSuggestedBreak(segment, stretchCp, available);
    if (b < 0)
        b = ShapedBreak(segment, available, &layout);
    const int32_t suggested = b;
    if (b == 0) {
        // A segment that opens the line places something, also after a list
        // marker or prefix: else a first word wider than the rest of a narrow
        // line would leave nothing that can go on.
        if (run->order != 0 && run->firstCp != lineFirstCp) {
            segment.text.clear();
            WithdrawSharedLine(segment);
            return false;
        }
        b = ForcedFit(segment);
    } else if (b < length) {
        b = AdjustedBreak(*run, b, lineFirstCp);
    }
    // The hyphens shown: a non-breaking hyphen as "-", a soft hyphen that ends
    // the line as the "-" at its end.
    QString shown = segment.text.left(b);
    bool replaced = false;
    for (QChar &unit : shown) {
        if (unit.unicode() == kNonBreakingHyphen) {
            unit = QLatin1Char('-');
            replaced = true;
        }
    }
    if (b < length && b > 0 && shown.at(b - 1).unicode() == kSoftHyphen) {
        shown[b - 1] = QLatin1Char('-');
        replaced = true;
    }
    if (replaced)
        layout = NewSegmentLayout(shown, segment.firstFont, FormatsIn(segment.formats, 0, b), BaseDirection(segment));
    QTextLine line;
    if (layout) {
        // The shared line ends here also when the shown text is measured on its own.
        EndSharedLine(segment, b, available, suggested);
        ReleaseSharedLine(segment);
        LayOutUnits(layout.get(), b);
        line = FirstLine(*layout);
    } else {
        LayOutSharedUnits(segment, b);
        line = SharedLine(segment);
    }
    if (layout)
        segment.expansion = ExpansionOffsets(*layout, b);
    segment.rightToLeft = segment.rightToLeftParagraph || HoldsRightToLeft(shown, b);
    if (segment.rightToLeft) {
        // The logical end of right-to-left text lies inside the line: its
        // width is the line's advance.
        run->width = static_cast<float>(line.horizontalAdvance()) + ExpansionBefore(segment, b);
        segment.trailingWhite = static_cast<float>(line.horizontalAdvance() - line.naturalTextWidth());
    } else {
        run->width = LineX(segment, line, b);
        segment.trailingWhite = run->width - LineX(segment, line, LastInkIndex(shown, b));
    }
    segment.ascent = static_cast<float>(line.ascent());
    segment.descent = static_cast<float>(line.descent()) + 0.5f
                      + (segment.ignoreLeading ? 0.0f : static_cast<float>(std::max(0.0, line.leading())));
    segment.fitCount = line.textLength() > 0 ? static_cast<uint32_t>(std::min(b, line.textLength()))
                                             : static_cast<uint32_t>(b);
    EndSharedLine(segment, b, available, suggested);
    segment.line = std::move(layout);
    segment.text.clear();
    if (segment.fitCount == 1 && run->width > available && run->firstCp != lineFirstCp) {
        segment.fitCount = 0;
        WithdrawSharedLine(segment);
        return false;
    }
    return static_cast<int32_t>(segment.fitCount) == length;
}

void JustifyLineSegment(float width, LineRun *run)
{
    if (!run || !run->segment || (!run->segment->line && !run->segment->shared))
        return;
    LineSegment &segment = *run->segment;
    const int32_t count = static_cast<int32_t>(segment.fitCount);
    const QTextLayout &measured = segment.line ? *segment.line : *segment.shared;
    const int32_t offset = segment.sharedOffset;
    // A line that is not its layout's last is justified: a unit after it keeps it from being the last.
    QString text = measured.text().mid(offset, count);
    text.append(QLatin1Char('x'));
    auto layout = NewSegmentLayout(text, segment.firstFont, FormatsIn(measured.formats(), offset, count),
                                   BaseDirection(segment));
    QTextOption option = layout->textOption();
    option.setAlignment(Qt::AlignJustify);
    layout->setTextOption(option);
    // The expansion comes on top of the typesetter's spread: its ink reaches the width with it.
    LayOutUnits(layout.get(), count, std::max(0.0f, width - ExpansionBefore(segment, LastInkIndex(text, count))));
    if (layout->lineCount() == 0)
        return;
    segment.line = std::move(layout);
    segment.shared.reset();
    segment.sharedLine = -1;
    segment.sharedOffset = 0;
    run->width = width;
}

void FreeLineSegment(LineRun *run)
{
    if (run)
        run->segment.reset();
}

float PositionOfLineSegmentIndex(const LineSegment &segment, int32_t index)
{
    // Index 0 is the left end, except where right-to-left text may put it elsewhere.
    if ((!segment.line && !segment.shared) || index < 0 || (index == 0 && !segment.rightToLeft))
        return 0.0f;
    const QTextLine line = segment.line ? FirstLine(*segment.line) : segment.shared->lineAt(segment.sharedLine);
    if (!line.isValid())
        return 0.0f;
    return LineX(segment, line, std::min(index, static_cast<int32_t>(segment.fitCount)));
}

std::vector<std::pair<float, float>> LineSegmentSpans(const LineSegment &segment, int32_t first, int32_t limit)
{
    std::vector<std::pair<float, float>> spans;
    first = std::max(first, 0);
    limit = std::min(limit, static_cast<int32_t>(segment.fitCount));
    if (first >= limit)
        return spans;
    if (!segment.rightToLeft || (!segment.line && !segment.shared)) {
        spans.emplace_back(PositionOfLineSegmentIndex(segment, first), PositionOfLineSegmentIndex(segment, limit));
        return spans;
    }
    const QTextLine line = segment.line ? FirstLine(*segment.line) : segment.shared->lineAt(segment.sharedLine);
    if (!line.isValid())
        return spans;
    // The typesetter's glyph runs of the range: one per visual run, each
    // spanning the advances of its glyphs.
    for (const QGlyphRun &run : line.glyphRuns(segment.sharedOffset + first, limit - first)) {
        const QRectF bounds = run.boundingRect();
        spans.emplace_back(static_cast<float>(bounds.left()) + ExpansionBefore(segment, first),
                           static_cast<float>(bounds.right()) + ExpansionBefore(segment, first));
    }
    return JoinedSpans(std::move(spans));
}

std::vector<std::pair<float, float>> JoinedSpans(std::vector<std::pair<float, float>> spans)
{
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<float, float>> joined;
    for (const auto &span : spans) {
        if (!joined.empty() && span.first <= joined.back().second + 0.01f)
            joined.back().second = std::max(joined.back().second, span.second);
        else
            joined.push_back(span);
    }
    return joined;
}

bool IsRightToLeftClass(QChar::Direction direction)
{
    switch (direction) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
        return true;
    default:
        return false;
    }
}

int32_t IndexOfLineSegmentX(const LineSegment &segment, float x, bool characterHit)
{
    const QTextLine line = segment.line ? FirstLine(*segment.line) : SharedLine(segment);
    if (!line.isValid())
        return 0;
    if (segment.expansion.empty() || !segment.line) {
        const auto mode = characterHit ? QTextLine::CursorOnCharacter : QTextLine::CursorBetweenCharacters;
        return line.xToCursor(x, mode) - segment.sharedOffset;
    }
    // Expanded text: the caret positions are the typesetter's moved by the expansion.
    const int32_t count = static_cast<int32_t>(segment.fitCount);
    if (x >= LineX(segment, line, count))
        return count;
    int32_t found = 0;
    float foundDistance = std::abs(x);
    for (int32_t i = 1; i <= count; ++i) {
        if (!segment.line->isValidCursorPosition(i))
            continue;
        const float at = LineX(segment, line, i);
        if (characterHit) {
            if (at > x)
                break;
            found = i;
        } else if (std::abs(at - x) < foundDistance) {
            found = i;
            foundDistance = std::abs(at - x);
        }
    }
    return found;
}

void LayOutUnits(QTextLayout *layout, int32_t count, float alignmentWidth)
{
    const auto layOutColumns = [layout, count, alignmentWidth](int32_t columns) {
        layout->clearLayout();
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (line.isValid() && alignmentWidth >= 0)
            line.setNumColumns(columns, alignmentWidth);
        else if (line.isValid())
            line.setNumColumns(columns);
        layout->endLayout();
        return line.isValid() ? line.textLength() : count;
    };
    // Laid out to a count of columns, a line counts glyphs (an accented letter
    // or a ligature is one) and the white space after a word apart, so it may
    // take in units after count: fewer columns are asked for until it does
    // not. Where no count of columns gives count units, the line takes more.
    for (int32_t columns = count;; --columns) {
        const int32_t units = layOutColumns(columns);
        if (units == count || (units > count && columns <= 1))
            return;
        if (units < count) {
            if (columns < count)
                layOutColumns(columns + 1);
            return;
        }
    }
}

std::unique_ptr<QTextLayout> _CreateLineForSingleCharacter(char16_t character,
                                                            const CharProperties &properties)
{
    const QTextCharFormat format = _CreateCharPropertyDict(properties);
    auto layout = std::make_unique<QTextLayout>(QString(QChar(character)), format.font(),
                                                TypesettingDevice());
    QTextLayout::FormatRange range;
    range.start = 0;
    range.length = 1;
    range.format = format;
    layout->setFormats({range});
    LayOutUnits(layout.get(), 1);
    return layout;
}

QTextCharFormat _CreateCharPropertyDict(const CharProperties &properties)
{
    QTextCharFormat format = FontFormat(properties);
    const bool exchange = properties.allowColorExchange != 0;
    if (properties.textKolor == kOpaqueBlack) {
        // The default colour is the view's; in dark mode that is the system's text colour.
        if (exchange && g_darkMode)
            format.setForeground(QColorFromColor(ColorFromKolor(kWhiteKolor)));
    } else if (exchange && properties.textKolor == kLinkBlue) {
        format.setForeground(QColorFromColor(LinkColor()));
    } else if (KolorIsValid(properties.textKolor)) {
        format.setForeground(QColorFromColor(ColorFromKolor(properties.textKolor)));
    }
    if (properties.outline)
        format.setTextOutline(QPen(format.foreground(), 3.0 * format.font().pointSizeF() / 100.0));
    return format;
}

void DrawWordUnderline(QPainter *painter, float x, float y, float thickness, const DocRange &range,
                       const LineRun &run, Kolor kolor)
{
    if (!painter || !run.segment || !run.segment->line || !KolorIsValid(kolor))
        return;
    const LineSegment &segment = *run.segment;
    const QString text = segment.line->text();
    const int32_t count = static_cast<int32_t>(segment.fitCount);
    const float baseX = x + run.x;
    const float lineY = y + thickness / 2;
    painter->save();
    painter->setPen(QPen(QColorFromColor(ColorFromKolor(kolor)), thickness, Qt::SolidLine, Qt::FlatCap));
    for (std::size_t e = 0; e < segment.entries.size(); ++e) {
        const SegmentEntry &entry = segment.entries[e];
        if (entry.firstCp < 0)
            continue;
        const int32_t entryEnd = std::min(EntryEnd(segment, e, count), count);
        int32_t wordStart = -1;
        for (int32_t i = static_cast<int32_t>(entry.stringOffset); i <= entryEnd; ++i) {
            const int32_t cp = entry.firstCp + (i - static_cast<int32_t>(entry.stringOffset));
            const bool inside = i < entryEnd && cp >= range.firstCp && cp < range.limitCp;
            const QChar unit = i < entryEnd ? text.at(i) : QChar();
            // Kinks of pictures are already gone from the text; other kinks stand as letters.
            const bool letter = inside && (unit.isLetterOrNumber() || unit.unicode() <= 1);
            if (letter && wordStart < 0) {
                wordStart = i;
            } else if (!letter && wordStart >= 0) {
                const float x1 = baseX + PositionOfLineSegmentIndex(segment, wordStart);
                const float x2 = baseX + PositionOfLineSegmentIndex(segment, i);
                painter->drawLine(QPointF(x1, lineY), QPointF(x2, lineY));
                wordStart = -1;
            }
        }
    }
    painter->restore();
}

void AllocateThreadStorage(const QString &threadName)
{
    // The engine's per-thread storage (the registered ranges) is thread-local
    // and made on first use, so only the name is left to give.
    if (!threadName.isEmpty())
        SetThreadName(threadName);
}
