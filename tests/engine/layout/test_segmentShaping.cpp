#include "LayoutDocuments.h"
#include "Sanitizers.h"

#include "document/textFetch.h"
#include "edit/replaceRange.h"
#include "panes/display.h"
#include "properties/fontNames.h"

#include <QDir>
#include <QFontDatabase>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// A measuring pass (no runs kept) lays the lines of a paragraph on one layout
// where it can; a pass that keeps runs shapes every segment alone. Both must
// lay out exactly the same lines: breaks, widths, heights and baselines.

namespace {

// A quarter under the sanitizers, where the full texts take minutes.
constexpr int kUnitsPerLicence = kBuiltWithAddressSanitizer ? 750 : 3000;

// The start of every licence text of the system, its lines joined into
// paragraphs (an empty line ends one).
std::u16string Licences()
{
    std::u16string body;
    const QDir folder(QStringLiteral("/usr/share/common-licenses"));
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString text = QString::fromUtf8(file.read(kUnitsPerLicence));
        text.replace(QStringLiteral("\n\n"), QStringLiteral("\u2029")).replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QChar(0x2029), QLatin1Char('\n'));
        body += text.toStdU16String() + u"\n";
    }
    return body;
}

// Letters and digits only: every other unit of the text becomes a space, and
// each word is made new by a count in letters after it (words that never come
// again are measured from their text shaped whole, not from kept words).
std::u16string NeverRepeating(const std::u16string &text)
{
    std::u16string out;
    uint32_t count = 0;
    for (const char16_t unit : text) {
        const bool kept = unit < 0x80 && QChar(unit).isLetterOrNumber();
        if (kept || unit == u'\n') {
            out += unit;
            continue;
        }
        if (out.empty() || out.back() == u' ' || out.back() == u'\n') {
            out += u' ';
            continue;
        }
        for (uint32_t index = ++count; index > 0; index /= 26)
            out += char16_t(u'a' + index % 26);
        out += u' ';
    }
    return out;
}

// Every nth unit that is a space becomes the unit given.
std::u16string EverySpace(std::u16string text, int nth, char16_t unit)
{
    int spaces = 0;
    for (char16_t &at : text) {
        if (at == u' ' && ++spaces % nth == 0)
            at = unit;
    }
    return text;
}

// Soft hyphens in the middle of every word of eight letters or more.
std::u16string SoftHyphens(const std::u16string &text)
{
    std::u16string out;
    std::size_t word = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool letter = i < text.size() && QChar(text[i]).isLetter();
        if (letter)
            continue;
        const std::size_t length = i - word;
        if (length >= 8)
            out += text.substr(word, length / 2) + u'\u00AD' + text.substr(word + length / 2, length - length / 2);
        else
            out += text.substr(word, length);
        if (i < text.size())
            out += text[i];
        word = i + 1;
    }
    return out;
}

// A letter outside the basic plane (a surrogate pair) after every 23rd unit.
std::u16string SurrogatePairs(const std::u16string &text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (i % 23 == 22 && text[i] != u'\n')
            out += i % 2 ? u"\U0001D49C" : u"\U00010348";
    }
    return out;
}

// Runs every 37 cps in another face, size and style.
void MixedFormats(LumaretDoc *document)
{
    const QString faces[] = {QStringLiteral("DejaVu Serif"), QStringLiteral("Nimbus Sans"),
                             QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Nimbus Roman"),
                             QStringLiteral("DejaVu Sans")};
    const int16_t quartos[] = {36, 48, 70, 96, 41};
    int k = 0;
    for (int32_t cp = kBodyStart + 5; cp < document->userLength - 1; cp += 37, ++k) {
        const uint16_t face = static_cast<uint16_t>(IndexOfFont(faces[k % 5]));
        EditCharacters(document, cp, [&](CharProperties &properties) {
            properties.fontIndex = face;
            properties.quarto = quartos[k % 5];
            properties.bold = k % 3 == 0;
            properties.italic = k % 4 == 1;
        });
    }
}

// Paragraphs of several licence paragraphs each: every fourth line end stays.
std::u16string LongParagraphs(std::u16string text)
{
    int ends = 0;
    for (char16_t &at : text) {
        if (at == u'\n' && ++ends % 4 != 0)
            at = u' ';
    }
    return text;
}

// Runs every 211 cps in turn in capitals, in title case, lowered, hidden and
// plain: text shown otherwise than stored, and runs with segments of their own.
void CasesAndShifts(LumaretDoc *document)
{
    int k = 0;
    for (int32_t cp = kBodyStart + 7; cp < document->userLength - 1; cp += 211, ++k) {
        EditCharacters(document, cp, [&](CharProperties &properties) {
            properties.capStyle = k % 5 == 0 ? 1 : k % 5 == 1 ? 4 : 0;
            properties.subscript = k % 5 == 2 ? Emu(2) : 0;
            properties.hidden = k % 5 == 3;
        });
    }
}

// Every paragraph justified.
void Justified(LumaretDoc *document)
{
    EditParagraph(document, kBodyStart, [](ParaProperties &paragraph) { paragraph.horzAlign = 2; });
}

}  // namespace

// Line records compare and print in full, so that a difference shows where it lies.
static std::ostream &operator<<(std::ostream &out, const LaidOutLine &line)
{
    return out << "{" << line.firstCp << ".." << line.limitCp << " height " << line.height << " baseline "
               << line.baseline << " left " << line.leftEdge << " right " << line.contentRight << "/"
               << line.naturalRight << " stop " << line.stopCode << " pull-back " << line.pullBack
               << " mark " << line.endMarkWidth << "}";
}

static bool operator==(const LaidOutLine &a, const LaidOutLine &b)
{
    return a.firstCp == b.firstCp && a.limitCp == b.limitCp && a.height == b.height && a.baseline == b.baseline
           && a.leftEdge == b.leftEdge && a.contentRight == b.contentRight && a.naturalRight == b.naturalRight
           && a.stopCode == b.stopCode && a.breakKind == b.breakKind && a.pullBack == b.pullBack
           && a.endMarkWidth == b.endMarkWidth && a.overflow == b.overflow;
}

// A measuring pass lays out the document's lines as a pass that shapes
// every segment alone does, at a wide, a middle and a narrow width.
static void ExpectMeasuringLinesEqualLinesShapedAlone(LumaretDoc *document)
{
    for (const float width : {500.0f, 137.5f, 31.0f}) {
        SCOPED_TRACE(testing::Message() << "at " << width << " pt");
        const std::vector<LaidOutLine> shared = LayOutBody(document, width, 0);
        const std::vector<LaidOutLine> alone = LayOutBody(document, width, kFormatKeepRuns);
        for (std::size_t i = 0; i < std::min(shared.size(), alone.size()); ++i)
            ASSERT_EQ(shared[i], alone[i]) << "line " << i;
        ASSERT_EQ(shared.size(), alone.size());
    }
}

TEST(SegmentShapingTest, MeasuringLinesEqualLinesShapedAlone)
{
    const std::u16string licences = Licences();
    ASSERT_GT(licences.size(), std::size_t(kUnitsPerLicence) * 6);
    struct Case
    {
        const char *name;
        std::u16string body;
        std::function<void(LumaretDoc *)> format;
    };
    const Case cases[] = {
        {"licence texts", licences, nullptr},
        {"words that never repeat", NeverRepeating(licences), nullptr},
        {"words that never repeat in mixed faces", NeverRepeating(licences), MixedFormats},
        {"mixed faces and sizes", licences, MixedFormats},
        {"long paragraphs of words that never repeat", LongParagraphs(NeverRepeating(licences)), nullptr},
        {"capitals, lowered and hidden runs", LongParagraphs(NeverRepeating(licences)), CasesAndShifts},
        {"arrows", EverySpace(LongParagraphs(licences), 13, u'\u2192'), nullptr},
        {"tabs", EverySpace(licences, 5, u'\t'), nullptr},
        {"tabs in mixed faces", EverySpace(licences, 9, u'\t'), MixedFormats},
        {"soft hyphens", SoftHyphens(licences), nullptr},
        {"non-breaking hyphens", EverySpace(licences, 4, u'\u2011'), nullptr},
        {"no-break spaces", EverySpace(licences, 3, u'\u00a0'), nullptr},
        {"surrogate pairs", SurrogatePairs(licences), MixedFormats},
        {"justified", EverySpace(licences, 11, u'\t'), Justified},
        {"justified in mixed faces", EverySpace(licences, 11, u'\t'), [](LumaretDoc *document) {
             MixedFormats(document);
             Justified(document);
         }},
    };
    for (const Case &c : cases) {
        LumaretDocPtr document = LayoutDocument(c.body);
        if (c.format)
            c.format(document.get());
        SCOPED_TRACE(c.name);
        ExpectMeasuringLinesEqualLinesShapedAlone(document.get());
        if (testing::Test::HasFatalFailure())
            return;
    }
}

// In a face whose space kerns with some capitals a paragraph's words are
// measured alone up to such a capital and on the layout the lines share from
// there, and back: the lines must still be those shaped alone.
TEST(SegmentShapingTest, MeasuringLinesEqualLinesShapedAloneWhereTheSpaceKerns)
{
    const QString face = QStringLiteral("Liberation Sans");
    if (!QFontDatabase::hasFamily(face))
        GTEST_SKIP() << "Liberation Sans (fonts-liberation) is not installed";
    const std::u16string licences = Licences();
    for (const std::u16string &body : {licences, LongParagraphs(NeverRepeating(licences))}) {
        LumaretDocPtr document = LayoutDocument(body, {}, face);
        ExpectMeasuringLinesEqualLinesShapedAlone(document.get());
        if (testing::Test::HasFatalFailure())
            return;
    }
}


// A pass's word stretch holds the text after the line that opened it, which
// the next lines then measure: an edit there before the pass goes on must be
// measured as it now stands, not as the stretch read it.
TEST(SegmentShapingTest, TextEditedAfterAMeasuredLineIsMeasuredAnew)
{
    constexpr float kWidth = 200;
    LumaretDocPtr document = LayoutDocument(LongParagraphs(NeverRepeating(Licences())));
    FormatLineState state;
    InitFormatLine(document.get(), CurrentPane(document.get()), &state, 0);
    FormatLine(kBodyStart, Emu(kWidth), &state);
    const int32_t second = state.limitCp;
    ASSERT_EQ(state.stopCode, uint32_t{kStopNoFit});
    // Wider letters in place of a word of the second line, and of the third.
    for (const int32_t at : {second + 12, second + 70}) {
        int32_t wordStart = at;
        while (CharacterAtCp(document.get(), wordStart - 1) != u' ')
            --wordStart;
        ReplaceRangeSimpleWithString({document.get(), wordStart, wordStart + 3}, nullptr, QStringLiteral("WWWWWWW"));
    }
    std::vector<LaidOutLine> fresh;
    for (const LaidOutLine &line : LayOutBody(document.get(), kWidth, 0)) {
        if (line.firstCp >= second && fresh.size() < 6)
            fresh.push_back(line);
    }
    ASSERT_EQ(fresh.size(), 6u);
    ASSERT_EQ(fresh.front().firstCp, second);
    for (const LaidOutLine &expected : fresh) {
        FormatLine(expected.firstCp, Emu(kWidth), &state);
        EXPECT_EQ(state.limitCp, expected.limitCp) << "line at " << expected.firstCp;
        EXPECT_EQ(state.contentRight, expected.contentRight) << "line at " << expected.firstCp;
    }
    _ReleaseLineRuns(&state);
}
