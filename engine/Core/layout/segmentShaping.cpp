#include "layout/segmentShaping.h"

#include "document/LumaretDoc.h"
#include "document/textFetch.h"
#include "bwFonts.h"
#include "layout/lineSegment.h"
#include "layout/segmentExpansion.h"
#include "properties/propertyFetch.h"

#include <QStringView>
#include <QTextOption>

#include <algorithm>

namespace {

// Longer stretches would be split into several items by the typesetter, which
// shapes each item on its own.
constexpr qsizetype kMaxStretchUnits = 4000;
// A word stretch takes in at most this many units after the segment that
// opens it: about the rest of a long paragraph, shaped with it at once rather
// than again from where the segment ends.
constexpr int32_t kFollowingUnits = 512;

int32_t EntryLimit(const LineSegment &segment, std::size_t index)
{
    return index + 1 < segment.entries.size() ? static_cast<int32_t>(segment.entries[index + 1].stringOffset)
                                              : static_cast<int32_t>(segment.text.size());
}

// The cp of the segment's first unit when its units stand for consecutive
// cps, one each (no marker, link text or hidden text among them); else kNoCp.
int32_t ConsecutiveCps(const LineSegment &segment)
{
    if (segment.entries.empty())
        return kNoCp;
    int32_t expected = segment.entries.front().firstCp;
    for (std::size_t i = 0; i < segment.entries.size(); ++i) {
        const SegmentEntry &entry = segment.entries[i];
        const int32_t units = EntryLimit(segment, i) - static_cast<int32_t>(entry.stringOffset);
        if (entry.firstCp < 0 || entry.firstCp != expected || entry.limitCp - entry.firstCp != units)
            return kNoCp;
        expected = entry.limitCp;
    }
    return segment.entries.front().firstCp;
}

// Whether every unit of the text is ASCII: then it is of one script and holds
// nothing right-to-left. Most text is, and a segment holds a line's worth.
bool IsAscii(QStringView text)
{
    char16_t units = 0;
    for (const QChar unit : text)
        units |= unit.unicode();
    return units < 0x80;
}

// Whether the typesetter makes one item of the segment's text: one format,
// and letters of one script (others only common or inherited). Where a line's
// units span items, Qt reads the bearing of the glyph before an item's first
// word through the item's own glyph indices, so a line that starts inside an
// item it shares with the text before it may measure otherwise than alone.
bool IsOneItem(const LineSegment &segment)
{
    if (segment.formats.size() != 1)
        return false;
    const QString &text = segment.text;
    QChar::Script script = QChar::Script_Common;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text.at(i).unicode();
        if (code < 0x80) {
            // Latin letters; the rest of ASCII is common to every script.
            if (!((code | 0x20) >= u'a' && (code | 0x20) <= u'z'))
                continue;
            if (script == QChar::Script_Common)
                script = QChar::Script_Latin;
            else if (script != QChar::Script_Latin)
                return false;
            continue;
        }
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i).unicode(), text.at(i + 1).unicode());
            ++i;
        }
        const QChar::Script own = QChar::script(code);
        if (own <= QChar::Script_Common)
            continue;
        if (script == QChar::Script_Common)
            script = own;
        else if (own != script)
            return false;
    }
    return true;
}

// Whether the text holds a right-to-left character or an explicit direction
// control (none lies below the Hebrew block).
bool HasRightToLeft(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x0590)
            continue;
        char32_t code = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
            ++i;
        }
        switch (QChar::direction(code)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// Whether a line that starts at the offset in the text is the line its own
// units would give: at the start, or at a letter of a plain alphabetic script
// after a space. Such a letter ends every rule of the break analysis that
// looks back (numbers, brackets and quotes, combining marks, regional
// indicators), and shaping does not join it to the space.
bool StartsAfresh(const QString &text, int32_t offset)
{
    if (offset == 0)
        return true;
    if (text.at(offset - 1) != QLatin1Char(' '))
        return false;
    const QChar first = text.at(offset);
    return !first.isSurrogate() && first.isLetter() && IsAlphabetScript(first.script());
}

// Whether the segment, which starts where a stretch of text (its first unit
// at stretchFirstCp) lays its next line, goes on with the same units as far as
// both reach (overlap units from offset in the stretch), and its own units
// beyond them are in the format's own face.
bool ContinuesText(const QString &text, int32_t stretchFirstCp, const LineSegment &segment, int32_t firstCp,
                   int32_t *offset, int32_t *overlap)
{
    *offset = firstCp - stretchFirstCp;
    if (*offset < 0 || *offset >= text.size() || !StartsAfresh(text, *offset))
        return false;
    *overlap = std::min(static_cast<int32_t>(text.size()) - *offset, static_cast<int32_t>(segment.text.size()));
    return QStringView(text).mid(*offset, *overlap) == QStringView(segment.text).left(*overlap)
           && (*overlap == segment.text.size()
               || FontCoversText(segment.formats.constFirst().format.font(), QStringView(segment.text).mid(*overlap)));
}

// Whether the segment goes on where the shared layout's next line starts, in
// its format and font.
bool ContinuesStretch(const SharedShaping &stretch, const LineSegment &segment, int32_t firstCp,
                      int32_t *offset, int32_t *overlap)
{
    return stretch.layout && stretch.nextCp == firstCp
           && stretch.layout->formats().constFirst().format == segment.formats.constFirst().format
           && stretch.layout->font() == segment.firstFont
           && ContinuesText(stretch.layout->text(), stretch.firstCp, segment, firstCp, offset, overlap);
}

// Whether the segment goes on where the word stretch's next line starts, in its font.
bool ContinuesWords(const WordStretch &stretch, const LineSegment &segment, int32_t firstCp, int32_t *offset,
                    int32_t *overlap)
{
    const QTextCharFormat &format = segment.formats.constFirst().format;
    // Equal formats hold equal fonts, whose word measurer is one.
    return stretch.font && stretch.nextCp == firstCp
           && (stretch.format == format || &WordFontFor(format) == stretch.font)
           && ContinuesText(stretch.text, stretch.firstCp, segment, firstCp, offset, overlap);
}

// Units that end a measuring segment's text or stand apart from it: kinks,
// tabs, line ends and the arrow that ends its segment (the last unit of it).
bool EndsSegmentText(char16_t unit)
{
    return unit <= 1 || unit == u'\t' || unit == u'\n' || unit == 0x000B || unit == 0x000C || unit == 0x2028
           || unit == 0x2192;
}

// The segment's text and the document's text after it that the pass's next
// segments will likely hold: up to kFollowingUnits units, within the
// character run of the segment's last unit, to the first unit that ends a
// segment's text. The segment's text alone where the pass names no document
// or the run shows its text in another case. The segments that go on with it
// compare their units with it.
QString TextWithFollowing(const SharedShaping &sharing, const LineSegment &segment, int32_t firstCp)
{
    LumaretDoc *document = sharing.doc;
    const int32_t end = firstCp + static_cast<int32_t>(segment.text.size());
    if (!document || end >= document->documentLength || EndsSegmentText(segment.text.back().unicode())
        || EndsSegmentText(CharacterAtCp(document, end)))
        return segment.text;
    DocRange run{document, end - 1, end - 1};
    PropertyRecord record;
    FetchCharProps(document, end - 1, &run, &record);
    const int32_t limit = std::min({run.limitCp, end + kFollowingUnits, document->documentLength});
    if (limit <= end || record.props.charProps.capStyle != 0)
        return segment.text;
    const QString following = RawTextString(document, end, limit);
    qsizetype cut = 0;
    while (cut < following.size() && !EndsSegmentText(following.at(cut).unicode()))
        ++cut;
    return segment.text + following.left(cut);
}

// The break of a segment that goes on where the word stretch's next line
// starts, decided by the units both hold (the filled line goes to
// segment.words); 0 where it does not go on or they do not decide it, -1
// where only the typesetter can tell.
int32_t ContinuedWordBreak(LineSegment &segment, int32_t firstCp, float available)
{
    WordStretch &stretch = segment.sharing->words;
    const int32_t length = static_cast<int32_t>(segment.text.size());
    int32_t offset = 0;
    int32_t overlap = 0;
    if (!ContinuesWords(stretch, segment, firstCp, &offset, &overlap))
        return 0;
    auto line = std::make_unique<WordLine>();
    if (stretch.probeOffset == offset && stretch.probeAvailable == available)
        *line = std::move(stretch.probe);
    else if (!FillWordLine(*stretch.font, stretch.text, &stretch.breaks, stretch.x, offset, available, line.get()))
        return -1;
    stretch.probeOffset = -1;
    const bool sameEnd = overlap == length && offset + length == stretch.text.size();
    if (!sameEnd && line->units >= overlap - kBreakLookahead)
        return 0;
    segment.words = std::move(line);
    return segment.words->units;
}

// Makes the text the pass's word stretch and fills its first line; false
// when only the typesetter can tell.
bool OpenWordStretch(WordStretch &stretch, WordFont &font, const QTextCharFormat &format, const QString &text,
                     int32_t firstCp, float available, WordLine *line)
{
    stretch.text = text;
    stretch.breaks.reset();
    stretch.probeOffset = -1;
    KeepWordsOf(font, stretch.text, &stretch.x);
    stretch.font = &font;
    stretch.format = format;
    stretch.firstCp = firstCp;
    return FillWordLine(font, stretch.text, &stretch.breaks, stretch.x, 0, available, line);
}

// The stretch's layout of the segment's whole text, ready for its first line.
void OpenStretch(SharedShaping &stretch, const LineSegment &segment, int32_t firstCp)
{
    stretch.words.nextCp = kNoCp;
    stretch.layout = NewSegmentLayout(segment.text, segment.firstFont, segment.formats);
    stretch.layout->beginLayout();
    stretch.firstCp = firstCp;
    stretch.whole = true;
    stretch.relayLast = false;
}

// The stretch's line for the next segment: its last line again when that one
// placed nothing, else a new one after it. The stretch lays no further line
// until this one is ended.
QTextLine NextLine(SharedShaping &stretch)
{
    const bool again = stretch.relayLast && stretch.layout->lineCount() > 0;
    stretch.relayLast = false;
    stretch.nextCp = kNoCp;
    return again ? stretch.layout->lineAt(stretch.layout->lineCount() - 1) : stretch.layout->createLine();
}

int32_t BreakOfLine(QTextLine line, float available)
{
    if (!line.isValid())
        return 0;
    line.setLineWidth(std::max(0.0f, available));
    return line.naturalTextWidth() > available ? 0 : line.textLength();
}

void HoldLine(LineSegment &segment, const SharedShaping &stretch, const QTextLine &line, int32_t offset)
{
    segment.shared = stretch.layout;
    segment.sharedLine = line.lineNumber();
    segment.sharedOffset = offset;
}

void LetLineGo(LineSegment &segment)
{
    segment.shared.reset();
    segment.sharedLine = -1;
    segment.sharedOffset = 0;
}

// Whether the segment's line is the last line of its stretch's layout.
bool IsLastLineOfStretch(const LineSegment &segment)
{
    return segment.sharing && segment.shared && segment.shared == segment.sharing->layout
           && segment.sharedLine == segment.shared->lineCount() - 1;
}

} // namespace

std::unique_ptr<QTextLayout> NewSegmentLayout(const QString &text, const QFont &font,
                                              const QList<QTextLayout::FormatRange> &formats,
                                              Qt::LayoutDirection direction)
{
    auto layout = std::make_unique<QTextLayout>(text, font, TypesettingDevice());
    layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Left also for right-to-left text: the line formatter places the segment.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(direction);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    return layout;
}

QList<QTextLayout::FormatRange> FormatsIn(const QList<QTextLayout::FormatRange> &formats,
                                          int32_t first, int32_t count)
{
    QList<QTextLayout::FormatRange> clipped;
    const int32_t limit = first + count;
    for (const QTextLayout::FormatRange &range : formats) {
        if (range.start >= limit)
            break;
        const int32_t start = std::max(range.start, first);
        const int32_t end = std::min(range.start + range.length, limit);
        if (end <= start)
            continue;
        QTextLayout::FormatRange part = range;
        part.start = start - first;
        part.length = end - start;
        clipped.append(part);
    }
    return clipped;
}

int32_t SuggestedBreak(QTextLayout *layout, float available)
{
    layout->beginLayout();
    const int32_t b = BreakOfLine(layout->createLine(), available);
    layout->endLayout();
    return b;
}

// A line on the stretch stands when its break lies well before the end of
// what both texts hold (the rules look a few units ahead only), or when both
// end together. A stretch opened by the segment is the segment's own text, so
// its first line always stands.
int32_t StretchCandidateCp(const LineSegment &segment)
{
    // Expanded text is shaped alone: its break is looked for on lines of its own.
    if (!segment.sharing || segment.text.size() > kMaxStretchUnits || segment.formats.size() != 1
        || HasExpansion(segment.formats))
        return kNoCp;
    if (!IsAscii(segment.text) && (!IsOneItem(segment) || HasRightToLeft(segment.text)))
        return kNoCp;
    return ConsecutiveCps(segment);
}

int32_t SharedSuggestedBreak(LineSegment &segment, int32_t firstCp, float available)
{
    if (firstCp == kNoCp)
        return -1;
    SharedShaping &stretch = *segment.sharing;
    const int32_t length = static_cast<int32_t>(segment.text.size());
    int32_t offset = 0;
    int32_t overlap = 0;
    if (ContinuesStretch(stretch, segment, firstCp, &offset, &overlap)) {
        const QTextLine line = NextLine(stretch);
        const int32_t b = BreakOfLine(line, available);
        const bool sameEnd = stretch.whole && overlap == length && offset + length == stretch.layout->text().size();
        if (sameEnd || b < overlap - kBreakLookahead) {
            HoldLine(segment, stretch, line, offset);
            return b;
        }
    }
    if (!FontCoversText(segment.formats.constFirst().format.font(), segment.text))
        return -1;
    OpenStretch(stretch, segment, firstCp);
    const QTextLine line = NextLine(stretch);
    HoldLine(segment, stretch, line, 0);
    return BreakOfLine(line, available);
}

int32_t WordSuggestedBreak(LineSegment &segment, int32_t firstCp, float available)
{
    if (segment.words)
        return segment.words->units;  // decided while the line was scanned
    if (firstCp == kNoCp)
        return -1;
    const int32_t continued = ContinuedWordBreak(segment, firstCp, available);
    if (continued != 0)
        return continued;
    // A line that goes on in the layout the lines before it share is broken
    // there: a word stretch opened here would shape its text a second time.
    int32_t offset = 0;
    int32_t overlap = 0;
    if (ContinuesStretch(*segment.sharing, segment, firstCp, &offset, &overlap))
        return -1;
    const QTextCharFormat &format = segment.formats.constFirst().format;
    WordStretch &stretch = segment.sharing->words;
    stretch.nextCp = kNoCp;
    WordFont &font = WordFontFor(format);
    if (!IsPlainWordText(font, segment.text))
        return -1;
    segment.sharing->nextCp = kNoCp;
    const int32_t length = static_cast<int32_t>(segment.text.size());
    QString text = TextWithFollowing(*segment.sharing, segment, firstCp);
    // The segment's words are plain: what follows is looked at from the last space before it.
    const qsizetype lastSpace = std::max<qsizetype>(0, segment.text.lastIndexOf(QLatin1Char(' ')));
    if (text.size() > length && !IsPlainWordText(font, QStringView(text).mid(lastSpace)))
        text = segment.text;
    auto line = std::make_unique<WordLine>();
    bool filled = OpenWordStretch(stretch, font, format, text, firstCp, available, line.get());
    // With the text after it, the segment's line stands where its break lies
    // well before the segment's end (the break rules look a few units ahead).
    if (text.size() > length && !(filled && line->units < length - kBreakLookahead))
        filled = OpenWordStretch(stretch, font, format, segment.text, firstCp, available, line.get());
    if (!filled)
        return -1;
    segment.words = std::move(line);
    return segment.words->units;
}

int32_t WordStretchReach(SharedShaping &sharing, int32_t cp, float available)
{
    WordStretch &stretch = sharing.words;
    if (!stretch.font || stretch.nextCp != cp)
        return 0;
    const int32_t offset = cp - stretch.firstCp;
    const int32_t rest = static_cast<int32_t>(stretch.text.size()) - offset;
    if (offset < 0 || rest <= 0 || !StartsAfresh(stretch.text, offset))
        return 0;
    WordLine &line = stretch.probe;
    stretch.probeOffset = -1;
    if (!FillWordLine(*stretch.font, stretch.text, &stretch.breaks, stretch.x, offset, available, &line))
        return 0;
    if (!stretch.x.empty()) {
        stretch.probeOffset = offset;
        stretch.probeAvailable = available;
    }
    // Short of the stretch's end, so that a segment cut there never seems to end with it.
    const int32_t reach = line.units + kBreakLookahead + 1;
    return reach < rest ? reach : 0;
}

bool DecideOnWordStretch(LineSegment &segment, float available)
{
    const int32_t firstCp = StretchCandidateCp(segment);
    return firstCp != kNoCp && ContinuedWordBreak(segment, firstCp, available) > 0;
}

void EndWordLine(LineSegment &segment, int32_t count)
{
    WordStretch &stretch = segment.sharing->words;
    stretch.nextCp = segment.entries.front().firstCp + count;
    segment.words.reset();
}

QTextLine SharedLine(const LineSegment &segment)
{
    return segment.shared ? segment.shared->lineAt(segment.sharedLine) : QTextLine();
}

void LayOutSharedUnits(LineSegment &segment, int32_t count)
{
    if (segment.shared)
        SharedLine(segment).setNumColumns(count);
}

// Laid out to a count of units, a line may take in a word more than its break
// at the width gave (a ligature is one column for two units): the width lays
// it out again to end where the next segment starts.
void EndSharedLine(LineSegment &segment, int32_t count, float available, int32_t suggested)
{
    if (!segment.shared)
        return;
    QTextLine line = SharedLine(segment);
    if (line.textLength() != count) {
        if (suggested == count)
            line.setLineWidth(std::max(0.0f, available));
        else
            line.setNumColumns(count);
    }
    if (IsLastLineOfStretch(segment)) {
        SharedShaping &stretch = *segment.sharing;
        stretch.nextCp = stretch.firstCp + line.textStart() + line.textLength();
    }
}

void ReleaseSharedLine(LineSegment &segment)
{
    LetLineGo(segment);
}

void WithdrawSharedLine(LineSegment &segment)
{
    if (IsLastLineOfStretch(segment)) {
        SharedShaping &stretch = *segment.sharing;
        stretch.nextCp = stretch.firstCp + segment.shared->lineAt(segment.sharedLine).textStart();
        stretch.relayLast = true;
    }
    LetLineGo(segment);
}
