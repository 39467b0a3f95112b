#include "layout/wordShaping.h"

#include "layout/keptWords.h"
#include "layout/metWords.h"
#include "layout/segmentShaping.h"
#include "layout/unitAdvances.h"

#include "bwFonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>
#include <utility>

namespace {

// Longer words are rare; shaping them alone saves nothing.
constexpr qsizetype kMaxWordUnits = 64;
// A font keeps at most this many words; then it starts afresh. Ten
// megabytes of varied prose hold some 120,000 distinct words: a smaller table
// dropped a long document's words before its next layout met them again, so
// every layout shaped the document anew. A kept word takes some 100 bytes.
constexpr std::size_t kMaxKeptWords = 1 << 18;
// Fewer new words in a text are shaped one by one: shaping the whole text costs more.
constexpr std::size_t kFewestSharedWords = 2;
// The typesetter's widest line, in points, and its fixed point (1/64).
constexpr double kWidestLine = 8388607.0;
constexpr double kFixedOne = 64.0;

int32_t ToFixed(double points)
{
    return static_cast<int32_t>(qRound(points * kFixedOne));
}

struct FontHash
{
    std::size_t operator()(const QFont &font) const { return qHash(font); }
};

// Lays the text out in the format as one line of all its units, on the
// layout given: a font's layout is set to each text it shapes, as making one
// anew costs a fifth of shaping a short word. The line is valid until the
// layout shapes another text; invalid where the text has none.
QTextLine LaidOut(QTextLayout &layout, QStringView text, const QTextCharFormat &format)
{
    QTextLayout::FormatRange range;
    range.start = 0;
    range.length = static_cast<int>(text.size());
    range.format = format;
    layout.setText(text.toString());
    layout.setFormats({range});
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setNumColumns(static_cast<int>(text.size()));
    layout.endLayout();
    return line;
}

// How far the last glyph of a line inks past its advance (1/64 pt, never
// negative): the typesetter counts it when it decides whether a word fits.
int32_t OverhangOf(const QTextLine &line)
{
    return std::max(0, ToFixed(line.naturalTextWidth() - line.horizontalAdvance()));
}

// Whether the text holds a space other than U+0020: a no-break space may be
// drawn with the space's glyph.
bool HasOtherSpaces(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar unit) {
        // Of ASCII, the controls from tab to carriage return only.
        const char16_t code = unit.unicode();
        return code < 0x80 ? code - 0x09u <= 0x0Du - 0x09u : unit.isSpace();
    });
}

// Whether the unit is a mark or half a pair: its glyph is placed, not
// advanced. No such unit lies below the combining marks.
bool IsPlacedUnit(QChar unit)
{
    return unit.unicode() >= 0x0300 && (unit.isMark() || unit.isSurrogate());
}

// Calls visit(start, word) for each word of the text (units between spaces)
// while it answers true.
template <typename Visit>
void ForEachWord(QStringView text, Visit visit)
{
    const qsizetype length = text.size();
    for (qsizetype at = 0; at < length;) {
        if (text[at] == u' ') {
            ++at;
            continue;
        }
        const qsizetype start = at;
        while (at < length && text[at] != u' ')
            ++at;
        if (!visit(start, text.mid(start, at - start)))
            return;
    }
}

bool HasMarks(QStringView word)
{
    return std::any_of(word.begin(), word.end(), IsPlacedUnit);
}

// A text laid out as one line: its glyphs, where each starts, the glyph
// of a space and the line's advance (1/64 pt).
struct ShapedText
{
    QList<quint32> glyphs;
    QList<QPointF> positions;
    quint32 spaceGlyph = 0;
    int32_t advance = 0;
};

// The glyph of a space in a face, asked once per face it meets.
class SpaceGlyph
{
public:
    quint32 of(const QRawFont &face)
    {
        if (face != m_face) {
            m_face = face;
            m_glyph = face.glyphIndexesForString(QStringLiteral(" ")).value(0);
        }
        return m_glyph;
    }

private:
    QRawFont m_face;
    quint32 m_glyph = 0;
};

// The glyphs of a line of one left-to-right run; false for any other line.
bool ShapedTextOf(const QTextLine &line, SpaceGlyph &space, ShapedText *shapedText)
{
    const QList<QGlyphRun> runs = line.glyphRuns();
    if (runs.size() != 1 || runs.front().isRightToLeft())
        return false;
    const QGlyphRun &run = runs.front();
    *shapedText = {run.glyphIndexes(), run.positions(), space.of(run.rawFont()), ToFixed(line.horizontalAdvance())};
    return true;
}

// Which characters a font's own face has a glyph for: asked of the face
// once each below U+0100 (most text), else each time.
class FaceCoverage
{
public:
    explicit FaceCoverage(const QFont &font) : m_face(QRawFont::fromFont(font)) {}

    const QRawFont &face() const { return m_face; }

    bool covers(char32_t code)
    {
        if (code >= m_latin.size())
            return m_face.supportsCharacter(code);
        uint8_t &known = m_latin[code];
        if (known == 0)
            known = m_face.supportsCharacter(code) ? 1 : 2;
        return known == 1;
    }

    bool coversText(QStringView text)
    {
        const char16_t *units = text.utf16();
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t code = units[i];
            if (code < m_latin.size() && m_latin[code] == 1)
                continue;
            if (QChar::isHighSurrogate(code) && i + 1 < text.size() && QChar::isLowSurrogate(units[i + 1])) {
                code = QChar::surrogateToUcs4(units[i], units[i + 1]);
                ++i;
            }
            if (!covers(code))
                return false;
        }
        return true;
    }

private:
    QRawFont m_face;
    std::array<uint8_t, 256> m_latin{};  // 0 not asked, 1 covered, 2 not covered
};

// The coverage of the font's face, one per font and thread, never dropped.
FaceCoverage &CoverageOf(const QFont &font)
{
    thread_local std::unordered_map<QFont, std::unique_ptr<FaceCoverage>, FontHash> coverages;
    // The font last asked, found without hashing it again: a pass mostly
    // asks of one font.
    struct LastAsked
    {
        QFont font;
        FaceCoverage *coverage = nullptr;
    };
    thread_local LastAsked last;
    if (!last.coverage || last.font != font) {
        std::unique_ptr<FaceCoverage> &coverage = coverages[font];
        if (!coverage)
            coverage = std::make_unique<FaceCoverage>(font);
        last = {font, coverage.get()};
    }
    return *last.coverage;
}

} // namespace

struct WordFont
{
    QTextCharFormat format;
    int32_t space = 0;
    // No glyph inks further past its advance (1/64 pt): nearer the edge than
    // this, a word's overhang is asked.
    int32_t widestOverhang = 0;
    float ascent = 0;
    float descent = 0;
    float leading = 0;
    std::vector<uint8_t> spaceNeutral = std::vector<uint8_t>(0x10000, 0);  // 0 not asked, 1 yes, 2 no
    FaceCoverage *coverage = nullptr;  // of the font's face
    bool spaceCovered = false;
    // Whether each unit is printable ASCII in the font's own face (most
    // units of most text), set when the font is made.
    std::array<bool, 0x80> plainAscii{};
    KeptWords words;
    // Where the face's glyphs advance each on its own: the advances of the
    // characters met, which measure texts without the typesetter.
    std::unique_ptr<UnitAdvances> advances;

    // The text as one line in the font, valid until the font shapes another.
    QTextLine laidOut(QStringView text)
    {
        if (!shaper)
            shaper = NewSegmentLayout(QString(), format.font(), {});
        return LaidOut(*shaper, text, format);
    }

    // The advance of the text as one line (1/64 pt).
    int32_t advanceOf(QStringView text)
    {
        const QTextLine line = laidOut(text);
        return line.isValid() ? ToFixed(line.cursorToX(static_cast<int>(text.size()))) : 0;
    }

    // Whether a space beside the character measures as the two apart.
    bool isSpaceNeutral(char16_t unit)
    {
        const uint8_t known = spaceNeutral[unit];
        return known != 0 ? known == 1 : learnSpaceNeutral(unit);
    }

    ShapedWord &shaped(QStringView word)
    {
        const std::size_t hash = qHash(word);
        if (ShapedWord *found = words.find(word, hash))
            return *found;
        const QTextLine line = laidOut(word);
        ShapedWord &shape = words.add(word, hash);
        if (line.isValid()) {
            // The glyphs' own x where each unit has a glyph; else the
            // typesetter's x of each unit (inside a ligature, a share of it).
            ShapedText shapedText;
            if (ShapedTextOf(line, spaceGlyph, &shapedText) && unitXOf(word, shapedText, &wordX)) {
                std::copy(wordX.begin(), wordX.end(), shape.x);
            } else {
                for (int32_t i = 1; i <= shape.length; ++i)
                    shape.x[i] = ToFixed(line.cursorToX(i));
            }
            shape.overhang = OverhangOf(line);
        }
        return shape;
    }

    // Measures the text where at least a few of its words are new: from the
    // advances of its characters where the face's glyphs advance alone and
    // they are all known, else shaped as one line. As its spaces neither
    // kern nor join, the glyphs between two spaces advance as their word
    // alone does. Where every unit has a glyph of its own and every space
    // advances as a space alone, x gets the x of every unit, and the words
    // met before are kept from it. Else every new word is kept, a word whose
    // glyphs are not one per unit (a ligature, a mark) shaped alone. A kept
    // word's overhang waits until a fit asks for it.
    void keepWordsOf(QStringView text, std::vector<int32_t> *x)
    {
        // x is emptied only where the text gets none: unitXOf writes each of
        // its entries, so the room it kept from the last text is not zeroed.
        if (!hasNewWords(text, kFewestSharedWords) || HasOtherSpaces(text)) {
            x->clear();
            return;
        }
        if (advances && advances->unitX(text, x)) {
            spanWords(text);
            keepNewWords(text, *x);
            return;
        }
        const QTextLine line = laidOut(text);
        ShapedText shapedText;
        if (!line.isValid() || !ShapedTextOf(line, spaceGlyph, &shapedText)) {
            x->clear();
            return;
        }
        if (unitXOf(text, shapedText, x)) {
            keepNewWords(text, *x);
            learnAdvances(text, *x);
            return;
        }
        x->clear();
        keepEveryWord(text, shapedText);
    }

    // The overhang of the word's first units as a line of their own, kept
    // with the word's shape where it has one.
    int32_t overhang(ShapedWord *shape, QStringView word, int32_t units)
    {
        if (!shape) {
            shape = words.find(word, qHash(word));
            if (!shape)
                return overhangAlone(word.left(units));
        }
        return overhang(*shape, word, units);
    }

    // Drops every kept word.
    void startAfresh()
    {
        words.clear();
        metWords.clear();
    }

    // The overhang of the word's first units as a line of their own.
    int32_t overhang(ShapedWord &shape, QStringView word, int32_t units)
    {
        if (units == static_cast<int32_t>(word.size())) {
            if (shape.overhang == ShapedWord::kUnknownOverhang)
                shape.overhang = overhangAlone(word);
            return shape.overhang;
        }
        if (!shape.innerOverhangs)
            shape.innerOverhangs = std::make_unique<std::vector<std::pair<int32_t, int32_t>>>();
        for (const auto &[known, overhang] : *shape.innerOverhangs) {
            if (known == units)
                return overhang;
        }
        const int32_t overhang = overhangAlone(word.left(units));
        shape.innerOverhangs->emplace_back(units, overhang);
        return overhang;
    }

private:
    std::unique_ptr<QTextLayout> shaper;  // made when first asked
    SpaceGlyph spaceGlyph;

    MetWords metWords{kMaxKeptWords};
    std::vector<int32_t> wordX;  // a word's x while it is shaped alone

    // The words of the text last shaped whole, where each starts and ends,
    // found while its x is; and the hash of each word hasNewWords looked up,
    // in the same order, with whether it was kept then.
    struct WordSpan
    {
        int32_t start = 0;
        int32_t end = 0;
    };
    struct LookedUp
    {
        std::size_t hash = 0;
        bool kept = false;
    };
    std::vector<WordSpan> wordSpans;
    std::vector<LookedUp> lookedUp;

    // Whether the last text shaped repeated kept words: at least one in
    // kRepeatingShare of its words was kept.
    static constexpr std::size_t kRepeatingShare = 4;
    bool keepAtFirstMeeting = true;

    // The x of every unit of the text and one past its end, where each unit
    // has a glyph of its own and each space advances as a space alone; the
    // text's words go to wordSpans on the way.
    bool unitXOf(QStringView text, const ShapedText &shapedText, std::vector<int32_t> *x)
    {
        const qsizetype length = text.size();
        if (shapedText.glyphs.size() != length || shapedText.positions.size() != length || length == 0)
            return false;
        x->resize(static_cast<std::size_t>(length) + 1);
        int32_t *unitX = x->data();
        const char16_t *units = text.utf16();
        const quint32 *glyphs = shapedText.glyphs.constData();
        const QPointF *positions = shapedText.positions.constData();
        const quint32 spaceGlyph = shapedText.spaceGlyph;
        const int32_t spaceAdvance = space;
        wordSpans.clear();
        // A run of spaces, then a word, each unit checked where it is met:
        // a space advances as a space alone where the unit after it starts.
        for (qsizetype at = 0; at < length;) {
            const qsizetype start = at;
            if (units[at] == u' ') {
                do {
                    if (glyphs[at] != spaceGlyph)
                        return false;
                    unitX[at] = ToFixed(positions[at].x());
                    if (at > start && unitX[at] - unitX[at - 1] != spaceAdvance)
                        return false;
                } while (++at < length && units[at] == u' ');
                continue;
            }
            do {
                if (glyphs[at] == spaceGlyph || IsPlacedUnit(QChar(units[at])))
                    return false;
                unitX[at] = ToFixed(positions[at].x());
            } while (++at < length && units[at] != u' ');
            if (start > 0 && unitX[start] - unitX[start - 1] != spaceAdvance)
                return false;
            wordSpans.push_back({static_cast<int32_t>(start), static_cast<int32_t>(at)});
        }
        unitX[length] = units[length - 1] == u' ' ? unitX[length - 1] + spaceAdvance : shapedText.advance;
        return true;
    }

    // The text's words into wordSpans.
    void spanWords(QStringView text)
    {
        wordSpans.clear();
        ForEachWord(text, [this](qsizetype start, QStringView word) {
            wordSpans.push_back({static_cast<int32_t>(start), static_cast<int32_t>(start + word.size())});
            return true;
        });
    }

    // Keeps the words of the text not kept yet (wordSpans), with their x from
    // the text's: all of them where the text before repeated kept words, else
    // those met before.
    void keepNewWords(QStringView text, const std::vector<int32_t> &x)
    {
        std::size_t known = 0;
        for (std::size_t index = 0; index < wordSpans.size(); ++index) {
            const auto [start, end] = wordSpans[index];
            const QStringView word = text.mid(start, end - start);
            // A word kept when it was looked up stays kept; one that was not
            // may have been kept since, where the text holds it twice.
            const bool lookedUpAlready = index < lookedUp.size();
            if (lookedUpAlready && lookedUp[index].kept) {
                ++known;
                continue;
            }
            const std::size_t hash = lookedUpAlready ? lookedUp[index].hash : qHash(word);
            if (words.contains(word, hash)) {
                ++known;
                continue;
            }
            if (!metWords.metBefore(hash) && !keepAtFirstMeeting)
                continue;
            ShapedWord &shape = words.add(word, hash);
            const int32_t origin = x[static_cast<std::size_t>(start)];
            for (int32_t i = 1; i <= word.size(); ++i)
                shape.x[i] = x[static_cast<std::size_t>(start + i)] - origin;
        }
        keepAtFirstMeeting = known * kRepeatingShare >= wordSpans.size();
    }

    // Learns the advances of a text shaped whole; drops them where it shows
    // that a glyph's advance depends on the glyphs around it.
    void learnAdvances(QStringView text, const std::vector<int32_t> &x)
    {
        if (advances && !advances->learn(text, x))
            advances.reset();
    }

    // Keeps every word of the text not kept yet, from the text's glyphs where
    // they are one per unit, else shaped alone.
    void keepEveryWord(QStringView text, const ShapedText &shapedText)
    {
        const QList<quint32> &glyphs = shapedText.glyphs;
        // Where a glyph starts; past the last, where the line's advance ends.
        const auto xOf = [&](qsizetype glyph) {
            return glyph < shapedText.positions.size() ? ToFixed(shapedText.positions[glyph].x())
                                                       : shapedText.advance;
        };
        const qsizetype length = text.size();
        qsizetype glyph = 0;
        for (qsizetype at = 0; at < length;) {
            if (text[at] == u' ') {
                if (glyph == glyphs.size() || glyphs[glyph] != shapedText.spaceGlyph)
                    return;  // the glyphs no longer follow the units
                ++at;
                ++glyph;
                continue;
            }
            const qsizetype start = at;
            while (at < length && text[at] != u' ')
                ++at;
            const qsizetype first = glyph;
            while (glyph < glyphs.size() && glyphs[glyph] != shapedText.spaceGlyph)
                ++glyph;
            const QStringView word = text.mid(start, at - start);
            const std::size_t hash = qHash(word);
            if (words.contains(word, hash))
                continue;
            if (glyph - first != word.size() || HasMarks(word)) {
                shaped(word);
                continue;
            }
            ShapedWord &shape = words.add(word, hash);
            const int32_t origin = xOf(first);
            for (qsizetype i = 1; i <= word.size(); ++i)
                shape.x[i] = xOf(first + i) - origin;
        }
    }

    bool learnSpaceNeutral(char16_t unit)
    {
        const QString alone(QChar{unit});
        const int32_t width = advanceOf(alone);
        const bool neutral = advanceOf(QStringLiteral(" ") + alone) == space + width
                             && advanceOf(alone + QStringLiteral(" ")) == width + space;
        spaceNeutral[unit] = neutral ? 1 : 2;
        return neutral;
    }

    int32_t overhangAlone(QStringView text)
    {
        const QTextLine line = laidOut(text);
        return line.isValid() ? OverhangOf(line) : 0;
    }

    // Whether at least count of the text's words are not kept yet. The
    // words it looks up go to lookedUp.
    bool hasNewWords(QStringView text, std::size_t count)
    {
        lookedUp.clear();
        std::size_t found = 0;
        ForEachWord(text, [&](qsizetype, QStringView word) {
            const std::size_t hash = qHash(word);
            const bool kept = words.contains(word, hash);
            lookedUp.push_back({hash, kept});
            found += kept ? 0 : 1;
            return found < count;
        });
        return found >= count;
    }
};

bool IsAlphabetScript(QChar::Script script)
{
    switch (script) {
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
        return true;
    default:
        return false;
    }
}

WordFont &WordFontFor(const QTextCharFormat &format)
{
    thread_local std::unordered_map<QFont, std::unique_ptr<WordFont>, FontHash> fonts;
    std::unique_ptr<WordFont> &font = fonts[format.font()];
    if (!font) {
        font = std::make_unique<WordFont>();
        font->format = format;
        font->coverage = &CoverageOf(format.font());
        font->spaceCovered = font->coverage->covers(u' ');
        for (char16_t unit = 0x21; unit <= 0x7E; ++unit)
            font->plainAscii[unit] = font->coverage->covers(unit);
        font->space = font->advanceOf(QStringLiteral(" "));
        if (GlyphsAdvanceAlone(font->coverage->face()))
            font->advances = std::make_unique<UnitAdvances>(font->space);
        const QFontMetricsF metrics(format.font(), TypesettingDevice());
        font->widestOverhang = std::max(0, ToFixed(-metrics.minRightBearing()));
        const QTextLine line = font->laidOut(QStringLiteral("x"));
        if (line.isValid()) {
            font->ascent = static_cast<float>(line.ascent());
            font->descent = static_cast<float>(line.descent());
            font->leading = static_cast<float>(line.leading());
        }
    }
    return *font;
}

namespace {

// Whether a unit inside a word is of a kind that keeps the text plain (see
// IsPlainWordText); at the first half of a pair, moves at on to its second
// half.
bool IsPlainWordUnit(QStringView text, qsizetype *at)
{
    const qsizetype i = *at;
    const QChar unit = text[i];
    // The non-breaking hyphen is shown as a hyphen; other spaces and
    // format characters are the typesetter's to place, but for the
    // no-break spaces, which the typesetter keeps inside their word.
    if (unit.unicode() == 0x2011)
        return false;
    if (unit.decompositionTag() == QChar::NoBreak)
        return true;
    // Other scripts break by rules the typesetter tailors (or by dictionary).
    const char32_t code = unit.isHighSurrogate() && i + 1 < text.size() ? QChar::surrogateToUcs4(unit, text[i + 1])
                                                                         : char32_t(unit.unicode());
    const QChar::Script script = QChar::script(code);
    if (script != QChar::Script_Common && script != QChar::Script_Inherited && !IsAlphabetScript(script))
        return false;
    switch (unit.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    case QChar::Other_Surrogate:
        if (!(unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()))
            return false;
        ++*at;
        // A pair never ends a word.
        return i + 2 < text.size() && text[i + 2] != u' ';
    default:
        return true;
    }
}

} // namespace

bool FontCoversText(const QFont &font, QStringView text)
{
    return CoverageOf(font).coversText(text);
}

bool IsPlainWordText(WordFont &font, QStringView text)
{
    const qsizetype length = text.size();
    for (qsizetype at = 0; at < length;) {
        if (text[at] == u' ') {
            if (!font.spaceCovered)
                return false;
            ++at;
            continue;
        }
        const qsizetype wordStart = at;
        // A mark or the second half of a pair would join the space before it.
        const QChar first = text[at];
        if (IsPlacedUnit(first) || !font.isSpaceNeutral(first.unicode()))
            return false;
        for (; at < length && text[at] != u' '; ++at) {
            const char16_t unit = text[at].unicode();
            if (unit < font.plainAscii.size() && font.plainAscii[unit])
                continue;
            const qsizetype unitAt = at;
            if (!IsPlainWordUnit(text, &at))
                return false;
            const char32_t code = at > unitAt ? QChar::surrogateToUcs4(unit, text[at].unicode()) : char32_t(unit);
            if (!font.coverage->covers(code))
                return false;
        }
        if (at - wordStart > kMaxWordUnits || !font.isSpaceNeutral(text[at - 1].unicode()))
            return false;
    }
    return true;
}

std::vector<uint8_t> LineBreaksOf(const QString &text)
{
    // Between two letters or digits of ASCII no line breaks.
    static constexpr auto kUnbroken = [] {
        std::array<bool, 0x80> unbroken{};
        unbroken[u' '] = true;
        for (char16_t code = u'0'; code <= u'9'; ++code)
            unbroken[code] = true;
        for (char16_t code = u'a'; code <= u'z'; ++code)
            unbroken[code] = unbroken[code - 0x20] = true;
        return unbroken;
    }();
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar unit) {
        return unit.unicode() < kUnbroken.size() && kUnbroken[unit.unicode()];
    });
    if (plain)
        return {};
    std::vector<uint8_t> breaks(static_cast<std::size_t>(text.size()) + 1, 0);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary())
        breaks[static_cast<std::size_t>(at)] = 1;
    return breaks;
}

namespace {

// Fills the line as FillWordLine says, with the breaks given (empty: none
// inside words). reach, where given, gets the widest x any unit taken
// reaches (1/64 pt).
bool FillLine(WordFont &font, const QString &text, const std::vector<uint8_t> &breaks,
              const std::vector<int32_t> &x, int32_t offset, int64_t width, WordLine *line, int64_t *reach)
{
    const int32_t length = static_cast<int32_t>(text.size());
    const bool shapedWhole = !x.empty();
    line->tokens.clear();
    line->x = shapedWhole ? x.data() + offset : nullptr;
    line->spaceAdvance = font.space;
    line->ascent = font.ascent;
    line->descent = font.descent;
    line->leading = font.leading;
    if (reach)
        *reach = 0;
    int64_t committed = 0;     // the width of the units taken so far
    int32_t committedEnd = -1; // where they end; -1 while none is taken
    int64_t pending = 0;       // spaces after them, taken with the next word
    int32_t pendingUnits = 0;
    int32_t at = offset;
    while (at < length) {
        if (text[at] == u' ') {
            const int32_t start = at;
            while (at < length && text[at] == u' ')
                ++at;
            if (!shapedWhole)
                line->tokens.push_back({start - offset, static_cast<int32_t>(committed + pending), nullptr});
            pending += int64_t(at - start) * font.space;
            pendingUnits += at - start;
            if (pending > width)
                return false;
            continue;
        }
        const int32_t wordStart = at;
        while (at < length && text[at] != u' ')
            ++at;
        const QStringView word = QStringView(text).mid(wordStart, at - wordStart);
        ShapedWord *shape = shapedWhole ? nullptr : &font.shaped(word);
        // The x of the word's units from its start, as the difference of two.
        const int32_t *wordX = shapedWhole ? x.data() + wordStart : shape->x;
        if (!shapedWhole)
            line->tokens.push_back({wordStart - offset, static_cast<int32_t>(committed + pending), shape});
        // The word is taken a piece at a time, up to each break opportunity in it.
        for (int32_t pieceStart = wordStart; pieceStart < at;) {
            int32_t pieceEnd = breaks.empty() ? at : pieceStart + 1;
            while (pieceEnd < at && !breaks[static_cast<std::size_t>(pieceEnd)])
                ++pieceEnd;
            const int32_t inWordEnd = pieceEnd - wordStart;
            const int64_t grown = committed + pending + wordX[inWordEnd] - wordX[pieceStart - wordStart];
            const bool over = grown > width
                              || (grown + font.widestOverhang > width
                                  && grown + font.overhang(shape, word, inWordEnd) > width);
            if (over) {
                if (committedEnd < 0)
                    return false;  // the first piece is wider than the line
                line->units = committedEnd - offset + pendingUnits;
                return true;
            }
            for (int32_t i = pieceStart - wordStart + 1; reach && i <= inWordEnd; ++i)
                *reach = std::max(*reach, committed + pending + wordX[i] - wordX[pieceStart - wordStart]);
            committed = grown;
            committedEnd = pieceEnd;
            pending = 0;
            pendingUnits = 0;
            pieceStart = pieceEnd;
        }
    }
    line->units = length - offset;
    return true;
}

} // namespace

bool FillWordLine(WordFont &font, const QString &text, std::optional<std::vector<uint8_t>> *breaks,
                  const std::vector<int32_t> &x, int32_t offset, float available, WordLine *line)
{
    const int64_t width = static_cast<int64_t>(std::min(std::max(0.0, double(available)), kWidestLine) * kFixedOne);
    int64_t reach = 0;
    if (!breaks->has_value()) {
        // A line that takes the rest of the text with every unit clear of the
        // edge by more than any glyph inks past its advance fits at every
        // break opportunity on the way: it needs none of them.
        static const std::vector<uint8_t> kWholeWords;
        const bool filled = FillLine(font, text, kWholeWords, x, offset, width, line, &reach);
        if (filled && line->units == static_cast<int32_t>(text.size()) - offset && reach + font.widestOverhang <= width)
            return true;
        *breaks = LineBreaksOf(text);
        // No word of the text holds a break: the line just filled is the line.
        if ((*breaks)->empty())
            return filled;
    }
    return FillLine(font, text, **breaks, x, offset, width, line, nullptr);
}

void KeepWordsOf(WordFont &font, QStringView text, std::vector<int32_t> *x)
{
    if (font.words.size() > kMaxKeptWords)
        font.startAfresh();
    font.keepWordsOf(text, x);
}

float WordLineX(const WordLine &line, int32_t index)
{
    if (line.x)
        return static_cast<float>(double(line.x[index] - line.x[0]) / kFixedOne);
    const WordToken *token = nullptr;
    for (const WordToken &candidate : line.tokens) {
        if (candidate.start > index)
            break;
        token = &candidate;
    }
    if (!token)
        return 0.0f;
    const int32_t inToken = index - token->start;
    int64_t x = token->x;
    if (token->word)
        x += token->word->x[std::min(inToken, token->word->length)];
    else
        x += int64_t(inToken) * line.spaceAdvance;
    return static_cast<float>(double(x) / kFixedOne);
}
