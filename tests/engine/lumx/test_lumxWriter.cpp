#include "EngineTest.h"
#include "LumxDocuments.h"
#include "TestDocuments.h"

#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "BWXmlDecoder.h"
#include "bwBase64.h"
#include "properties/PropertyTable.h"
#include "document/document.h"
#include "properties/fontNames.h"
#include "lumx/lumxWriter.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "properties/property.h"
#include "styles/style.h"
#include "TestStyles.h"

#include <QDir>
#include <QTemporaryDir>

#include <vector>

namespace {

class LumxWriterTest : public StartedEngineTest
{
protected:
    void SetUp() override
    {
        StartedEngineTest::SetUp();
        EnsureLumxKeys();
    }
};

QString Lumx(LumaretDoc *document)
{
    QString error;
    const std::optional<QString> xml = LumxFromDoc(document, &error);
    EXPECT_TRUE(xml) << error.toStdString();
    return xml.value_or(QString());
}

void SetKink(LumaretDoc *document, int32_t cp, const KinkEntry &kink)
{
    const uint64_t index = document->knots->indexOfCp(cp);
    ASSERT_EQ(document->knots->cpAtIndex(index), cp);
    document->knots->replaceEntryAtIndex(index, &kink);
}

// The lines of the element that starts with the given text, through its end.
QString ElementText(const QString &xml, const QString &start, const QString &tag)
{
    const qsizetype at = xml.indexOf(start);
    if (at < 0)
        return QString();
    const QString end = QStringLiteral("</%1>").arg(tag);
    const qsizetype endAt = xml.indexOf(end, at);
    const qsizetype lineEnd = xml.indexOf(u'\n', at);
    if (xml.mid(at, lineEnd - at).endsWith(QLatin1String("/>")))
        return xml.mid(at, lineEnd - at);
    return endAt < 0 ? QString() : xml.mid(at, endAt + end.size() - at);
}

// The values of the run elements inside text, in order.
QStringList TextRuns(const QString &xml)
{
    std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::create(xml);
    QStringList runs;
    bool inText = false;
    while (decoder->getNextTag()) {
        if (decoder->xmlTag() == QLatin1String("text"))
            inText = decoder->startTag() && !decoder->endTag();
        else if (inText && decoder->xmlTag() == QLatin1String("run"))
            runs << decoder->value();
    }
    return runs;
}

} // namespace

// The two golden files were written by hand from the format's description.
TEST_F(LumxWriterTest, EmptyNoteMatchesGoldenFile)
{
    LumaretDocPtr document = NewLumaretDoc(kDocNote);
    EXPECT_EQ(Lumx(document.get()).toStdString(), FixtureText(QStringLiteral("empty_note.xml")).toStdString());
}

TEST_F(LumxWriterTest, FormattedNoteMatchesGoldenFile)
{
    LumaretDocPtr document = DocumentFromMarkup(u"Tick [checkbox] <bold> & \"it's\"\u000Cnext\n", kDocNote);
    LumaretDoc *doc = document.get();
    SetKink(doc, kBodyStart + 5, KinkEntry{kKnotCheckbox, kKinkSingle, kNoIndex, 1, 0, 0, 0});
    PropertyRecord plain;
    SetDefaultProperties(doc, kPropChar, &plain);
    PropertyRecord bold = plain;
    bold.props.charProps.bold = 1;
    SetCharRun(doc, kBodyStart + 7, bold);
    SetCharRun(doc, kBodyStart + 13, plain);
    PropertyRecord normal;
    SetDefaultProperties(doc, kPropPara, &normal);
    PropertyRecord centred = normal;
    centred.props.paraProps.horzAlign = 1;
    SetParaRun(doc, kBodyStart, centred);
    SetParaRun(doc, kBodyStart + 23, normal);
    ASSERT_TRUE(DocumentIsConsistent(doc));
    EXPECT_EQ(Lumx(doc).toStdString(), FixtureText(QStringLiteral("formatted_note.xml")).toStdString());
}

TEST_F(LumxWriterTest, LongStretchesAreSplitIntoRunsOfAMillionUnits)
{
    std::u16string body(2500000, u'a');
    body.back() = u'\n';
    LumaretDocPtr document = DocumentWithBody(body, {});
    const QStringList runs = TextRuns(Lumx(document.get()));
    std::vector<qsizetype> lengths;
    for (qsizetype i = runs.size() - 4; i < runs.size(); ++i)
        lengths.push_back(runs.at(i).size());
    EXPECT_EQ(lengths, (std::vector<qsizetype>{1000000, 1000000, 500000, 1}));
}

// Characters a run must give back unit for unit, and how they are written.
TEST_F(LumxWriterTest, RunTextKeepsEveryUnit)
{
    struct Case
    {
        std::u16string text;
        const char *written;
    };
    const Case cases[] = {
        {u"page\u000Cbreak", "page&#xC;break"},
        {u"column\u000Bbreak", "column&#xB;break"},
        {u"cr\rlf", "cr&#xD;lf"},
        {u"bell\u0007 del\u007F c1\u0085", "bell&#x7; del&#x7F; c1&#x85;"},
        {u"zero\u200Bwidth\u200D\u2060", "zero\u200Bwidth\u200D\u2060"},
        {u"tab\tkept", "tab\tkept"},
        {u"lone\xD800 high", "lone&#xD800; high"},
        {u"pair \U0001F600", "pair \U0001F600"},
        {u"not\uFFFEchar\uFFFF", "not&#xFFFE;char&#xFFFF;"},
        {u"<a href=\"x\">&'", "&lt;a href=&quot;x&quot;&gt;&amp;'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.text).toStdString());
        LumaretDocPtr document = DocumentWithBody(c.text + u"\n", {});
        const QString xml = Lumx(document.get());
        EXPECT_TRUE(xml.contains(QStringLiteral("<run>%1\n</run>").arg(QString::fromUtf8(c.written))));
        EXPECT_EQ(TextRuns(xml).at(TextRuns(xml).size() - 2), QString::fromStdU16String(c.text + u"\n"));
    }
}

// What each kind of knot writes, from its kink data.
TEST_F(LumxWriterTest, KnotsWriteTheirData)
{
    struct Case
    {
        const char *name;
        std::vector<TestKink> kinks;
        KinkEntry data;  // of the first kink
        int32_t offset;  // of the kink whose element is checked
        const char *expected;
    };
    const KinkEntry none{};
    const Case cases[] = {
        {"clear check box", {{0, kKnotCheckbox, kKinkSingle}}, {kKnotCheckbox, kKinkSingle, kNoIndex, 0, 0, 0, 0}, 0,
         "<knot cp=\"14\" type=\"checkbox\" kink=\"-\"></knot>"},
        {"checked check box", {{0, kKnotCheckbox, kKinkSingle}}, {kKnotCheckbox, kKinkSingle, kNoIndex, 1, 0, 0, 0}, 0,
         "<knot cp=\"14\" type=\"checkbox\" kink=\"-\">\n\t\t\t\t<value>1</value>\n\t\t\t</knot>"},
        {"magic divider", {{0, kKnotDivider, kKinkSingle}}, {kKnotDivider, kKinkSingle, kNoIndex, 10, 1, 0, 0}, 0,
         "<knot cp=\"14\" type=\"divider\" kink=\"-\">\n\t\t\t\t<div>theEnd</div>\n\t\t\t\t<magic>1</magic>\n\t\t\t</knot>"},
        {"unscaled picture", {{0, kKnotPicture, kKinkSingle}}, {kKnotPicture, kKinkSingle, kNoIndex, 0, 3, 1000, 0}, 0,
         "<knot cp=\"14\" type=\"pic\" kink=\"-\">\n\t\t\t\t<image>0</image>\n\t\t\t\t<align>vafull</align>\n\t\t\t</knot>"},
        {"scaled picture", {{0, kKnotPicture, kKinkSingle}}, {kKnotPicture, kKinkSingle, kNoIndex, 0, 2, 500, 40}, 0,
         "<knot cp=\"14\" type=\"pic\" kink=\"-\">\n\t\t\t\t<image>0</image>\n\t\t\t\t<align>vacenter</align>\n"
         "\t\t\t\t<zoom>500</zoom>\n\t\t\t\t<opacity>40</opacity>\n\t\t\t</knot>"},
        {"variable", {{0, kKnotVariable, kKinkSingle}}, {kKnotVariable, kKinkSingle, kNoIndex, 13, kNoIndex, 5, 0}, 0,
         "<knot cp=\"14\" type=\"var\" kink=\"-\">\n\t\t\t\t<type>time</type>\n\t\t\t\t<value>5</value>\n\t\t\t</knot>"},
        {"autonum", {{0, kKnotAutonum, kKinkSingle}}, {kKnotAutonum, kKinkSingle, kNoIndex, 18, 0, 0, 0}, 0,
         "<knot cp=\"14\" type=\"autonum\" kink=\"-\">\n\t\t\t\t<lev>2</lev>\n\t\t\t</knot>"},
        {"list end", {{0, kKnotList, kKinkStart, 4}, {2, kKnotList, kKinkEnd, 4}}, none, 2,
         "<knot cp=\"16\" type=\"list\" kink=\"end\"></knot>"},
        {"list start", {{0, kKnotList, kKinkStart, 4}, {2, kKnotList, kKinkEnd, 4}}, none, 0,
         "<knot cp=\"14\" type=\"list\" kink=\"beg\">\n\t\t\t\t<prop>4</prop>\n\t\t\t</knot>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = DocumentWithBody(u"x\nyz\n", c.kinks);
        LumaretDoc *doc = document.get();
        if (c.data.knotType != kKnotAny)
            SetKink(doc, kBodyStart, c.data);
        if (c.data.knotType == kKnotPicture)
            AddTestPicture(doc, SmallPng(0xFF0000FF), QStringLiteral("p"));
        const QString start = QStringLiteral("<knot cp=\"%1\"").arg(kBodyStart + c.offset);
        EXPECT_EQ(ElementText(Lumx(doc), start, QStringLiteral("knot")).toStdString(), c.expected);
    }
}

// A row's colour is written on its middle and end kinks, when it is visible.
TEST_F(LumxWriterTest, RowColoursAreWrittenWhenVisible)
{
    LumaretDocPtr document = DocumentFromMarkup(u"[table][row]|[/row][/table]");
    LumaretDoc *doc = document.get();
    SetKink(doc, kBodyStart + 2, {kKnotRow, kKinkMiddle, kNoIndex, Kolor{1, 2, 3, 50}.value(), 0, 0, 0});
    SetKink(doc, kBodyStart + 3, {kKnotRow, kKinkEnd, kNoIndex, Kolor{1, 2, 3, 0}.value(), 0, 0, 0});
    const QString xml = Lumx(doc);
    EXPECT_EQ(ElementText(xml, QStringLiteral("<knot cp=\"16\""), QStringLiteral("knot")).toStdString(),
              "<knot cp=\"16\" type=\"row\" kink=\"mid\">\n\t\t\t\t<color>{1, 2, 3, 50}</color>\n\t\t\t</knot>");
    EXPECT_EQ(ElementText(xml, QStringLiteral("<knot cp=\"17\""), QStringLiteral("knot")).toStdString(),
              "<knot cp=\"17\" type=\"row\" kink=\"end\"></knot>");
}

// A variable names its bookmark by the bookmark's position in the saved text.
TEST_F(LumxWriterTest, VariablesNameTheirBookmark)
{
    const QString guid = QStringLiteral("11111111-2222-4333-8444-555555555555");
    LumaretDocPtr document = DocumentWithBookmarkAndVariable(guid);
    LumaretDoc *doc = document.get();
    // The map holds a gone bookmark before the live one.
    const uint32_t gone = kNoIndex;
    const uint32_t live = 0;
    doc->bookmarkGuidMap->deleteAllEntries();
    doc->bookmarkGuidMap->addEntry(&gone, QStringLiteral("00000000-0000-4000-8000-000000000000"));
    doc->bookmarkGuidMap->addEntry(&live, guid);
    SetKink(doc, kBodyStart + kVariableOffset, {kKnotVariable, kKinkSingle, kNoIndex, 0, 1, 2, 0});
    EXPECT_TRUE(ElementText(Lumx(doc), QStringLiteral("<knot cp=\"55\""), QStringLiteral("knot"))
                    .contains(QLatin1String("<bookmark>0</bookmark>")));
}

TEST_F(LumxWriterTest, SavingTidiesRunsAndRenumbersFontsAndStyles)
{
    LumaretDocPtr document = DocumentWithBody(u"abcdef\n", {});
    LumaretDoc *doc = document.get();
    PropertyRecord fontB;
    SetDefaultProperties(doc, kPropChar, &fontB);
    fontB.props.charProps.fontIndex = uint16_t(IndexOfFont(QStringLiteral("Writer Font B")));
    PropertyRecord fontA = fontB;
    fontA.props.charProps.fontIndex = uint16_t(IndexOfFont(QStringLiteral("Writer Font A")));
    // B comes first in the global list and in the text; the order of the text wins.
    SetCharRun(doc, 0, fontB);
    SetCharRun(doc, kBodyStart + 2, fontB);  // repeats its neighbour
    SetCharRun(doc, kBodyStart + 4, fontA);

    const uint32_t first = AddParagraphStyle(doc, QStringLiteral("First"));
    const uint32_t second = AddParagraphStyle(doc, QStringLiteral("Second"), LeftIndented(12700));
    const uint32_t third =
        AddParagraphStyle(doc, QStringLiteral("Third"), LeftIndented(25400), second, first);
    ASSERT_TRUE(DeleteStyle(doc, first));
    (void)third;

    const QString xml = Lumx(doc);
    EXPECT_EQ(TableCps(doc->charRuns), (std::vector<int32_t>{0, kBodyStart + 4, doc->documentLength}));
    EXPECT_TRUE(xml.contains(QLatin1String("<fonts>\n\t\t\t<font>Writer Font B</font>\n\t\t\t<font>Writer Font A</font>\n")));
    const qsizetype charStart = xml.indexOf(QLatin1String("<char>\n"));
    const qsizetype charEnd = xml.indexOf(QLatin1String("</char>"), charStart);
    EXPECT_EQ(xml.mid(charStart, charEnd - charStart).count(QLatin1String("<run>")), 2);
    EXPECT_TRUE(xml.contains(QLatin1String("<style id=\"1\" name=\"Second\" type=\"para\">")));
    EXPECT_TRUE(xml.contains(QLatin1String("<style id=\"2\" name=\"Third\" type=\"para\">\n\t\t\t\t<base>1</base>")));
    EXPECT_FALSE(xml.contains(QLatin1String("name=\"First\"")));
}

TEST_F(LumxWriterTest, ParagraphPrefixOfFourUnitsIsWrittenAsEightBytes)
{
    LumaretDocPtr document = DocumentWithBody(u"x\n", {});
    LumaretDoc *doc = document.get();
    PropertyRecord paragraph;
    SetDefaultProperties(doc, kPropPara, &paragraph);
    paragraph.props.paraProps.prefix[0] = 4;
    const char16_t units[] = u"ABCD";
    std::memcpy(paragraph.props.paraProps.prefix + 1, units, 8);
    SetParaRun(doc, 0, paragraph);
    // "A\0B\0C\0D\0" in Base64.
    EXPECT_TRUE(Lumx(doc).contains(QLatin1String("<prefix>QQBCAEMARAA=</prefix>")));
}

TEST_F(LumxWriterTest, PicturesAreEmbeddedOrReferenced)
{
    LumaretDocPtr document = DocumentFromMarkup(u"[picture][picture]\n");
    LumaretDoc *doc = document.get();
    const QByteArray png = SmallPng(0xFF00FF00);
    AddTestPicture(doc, png, QStringLiteral("Logo"));
    AddTestPicture(doc, png, QString());
    auto *resource = static_cast<PictureEntry *>(doc->pictureInfos->entryAtIndex(0));
    resource->source = 1;
    SetKink(doc, kBodyStart + 1, {kKnotPicture, kKinkSingle, kNoIndex, 1, 0, 0, 0});

    const QString referenced = Lumx(doc);
    EXPECT_TRUE(referenced.contains(QLatin1String("<image source=\"resource\" id=\"0\">Logo</image>")));

    doc->forcePicturesLocal = 1;
    const QString local = Lumx(doc);
    const QString base64 = *NewBase64StringFromData(png);
    EXPECT_TRUE(local.contains(QStringLiteral("<image source=\"embed\" type=\"png\" res=\"Logo\" id=\"0\">%1</image>").arg(base64)));
    EXPECT_TRUE(local.contains(QStringLiteral("<image source=\"embed\" type=\"png\" id=\"1\">%1</image>").arg(base64)));
    // The unnamed picture got a name of its own.
    PictureEntry second;
    doc->pictureInfos->getEntry(&second, 1);
    EXPECT_EQ(ObjectText(second.name).size(), 36);
}

TEST_F(LumxWriterTest, PackagePicturesStayInsideTheirFolder)
{
    QTemporaryDir folder;
    LumaretDocPtr document = DocumentFromMarkup(u"[picture]\n");
    LumaretDoc *doc = document.get();
    AddTestPicture(doc, SmallPng(0xFF123456), QStringLiteral("../../escaped"));
    const QString path = folder.filePath(QStringLiteral("pictures.HFscrivo"));
    QString error;
    ASSERT_TRUE(SaveToNativeFile(doc, path, &error)) << error.toStdString();
    EXPECT_EQ(QDir(path + QStringLiteral("/Images")).entryList(QDir::Files), QStringList{QStringLiteral("escaped.png")});
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("escaped.png"))));
}
