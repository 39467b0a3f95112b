/*
 * Feeds the Word reader files built in memory and checks what it makes of them. A WordDocumentPlan
 * describes the document and a CompoundLayout the container, and most cases change one thing from
 * a plan that reads well. Read runs the reader on a new document, applies the checks that hold for
 * good and bad files alike, and keeps the text and log; tests of properties hold on to the
 * document themselves. The table test skips the file and calls ApplyWordProperties, which needs
 * the import state set up before and released after. The last test damages whole files.
 */
#include "EngineTest.h"
#include "LogCapture.h"
#include "RtfDocuments.h"
#include "TestDocuments.h"
#include "WordFiles.h"

#include "document/document.h"
#include "lumx/lumxReadCheck.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "knots/knot.h"
#include "word/compoundFile.h"
#include "word/word97Context.h"
#include "word/word97Formatting.h"
#include "word/word97Reader.h"
#include "word/wordImportState.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <random>

namespace Word97ReaderTests {

namespace {

struct Reading
{
    bool ok = false;
    QString error;
    std::u16string body;
    QStringList log;
};

Reading Read(const QByteArray &file)
{
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    // The capture opens just before the read, and its records are taken before the soundness
    // checks, so the log kept is that of the read alone.
    LogCapture capture;
    Reading reading;
    reading.ok = ReadWord6Document(document.get(), file, &reading.error);
    // Less the empty paragraph the new document starts with.
    reading.body = BodyText(document.get());
    // The new document's own paragraph must still be last, after a failed read too. Taking its
    // newline off leaves the body of a failed read empty, which is what the failure tests expect.
    EXPECT_EQ(reading.body.back(), u'\n');
    reading.body.pop_back();
    reading.log = capture.records();
    EXPECT_EQ(document->importing, 0);
    EXPECT_TRUE(DocumentIsConsistent(document.get()));
    EXPECT_TRUE(LumxDocumentIsSound(document.get()));
    return reading;
}

// The list compares whole records, so the message must be exactly this text with the code at its
// end.
bool Logged(const Reading &reading, int32_t code)
{
    return reading.log.contains(QStringLiteral("Word import failed - %1").arg(code));
}

// One piece of UTF-16 text. The text must bring its own \r, the paragraph mark of a Word file,
// which the reader turns into \n.
WordDocumentPlan Simple(const std::u16string &text = u"Hello\r")
{
    WordDocumentPlan plan;
    plan.pieces = {{text, false}};
    return plan;
}

// The number goes low byte first, then the operand as given: Sprm(0x0835, {1}) is 35 08 01.
// Nothing is added for a sprm of variable length, so its caller writes the length byte itself, and
// a caller can give too short an operand on purpose.
QByteArray Sprm(uint16_t sprm, std::initializer_list<uint8_t> operand)
{
    QByteArray bytes;
    bytes += char(sprm & 0xFF);
    bytes += char(sprm >> 8);
    for (const uint8_t byte : operand)
        bytes += char(byte);
    return bytes;
}

} // namespace

using Word97ReaderTest = EngineTest;

TEST_F(Word97ReaderTest, ReadsItsOwnSmallestDocument)
{
    const Reading reading = Read(BuildWordFile(Simple()));
    EXPECT_TRUE(reading.ok) << reading.log.join(u'\n').toStdString();
    EXPECT_EQ(reading.body, u"Hello\n");
}

// Compound files that are no Word file, or whose chains lead astray, fail
// with their code and without hanging.
TEST_F(Word97ReaderTest, DamagedCompoundFilesFailWithTheirCode)
{
    struct Case
    {
        const char *name;
        std::function<QByteArray()> file;
        int32_t code;
    };
    // 6101 goes with a container refused by its header, 6103 with a stream that is not there, and
    // 6123 with a chain of sectors that cannot be followed.
    const Case cases[] = {
        {"major version 4", [] { CompoundLayout layout; layout.majorVersion = 4; return BuildWordFile(Simple(), layout); }, 6101},
        {"no signature", [] { QByteArray file = BuildWordFile(Simple()); file[0] = 'X'; return file; }, 6101},
        {"shorter than a header", [] { return BuildWordFile(Simple()).left(300); }, 6101},
        {"no streams", [] { return BuildCompoundFile({{QStringLiteral("Other"), QByteArray(5000, 'a')}}); }, 6103},
        {"no table stream", [] {
             // The erase relies on BuildWordStreams returning the table stream second.
             std::vector<CompoundStream> streams = BuildWordStreams(Simple());
             streams.erase(streams.begin() + 1);
             return BuildCompoundFile(streams);
         }, 6103},
        {"chain that loops", [] { CompoundLayout layout; layout.loopingStream = QStringLiteral("WordDocument"); return BuildWordFile(Simple(), layout); }, 6123},
        {"sector past the end", [] { CompoundLayout layout; layout.strayStream = QStringLiteral("WordDocument"); return BuildWordFile(Simple(), layout); }, 6123},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const Reading reading = Read(test.file());
        EXPECT_FALSE(reading.ok);
        EXPECT_TRUE(Logged(reading, test.code)) << reading.log.join(u'\n').toStdString();
        EXPECT_EQ(reading.body, u"");
    }
}

TEST_F(Word97ReaderTest, FibChecksRefuseOtherFiles)
{
    struct Case
    {
        const char *name;
        // Applied to a fresh plan that reads well, so the code logged comes from this change
        // alone. The encryption flag is added to the others, since clearing them is a failure of
        // its own.
        std::function<void(WordDocumentPlan &)> change;
        int32_t code;
    };
    const Case cases[] = {
        {"old nFib", [](WordDocumentPlan &plan) { plan.nFib = 176; }, 6104},
        {"csw", [](WordDocumentPlan &plan) { plan.csw = 13; }, 6104},
        {"no fExtChar", [](WordDocumentPlan &plan) { plan.flags = 0; }, 6104},
        {"encrypted", [](WordDocumentPlan &plan) { plan.flags |= 0x0100; }, 6105},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        WordDocumentPlan plan = Simple();
        test.change(plan);
        const Reading reading = Read(BuildWordFile(plan));
        EXPECT_FALSE(reading.ok);
        EXPECT_TRUE(Logged(reading, test.code));
        // Only encryption has a message for the user; the other refusals leave the error empty and
        // show in the log.
        EXPECT_EQ(reading.error, test.code == 6105 ? QStringLiteral("The file is password-protected and therefore cannot be read")
                                                   : QString());
    }
    // These two change the finished stream, WordDocument being the first: its first byte belongs
    // to the identifying word, and 100 bytes end inside the FIB. The streams are built again in
    // between, so the second case does not inherit the first damage.
    std::vector<CompoundStream> streams = BuildWordStreams(Simple());
    streams[0].bytes[0] = 0;
    EXPECT_TRUE(Logged(Read(BuildCompoundFile(streams)), 6104)) << "wIdent";
    streams = BuildWordStreams(Simple());
    streams[0].bytes.truncate(100);
    EXPECT_TRUE(Logged(Read(BuildCompoundFile(streams)), 6104)) << "a WordDocument stream too short for its FIB";
}

// The same document in layouts a reader must follow: sectors out of order,
// a FAT longer than the header lists, the table in "1Table".
TEST_F(Word97ReaderTest, ReadsEveryLayoutAlike)
{
    struct Case
    {
        const char *name;
        CompoundLayout layout;
        bool tableIsOne;
    };
    CompoundLayout scattered;
    scattered.scatter = true;
    CompoundLayout difat;
    difat.needsDifat = true;
    const Case cases[] = {
        {"contiguous", {}, false},
        {"scattered", scattered, false},
        {"needs the DIFAT", difat, false},
        {"1Table", {}, true},
    };
    // The sentence's 75 units, 700 more and the mark make 776, or 1552 bytes as UTF-16: just over
    // three sectors of 512 bytes, so the reader has to follow the chain to get all of it.
    const std::u16string text = u"A longer paragraph that fills more than one sector once it is long enough. " + std::u16string(700, u'x') + u"\r";
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        WordDocumentPlan plan = Simple(text);
        plan.tableIsOne = test.tableIsOne;
        const Reading reading = Read(BuildWordFile(plan, test.layout));
        EXPECT_TRUE(reading.ok) << reading.log.join(u'\n').toStdString();
        EXPECT_EQ(reading.body.size(), text.size());
    }
}

TEST_F(Word97ReaderTest, SmallStreamsAreReadFromTheMiniStream)
{
    // Streams under 4096 bytes live in the mini stream, in 64-byte pieces, and longer ones in
    // ordinary sectors. 4095 and 4096 are the two sides of that limit; 4095 also leaves the last
    // small piece one byte short.
    for (const int32_t size : {2048, 4095, 4096, 5000}) {
        SCOPED_TRACE(size);
        WordDocumentPlan plan = Simple();
        plan.dataBytes = size;
        const std::vector<CompoundStream> streams = BuildWordStreams(plan);
        const QByteArray file = BuildCompoundFile(streams, CompoundLayout{true, false, 3, {}, {}});
        CompoundFile compound;
        ASSERT_TRUE(compound.open(file));
        ASSERT_EQ(compound.streamSize(WordStream::kData), uint64_t(size));
        QByteArray data(size, '\0');
        ASSERT_TRUE(compound.read(WordStream::kData, 0, uint64_t(size), reinterpret_cast<uint8_t *>(data.data())));
        EXPECT_EQ(data, streams.back().bytes);
        uint8_t byte = 0;
        // A byte at the stream's end must be refused, even where the last sector has room behind
        // it.
        EXPECT_FALSE(compound.read(WordStream::kData, uint64_t(size), 1, &byte));
    }
}

TEST_F(Word97ReaderTest, PiecesAndCharacterTranslation)
{
    struct Case
    {
        const char *name;
        std::vector<WordPiecePlan> pieces;
        int32_t ccpText;
        std::u16string body;
    };
    // Translation is one unit for one unit. The long string holds a zero, so its length of 18 is
    // given outright, and it is cut into pieces because a hex escape would swallow a following b
    // or c as another digit. The last case's ccpText of 5 is "main" with its mark, which puts the
    // second piece past the text.
    const Case cases[] = {
        {"8-bit quotes and accents", {{u"\x93q\x94 caf\xE9\r", true}}, -1, u"\u201Cq\u201D caf\u00E9\n"},
        {"UTF-16", {{u"\u03B1\u0436\u4E2D\r", false}}, -1, u"\u03B1\u0436\u4E2D\n"},
        {"mixed pieces", {{u"one ", true}, {u"\u03B2two\r", false}}, -1, u"one \u03B2two\n"},
        {"translated units", {{std::u16string(u"a\x00" "b\x01" "c\x08" "d\x0B" "e\x0C" "f\x0E" "g\x1F" "h\x13" "i\r", 18), false}}, -1,
         std::u16string(u"a b\x1F" "c\u2022d\u2028e\nf\ng\u00ADh\x13" "i\n", 18)},
        {"text after ccpText left out", {{u"main\r", false}, {u"note\r", false}}, 5, u"main\n"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        WordDocumentPlan plan;
        plan.pieces = test.pieces;
        plan.ccpText = test.ccpText;
        const Reading reading = Read(BuildWordFile(plan));
        EXPECT_TRUE(reading.ok) << reading.log.join(u'\n').toStdString();
        EXPECT_EQ(reading.body, test.body);
    }
}

// Character sprms over a bold Normal style, read whole through the runs.
TEST_F(Word97ReaderTest, CharacterSprmsOverABoldStyle)
{
    struct Case
    {
        const char *name;
        QByteArray sprms;
        std::function<bool(const CharProperties &)> holds;
    };
    // Toggles 128 and 129 are relative to the style, while 0 and 1 are absolute. Raised text sits
    // 38100 units up, which is 3 points. Sizes come in half points: 36 is 18 points, or 72 in
    // quarto. The last case gives one byte of a two-byte operand, so the size stays at 12 points,
    // 48.
    const Case cases[] = {
        {"toggle 128 keeps the style's bold", Sprm(0x0835, {128}), [](const CharProperties &c) { return c.bold == 1; }},
        {"toggle 129 turns it off", Sprm(0x0835, {129}), [](const CharProperties &c) { return c.bold == 0; }},
        {"toggle 0 turns it off", Sprm(0x0835, {0}), [](const CharProperties &c) { return c.bold == 0; }},
        {"superscript, three sizes smaller", Sprm(0x2A48, {1}),
         [](const CharProperties &c) { return c.subscript == -38100 && c.quarto < 48; }},
        {"highlight 7 is yellow", Sprm(0x2A0C, {7}), [](const CharProperties &c) { return c.backgroundKolor == Kolor(255, 255, 0, 100); }},
        {"highlight past the table is skipped", Sprm(0x2A0C, {40}), [](const CharProperties &c) { return !KolorIsValid(c.backgroundKolor); }},
        {"ico 0 is black text", Sprm(0x2A42, {0}), [](const CharProperties &c) { return c.textKolor == kBlackKolor; }},
        {"ico 6 is red text", Sprm(0x2A42, {6}), [](const CharProperties &c) { return c.textKolor == Kolor(255, 0, 0, 100); }},
        {"size in half points", Sprm(0x4A43, {36, 0}), [](const CharProperties &c) { return c.quarto == 72; }},
        {"an operand past the end ends the list", Sprm(0x4A43, {36}), [](const CharProperties &c) { return c.quarto == 48; }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        WordDocumentPlan plan = Simple(u"Text\r");
        // Bold in the style tells the toggles apart; over a plain style 128 and 0 would look the
        // same.
        plan.normalCharacterSprms = Sprm(0x0835, {1});
        plan.characterSprms = test.sprms;
        LumaretDocPtr document = NewLumaretDoc(kDocMove);
        QString error;
        ASSERT_TRUE(ReadWord6Document(document.get(), BuildWordFile(plan), &error));
        EXPECT_TRUE(test.holds(CharsAt(document.get(), KnotLimitCp(document.get(), 0))));
    }
}

// A piece's modifier names one short sprm (bits 1-7) and its operand (the
// high byte), or (bit 0) one of the CLX's property lists, which the built
// files have none of.
TEST_F(Word97ReaderTest, PieceModifiersApplyTheirSprm)
{
    struct Case
    {
        const char *name;
        uint16_t prm;
        bool bold;
        bool italic;
    };
    // 85 << 1 | 1 << 8 is 426: bit 0 is clear, bits 1-7 hold 85 and the high byte holds the
    // operand 1. 5 << 1 | 1 is 11: bit 0 is set and the rest is the list's index, 5.
    const Case cases[] = {
        {"none", 0, false, false},
        {"sprmCFBold on", uint16_t(85 << 1 | 1 << 8), true, false},
        {"sprmCFItalic on", uint16_t(86 << 1 | 1 << 8), false, true},
        {"a number not in the table", uint16_t(3 << 1 | 1 << 8), false, false},
        {"a property list the file has not", uint16_t(5 << 1 | 1), false, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        WordDocumentPlan plan;
        plan.pieces = {{u"Text\r", false, test.prm}};
        LumaretDocPtr document = NewLumaretDoc(kDocMove);
        QString error;
        LogCapture log;
        ASSERT_TRUE(ReadWord6Document(document.get(), BuildWordFile(plan), &error));
        const CharProperties characters = CharsAt(document.get(), KnotLimitCp(document.get(), 0));
        EXPECT_EQ(characters.bold, test.bold);
        EXPECT_EQ(characters.italic, test.italic);
        // An unknown sprm number passes in silence, while a missing list is logged; in both cases
        // the read goes on and leaves the text plain.
        EXPECT_EQ(log.hasAssertion(QStringLiteral("Bad PRM index")), (test.prm & 1) != 0);
    }
}

// Table sprms straight into the row record.
TEST_F(Word97ReaderTest, TableSprmsFillTheRowRecord)
{
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    // The sprms are applied to the current import, which has to exist before the first call and is
    // released after the last.
    ASSERT_TRUE(InitWordImport(document.get()));
    WordImportContext context;
    context.document = document.get();
    // Each call starts from a cleared row and returns it by value, so a record taken earlier keeps
    // its values when the next call resets the import.
    auto apply = [&](const QByteArray &sprms) {
        ResetWordParagraph();
        ApplyWordProperties(context, reinterpret_cast<const uint8_t *>(sprms.constData()), size_t(sprms.size()));
        return CurrentWordImport().row;
    };
    // Cells 1 and 2, top and right sides, single lines one point wide.
    const WordRowRecord borders = apply(Sprm(0xD620, {7, 1, 3, 1 | 8, 8, 1, 0, 0}));
    // The range runs from cell 1 up to but not including 3, and the loop also looks at the
    // untouched cell on either side. Sides are bits: 1 top, 2 left, 8 right.
    for (int cell = 0; cell < 4; ++cell) {
        SCOPED_TRACE(cell);
        const bool set = cell == 1 || cell == 2;
        EXPECT_EQ(borders.cellBorders[cell][kWordSideTop].borderKind, set ? 9 : 0);
        EXPECT_EQ(borders.cellBorders[cell][kWordSideRight].borderKind, set ? 9 : 0);
        EXPECT_EQ(borders.cellBorders[cell][kWordSideLeft].borderKind, 0);
        EXPECT_EQ(borders.cellBorders[cell][kWordSideBottom].borderKind, 0);
    }
    // The file gives the width in eighths of a point, so 8 is one point.
    EXPECT_EQ(borders.cellBorders[1][kWordSideTop].lineWidth, 12700);
    EXPECT_EQ(borders.cellBorders[1][kWordSideTop].lineStyle, 0);
    // An itcLim past the 25 cells stops at the last.
    const WordRowRecord wide = apply(Sprm(0xD620, {7, 20, 200, 2, 8, 3, 0, 0}));
    EXPECT_EQ(wide.cellBorders[24][kWordSideLeft].lineStyle, 1);
    // Three columns, the second merged.
    QByteArray define = Sprm(0xD608, {});
    // For n columns the operand has a count byte, n + 1 edges of two bytes and n cell records of
    // 20 bytes: here 1 + 8 + 60 = 69.
    QByteArray operand;
    operand += char(3);
    // The edges are 1440 twips apart, and the first, at -108, becomes the left margin. They go low
    // byte first, so -108 is 94 FF.
    for (const int16_t centre : {int16_t(-108), int16_t(1332), int16_t(2772), int16_t(4212)}) {
        operand += char(centre & 0xFF);
        operand += char(centre >> 8);
    }
    for (int cell = 0; cell < 3; ++cell) {
        QByteArray tc(20, '\0');
        tc[0] = cell == 1 ? 2 : 0;
        operand += tc;
    }
    // The length counts one more than the bytes that follow it: 70 for 69, written 46 00.
    const uint16_t cb = uint16_t(operand.size() + 1);
    define += char(cb & 0xFF);
    define += char(cb >> 8);
    define += operand;
    const WordRowRecord defined = apply(define + Sprm(0x9602, {108, 0}) + Sprm(0x3404, {1}));
    EXPECT_EQ(defined.table.columnCount, 3);
    EXPECT_EQ(defined.table.columnWidths[0], WordTwipsToEmu(1440));
    EXPECT_EQ(defined.table.leftMargin, WordTwipsToEmu(-108));
    EXPECT_EQ(defined.mergedCells, 1);
    EXPECT_EQ(defined.gapHalf, WordTwipsToEmu(108));
    EXPECT_EQ(defined.table.titleRow, 1);
    // A definition whose centres run past its operand changes nothing.
    const WordRowRecord cut = apply(Sprm(0xD608, {5, 0, 3, 0, 0}));
    // Three columns need four edges, eight bytes, and only two bytes follow the count. The zero
    // also shows that the columns of the call before were cleared.
    EXPECT_EQ(cut.table.columnCount, 0);
    // Inserting at column 25 or later moves nothing.
    const WordRowRecord inserted = apply(Sprm(0x7621, {25, 3, 0xA0, 0x05}));
    // Columns are numbered 0 to 24, so 25 is the first place outside. The operand asks for 3
    // columns of 0x05A0, or 1440 twips.
    EXPECT_EQ(inserted.table.columnWidths[24], 0);
    ReleaseWordImport();
}

TEST_F(Word97ReaderTest, ParagraphSprmsAndLevelRange)
{
    struct Case
    {
        const char *name;
        QByteArray sprms;
        std::function<bool(const ParaProperties &)> holds;
    };
    // The file's codes for right and justified, 2 and 3, become 3 and 2 here. Operands are low
    // byte first: D0 02 is 720 and 30 FD is -720. A line height has a second word: with 0 the
    // first is a height in twips; with 1 it counts 240ths of a line, so 0x01E0 = 480 is two lines.
    // Levels run from 0 to 8, so 9 leaves the level at 0.
    const Case cases[] = {
        {"right aligned", Sprm(0x2461, {2}), [](const ParaProperties &p) { return p.horzAlign == 3; }},
        {"justified", Sprm(0x2461, {3}), [](const ParaProperties &p) { return p.horzAlign == 2; }},
        {"left indent", Sprm(0x845E, {0xD0, 0x02}), [](const ParaProperties &p) { return p.leftIndent == WordTwipsToEmu(720); }},
        {"negative first indent", Sprm(0x8460, {0x30, 0xFD}), [](const ParaProperties &p) { return p.firstIndent == WordTwipsToEmu(-720); }},
        {"exact line height", Sprm(0x6412, {0xF0, 0x00, 0, 0}), [](const ParaProperties &p) { return p.forcedHeight == WordTwipsToEmu(240); }},
        {"double spacing", Sprm(0x6412, {0xE0, 0x01, 1, 0}), [](const ParaProperties &p) { return p.scaledHeight == 2 * 12700; }},
        {"level 3", Sprm(0x260A, {3}), [](const ParaProperties &p) { return p.listLevel == 3; }},
        {"level 9 is no level", Sprm(0x260A, {9}), [](const ParaProperties &p) { return p.listLevel == 0; }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        WordDocumentPlan plan = Simple(u"Text\r");
        plan.paragraphSprms = test.sprms;
        LumaretDocPtr document = NewLumaretDoc(kDocMove);
        QString error;
        ASSERT_TRUE(ReadWord6Document(document.get(), BuildWordFile(plan), &error));
        PropertyRecord record;
        FetchMainTextParaProps(document.get(), KnotLimitCp(document.get(), 0), nullptr, &record);
        EXPECT_TRUE(test.holds(record.props.paraProps));
    }
}

// Damaged copies of real and built documents: cut short at every 509th byte,
// or with random bytes in the FIB and the bin tables' pages. Each gives a
// result or a logged failure, leaves its document sound, and touches no other.
TEST_F(Word97ReaderTest, DamagedDocumentsFailCleanly)
{
    QFile fixture(QStringLiteral(QUILO_FIXTURES_DIR "/word/formats.doc"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    WordDocumentPlan built = Simple(u"Some text\r\x07more\r");
    built.characterSprms = Sprm(0x0835, {1}) + Sprm(0x4A43, {24, 0});
    built.paragraphSprms = Sprm(0x2416, {1}) + Sprm(0xD620, {7, 0, 2, 15, 8, 1, 0, 0});
    const QByteArray files[] = {fixture.readAll(), BuildWordFile(built)};
    // Stays open through all the reads, to show that the reader's shared state does not leak into
    // another document.
    LumaretDocPtr bystander = NewLumaretDoc(kDocMove);
    const std::u16string bystanderText = BodyText(bystander.get());
    // The seed is fixed, so a failing copy comes up again on the next run.
    std::mt19937 random(509);
    int damaged = 0;
    for (const QByteArray &file : files) {
        std::vector<QByteArray> copies;
        // 509 is three short of a sector's 512 bytes, so the cuts drift through the sectors rather
        // than always falling on their boundaries.
        for (qsizetype cut = 509; cut < file.size(); cut += 509)
            copies.push_back(file.left(cut));
        // The FIB is at the start of the WordDocument stream's first sector; the
        // pages of runs lie in the same stream's sectors after it.
        const qsizetype fib = file.indexOf(QByteArray::fromHex("eca5"));
        ASSERT_GE(fib, 0);
        for (int trial = 0; trial < 60; ++trial) {
            QByteArray copy = file;
            for (int byte = 0; byte < 6; ++byte) {
                // Even trials hit the first 1024 bytes from the FIB on, odd ones the whole rest of
                // the file. The minimum keeps the place inside the file. Each copy starts from the
                // intact file, so at most six bytes differ.
                const qsizetype span = trial % 2 ? copy.size() - fib : 1024;
                copy[fib + qsizetype(random() % uint32_t(std::min(span, copy.size() - fib)))] = char(random());
            }
            copies.push_back(copy);
        }
        for (const QByteArray &copy : copies) {
            // Read makes its own checks on each copy, so a damaged file that is still accepted
            // must give a sound document too.
            const Reading reading = Read(copy);
            if (!reading.ok) {
                ++damaged;
                EXPECT_TRUE(std::any_of(reading.log.begin(), reading.log.end(), [](const QString &record) {
                    return record.startsWith(QStringLiteral("Word import failed - "));
                })) << reading.log.join(u'\n').toStdString();
            }
        }
    }
    // Shows that the damage was enough to make some reads fail; otherwise the check on the log
    // would never have run.
    EXPECT_GT(damaged, 0);
    EXPECT_EQ(BodyText(bystander.get()), bystanderText);
}

} // namespace Word97ReaderTests
