/*
 * Builds small Word files byte by byte in memory, imports them and checks what the fields, lists
 * and pictures in them have become. The helpers at the top write little-endian records, which the
 * tests put into a WordDocumentPlan as table parts, character runs, paragraph runs or stream data.
 * Import turns a plan into a file, reads it and checks the consistency of the document, also when
 * the import fails. The tests then look up the resulting knots, properties and text. A few call
 * the parsing, list insertion and image functions directly, for cases that are simpler to state
 * without a whole file.
 */
#include "EngineTest.h"
#include "LogCapture.h"
#include "RtfDocuments.h"
#include "TestDocuments.h"
#include "WordFiles.h"
#include "../../graphics/EmfBuilder.h"
#include "../../graphics/PictBuilder.h"

#include "document/document.h"
#include "knots/knot.h"
#include "host/LumaretObject.h"
#include "knots/knotRecords.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "lists/list.h"
#include "lumx/lumxReadCheck.h"
#include "panes/paneRecords.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "word/word97Reader.h"
#include "word/word97Structures.h"
#include "word/wordImportState.h"

#include <QBuffer>
#include <QImage>

#include <functional>

// Fields, lists and pictures of Word 97-2003 documents, from small documents
// built here with only what each case needs.

namespace Word97StructureTests {

using namespace std::string_literals;

namespace {

// Low byte first; bits above the sixteenth are dropped.
void Add16(QByteArray &bytes, uint32_t value)
{
    bytes += char(value & 0xFF);
    bytes += char((value >> 8) & 0xFF);
}

// Low half first, so 0x12345678 becomes the bytes 78 56 34 12.
void Add32(QByteArray &bytes, uint32_t value)
{
    Add16(bytes, value & 0xFFFF);
    Add16(bytes, value >> 16);
}

QByteArray Sprm(uint16_t sprm, std::initializer_list<uint8_t> operand)
{
    // The operand follows the code without a length byte, so the caller must give as many bytes as
    // the code calls for.
    QByteArray bytes;
    Add16(bytes, sprm);
    for (const uint8_t byte : operand)
        bytes += char(byte);
    return bytes;
}

QByteArray Sprm16(uint16_t sprm, uint16_t value)
{
    // Negative values pass as their 16-bit two's complement, as the callers do with
    // uint16_t(-360).
    return Sprm(sprm, {uint8_t(value), uint8_t(value >> 8)});
}

// One drawing record: its header, then the body.
QByteArray Record(uint16_t type, uint16_t instance, const QByteArray &body, uint16_t version = 0)
{
    // The version takes the low four bits and the instance the twelve above: version 0xF with
    // instance 3 is written as 0x003F. The length counts the body without these eight header
    // bytes.
    QByteArray bytes;
    Add16(bytes, uint32_t(version | instance << 4));
    Add16(bytes, type);
    Add32(bytes, uint32_t(body.size()));
    return bytes + body;
}

QByteArray Container(uint16_t type, const QByteArray &children, uint16_t instance = 0)
{
    // Version 0xF marks a record whose body is a row of further records.
    return Record(type, instance, children, 0xF);
}

QByteArray Encoded(const char *format, int width = 40, int height = 20)
{
    // One plain color is enough, as the tests look at the format and size of the image and not at
    // its pixels.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A zlib stream of the bytes (Qt's compressed form, less its length prefix).
QByteArray Deflated(const QByteArray &bytes)
{
    // qCompress puts four bytes with the uncompressed length in front, which are no part of a zlib
    // stream.
    return qCompress(bytes).mid(4);
}

// A BLIP of encoded bitmap data after one or two UIDs and the tag byte.
QByteArray BitmapBlip(uint16_t type, uint16_t instance, bool secondUid, const QByteArray &data)
{
    // Two UIDs of 16 bytes and the tag make 33 bytes, one UID and the tag 17. The caller must
    // choose an instance that says the same, or the reader starts at the wrong byte.
    return Record(type, instance, QByteArray(secondUid ? 33 : 17, '\x11') + data);
}

// A metafile BLIP: its UIDs, the metafile header, then the data deflated
// (compression 0) or stored (0xFE).
QByteArray MetafileBlip(uint16_t type, uint16_t instance, bool secondUid, const QByteArray &metafile,
                        uint8_t compression = 0, int64_t claimedSize = -1)
{
    // Any compression value but 0 stores the bytes as they are, which lets a test write an unknown
    // value such as 5.
    const QByteArray data = compression == 0 ? Deflated(metafile) : metafile;
    QByteArray body(secondUid ? 32 : 16, '\x22');
    // The size before compression. A claimed size of 0 or more replaces the true one, so that a
    // test can write a header that does not fit its data.
    Add32(body, uint32_t(claimedSize >= 0 ? claimedSize : metafile.size()));
    body += QByteArray(24, '\0');  // bounds and size
    // The size of the data as it stands in the record, which differs from the one above when
    // deflated.
    Add32(body, uint32_t(data.size()));
    body += char(compression);
    body += char(0xFE);
    return Record(type, instance, body + data);
}

// A blip store entry: the BLIP after it, or (blip empty) one delayed at delay.
QByteArray BlipEntry(const QByteArray &blip, uint32_t delay = 0, uint32_t delayedSize = 0, const QByteArray &name = {})
{
    // The fixed part comes to 36 bytes, and the name and then the BLIP follow it. For a delayed
    // BLIP nothing follows the name, and the size and delay fields say where to find it.
    QByteArray body(18, '\0');
    Add16(body, 0);
    Add32(body, blip.isEmpty() ? delayedSize : uint32_t(blip.size()));
    Add32(body, 1);  // references
    Add32(body, delay);
    body += char(0);
    // The length counts bytes and not characters: "pic" in UTF-16 gives 6.
    body += char(name.size());
    body += QByteArray(2, '\0');
    return Record(0xF007, 6, body + name + blip, 2);
}

// A shape container: its shape record, then a property table naming a blip (none for 0).
QByteArray Shape(uint32_t spid, uint32_t blip)
{
    QByteArray fsp;
    Add32(fsp, spid);
    Add32(fsp, 0);
    QByteArray properties;
    // Stands first so that the blip is not the first property, and the reader has to search the
    // table for it.
    Add16(properties, 0x007F);  // a property below the blip's
    Add32(properties, 0);
    Add16(properties, 0x4104);  // pib
    Add32(properties, blip);
    QByteArray shape = Record(0xF00A, 75, fsp, 2);
    // The instance of a property table is its number of properties, here the two written above.
    if (blip != 0)
        shape += Record(0xF00B, 2, properties, 3);
    return Container(0xF004, shape);
}

QByteArray Utf16(std::u16string_view text)
{
    // No terminator is added; where a length is needed, the caller writes it.
    QByteArray bytes;
    for (const char16_t unit : text)
        Add16(bytes, unit);
    return bytes;
}

// The field PLC of the marks in the text: each begin mark takes the next type.
QByteArray FieldPlc(std::u16string_view text, std::initializer_list<uint8_t> types)
{
    // Positions and data are collected apart because a PLC holds all its cps first and the data
    // after them.
    QByteArray cps;
    QByteArray data;
    auto type = types.begin();
    for (size_t cp = 0; cp < text.size(); ++cp) {
        const char16_t unit = text[cp];
        // Only the characters 0x13 (begin), 0x14 (separator) and 0x15 (end) are field marks.
        if (unit < 0x13 || unit > 0x15)
            continue;
        Add32(cps, uint32_t(cp));
        data += char(unit);
        // Types go to the begin marks in text order, so an outer field takes its type before the
        // one nested in it. Other marks, and begin marks beyond the given types, get 0.
        data += char(unit == 0x13 && type != types.end() ? *type++ : 0);
    }
    // A PLC has one cp more than data entries. For "a\x13 DATE \x15b\r" with type 31 the cps are
    // 1, 8 and 11, and the data bytes 13 1F 15 00.
    Add32(cps, uint32_t(text.size()));
    return cps + data;
}

// What an import left behind: its result, the document and the log records written meanwhile.
struct Imported
{
    bool ok = false;
    LumaretDocPtr document;
    QStringList log;

    // The body with the kink characters shown as '|'.
    std::u16string shown() const
    {
        // Works on a copy of the text, so the document keeps its kink characters.
        std::u16string body = BodyText(document.get());
        for (char16_t &unit : body) {
            if (unit == kKinkInLine || unit == kKinkParaEnd)
                unit = u'|';
        }
        return body;
    }
    // The whole record must match, as the list is searched for an equal string and not for a part
    // of one.
    bool logged(int32_t code) const { return log.contains(QStringLiteral("Word import failed - %1").arg(code)); }
};

Imported Import(const WordDocumentPlan &plan)
{
    Imported imported;
    imported.document = NewLumaretDoc(kDocMove);
    // Must exist before the read starts, as the records of the import are taken from it
    // afterwards.
    LogCapture capture;
    imported.ok = ReadWord6Document(imported.document.get(), BuildWordFile(plan), nullptr);
    imported.log = capture.records();
    // These three checks run whether or not the import succeeded, so a failed one must also clear
    // its import state and leave a sound document.
    EXPECT_EQ(imported.document->importLocations1, nullptr);
    EXPECT_TRUE(DocumentIsConsistent(imported.document.get()));
    EXPECT_TRUE(LumxDocumentIsSound(imported.document.get()));
    return imported;
}

WordDocumentPlan TextPlan(std::u16string text)
{
    // The whole text is one piece. Tests add runs, paragraphs and table parts to the plan, with
    // cps that count from the start of this text.
    WordDocumentPlan plan;
    plan.pieces = {{std::move(text), false}};
    return plan;
}

// The start or single kinks of a knot type, with their cps.
std::vector<std::pair<int32_t, KinkEntry>> Knots(const LumaretDoc *document, uint32_t type)
{
    // Goes through the knot table in its own order. Middle and end kinks are passed over, so a
    // link with its three kinks is found once.
    std::vector<std::pair<int32_t, KinkEntry>> found;
    for (uint64_t index = 0; index < document->knots->count(); ++index) {
        KinkEntry kink;
        const int32_t cp = document->knots->cpGetEntry(&kink, index);
        if (kink.knotType == type && (kink.kinkRole == kKinkSingle || kink.kinkRole == kKinkStart))
            found.emplace_back(cp, kink);
    }
    return found;
}

} // namespace

using Word97StructureTest = EngineTest;

// Each field class: kept results lose codes and marks, links and check boxes
// become knots, every other field goes with its result; nested fields go first.
TEST_F(Word97StructureTest, FieldsAreConvertedByTheirClass)
{
    // The types are those of the begin marks in text order; shown is the expected body without the
    // empty paragraph at its end.
    struct Case
    {
        const char *name;
        std::u16string text;
        std::initializer_list<uint8_t> types;
        std::u16string shown;
        size_t links = 0;
        size_t checkBoxes = 0;
    };
    // Kept fields such as PAGE (33) and DATE (31) leave just their result, while REF (3) and IF
    // (7) leave nothing. A link shows as three kinks around address and text. One to a bookmark
    // disappears with its text, whereas one without an address keeps the text but gives no knot.
    const Case cases[] = {
        {"PAGE keeps its digits", u"Page \x13 PAGE \x14" u"7\x15 of 9\r", {33}, u"Page 7 of 9\n"},
        {"kept without separator", u"a\x13 DATE \x15" u"b\r", {31}, u"ab\n"},
        {"REF goes with its result", u"See \x13 REF mark \\h \x14there\x15!\r", {3}, u"See !\n"},
        {"HYPERLINK to an address", u"Go \x13 HYPERLINK \"http://example.com/a\" \x14site\x15.\r", {88},
         u"Go |http://example.com/a|site|.\n", 1},
        {"HYPERLINK with MERGEFORMAT", u"\x13 HYPERLINK \"http://example.com/\" \\* MERGEFORMAT \x14x\x15\r", {88},
         u"|http://example.com/|x|\n", 1},
        {"HYPERLINK to a bookmark", u"Go \x13 HYPERLINK \\l \"top\" \x14up\x15.\r", {88}, u"Go .\n"},
        {"HYPERLINK without address", u"a\x13 HYPERLINK \x14x\x15" u"b\r", {88}, u"ab\n"},
        {"FORMCHECKBOX", u"\x13 FORMCHECKBOX \x14\x15 yes\r", {71}, u"| yes\n", 0, 1},
        {"nested in a kept result", u"\x13 PAGE \x14" u"a\x13 PAGE \x14" u"2\x15" u"b\x15\r", {33, 33}, u"a2b\n"},
        {"nested in removed codes", u"x\x13 IF \x13 PAGE \x14" u"1\x15 = 1 \x14yes\x15y\r", {7, 33}, u"xy\n"},
        {"link after a kept field", u"\x13 PAGE \x14" u"3\x15 \x13 HYPERLINK \"http://a.org/\" \x14" u"a\x15\r", {33, 88},
         u"3 |http://a.org/|a|\n", 1},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        WordDocumentPlan plan = TextPlan(test.text);
        // The field PLC goes in as table part 16 and must be made from the same text, or its cps
        // miss the marks.
        plan.tableParts = {{16, FieldPlc(test.text, test.types), {}}};
        const Imported imported = Import(plan);
        ASSERT_TRUE(imported.ok) << imported.log.join(u'\n').toStdString();
        // The imported document ends with one empty paragraph more than the text, hence the extra
        // line end.
        EXPECT_EQ(imported.shown(), test.shown + u"\n");
        EXPECT_EQ(Knots(imported.document.get(), kKnotLink).size(), test.links);
        const auto boxes = Knots(imported.document.get(), kKnotCheckbox);
        ASSERT_EQ(boxes.size(), test.checkBoxes);
        // The low byte of the kink's value holds the state of the box, and 0 is unchecked.
        for (const auto &box : boxes)
            EXPECT_EQ(box.second.value & 0xFF, 0u) << "unchecked";
    }
}

// A check box takes the character properties of what follows its separator.
TEST_F(Word97StructureTest, CheckBoxKeepsTheFontOfItsResult)
{
    const std::u16string text = u"\x13 FORMCHECKBOX \x14\x15 no\r";
    WordDocumentPlan plan = TextPlan(text);
    plan.tableParts = {{16, FieldPlc(text, {71}), {}}};
    // Runs are given by their limits. The separator is at cp 15, so the run from 16 to 17 covers
    // the one character behind it, the end mark. Its size of 40 half-points is 20 points, which is
    // 80 in the quarter points of quarto.
    plan.runs = {{16, {}}, {17, Sprm16(0x4A43, 40)}, {uint32_t(text.size()), {}}};
    const Imported imported = Import(plan);
    ASSERT_TRUE(imported.ok);
    const auto boxes = Knots(imported.document.get(), kKnotCheckbox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(CharsAt(imported.document.get(), boxes[0].first).quarto, 80) << "20 points";
}

// Marks that do not nest fail the import with their code.
TEST_F(Word97StructureTest, FieldMarksOutOfOrderFail)
{
    struct Case
    {
        const char *name;
        std::u16string text;
        int32_t code;
    };
    // Code 6118 stands for a sequence of marks that does not end as a field should, 6119 for a
    // separator with no field open to take it or with one already there.
    const Case cases[] = {
        {"last mark not an end", u"a\x13 PAGE \x14" u"b\r", 6118},
        {"a lone end", u"a\x15" u"b\r", 6118},
        {"separator first", u"\x14" u"a\x15\r", 6119},
        {"two separators", u"\x13 PAGE \x14" u"a\x14" u"b\x15\r", 6119},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        WordDocumentPlan plan = TextPlan(test.text);
        // One type is enough, since no text here has more than one begin mark. Texts without any
        // leave it unused.
        plan.tableParts = {{16, FieldPlc(test.text, {33}), {}}};
        const Imported imported = Import(plan);
        EXPECT_FALSE(imported.ok);
        EXPECT_TRUE(imported.logged(test.code)) << imported.log.join(u'\n').toStdString();
    }
}

// Calls the parser directly on instruction texts, so quoting and switches can be checked apart
// from the import.
TEST_F(Word97StructureTest, FieldInstructionsAreParsed)
{
    using Switches = std::vector<std::pair<QString, std::optional<QString>>>;
    struct Case
    {
        QString text;
        QString keyword;
        std::vector<QString> arguments;
        Switches switches;
    };
    // Quoted text is one argument, and a backslash inside it escapes a quote or another backslash.
    // Switch names come back in lower case, as \L gives "l". The MERGEFORMAT switch is dropped
    // while \* Arabic stays, a switch may follow the keyword without a space, and a lone bullet is
    // skipped.
    const Case cases[] = {
        {QStringLiteral(" HYPERLINK \"http://a/b c\" \\o \"tip\" "), QStringLiteral("HYPERLINK"),
         {QStringLiteral("http://a/b c")}, {{QStringLiteral("o"), QStringLiteral("tip")}}},
        {QStringLiteral(" HYPERLINK \\L \"x\\\"y\""), QStringLiteral("HYPERLINK"), {},
         {{QStringLiteral("l"), QStringLiteral("x\"y")}}},
        {QStringLiteral("INCLUDEPICTURE \"C:\\\\dir\\\\f.png\" \\* MERGEFORMAT"), QStringLiteral("INCLUDEPICTURE"),
         {QStringLiteral("C:\\dir\\f.png")}, {}},
        {QStringLiteral(" SYMBOL 183 \\f \"Symbol\" \\h"), QStringLiteral("SYMBOL"), {QStringLiteral("183")},
         {{QStringLiteral("f"), QStringLiteral("Symbol")}, {QStringLiteral("h"), std::nullopt}}},
        {QStringLiteral(" LISTNUM \u2022 two"), QStringLiteral("LISTNUM"), {QStringLiteral("two")}, {}},
        {QStringLiteral("PAGE\\* Arabic"), QStringLiteral("PAGE"), {}, {{QStringLiteral("*"), QStringLiteral("Arabic")}}},
        {QStringLiteral(""), QString(), {}, {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.text.toStdString());
        const WordFieldInstruction instruction = ParseWordFieldInstruction(test.text);
        EXPECT_EQ(instruction.keyword, test.keyword);
        EXPECT_EQ(instruction.arguments, test.arguments);
        // A switch without a value holds nullopt, which differs from one with an empty string.
        EXPECT_EQ(instruction.switches, test.switches);
    }
}

namespace {

// One level format: its number format, number text (placeholders below 9),
// level-number positions and paragraph sprms; legal numbering when asked.
struct LevelPlan
{
    // Only format and text are required; the rest default to no positions, no paragraph sprms and
    // ordinary numbering.
    LevelPlan(uint8_t format, std::u16string numberText, std::vector<uint8_t> levelNumbers = {},
              QByteArray sprms = {}, bool legalNumbering = false)
        : nfc(format), text(std::move(numberText)), numbers(std::move(levelNumbers)), paragraphSprms(std::move(sprms)),
          legal(legalNumbering)
    {
    }
    uint8_t nfc;
    // Characters below 9 stand for the number of that level, counted from 0; the others are
    // written as they are.
    std::u16string text;
    std::vector<uint8_t> numbers;
    QByteArray paragraphSprms;
    bool legal;
};

QByteArray Level(const LevelPlan &level)
{
    QByteArray bytes;
    // The number at which the level starts.
    Add32(bytes, 1);
    bytes += char(level.nfc);
    bytes += char(level.legal ? 0x04 : 0);
    // The format has room for nine positions; those that the plan does not give are filled with 0.
    for (size_t k = 0; k < 9; ++k)
        bytes += char(k < level.numbers.size() ? level.numbers[k] : 0);
    bytes += QByteArray(9, '\0');  // follow, indent saved, unused
    bytes += char(0);              // character sprms
    // One byte holds this size, so the paragraph sprms of a level must stay below 256 bytes.
    bytes += char(level.paragraphSprms.size());
    bytes += QByteArray(2, '\0');
    bytes += level.paragraphSprms;
    // Counts UTF-16 units, so the text takes twice as many bytes. It follows the 28 fixed bytes
    // and the sprms.
    Add16(bytes, uint32_t(level.text.size()));
    return bytes + Utf16(level.text);
}

struct ListPlan
{
    // Ties a list's definition to its override: both carry this id, and the reader has to match
    // them by it.
    int32_t lsid;
    std::vector<LevelPlan> levels;  // one: a simple list
};

// The list definitions and one override per list, without level overrides.
std::vector<WordTablePart> ListParts(const std::vector<ListPlan> &lists)
{
    // Four buffers, because the fixed entries of all lists come first and their variable parts
    // follow in the same order.
    QByteArray definitions;
    QByteArray levels;
    QByteArray overrides;
    QByteArray overrideData;
    // The count of definitions has 16 bits, that of overrides 32.
    Add16(definitions, uint32_t(lists.size()));
    Add32(overrides, uint32_t(lists.size()));
    for (const ListPlan &list : lists) {
        Add32(definitions, uint32_t(list.lsid));
        Add32(definitions, 0);
        // One style index for each of the nine levels; 0x0FFF means that no style is tied to the
        // level.
        for (int k = 0; k < 9; ++k)
            Add16(definitions, 0x0FFF);
        // Marks a simple list, which has one level format. Any other list must bring all nine, as
        // the reader counts on that number when it goes on to the next list.
        definitions += char(list.levels.size() == 1 ? 1 : 0);
        definitions += char(0);
        for (const LevelPlan &level : list.levels)
            levels += Level(level);
        // An override is 16 bytes, the id and twelve zeros. Paragraphs name lists by the place of
        // the override, counted from 1, and not by the id.
        Add32(overrides, uint32_t(list.lsid));
        overrides += QByteArray(12, '\0');
        Add32(overrideData, 0xFFFFFFFF);
    }
    // The definitions last, so that nothing follows their level formats.
    return {{74, overrides + overrideData, {}}, {73, definitions, levels}};
}

// Paragraphs of the text, each naming a list (0 none) at a level.
std::vector<WordRunPlan> ListParagraphs(std::u16string_view text, const std::vector<std::pair<uint16_t, uint8_t>> &lists)
{
    std::vector<WordRunPlan> paragraphs;
    size_t paragraph = 0;
    for (size_t cp = 0; cp < text.size(); ++cp) {
        if (text[cp] != u'\r')
            continue;
        // Takes one entry per paragraph mark without a check, so the caller must give at least as
        // many entries as the text has marks.
        const auto [list, level] = lists[paragraph++];
        // Sprm 0x460B names the list and 0x260A the level, counted from 0. A paragraph without a
        // list gets neither.
        QByteArray sprms = list ? Sprm16(0x460B, list) + Sprm(0x260A, {level}) : QByteArray();
        // The limit is one behind the mark, so that the mark belongs to its paragraph.
        paragraphs.push_back({uint32_t(cp + 1), sprms});
    }
    return paragraphs;
}

// Copies of what was fetched; the range includes the list's own kinks.
struct ListFound
{
    int32_t firstCp;
    int32_t limitCp;
    ListProperties properties;
};

std::vector<ListFound> Lists(LumaretDoc *document)
{
    std::vector<ListFound> found;
    for (const auto &[cp, kink] : Knots(document, kKnotList)) {
        KnotInfo knot;
        PropertyRecord record;
        // Asked one cp behind the start kink, inside the list. A list that cannot be fetched is
        // left out, so tests see it as missing.
        if (FetchList(document, cp + 1, &knot, &record))
            found.push_back({knot.firstCp, knot.limitCp, record.props.listProps});
    }
    return found;
}

// The built-in style id of each paragraph of the body, the last empty one included.
std::vector<uint32_t> ParagraphStyles(LumaretDoc *document)
{
    std::vector<uint32_t> styles;
    for (int32_t cp = KnotLimitCp(document, 0); cp < document->userLength;) {
        DocRange paragraph{document, cp, cp};
        PropertyRecord properties;
        FetchMainTextParaProps(document, cp, &paragraph, &properties);
        styles.push_back(StyleEntryAt(document, properties.props.paraProps.styleIndex).styleId);
        // Moves on by at least one character, so an empty range cannot hold up the loop.
        cp = std::max(paragraph.limitCp, cp + 1);
    }
    return styles;
}

constexpr uint32_t kNormal = 0;
// The style of the first list level; level k, counted from 0, has kList1 + k.
constexpr uint32_t kList1 = 21;

} // namespace

// Level formats become the list's markers, and paragraphs the style of their level.
TEST_F(Word97StructureTest, ListDefinitionsBecomeEngineLists)
{
    const QByteArray hanging = Sprm16(0x840F, 720) + Sprm16(0x8411, uint16_t(-360));
    // The first line starts at 360 - 360 = 0, the margin, which makes a list flush left. In the
    // hanging form above it starts at 720 - 360 = 360.
    const QByteArray flush = Sprm16(0x840F, 360) + Sprm16(0x8411, uint16_t(-360));
    // The s suffix keeps the zero character, which is the placeholder of the first level. A plain
    // literal would end at it and give an empty text.
    const LevelPlan decimal{0, u"\x00."s, {1}, hanging};
    const LevelPlan letter{4, u"\x01)", {2}};
    const LevelPlan roman{2, u"\x02", {3}};
    std::vector<LevelPlan> nine{decimal, letter, roman};
    // A list with more than one level needs all nine formats in the file, so the rest are filled
    // with copies of one plan.
    nine.resize(9, LevelPlan{0, u"\x03.", {4}});

    struct Case
    {
        const char *name;
        ListPlan list;
        std::vector<std::pair<uint16_t, uint8_t>> paragraphs;
        // Each holds marker type, number format, prefix and suffix, in this order.
        std::vector<ListMarker> markers;  // the first levels'
        std::vector<uint32_t> styles;
        int32_t indent = 0;
        bool flushLeft = false;
        bool showAll = false;
    };
    std::vector<LevelPlan> legal = nine;
    // The text shows both levels, with placeholders at its first and third character. The format
    // is 2, but legal numbering makes it decimal, so the case expects 0. Its flush indent has no
    // effect on the list, whose indent comes from the first level.
    legal[1] = LevelPlan{2, u"\x00.\x01"s, {1, 3}, flush, true};
    // Bullets become type 1 with their character as the prefix, and a level text without a
    // character gets 0x2022. Numbers become type 3, with the character behind the placeholder as
    // the suffix: "\x01)" gives ')'. The last style is that of the empty paragraph at the end,
    // which is in no list.
    const Case cases[] = {
        {"Symbol bullet", {7, {LevelPlan{23, std::u16string(1, char16_t(0xF0B7))}}}, {{1, 0}, {1, 0}},
         {{1, 0, 0x27A2, 0}}, {kList1, kList1, kNormal}},
        {"plain bullet", {7, {LevelPlan{23, u"-"}}}, {{1, 0}}, {{1, 0, u'-', 0}}, {kList1, kNormal}},
        {"bullet without a character", {7, {LevelPlan{23, u""}}}, {{1, 0}}, {{1, 0, 0x2022, 0}}, {kList1, kNormal}},
        {"nine levels", {9, nine}, {{1, 0}, {1, 1}, {1, 2}, {1, 1}},
         {{3, 0, 0, u'.'}, {3, 4, 0, u')'}, {3, 2, 0, 0}}, {kList1, kList1 + 1, kList1 + 2, kList1 + 1, kNormal},
         WordTwipsToEmu(720)},
        {"legal numbering", {9, legal}, {{1, 0}, {1, 1}}, {{3, 0, 0, u'.'}, {3, 0, 0, u'.'}}, {kList1, kList1 + 1, kNormal},
         WordTwipsToEmu(720), false, true},
        {"flush left", {9, {LevelPlan{0, u"\x00."s, {1}, flush}}}, {{1, 0}}, {{3, 0, 0, u'.'}}, {kList1, kNormal},
         WordTwipsToEmu(360), true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        std::u16string text;
        for (size_t k = 0; k < test.paragraphs.size(); ++k)
            text += u"item\r";
        WordDocumentPlan plan = TextPlan(text);
        plan.paragraphs = ListParagraphs(text, test.paragraphs);
        // A single list, so its override is number 1, the one that the paragraphs name.
        plan.tableParts = ListParts({test.list});
        const Imported imported = Import(plan);
        ASSERT_TRUE(imported.ok) << imported.log.join(u'\n').toStdString();
        const std::vector<ListFound> lists = Lists(imported.document.get());
        // Paragraphs at different levels of the same list must share one knot.
        ASSERT_EQ(lists.size(), 1u) << QString::fromStdU16String(imported.shown()).toStdString();
        const ListProperties &list = lists[0].properties;
        // Checks as many levels as the case gives; the markers of further levels are not looked
        // at.
        for (size_t k = 0; k < test.markers.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(list.markers[k].markerType, test.markers[k].markerType);
            EXPECT_EQ(list.markers[k].numberFormat, test.markers[k].numberFormat);
            EXPECT_EQ(list.markers[k].prefix, test.markers[k].prefix);
            EXPECT_EQ(list.markers[k].suffix, test.markers[k].suffix);
        }
        EXPECT_EQ(list.indent, test.indent);
        EXPECT_EQ(bool(list.flushLeft), test.flushLeft);
        EXPECT_EQ(bool(list.showAllLevels), test.showAll);
        EXPECT_EQ(ParagraphStyles(imported.document.get()), test.styles);
    }
}

// A list keeps the longest run of paragraphs that name it; the others stay plain.
TEST_F(Word97StructureTest, ListsCoverTheirLongestRun)
{
    const std::u16string text = u"a\rb\rc\rd\re\r";
    WordDocumentPlan plan = TextPlan(text);
    // List 1 is named by a, c and e. Paragraph b names list 2 and breaks the run, while d names
    // none and does not, so the runs are a alone and c to e. The longer one is kept.
    plan.paragraphs = ListParagraphs(text, {{1, 0}, {2, 0}, {1, 0}, {0, 0}, {1, 0}});
    plan.tableParts = ListParts({{5, {LevelPlan{23, u"*"}}}, {6, {LevelPlan{0, u"\x00."s}}}});
    const Imported imported = Import(plan);
    ASSERT_TRUE(imported.ok);
    const std::vector<ListFound> lists = Lists(imported.document.get());
    ASSERT_EQ(lists.size(), 2u);
    // The knots' end kinks stand before their last paragraph mark.
    EXPECT_EQ(imported.shown(), u"a\n|b|\n|c\nd\ne|\n\n");
    // Paragraph d lies inside the knot of list 1 but stays Normal. So does a, which names the list
    // but is outside the run that was kept.
    EXPECT_EQ(ParagraphStyles(imported.document.get()), (std::vector<uint32_t>{kNormal, kList1, kList1, kNormal, kList1, kNormal}));
}

// Of overlapping records the longer wins, whichever reaches further.
TEST_F(Word97StructureTest, OverlappingListsKeepTheLonger)
{
    struct Case
    {
        const char *name;
        std::pair<int32_t, int32_t> first;  // paragraph ranges
        std::pair<int32_t, int32_t> second;
        std::pair<int32_t, int32_t> kept;
    };
    // The first case weighs two paragraphs against three, the second three against two, so neither
    // order nor reach can decide instead of length.
    const Case cases[] = {
        {"further is longer", {0, 2}, {1, 4}, {1, 4}},
        {"nearer is longer", {0, 3}, {2, 4}, {0, 3}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const Imported imported = Import(TextPlan(u"p\rq\rr\rs\r"));
        ASSERT_TRUE(imported.ok);
        LumaretDoc *document = imported.document.get();
        const int32_t body = KnotLimitCp(document, 0);
        auto record = [&](std::pair<int32_t, int32_t> paragraphs) {
            WordListConversion conversion;
            // Each paragraph is one letter and its mark, two characters, so paragraph n starts at
            // body + 2 * n.
            conversion.firstCp = body + 2 * paragraphs.first;
            conversion.limitCp = body + 2 * paragraphs.second;
            // The record skips the reading of definitions, so its list properties must be given
            // their base values here.
            SetBaseProperties(kPropList, &conversion.list);
            conversion.valid = true;
            return conversion;
        };
        std::vector<WordListConversion> records{record(test.first), record(test.second)};
        // Called directly, with ranges chosen freely, on a document that has no lists yet.
        _InsertWordLists(document, CurrentPane(document), records);
        const std::vector<ListFound> lists = Lists(document);
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(lists[0].firstCp, body + 2 * test.kept.first);
        // The start and end kinks are now in the text and move the limit on by two.
        EXPECT_EQ(lists[0].limitCp, body + 2 * test.kept.second + 2);
    }
}

// Definitions that do not hold together give no lists and never fail the import.
TEST_F(Word97StructureTest, DamagedListDefinitionsAreLeftOut)
{
    const std::u16string text = u"a\rb\r";
    struct Case
    {
        const char *name;
        std::function<void(std::vector<WordTablePart> &)> damage;
    };
    // Part 0 holds the overrides and part 1 the definitions, with the level formats behind them.
    // Chopping three bytes leaves one of the four that the level text takes. Byte 4 of the
    // overrides follows their 32-bit count and starts the first id, so 5 becomes 9, which no
    // definition has. The other two cases raise a count far beyond the entries present.
    const Case cases[] = {
        {"level text past the end", [](std::vector<WordTablePart> &parts) { parts[1].after.chop(3); }},
        {"override of an unknown list", [](std::vector<WordTablePart> &parts) { parts[0].bytes[4] = 9; }},
        {"more overrides than bytes", [](std::vector<WordTablePart> &parts) { parts[0].bytes[0] = 50; }},
        {"more lists than bytes", [](std::vector<WordTablePart> &parts) { parts[1].bytes[0] = 40; }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        WordDocumentPlan plan = TextPlan(text);
        plan.paragraphs = ListParagraphs(text, {{1, 0}, {1, 0}});
        plan.tableParts = ListParts({{5, {LevelPlan{0, u"\x00."s}}}});
        test.damage(plan.tableParts);
        const Imported imported = Import(plan);
        EXPECT_TRUE(imported.ok);
        // The paragraphs still name the list, but without usable definitions they must stay plain
        // and keep their text.
        EXPECT_TRUE(Lists(imported.document.get()).empty());
        EXPECT_EQ(imported.shown(), u"a\nb\n\n");
    }
}

TEST_F(Word97StructureTest, SymbolCharactersBecomeBullets)
{
    // Known symbols have their own bullets, others in the 0xF000 range such as 0xF01F fall back to
    // 0x2022, and characters outside it come back unchanged.
    const std::pair<char16_t, char16_t> cases[] = {
        {0xF0B7, 0x27A2}, {0xF0A7, 0x25C6}, {0xF06C, 0x25CB}, {0xF000, 0x2022}, {0xF01F, 0x2022}, {u'x', u'x'}, {0x25CF, 0x25CF}};
    for (const auto &[symbol, bullet] : cases)
        EXPECT_EQ(WordSymbolBullet(symbol), bullet) << std::hex << int(symbol);

    const std::u16string text = u"a b\r";
    WordDocumentPlan plan = TextPlan(text);
    // The run from 1 to 2 covers the space, which the symbol sprm replaces. Its operand is the
    // font index 0, then the character 0xF0B7 with the low byte first.
    plan.runs = {{1, {}}, {2, Sprm(0x6A09, {0, 0, 0xB7, 0xF0})}, {4, {}}};
    const Imported imported = Import(plan);
    EXPECT_EQ(imported.shown(), u"a\u27A2b\n\n");
}

namespace {

// Opens a file's streams for reading BLIPs outside an import.
struct BlipReader
{
    // Declared before the context, so the bytes are there before it and are destroyed after it.
    QByteArray file = BuildWordFile(TextPlan(u"x\r"));
    WordImportContext context;
    BlipReader()
    {
        // Does by hand what the extraction needs from an import: the file's bytes and its opened
        // streams.
        context.file = file;
        EXPECT_TRUE(context.streams.open(file));
    }
};

} // namespace

// Each BLIP type as far as anything here draws it; damaged metafiles give none.
TEST_F(Word97StructureTest, BlipsGiveImagesByTheirType)
{
    const QByteArray emf = EmfBuilder().brush(1, 0x0000FF).select(1).rectangle(10, 10, 110, 60).end();
    const QByteArray pict = PictBuilder(2, 0, 0, 40, 20).op(0x31).rect(4, 4, 36, 16).end();
    const QByteArray png = Encoded("PNG");
    const QByteArray jpeg = Encoded("JPEG");
    struct Case
    {
        const char *name;
        QByteArray record;
        int32_t format;
    };
    // Format 2 is JPEG, 3 a metafile, 4 PNG, and 0 means no image. In the wrong UID case the
    // instance announces two UIDs while the record has one, so 16 bytes of the PNG are skipped as
    // a UID and the rest is no PNG. The case of the stored size claims one byte more than the
    // record holds.
    const Case cases[] = {
        {"EMF deflated", MetafileBlip(0xF01A, 0x3D4, false, emf), 3},
        {"EMF deflated, two UIDs", MetafileBlip(0xF01A, 0x3D5, true, emf), 3},
        {"EMF stored", MetafileBlip(0xF01A, 0x3D4, false, emf, 0xFE), 3},
        {"PICT deflated", MetafileBlip(0xF01C, 0x542, false, pict), 3},
        {"PICT deflated, two UIDs", MetafileBlip(0xF01C, 0x543, true, pict), 3},
        {"JPEG", BitmapBlip(0xF01D, 0x46A, false, jpeg), 2},
        {"JPEG, two UIDs", BitmapBlip(0xF01D, 0x46B, true, jpeg), 2},
        {"CMYK JPEG record", BitmapBlip(0xF02A, 0x6E2, false, jpeg), 2},
        {"PNG", BitmapBlip(0xF01E, 0x6E0, false, png), 4},
        {"PNG, two UIDs", BitmapBlip(0xF01E, 0x6E1, true, png), 4},
        {"PNG in a store entry", BlipEntry(BitmapBlip(0xF01E, 0x6E0, false, png)), 4},
        {"PNG in a named store entry", BlipEntry(BitmapBlip(0xF01E, 0x6E0, false, png), 0, 0, Utf16(u"pic")), 4},
        {"WMF", MetafileBlip(0xF01B, 0x216, false, QByteArray(200, '\1')), 0},
        {"DIB", BitmapBlip(0xF01F, 0x7A8, false, png), 0},
        {"PNG read after the wrong UID count", BitmapBlip(0xF01E, 0x6E1, false, png), 0},
        {"deflated stream cut short", MetafileBlip(0xF01A, 0x3D4, false, emf).chopped(10), 0},
        {"claimed size beyond any deflate", MetafileBlip(0xF01A, 0x3D4, false, emf, 0, 0x7FFFFFFF), 0},
        {"unknown compression", MetafileBlip(0xF01A, 0x3D4, false, emf, 5), 0},
        {"stored size past the record", MetafileBlip(0xF01A, 0x3D4, false, emf, 0xFE, emf.size() + 1), 0},
        {"header only", Record(0xF01E, 0x6E0, {}), 0},
    };
    BlipReader reader;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const WordBlipImage picture = _ExtractOartImage(reader.context, test.record);
        EXPECT_EQ(picture.format, test.format);
        // Format and image must agree: an image comes with a format other than 0, and without an
        // image the format is 0.
        EXPECT_EQ(picture.image != nullptr, test.format != 0);
        // The image is handed to the caller, so the loop releases it before the next case.
        ReleaseObject(picture.image);
    }
}

namespace {

constexpr int kPictureWidth = 40;  // of the encoded test images

// The Data stream of an inline picture: a PICF of the map mode, the goal size
// (twips) and scale (thousandths), then a shape container and the store entry.
QByteArray InlinePictureData(uint16_t mapMode, const QByteArray &entry)
{
    // This shape names no blip, so the picture has to come from the store entry behind it.
    const QByteArray shape = Shape(1, 0);
    QByteArray picf(68, '\0');
    // The size covers the PICF header, the shape and the entry, and is written in two halves with
    // the low one first.
    const uint32_t total = uint32_t(68 + shape.size() + entry.size());
    // Overwrites bytes of the zeroed header in place, so that each field can be given by its
    // offset.
    auto put16 = [&](int at, uint16_t value) {
        picf[at] = char(value);
        picf[at + 1] = char(value >> 8);
    };
    put16(0, uint16_t(total));
    put16(2, uint16_t(total >> 16));
    // The size of the header itself, which is where the shape starts.
    put16(4, 68);
    put16(6, mapMode);
    put16(28, 1440);  // 72 points
    put16(30, 720);
    // Thousandths: 72 by 36 points at 500 come out as 36 by 18.
    put16(32, 500);   // at half size
    put16(34, 500);
    return picf + shape + entry;
}

} // namespace

TEST_F(Word97StructureTest, InlinePicturesReplaceTheirPlaceholder)
{
    const QByteArray png = BlipEntry(BitmapBlip(0xF01E, 0x6E0, false, Encoded("PNG")));
    struct Case
    {
        const char *name;
        QByteArray data;
        uint32_t position;
        bool picture;
    };
    // Position is where the placeholder's run says the picture starts in the Data stream. Map mode
    // 8, a WMF, a position of 4000 behind the end of the stream and data cut by 30 bytes must each
    // give no picture, yet not fail the import.
    const Case cases[] = {
        {"shape with a PNG", InlinePictureData(100, png), 0, true},
        {"at an offset", QByteArray(10, '\0') + InlinePictureData(100, png), 10, true},
        {"other map mode", InlinePictureData(8, png), 0, false},
        {"WMF", InlinePictureData(100, BlipEntry(MetafileBlip(0xF01B, 0x216, false, QByteArray(80, '\1')))), 0, false},
        {"past the Data stream", InlinePictureData(100, png), 4000, false},
        {"cut short", InlinePictureData(100, png).chopped(30), 0, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const std::u16string text = u"A \x01 B\r";
        WordDocumentPlan plan = TextPlan(text);
        QByteArray location;
        Add32(location, test.position);
        // The placeholder is at cp 2, and its run alone carries the location. Two bytes of it are
        // passed on and the upper two are 0, so positions here must stay below 65536.
        plan.runs = {{2, {}}, {3, Sprm(0x6A03, {uint8_t(location[0]), uint8_t(location[1]), 0, 0})}, {uint32_t(text.size()), {}}};
        plan.data = test.data;
        const Imported imported = Import(plan);
        ASSERT_TRUE(imported.ok);
        const auto pictures = Knots(imported.document.get(), kKnotPicture);
        if (!test.picture) {
            EXPECT_TRUE(pictures.empty());
            // Without a picture the placeholder becomes a bullet and does not vanish, so the text
            // around it keeps its place.
            EXPECT_EQ(imported.shown(), u"A \u2022 B\n\n");
            continue;
        }
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(imported.shown(), u"A | B\n\n");
        // 36 by 18 points over 40 by 20 pixels.
        EXPECT_EQ(pictures[0].second.half1, 900);
        const PictureEntry *entry = imported.document->pictureInfos.entryAt(pictures[0].second.value);
        // The stored picture gets a name whose extension follows the type of its data.
        EXPECT_TRUE(ObjectText(entry->name).endsWith(QLatin1String(".png")));
    }
}

// Shapes anchored in the text: their pictures from the blip store, a
// delayed one from the WordDocument stream; a WMF keeps its anchor's bullet,
// and two shapes may share a picture.
TEST_F(Word97StructureTest, FloatingShapesBecomePictures)
{
    const QByteArray png = BitmapBlip(0xF01E, 0x6E0, false, Encoded("PNG"));
    const QByteArray jpeg = BitmapBlip(0xF01D, 0x46A, false, Encoded("JPEG", 80, 40));
    // Shapes name entries by their place, counted from 1: 1 is the PNG, 2 the WMF and 3 the
    // delayed JPEG, whose bytes start at kTestDocumentTailAt in the WordDocument stream.
    const QByteArray store = Container(0xF001, BlipEntry(png) + BlipEntry(MetafileBlip(0xF01B, 0x216, false, QByteArray(80, '\1')))
                                                   + BlipEntry({}, kTestDocumentTailAt, uint32_t(jpeg.size())), 3);
    const QByteArray groupData = Container(0xF000, Record(0xF006, 0, QByteArray(16, '\0')) + store);
    // Shapes 1024 to 1026 are inside a group container and 1027 to 1029 directly in the drawing,
    // so both places must be searched. Shape 1029 names entry 7, which the store does not have.
    const QByteArray drawing =
        Container(0xF002, Record(0xF008, 0, QByteArray(8, '\0'))
                              + Container(0xF003, Shape(1024, 0) + Shape(1025, 1) + Shape(1026, 2)) + Shape(1027, 1)
                              + Shape(1028, 3) + Shape(1029, 7));
    // A drawing of the header text, whose shapes must not be taken.
    const QByteArray headerDrawing = Container(0xF002, Shape(1030, 1));

    const std::u16string text = u"a\x08" u"b\x08" u"c\x08" u"d\x08" u"e\x08" u"f\x08\r";
    QByteArray anchors;
    // The six anchor characters stand at the odd cps from 1 to 11, and 13 is the length of the
    // text, the closing cp of the PLC.
    for (uint32_t cp : {1u, 3u, 5u, 7u, 9u, 11u, 13u})
        Add32(anchors, cp);
    for (uint32_t spid : {1025u, 1026u, 1027u, 1028u, 1029u, 1030u}) {
        QByteArray spa;
        Add32(spa, spid);
        for (int32_t value : {0, 0, 1440, 720})  // 72 by 36 points
            Add32(spa, uint32_t(value));
        // An anchor record has 26 bytes; the id and the rectangle take 20, and zeros fill the
        // rest.
        spa += QByteArray(26 - spa.size(), '\0');
        anchors += spa;
    }
    WordDocumentPlan plan = TextPlan(text);
    // The plan puts these bytes where the third store entry points.
    plan.documentTail = jpeg;
    // Part 40 holds the anchors, part 50 the store and the drawings. The byte before each drawing
    // tells whose it is, 0 for the body and 1 for the header text.
    plan.tableParts = {{40, anchors, {}},
                       {50, groupData + char(0) + drawing + char(1) + headerDrawing, {}}};
    const Imported imported = Import(plan);
    ASSERT_TRUE(imported.ok) << imported.log.join(u'\n').toStdString();
    // Shapes 1025 and 1027 show the PNG and 1028 the delayed JPEG. The others keep their bullet:
    // 1026 names the WMF, 1029 an entry that does not exist, and 1030 is found only in the
    // header's drawing.
    EXPECT_EQ(imported.shown(), u"a|b\u2022c|d|e\u2022f\u2022\n\n");
    const auto pictures = Knots(imported.document.get(), kKnotPicture);
    ASSERT_EQ(pictures.size(), 3u);
    // 72 points over 40 pixels, in thousandths, is 1800.
    EXPECT_EQ(pictures[0].second.half1, 72000 / kPictureWidth);
    EXPECT_EQ(pictures[2].second.half1, 72000 / 80) << "the delayed JPEG";
    // Both shapes name store entry 1, yet each must get an entry of its own in the document.
    EXPECT_NE(pictures[0].second.value, pictures[1].second.value) << "each shape stores its picture";
}

} // namespace Word97StructureTests
