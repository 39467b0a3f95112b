#include "EngineTest.h"
#include "RtfDocuments.h"
#include "TestDocuments.h"

#include "document/document.h"
#include "knots/knot.h"
#include "lists/list.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"

#include "BWArrayString.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace RtfListsTests {

namespace {

using namespace std::string_literals;
using RtfListsTest = EngineTest;

// The list table of lists of the given words and levels, which paragraphs
// name as ls 1, 2 and so on.
QByteArray Lists(const std::vector<QByteArray> &lists)
{
    QByteArray table = "{\\*\\listtable";
    QByteArray overrides = "{\\*\\listoverridetable";
    for (size_t i = 0; i < lists.size(); ++i) {
        const QByteArray id = "\\listid" + QByteArray::number(qsizetype(7 + i));
        table += "{\\list" + lists[i] + id + "}";
        overrides += "{\\listoverride" + id + "\\listoverridecount0\\ls" + QByteArray::number(qsizetype(i + 1)) + "}";
    }
    return table + "}" + overrides + "}";
}

// The list table of one list of the given levels, which paragraphs name as ls 1.
QByteArray OneList(const QByteArray &levels, const QByteArray &listWords = {})
{
    return Lists({listWords + levels});
}

QByteArray Rtf(const QByteArray &declarations, const QByteArray &body)
{
    return "{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}" + declarations + body + "}";
}

// The list record of the list knot the body starts with.
bool FirstList(LumaretDoc *document, KnotInfo *knot, ListProperties *list)
{
    const int32_t first = KnotLimitCp(document, 0);
    PropertyRecord record{};
    if (!CpIsWithinKnot(document, first + 1, kKnotList, nullptr, false) || !FetchList(document, first + 1, knot, &record))
        return false;
    *list = record.props.listProps;
    return true;
}

bool SameMarker(const ListMarker &a, const ListMarker &b)
{
    return a.markerType == b.markerType && a.numberFormat == b.numberFormat && a.prefix == b.prefix
           && a.suffix == b.suffix;
}

QString StyleNameAt(LumaretDoc *document, int32_t cp)
{
    PropertyRecord record;
    FetchParaProps(document, nullptr, cp, nullptr, &record);
    return document->styles->stringAtIndex(record.props.paraProps.styleIndex);
}

// The body's text with list kinks shown as "[" and "]".
std::u16string ShownWithKinks(LumaretDoc *document, const std::u16string &text)
{
    std::u16string shown;
    const int32_t first = KnotLimitCp(document, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        KinkEntry kink{};
        if (KinkEntryAtCp(document, first + int32_t(i), &kink))
            shown += kink.kinkRole == kKinkStart ? u'[' : u']';
        else
            shown += text[i];
    }
    return shown;
}

constexpr int32_t kCharacter = 1;
constexpr int32_t kCheckbox = 2;
constexpr int32_t kNumber = 3;

} // namespace

// A level's kind, number format, marker and suffix come from levelnfc, its
// level text and level numbers; a text that names no marker gives a bullet
// (an empty one shows none: LevelsWithoutMarkerJoinNoList).
TEST_F(RtfListsTest, LevelTextGivesTheMarker)
{
    const struct
    {
        const char *name;
        QByteArray level;
        ListMarker marker;
    } cases[] = {
        {"a bullet of a Unicode character", "\\levelnfc23{\\leveltext\\uc1\\'01\\u8226 ?;}{\\levelnumbers;}",
         {kCharacter, 0, 0x2022, 0}},
        {"a number and a full stop", "\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}", {kNumber, 0, 0, '.'}},
        {"a number without level numbers", "\\levelnfc4{\\leveltext\\'02\\'00);}", {kNumber, 4, 0, ')'}},
        {"a character before the number", "\\levelnfc0{\\leveltext\\'03(\\'00);}{\\levelnumbers\\'02;}",
         {kNumber, 0, '(', ')'}},
        // With the levels above in the text, one unit before the number is
        // their suffix; two are their suffix and the prefix.
        {"the levels above before the number",
         "\\levelnfc0{\\leveltext\\levelprepend\\'04\\'00.\\'00.;}{\\levelnumbers\\'01\\'03;}", {kNumber, 0, 0, '.'}},
        {"the levels above and a prefix",
         "\\levelnfc0{\\leveltext\\levelprepend\\'06(\\'00)(\\'00);}{\\levelnumbers\\'02\\'05;}",
         {kNumber, 0, '(', ')'}},
        {"the marker where the numbers stand", "\\levelnfc0{\\leveltext\\'02#\\'00;}{\\levelnumbers\\'01;}",
         {kNumber, 0, '#', 0}},
        {"levelnfc 6 and 7 change places", "\\levelnfc6{\\leveltext\\'01\\'00;}", {kNumber, 7, 0, 0}},
        {"levelnfc 7", "\\levelnfc7{\\leveltext\\'01\\'00;}", {kNumber, 6, 0, 0}},
        {"a levelnfc of no format is decimal", "\\levelnfc60{\\leveltext\\'01\\'00;}", {kNumber, 0, 0, 0}},
        {"a private number format", "\\levelnfc0\\lumrnhex{\\leveltext\\'01\\'00;}", {kNumber, 9, 0, 0}},
        {"a check box", "\\lumrcheck{\\leveltext\\'01\\u9633 ?;}", {kCheckbox, 0, 9633, 0}},
        {"a bullet of its own character", "\\levelnfc23{\\leveltext\\'01o;}", {kCharacter, 0, 'o', 0}},
        // The level text holds units as they are, not decoded from a code page.
        {"a hexadecimal marker is one unit", "\\levelnfc23{\\leveltext\\'01\\'b7;}", {kCharacter, 0, 0xB7, 0}},
        {"a bullet whose text names no marker", "\\levelnfc23{\\leveltext\\'01\\'00;}", {kCharacter, 0, 0x2022, 0}},
        {"no level text", "\\levelnfc0{\\levelnumbers\\'01;}", {kCharacter, 0, 0x2022, 0}},
        {"a level text longer than its length", "\\levelnfc0{\\leveltext\\'01ab;}", {kCharacter, 0, 0x2022, 0}},
        {"level numbers beyond the text", "\\levelnfc0{\\leveltext\\'01\\'00;}{\\levelnumbers\\'05;}",
         {kCharacter, 0, 0x2022, 0}},
        {"level numbers ending in 0", "\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'00;}",
         {kCharacter, 0, 0x2022, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = NewLumaretDoc(kDocMove);
        const RtfReading reading =
            ReadRtfInto(document.get(), Rtf(OneList("{\\listlevel" + c.level + "}"), "\\pard\\ls1 a\\par"));
        EXPECT_TRUE(reading.ok) << reading.message.toStdString();
        KnotInfo knot{};
        ListProperties list{};
        ASSERT_TRUE(FirstList(document.get(), &knot, &list));
        const ListMarker &got = list.markers[0];
        EXPECT_TRUE(SameMarker(got, c.marker))
            << got.markerType << " " << got.numberFormat << " " << got.prefix << " " << got.suffix;
    }
}

// The list's own words: indent, levels shown, trailing repeats and levels past nine.
TEST_F(RtfListsTest, ListWordsShapeTheRecord)
{
    const QByteArray bullet = "{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}";
    const QByteArray number = "{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}";
    QByteArray ten;
    for (int i = 0; i < 10; ++i)
        ten += i == 9 ? bullet : number;

    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    ASSERT_TRUE(ReadRtfInto(document.get(),
                            Rtf(OneList(number + bullet + bullet + bullet, "\\lumrlstall\\lumrlstleft"), "\\ls1 a\\par"))
                    .ok);
    KnotInfo knot{};
    ListProperties list{};
    ASSERT_TRUE(FirstList(document.get(), &knot, &list));
    EXPECT_EQ(list.showAllLevels, 1);
    EXPECT_EQ(list.flushLeft, 1);
    EXPECT_EQ(list.indent, 228600);  // 360 twips
    EXPECT_EQ(list.markers[0].markerType, kNumber);
    EXPECT_EQ(list.markers[1].prefix, 0x2022);
    // The bullets after the second repeat it.
    EXPECT_EQ(list.markers[2].markerType, 0);
    EXPECT_EQ(list.markers[3].markerType, 0);

    document = NewLumaretDoc(kDocMove);
    ASSERT_TRUE(ReadRtfInto(document.get(), Rtf(OneList(ten), "\\ls1 a\\par")).ok);
    ASSERT_TRUE(FirstList(document.get(), &knot, &list));
    // Nine numbered levels: the tenth, a bullet, is past them; repeats of the first go.
    EXPECT_EQ(list.markers[0].markerType, kNumber);
    for (int level = 1; level < kListLevels; ++level)
        EXPECT_EQ(list.markers[level].markerType, 0) << level;
}

// Paragraphs name lists by the override table's ls numbers, not by listid.
TEST_F(RtfListsTest, OverridesMapLsToLists)
{
    const QByteArray table = "{\\*\\listtable"
                             "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01*;}}\\listid10}"
                             "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01+;}}\\listid20}}"
                             "{\\*\\listoverridetable{\\listoverride\\listid10\\ls2}{\\listoverride\\listid20\\ls1}}";
    const struct
    {
        const char *name;
        QByteArray body;
        char16_t marker;  // 0: no list
    } cases[] = {
        {"ls 1 names listid 20", "\\pard\\ls1 a\\par", u'+'},
        {"ls 2 names listid 10", "\\pard\\ls2 a\\par", u'*'},
        {"an ls no override names", "\\pard\\ls3 a\\par", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = NewLumaretDoc(kDocMove);
        const RtfReading reading = ReadRtfInto(document.get(), Rtf(table, c.body));
        EXPECT_TRUE(reading.ok);
        KnotInfo knot{};
        ListProperties list{};
        if (c.marker == 0) {
            EXPECT_FALSE(FirstList(document.get(), &knot, &list));
            EXPECT_EQ(reading.text, u"a\n");
        } else {
            ASSERT_TRUE(FirstList(document.get(), &knot, &list));
            EXPECT_EQ(list.markers[0].prefix, c.marker);
        }
    }
}

// The paragraphs of a list go into one knot, each with the style of its
// level; a pard paragraph ends the list, and the knot keeps no empty paragraph.
TEST_F(RtfListsTest, ListParagraphsGoIntoOneKnot)
{
    const QByteArray table = OneList("{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
                                     "{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}}");
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    const RtfReading reading = ReadRtfInto(
        document.get(), Rtf(table, "\\pard\\ls1\\ilvl0 {\\listtext 1.\\tab}one\\par"
                                   "\\pard\\ls1\\ilvl1 {\\listtext a.\\tab}two\\par"
                                   "\\pard\\ls1\\ilvl0 {\\listtext 2.\\tab}three\\par"
                                   "\\pard four\\par"));
    ASSERT_TRUE(reading.ok) << reading.message.toStdString();
    KnotInfo knot{};
    ListProperties list{};
    ASSERT_TRUE(FirstList(document.get(), &knot, &list));
    const int32_t first = KnotLimitCp(document.get(), 0);
    EXPECT_EQ(knot.firstCp, first);
    // Start kink, the three items, end kink, then the paragraph after the list.
    const std::u16string text = reading.text;
    ASSERT_EQ(text.size(), 1 + 14 + 1 + 5u);
    EXPECT_EQ(text.substr(1, 14), u"one\ntwo\nthree\n");
    EXPECT_EQ(text.substr(16), u"four\n");
    EXPECT_EQ(knot.limitCp, first + 16);
    EXPECT_EQ(StyleNameAt(document.get(), first + 1), "list 1");
    EXPECT_EQ(StyleNameAt(document.get(), first + 5), "list 2");
    EXPECT_EQ(StyleNameAt(document.get(), first + 9), "list 1");
    EXPECT_EQ(StyleNameAt(document.get(), first + 16), "Normal");
}

// Text before a list paragraph ends its paragraph there; a second list
// closes the first; lumrlistend closes a list.
TEST_F(RtfListsTest, ListsOpenAndClose)
{
    const QByteArray two = "{\\*\\listtable"
                           "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01*;}}\\listid10}"
                           "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01+;}}\\listid20}}"
                           "{\\*\\listoverridetable{\\listoverride\\listid10\\ls1}{\\listoverride\\listid20\\ls2}}";
    const struct
    {
        const char *name;
        QByteArray body;
        std::u16string text;  // kinks as "[" and "]"
    } cases[] = {
        {"text before ls in the same paragraph", "before\\ls1 a\\par\\pard after", u"before\n[a\n]after\n"},
        {"a second list", "\\ls1 a\\par\\pard\\ls2 b\\par\\pard c", u"[a\n][b\n]c\n"},
        {"lumrlistend", "\\ls1 a\\par\\lumrlistend b", u"[a\n]b\n"},
        {"the list at the end", "\\pard\\ls1 a\\par b\\par", u"[a\nb\n]\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = NewLumaretDoc(kDocMove);
        const RtfReading reading = ReadRtfInto(document.get(), Rtf(two, c.body));
        EXPECT_TRUE(reading.ok) << reading.message.toStdString();
        EXPECT_EQ(ShownWithKinks(document.get(), reading.text), c.text);
    }
}

// A level whose text is empty shows no marker: a paragraph at that level
// (headings outlined without numbers) keeps its style and joins no list,
// whether ilvl comes before or after ls. List 1 shows no marker on its first
// level, list 2 none on its second.
TEST_F(RtfListsTest, LevelsWithoutMarkerJoinNoList)
{
    const QByteArray withoutMarker = "{\\listlevel\\levelnfc255{\\leveltext\\'00;}{\\levelnumbers;}}";
    const QByteArray withMarker = "{\\listlevel\\levelnfc23{\\leveltext\\'01*;}{\\levelnumbers;}}";
    const QByteArray declarations = "{\\stylesheet{\\s0 Normal;}{\\s1\\fs36 Heading 1;}}"
                                    + Lists({withoutMarker + withMarker, withMarker + withoutMarker});
    const struct
    {
        const char *name;
        QByteArray body;
        std::u16string text;  // kinks as "[" and "]"
        const char *firstStyle;
    } cases[] = {
        {"ls alone", "\\pard\\s1\\ls1 Head\\par\\pard after", u"Head\nafter\n", "Heading 1"},
        {"ilvl before ls", "\\pard\\s1\\ilvl0\\ls1 Head\\par\\pard after", u"Head\nafter\n", "Heading 1"},
        {"ilvl of a marker before ls", "\\pard\\ilvl1\\ls1 a\\par\\pard b", u"[a\n]b\n", "list 2"},
        {"ilvl of a marker after ls", "\\pard\\ls1\\ilvl1 a\\par\\pard b", u"[a\n]b\n", "list 2"},
        {"a heading between items", "\\pard\\ilvl1\\ls1 a\\par\\pard\\s1\\ls1 H\\par\\pard\\ilvl1\\ls1 b\\par",
         u"[a\n]H\n[b\n]\n", "list 2"},
        {"ilvl without marker after ls", "\\pard\\s1\\ls2\\ilvl1 Head\\par\\pard after", u"Head\nafter\n",
         "Heading 1"},
        {"ilvl without marker after ls, between items",
         "\\pard\\ls2 a\\par\\pard\\s1\\ls2\\ilvl1 H\\par\\pard\\ls2 b\\par", u"[a\n]H\n[b\n]\n", "list 1"},
        {"ilvl without marker after ls, then one with", "\\pard\\ls2\\ilvl1\\ilvl0 a\\par\\pard b", u"[a\n]b\n",
         "list 1"},
        {"ilvl without marker after the item's text", "\\pard\\ls2 a\\ilvl1 b\\par\\pard c", u"[ab\n]c\n", "list 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = NewLumaretDoc(kDocMove);
        const RtfReading reading = ReadRtfInto(document.get(), Rtf(declarations, c.body));
        ASSERT_TRUE(reading.ok) << reading.message.toStdString();
        EXPECT_EQ(ShownWithKinks(document.get(), reading.text), c.text);
        const int32_t firstText = KnotLimitCp(document.get(), 0) + (c.text.front() == u'[' ? 1 : 0);
        EXPECT_EQ(StyleNameAt(document.get(), firstText), c.firstStyle);
        EXPECT_TRUE(DocumentIsConsistent(document.get()));
    }
}

// A list with a style name other than Normal brings a style of its own.
TEST_F(RtfListsTest, ListStyleNameMakesAStyle)
{
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    ASSERT_TRUE(ReadRtfInto(document.get(),
                            Rtf(OneList("{\\listlevel\\levelnfc23{\\leveltext\\'01*;}}", "{\\liststylename Outline;}"),
                                "\\ls1 a\\par"))
                    .ok);
    KnotInfo knot{};
    ListProperties list{};
    ASSERT_TRUE(FirstList(document.get(), &knot, &list));
    ASSERT_NE(list.styleIndex, 0);
    EXPECT_EQ(document->styles->stringAtIndex(list.styleIndex), "Outline");
}

// Broken list tables make the input malformed: a clip document takes none of
// it, a note's document reads its text again.
TEST_F(RtfListsTest, BrokenListTablesAreMalformed)
{
    const struct
    {
        const char *name;
        QByteArray declarations;
    } cases[] = {
        {"a list without listid", "{\\*\\listtable{\\list{\\listlevel\\levelnfc23}}}"},
        {"text in the list table", "{\\*\\listtable stray{\\list\\listid1}}"},
        {"text in an override", "{\\*\\listoverridetable{\\listoverride\\listid1 stray\\ls1}}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr clip = NewLumaretDoc(kDocClip);
        const RtfReading clipReading = ReadRtfInto(clip.get(), Rtf(c.declarations, "\\ls1 a\\par"));
        EXPECT_FALSE(clipReading.ok);
        EXPECT_EQ(clipReading.message, MalformedMessage());
        LumaretDocPtr note = NewLumaretDoc(kDocMove);
        EXPECT_EQ(ReadRtfInto(note.get(), Rtf(c.declarations, "\\ls1 a\\par")).text.substr(0, 2), u"a\n");
    }
}

} // namespace RtfListsTests
