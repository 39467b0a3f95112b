#include "EngineTest.h"
#include "LogCapture.h"
#include "LumxDocuments.h"
#include "TestDocuments.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "properties/PropertyTable.h"
#include "document/document.h"
#include "properties/fontNames.h"
#include "knots/knot.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "lumx/lumxReader.h"
#include "lumx/lumxWriter.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "styles/style.h"
#include "document/textFetch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace LumxReaderTests {

namespace {

const QString kDamaged = QString::fromLatin1(kDocumentDamagedMessage);

class LumxReaderTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        EnsureLumxKeys();
    }

    // A whole document with a picture, a variable and a bold run.
    QString sampleXml()
    {
        LumaretDocPtr document = DocumentFromMarkup(u"[picture][variable]b\nxy\n");
        LumaretDoc *doc = document.get();
        AddTestPicture(doc, SmallPng(0xFF336699), QStringLiteral("sample"));
        PropertyRecord bold;
        SetDefaultProperties(doc, kPropChar, &bold);
        bold.props.charProps.bold = 1;
        SetCharRun(doc, kBodyStart + 2, bold);
        QString error;
        return ExtractV2Xml(doc, nullptr, &error).value_or(QString());
    }

    bool read(const QString &xml, QString *error)
    {
        document = NewLumaretDoc(kDocClip);
        error->clear();
        return ImportLumx(document.get(), xml, LumxOrigin::kStored, error);
    }

    QString writeFile(const QString &name, const QString &text)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }

    QTemporaryDir folder;
    LumaretDocPtr document;
};

QString Replaced(QString text, const QString &from, const QString &to)
{
    EXPECT_TRUE(text.contains(from)) << from.toStdString();
    const qsizetype at = text.indexOf(from);
    return text.replace(at, from.size(), to);
}

} // namespace

TEST_F(LumxReaderTest, SampleReadsBack)
{
    const QString xml = sampleXml();
    QString error;
    ASSERT_TRUE(read(xml, &error)) << error.toStdString();
    EXPECT_TRUE(DocumentIsConsistent(document.get()));
    EXPECT_EQ(document->pictureInfos->count(), 1u);
}

// Damage anywhere in the cross-references is refused as damage, with no
// other harm done.
TEST_F(LumxReaderTest, DamagedReferencesAreRefused)
{
    struct Case
    {
        const char *name;
        QString from;
        QString to;
    };
    const Case cases[] = {
        {"knots out of order", "<knot cp=\"14\" type=\"pic\"", "<knot cp=\"16\" type=\"pic\""},
        {"knot on a plain character", "<knot cp=\"15\" type=\"var\"", "<knot cp=\"16\" type=\"var\""},
        {"knot past the end", "<knot cp=\"15\" type=\"var\"", "<knot cp=\"999\" type=\"var\""},
        {"knot before the start", "<knot cp=\"15\" type=\"var\"", "<knot cp=\"-5\" type=\"var\""},
        {"kink character without a knot",
         "<knot cp=\"15\" type=\"var\" kink=\"-\">\n\t\t\t\t<type>bookref</type>\n\t\t\t\t<value>0</value>\n\t\t\t</knot>\n",
         ""},
        {"atomic knot with a start kink", "type=\"pic\" kink=\"-\"", "type=\"pic\" kink=\"beg\""},
        {"end kink without a start", "type=\"var\" kink=\"-\"", "type=\"link\" kink=\"end\""},
        {"knot naming a missing record", "<image>0</image>\n\t\t\t\t<align>", "<prop>77</prop>\n\t\t\t\t<image>0</image>\n\t\t\t\t<align>"},
        {"picture index out of range", "<image>0</image>\n\t\t\t\t<align>", "<image>5</image>\n\t\t\t\t<align>"},
        {"variable naming a missing bookmark", "<type>bookref</type>", "<type>bookref</type>\n<bookmark>3</bookmark>"},
        {"run naming a missing record", "<char>\n\t\t\t<run>0,2</run>", "<char>\n\t\t\t<run>0,99</run>"},
        {"character run naming a paragraph record", "<char>\n\t\t\t<run>0,2</run>", "<char>\n\t\t\t<run>0,1</run>"},
        {"runs not starting at 0", "<para>\n\t\t\t<run>0,1</run>", "<para>\n\t\t\t<run>3,1</run>"},
        {"runs out of order", "<char>\n\t\t\t<run>0,2</run>", "<char>\n\t\t\t<run>0,2</run>\n<run>30,2</run>"},
        {"run past the end", "<para>\n\t\t\t<run>0,1</run>", "<para>\n\t\t\t<run>0,1</run><run>400,1</run>"},
        {"style naming a missing record", "<prop>1</prop>\n\t\t\t\t<char>2</char>", "<prop>41</prop>\n\t\t\t\t<char>2</char>"},
        {"style naming a record of another kind", "<prop>1</prop>\n\t\t\t\t<char>2</char>", "<prop>1</prop>\n\t\t\t\t<char>1</char>"},
        {"style based on a missing style", "type=\"para\">\n", "type=\"para\">\n<base>7</base>\n"},
        {"style of no kind", "name=\"Normal\" type=\"para\"", "name=\"Normal\" type=\"doc\""},
        {"no styles",
         "<style id=\"0\" name=\"Normal\" type=\"para\">\n\t\t\t\t<prop>1</prop>\n\t\t\t\t<char>2</char>\n\t\t\t</style>\n",
         ""},
        {"normal list naming a table record", "<normal_list>4</normal_list>", "<normal_list>3</normal_list>"},
        {"normal table out of range", "<normal_table>3</normal_table>", "<normal_table>300</normal_table>"},
        {"background picture out of range", "<docprop>", "<docprop>\n<image>6</image>"},
        {"record naming a missing style", "<prop id=\"1\" type=\"para\">", "<prop id=\"1\" type=\"para\"><style>12</style>"},
        {"empty text", "<length>21,22</length>", "<length>0,0</length>"},
        {"text not ending a paragraph", "\n</run>\n\t</text>", "x</run>\n\t</text>"},
        {"other root", "<lumaret>", "<other>"},
        // Knots keep the kinks their type has, and the text begins with its chapter.
        {"chapter with a story too few",
         "<knot cp=\"11\" type=\"chapter\" kink=\"mid\"></knot>\n\t\t\t<knot cp=\"13\" type=\"chapter\" kink=\"end\"></knot>",
         "<knot cp=\"11\" type=\"chapter\" kink=\"end\"></knot>\n\t\t\t<knot cp=\"13\" type=\"checkbox\" kink=\"-\"></knot>"},
        {"record of another kind than its runs", "<prop id=\"1\" type=\"para\">", "<prop id=\"1\" type=\"\" >"},
    };
    const QString xml = sampleXml();
    ASSERT_TRUE(xml.contains(QLatin1String("<length>21,22</length>")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(read(Replaced(xml, c.from, c.to), &error));
        EXPECT_EQ(error.toStdString(), kDamaged.toStdString());
    }
    {
        SCOPED_TRACE("the initial chapter made another knot");
        QString error;
        QString other = xml;
        EXPECT_FALSE(read(other.replace(QLatin1String("type=\"chapter\""), QLatin1String("type=\"table\"")), &error));
        EXPECT_EQ(error, kDamaged);
    }
}

TEST_F(LumxReaderTest, BrokenXmlIsRefusedWithTheDecodersReason)
{
    const QString xml = sampleXml();
    QString error;
    EXPECT_FALSE(read(xml.left(xml.size() / 2), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(read(QStringLiteral("not xml at all"), &error));
    EXPECT_EQ(error, kDamaged);
}

// Every refusal says why: damage, where the system gave no reason.
TEST_F(LumxReaderTest, RefusalsSayTheDocumentIsDamaged)
{
    struct Case
    {
        const char *name;
        QString from;
        QString to;
        const char *assertion;
    };
    const Case cases[] = {
        {"text of the wrong length", QStringLiteral("<length>21,22</length>"), QStringLiteral("<length>24,25</length>"),
         "Text is wrong length"},
        {"a bad number pair", QStringLiteral("<run>0,2</run>"), QStringLiteral("<run>0,2,3</run>"), "Bad number pair"},
        {"an images child that is no image", QStringLiteral("<images>"), QStringLiteral("<images><other/>"), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        QString error;
        EXPECT_FALSE(read(Replaced(sampleXml(), c.from, c.to), &error));
        EXPECT_EQ(error, kDamaged);
        if (c.assertion) {
            EXPECT_TRUE(capture.hasAssertion(QString::fromLatin1(c.assertion)));
        }
    }

    // A package part without its version.
    LumaretDocPtr sample = GeneratedDocument(5);
    const QString path = folder.filePath(QStringLiteral("no version.HFscrivo"));
    QString error;
    ASSERT_TRUE(SaveToNativeFile(sample.get(), path, &error));
    QFile in(path + QStringLiteral("/format.xml"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QString format = QString::fromUtf8(in.readAll());
    in.close();
    writeFile(QStringLiteral("no version.HFscrivo/format.xml"), Replaced(format, QStringLiteral("<ver>2</ver>"), QString()));
    LumaretDocPtr read = NewLumaretDoc(kDocClip);
    EXPECT_FALSE(ReadNativeFile(read.get(), path, &error));
    EXPECT_EQ(error, kDamaged);
}

TEST_F(LumxReaderTest, LaterVersionsAreRefused)
{
    const QString xml = sampleXml();
    QString error;
    EXPECT_FALSE(read(Replaced(xml, QStringLiteral("<ver>2</ver>"), QStringLiteral("<ver>3</ver>")), &error));
    EXPECT_EQ(error.toStdString(), kLaterVersionMessage);
    EXPECT_TRUE(read(Replaced(xml, QStringLiteral("<subver>2</subver>"), QStringLiteral("<subver>9</subver>")), &error))
        << error.toStdString();

    for (const char *part : {"structure.xml", "format.xml"}) {
        SCOPED_TRACE(part);
        LumaretDocPtr sample = GeneratedDocument(7);
        const QString path = folder.filePath(QStringLiteral("later %1.HFscrivo").arg(part));
        ASSERT_TRUE(SaveToNativeFile(sample.get(), path, &error));
        const QString file = path + u'/' + QLatin1String(part);
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(in.readAll());
        in.close();
        writeFile(QStringLiteral("later %1.HFscrivo/%1").arg(part),
                  Replaced(text, QStringLiteral("<ver>2</ver>"), QStringLiteral("<ver>3</ver>")));
        LumaretDocPtr read = NewLumaretDoc(kDocClip);
        EXPECT_FALSE(ReadNativeFile(read.get(), path, &error));
        EXPECT_EQ(error.toStdString(), kLaterVersionMessage);
    }
}

// A knot of no known type becomes a space when a file is read, and stays when
// a note's text is imported.
TEST_F(LumxReaderTest, UnknownKnotsAreRepairedInFiles)
{
    const QString xml = Replaced(sampleXml(), QStringLiteral("type=\"var\""), QStringLiteral("type=\"future\""));
    QString error;
    ASSERT_TRUE(read(xml, &error)) << error.toStdString();
    KinkEntry kink;
    EXPECT_TRUE(KinkEntryAtCp(document.get(), kBodyStart + 1, &kink));

    const QString path = writeFile(QStringLiteral("note.HFscrivo2"), xml);
    LumaretDocPtr file = NewLumaretDoc(kDocClip);
    ASSERT_TRUE(ReadNativeFile(file.get(), path, &error)) << error.toStdString();
    EXPECT_FALSE(KinkEntryAtCp(file.get(), kBodyStart + 1, &kink));
    EXPECT_EQ(CharacterAtCp(file.get(), kBodyStart + 1), u' ');
    EXPECT_TRUE(DocumentIsConsistent(file.get()));
}

TEST_F(LumxReaderTest, LenientReadingFollowsTheFormat)
{
    const QString xml = sampleXml();
    QString error;
    {
        SCOPED_TRACE("the first style is always Normal's built-in id");
        ASSERT_TRUE(read(Replaced(xml, QStringLiteral("name=\"Normal\""), QStringLiteral("name=\"Normal\" bin=\"7\"")), &error));
        EXPECT_EQ(StyleEntryAt(document.get(), 0).styleId, 0u);
    }
    {
        SCOPED_TRACE("a font past the list is the first font");
        QString fonts = Replaced(xml, QStringLiteral("<font>Helvetica</font>"),
                                 QStringLiteral("<font>Reader One</font><font>Reader Two</font><font>Reader Three</font>"));
        fonts = Replaced(fonts, QStringLiteral("<prop id=\"2\" type=\"char\">"),
                         QStringLiteral("<prop id=\"2\" type=\"char\"><font>5</font>"));
        LogCapture capture;
        ASSERT_TRUE(read(fonts, &error)) << error.toStdString();
        EXPECT_TRUE(capture.hasAssertion(QStringLiteral("Bad font number")));
        EXPECT_EQ(document->properties->recordAt(2).props.charProps.fontIndex,
                  IndexOfFont(QStringLiteral("Reader One")));
    }
    {
        SCOPED_TRACE("a user length past the text is cut back");
        LogCapture capture;
        ASSERT_TRUE(read(Replaced(xml, QStringLiteral("<length>21,22</length>"), QStringLiteral("<length>22,22</length>")), &error));
        EXPECT_TRUE(capture.hasAssertion(QStringLiteral("Bad length")));
        EXPECT_EQ(document->userLength, 21);
    }
    {
        SCOPED_TRACE("a document without a normal list gets the default one");
        ASSERT_TRUE(read(Replaced(xml, QStringLiteral("<normal_list>4</normal_list>"), QString()), &error));
        EXPECT_EQ(document->properties->recordAt(document->normalListPropIndex).propType, kPropList);
    }
    {
        SCOPED_TRACE("damaged picture data gets the caution image");
        const qsizetype at = xml.indexOf(QLatin1String("type=\"png\" id=\"0\">")) + 18;
        QString damaged = xml;
        damaged.replace(at, 8, QStringLiteral("!!!!!!!!"));
        LogCapture capture;
        ASSERT_TRUE(read(damaged, &error)) << error.toStdString();
        EXPECT_TRUE(capture.hasAssertion(QStringLiteral("Image can't be loaded")));
        ASSERT_EQ(document->pictureInfos->count(), 1u);
        PictureEntry entry;
        document->pictureInfos->getEntry(&entry, 0);
        ASSERT_NE(ObjectImage(entry.image), nullptr);
        EXPECT_FALSE(ObjectImage(entry.image)->image().isNull());
    }
}

// Bookmarks read from either form are known by their GUIDs, so variables find them.
TEST_F(LumxReaderTest, BookmarksAreIdentifiedInBothForms)
{
    const QString guid = QStringLiteral("ABCDEF01-2222-4333-8444-555555555555");
    LumaretDocPtr original = DocumentWithBookmarkAndVariable(guid);
    QString error;
    const QString path = folder.filePath(QStringLiteral("bookmarks.HFscrivo"));
    ASSERT_TRUE(SaveToNativeFile(original.get(), path, &error));
    LumaretDocPtr package = NewLumaretDoc(kDocClip);
    ASSERT_TRUE(ReadNativeFile(package.get(), path, &error)) << error.toStdString();
    ASSERT_TRUE(read(*ExtractV2Xml(original.get(), nullptr, &error), &error));
    for (const LumaretDoc *doc : {package.get(), document.get()}) {
        ASSERT_EQ(doc->bookmarkGuidMap->count(), 1u);
        EXPECT_EQ(doc->bookmarkGuidMap->stringAtIndex(0), guid);
        KinkEntry kink;
        ASSERT_TRUE(KinkEntryAtCp(doc, kBodyStart + kVariableOffset, &kink));
        EXPECT_EQ(kink.extra, 0u);
    }
}

TEST_F(LumxReaderTest, PackagePartsThatAreMissingAreDamage)
{
    QString error;
    LumaretDocPtr sample = GeneratedDocument(3);
    for (const char *part : {"structure.xml", "format.xml", "document.txt"}) {
        SCOPED_TRACE(part);
        const QString path = folder.filePath(QStringLiteral("missing %1.HFscrivo").arg(part));
        ASSERT_TRUE(SaveToNativeFile(sample.get(), path, &error));
        ASSERT_TRUE(QFile::remove(path + u'/' + QLatin1String(part)));
        LumaretDocPtr read = NewLumaretDoc(kDocClip);
        EXPECT_FALSE(ReadNativeFile(read.get(), path, &error));
        EXPECT_EQ(error, kDamaged);
    }
}

// A picture's name in a package is a file inside "Images", whatever it says.
TEST_F(LumxReaderTest, PackagePicturesAreReadOnlyFromTheirFolder)
{
    LumaretDocPtr original = DocumentFromMarkup(u"[picture]\n");
    AddTestPicture(original.get(), SmallPng(0xFF00AA00), QStringLiteral("inside"));
    QString error;
    const QString path = folder.filePath(QStringLiteral("pictures.HFscrivo"));
    ASSERT_TRUE(SaveToNativeFile(original.get(), path, &error));
    ASSERT_TRUE(QFile::copy(path + QStringLiteral("/Images/inside.png"), folder.filePath(QStringLiteral("outside.png"))));
    QFile in(path + QStringLiteral("/structure.xml"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QString structure = QString::fromUtf8(in.readAll());
    in.close();
    writeFile(QStringLiteral("pictures.HFscrivo/structure.xml"),
              Replaced(structure, QStringLiteral(">inside.png<"), QStringLiteral(">../../outside.png<")));

    LogCapture capture;
    LumaretDocPtr read = NewLumaretDoc(kDocClip);
    ASSERT_TRUE(ReadNativeFile(read.get(), path, &error)) << error.toStdString();
    EXPECT_TRUE(capture.hasAssertion(QStringLiteral("Image can't be loaded")));
    PictureEntry entry;
    read->pictureInfos->getEntry(&entry, 0);
    EXPECT_EQ(ObjectText(entry.name), QStringLiteral("outside"));
    EXPECT_TRUE(ObjectImage(entry.image)->data().isEmpty());
}

// The package's text must be exactly as long as its structure says; a text
// part that exists but cannot be read reports why.
TEST_F(LumxReaderTest, PackageTextPartIsCheckedAgainstTheStructure)
{
    struct Case
    {
        const char *name;
        int32_t extraUnits;     // added to (negative: cut from) the saved text
        bool textIsFolder;      // "document.txt" is a folder
        const char *assertion;  // asserted while reading, or null
    };
    const Case cases[] = {
        {"one unit more", 1, false, "Text is wrong length"},
        {"one unit less", -1, false, "Text is wrong length"},
        {"far too long", 5000, false, "Text is wrong length"},
        {"a folder in its place", 0, true, nullptr},
    };
    LumaretDocPtr sample = GeneratedDocument(3);
    const QString saved = RawTextString(sample.get(), 0, sample->documentLength);
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QString error;
        const QString name = QStringLiteral("text %1.HFscrivo").arg(QLatin1String(test.name));
        const QString path = folder.filePath(name);
        ASSERT_TRUE(SaveToNativeFile(sample.get(), path, &error));
        const QString textPath = path + QStringLiteral("/document.txt");
        if (test.textIsFolder) {
            ASSERT_TRUE(QFile::remove(textPath));
            ASSERT_TRUE(QDir().mkdir(textPath));
        } else {
            const QString text = test.extraUnits < 0 ? saved.left(saved.size() + test.extraUnits)
                                                     : saved + QString(test.extraUnits, u'x');
            writeFile(name + QStringLiteral("/document.txt"), text);
        }
        LogCapture capture;
        LumaretDocPtr read = NewLumaretDoc(kDocClip);
        error.clear();
        EXPECT_FALSE(ReadNativeFile(read.get(), path, &error));
        if (test.assertion) {
            EXPECT_TRUE(capture.hasAssertion(QString::fromLatin1(test.assertion)));
            EXPECT_EQ(error, kDamaged);
        } else {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_NE(error, kDamaged);
        }
    }
}

TEST_F(LumxReaderTest, LinksReadWithoutTheLinkStyleGetIt)
{
    // A link whose text carries no style, and one already in the link style
    // whose colour the writer chose.
    LumaretDocPtr source = DocumentFromMarkup(u"see [link]http://a.org|one[/link] and [link]http://b.org|two[/link]\n");
    LumaretDoc *written = source.get();
    KnotInfo styled;
    ASSERT_TRUE(FetchKnot(written, kBodyStart + 27, &styled, kKnotLink));
    DocRange range{written, styled.firstCp, styled.limitCp};
    ASSERT_TRUE(ForceRangeToStyleId(&range, nullptr, kLinkStyleId));
    PropertyRecord red;
    FetchCharProps(written, styled.firstCp, nullptr, &red);
    red.props.charProps.textKolor = Kolor{200, 0, 0, 100};
    SetCharRun(written, styled.firstCp, red);
    QString error;
    const QString xml = ExtractV2Xml(written, nullptr, &error).value_or(QString());
    ASSERT_TRUE(read(xml, &error)) << error.toStdString();

    const struct
    {
        int32_t offset;
        Kolor colour;
    } links[] = {{4, Kolor{39, 43, 217, 100}}, {styled.firstCp - kBodyStart, Kolor{200, 0, 0, 100}}};
    for (const auto &expected : links) {
        SCOPED_TRACE(expected.offset);
        KnotInfo link;
        ASSERT_TRUE(FetchKnot(document.get(), kBodyStart + expected.offset, &link, kKnotLink));
        for (int32_t cp = link.kinkCps[1] + 1; cp < link.kinkCps[2]; ++cp) {
            PropertyRecord record;
            FetchCharProps(document.get(), cp, nullptr, &record);
            EXPECT_TRUE(HasLinkStyle(document.get(), record.props.charProps)) << cp;
            EXPECT_EQ(record.props.charProps.textKolor, expected.colour) << cp;
            EXPECT_EQ(record.props.charProps.underline, 1) << cp;
        }
    }
    PropertyRecord before;
    FetchCharProps(document.get(), kBodyStart, nullptr, &before);
    EXPECT_FALSE(HasLinkStyle(document.get(), before.props.charProps)) << "the text around stays plain";
}

} // namespace LumxReaderTests
