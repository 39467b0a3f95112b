/*
 * Reads RTF and RTFD that hold tables, pictures, links, bookmarks, tags, check boxes and dividers,
 * and checks the knots the reader makes of them. Most tests go through the fixture's Read, which
 * puts a new document in place of the last and keeps ImportRtf's outcome in ok and message. Knots
 * then sums up the structures in one string and PlainText the text, so that a case can state both
 * briefly. Pictures named in this engine's RTF are found through PictureHost, so their files must
 * be written before the read; RTFD attachments come from the package folder handed to Read.
 */
#include "EngineTest.h"
#include "RtfDocuments.h"
#include "TestDocuments.h"

#include "BWArray.h"
#include "document/document.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "properties/PropertyTable.h"
#include "properties/propertyFetch.h"
#include "rtf/rtfReader.h"
#include "styles/style.h"
#include "tables/table.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace RtfStructuresTests {

namespace {

// Encodes a plain image in memory. The tests recognise a picture by its width and height alone, so
// pictures that must be told apart need different sizes.
QByteArray PngBytes(QSize size, QColor colour = Qt::red)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Needs Qt's JPEG image plugin; without it save writes nothing and the case that uses these bytes
// finds no picture.
QByteArray JpegBytes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

QString Text(LumaretDoc *document, int32_t first, int32_t limit)
{
    return RawTextString(document, first, limit);
}

// The knots of the body in text order, each as its type and what it holds:
// table(rows x columns), picture(natural width x height, zoom), link(URL|display),
// bookmark(name|display), tag(text), checkbox, divider. Rows and lists are
// left out; a table says its rows.
std::string Knots(LumaretDoc *document)
{
    // Builds the summary with one space between items; a body without knots of the listed types
    // gives an empty string, which is how the cases say that nothing was made.
    std::string summary;
    // The search begins where the knot at position 0 ends, so that knot is not listed, and it
    // stops at userLength, the end of the user's text.
    for (int32_t cp = NextKnotCp(document, KnotLimitCp(document, 0)); cp != kNoCp && cp < document->userLength;
         cp = NextKnotCp(document, cp + 1)) {
        const uint32_t type = KnotTypeAtCp(document, cp);
        KnotInfo knot;
        // A knot can have several kinks, and the search stops at each of them. Taking just the
        // position where the knot begins lists it once: a link has kinks before its URL, between
        // URL and display text, and at its end.
        if (!FetchKnot(document, cp, &knot, type) || knot.firstCp != cp)
            continue;
        QString item;
        switch (type) {
        // The numbers are the cell counts of the rows, one for each row: two rows of two cells
        // give table(2,2), and a single row of three gives table(3).
        case kKnotTable: {
            const std::vector<KnotInfo> rows = TableRows(document, knot);
            QStringList shapes;
            for (const KnotInfo &row : rows)
                shapes << QString::number(RowColumnCount(row));
            item = QStringLiteral("table(%1)").arg(shapes.join(u','));
            break;
        }
        case kKnotPicture: {
            // The kink's value is an index into pictureInfos, and the entry found there leads to
            // the image.
            const PictureEntry entry = document->pictureInfos->valueAt<PictureEntry>(knot.kink.value);
            const LumaretImage *image = ObjectImage(entry.image);
            // A picture whose image is missing shows as 0x0 instead of being left out, so a case
            // can't mistake it for no picture. The last number is the zoom in thousandths, or
            // 16383 for a picture that fits the text.
            item = QStringLiteral("picture(%1x%2,%3)")
                       .arg(image ? image->image().width() : 0)
                       .arg(image ? image->image().height() : 0)
                       .arg(knot.kink.half1);
            break;
        }
        case kKnotLink:
            // The kinks bound the two parts: the URL lies between the first and second, the
            // display text between the second and third. The + 1 steps over the kink itself.
            // Bookmarks are laid out the same way, with the name first.
            item = QStringLiteral("link(%1|%2)")
                       .arg(Text(document, knot.kinkCps[0] + 1, knot.kinkCps[1]),
                            Text(document, knot.kinkCps[1] + 1, knot.kinkCps[2]));
            break;
        case kKnotBookmark:
            item = QStringLiteral("bookmark(%1|%2)")
                       .arg(Text(document, knot.kinkCps[0] + 1, knot.kinkCps[1]),
                            Text(document, knot.kinkCps[1] + 1, knot.kinkCps[2]));
            break;
        case kKnotTag: item = QStringLiteral("tag(%1)").arg(Text(document, knot.kinkCps[0] + 1, knot.kinkCps[1])); break;
        case kKnotCheckbox: item = QStringLiteral("checkbox"); break;
        case kKnotDivider: item = QStringLiteral("divider"); break;
        // This continue belongs to the for loop, so rows, lists and other types skip the line that
        // adds to the summary.
        default: continue;
        }
        summary += (summary.empty() ? "" : " ") + item.toStdString();
    }
    return summary;
}

// The body's text without its kinks: what the reader shows of the input's text.
std::string PlainText(LumaretDoc *document)
{
    std::string text;
    for (const char16_t unit : BodyText(document)) {
        if (unit == kKinkInLine || unit == kKinkParaEnd)
            continue;
        text += unit == u'\n' ? '/' : unit < 0x80 ? char(unit) : '?';
    }
    return text;
}

// A host that keeps picture files as the application does: resources by
// name in its folder, outside files as they are named.
class PictureHost : public TestHost
{
public:
    QString folder;
    QStringList registered;
    // Ignores the second argument, so the file name alone decides the path and two references with
    // different GUIDs can reach the same file.
    QString PathToResourceFile(const QString &name, const QString &) override
    {
        return folder + QLatin1Char('/') + name;
    }
    // Notes each call as guid=path, so that a test can check which files were registered, in what
    // order, and that there were no others.
    void RegisterPictureFile(const QString &path, const QString &guid) override
    {
        registered << guid + u'=' + path;
    }
};

// Derives from the plain test class, not EngineTest, and sets its own host. Members are destroyed
// in reverse order of declaration, so the document goes while the host and the folder still exist.
class RtfStructuresTest : public ::testing::Test
{
protected:
    // The host's folder is the one WriteFile writes to, so a file written there is found as a
    // resource under its bare name.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        host.folder = folder.path();
        SetLumaretHost(&host);
    }

    // Reads the RTF into a new document of the kind, with the RTFD folder given.
    LumaretDoc *Read(const QByteArray &rtf, int32_t docType = kDocMove, const QString &rtfdFolder = QString())
    {
        // The fixture owns the document, so the pointer returned here is good until the next Read
        // or until a test sets document again.
        document = NewLumaretDoc(docType);
        // Latin-1 turns each byte into the code unit of the same value, so raw bytes in the input,
        // such as the 0xAC after an RTFD attachment, reach the reader unchanged.
        ok = ImportRtf(document.get(), QString::fromLatin1(rtf), 0, false, rtfdFolder, &message);
        return document.get();
    }

    // The file is closed and its bytes written out when the QFile goes out of scope, so the reader
    // can open it as soon as this returns.
    void WriteFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir folder;
    PictureHost host;
    LumaretDocPtr document;
    bool ok = false;
    QString message;
};

// The outermost group is left open: what a case appends goes on inside it and must bring the
// closing brace.
const QByteArray kOwn = "{\\rtf1{\\*\\generator Harrowfen Lumaret 2.1.0;}";

} // namespace

// Each input's structures, as knots in text order, and the text left around them.
TEST_F(RtfStructuresTest, StructuresFromSmallInputs)
{
    // A \pict group holds its data as hexadecimal digits unless \bin announces raw bytes.
    const QByteArray png = PngBytes(QSize(40, 20)).toHex();
    // Data for the older form of a picture. Its case expects one picture, the PNG, so this form
    // must be passed over when it directly follows the shape picture.
    const QByteArray wmfHex = "0100090000036c00000000001c00000000000400";
    const struct {
        const char *what;
        QByteArray rtf;
        // What Knots gives. \picwgoal is in twips, twenty to a point: 1600 is 80 points against a
        // natural width of 40, so the zoom is 2000, while 820 is 41 points, one point off, and the
        // picture keeps 16383. A row with another number of cells, or text between two rows,
        // starts a table of its own.
        const char *knots;
        const char *text;
    } cases[] = {
        {"two rows of the same cells form one table",
         "{\\rtf1 \\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row"
         "\\trowd\\cellx1000\\cellx2000\\pard\\intbl c\\cell d\\cell\\row\\pard after}",
         "table(2,2)", "a/b/c/d/after/"},
        {"a row with one cell more starts a new table",
         "{\\rtf1 \\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row"
         "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl c\\cell d\\cell e\\cell\\row}",
         "table(2) table(3)", "a/b/c/d/e//"},
        {"text between two rows parts their tables",
         "{\\rtf1 \\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard x\\par"
         "\\trowd\\cellx1000\\pard\\intbl b\\cell\\row}",
         "table(1) table(1)", "a/x/b//"},
        {"a pict without scale fits the text", "{\\rtf1 a{\\pict\\pngblip " + png + "}b}", "picture(40x20,16383)",
         "ab/"},
        {"picscalex 50 and picscaley 80 show it at half", "{\\rtf1 {\\pict\\picscalex50\\picscaley80\\pngblip " + png + "}}",
         "picture(40x20,500)", "/"},
        {"a goal width 3 points or more from the natural one scales a fitting picture",
         "{\\rtf1 {\\pict\\picwgoal1600\\pngblip " + png + "}{\\pict\\picwgoal820\\pngblip " + png + "}}",
         "picture(40x20,2000) picture(40x20,16383)", "/"},
        {"a JPEG", "{\\rtf1 {\\pict\\jpegblip " + JpegBytes(QSize(8, 6)).toHex() + "}}", "picture(8x6,16383)", "/"},
        {"a shape picture and its older form make one picture",
         "{\\rtf1 {\\*\\shppict{\\pict\\pngblip " + png + "}}{\\nonshppict{\\pict\\wmetafile8 " + wmfHex + "}}x}",
         "picture(40x20,16383)", "x/"},
        {"text between them makes the older form a picture of its own",
         "{\\rtf1 {\\*\\shppict{\\pict\\pngblip " + png + "}}x{\\nonshppict{\\pict\\pngblip " + png + "}}}",
         "picture(40x20,16383) picture(40x20,16383)", "x/"},
        {"a picture group without its format or with binary data inserts nothing",
         "{\\rtf1 a{\\pict " + png + "}b{\\pict\\pngblip\\bin4 }{}{}c{\\*\\shppict{\\pict\\bin2 {}}}d}", "",
         "abcd/"},
        {"data that does not decode is dropped", "{\\rtf1 a{\\pict\\pngblip 89504e470d0a}b}", "", "ab/"},
        // A version-1 QuickDraw picture of 40 x 20 points, painted all over.
        {"a QuickDraw picture shows as the page it draws",
         "{\\rtf1 a{\\pict\\macpict 0000 0000000000140028 1101 31 0000000000140028 ff}b}", "picture(40x20,16383)",
         "ab/"},
        {"a damaged QuickDraw picture is dropped",
         "{\\rtf1 a{\\pict\\macpict 0000 0000000000140028 1101 31 0000000000140028 28 0000 0000 ff}b}", "",
         "ab/"},
        // An enhanced metafile of a red rectangle from (10, 10) to (110, 60),
        // outlined one unit wide.
        {"an EMF picture shows as the page it draws",
         "{\\rtf1 a{\\pict\\emfblip "
         "0100000078000000000000000000000000000000000000000000000000000000000000000000000020454d460000010000000000000000000400000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000027000000180000000100000000000000ff00000000000000250000000c000000010000002b000000180000000a0000000a0000006e0000003c0000000e00000014000000000000001000000014000000}b}",
         "picture(102x52,16383)", "ab/"},
        {"an EMF picture that draws nothing is dropped",
         "{\\rtf1 a{\\pict\\emfblip "
         "0100000078000000000000000000000000000000000000000000000000000000000000000000000020454d460000010000000000000000000400000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000027000000180000000100000000000000ff00000000000000250000000c000000010000000e00000014000000000000001000000014000000}b}",
         "", "ab/"},
        {"a HYPERLINK field makes a link whose display text is its result",
         "{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"https://example.com/a\"}}{\\fldrslt ab}} after}",
         "link(https://example.com/a|ab)", "https://example.com/aab after/"},
        {"a HYPERLINK to a bookmark leaves its result as text",
         "{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \\\\l \"anchor\"}}{\\fldrslt ab}} after}", "", "ab after/"},
        {"a link to a hidden anchor and other fields leave their results",
         "{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"_x\"}}{\\fldrslt a}}"
         "{\\field{\\*\\fldinst{PAGE}}{\\fldrslt 3}}}",
         "", "a3/"},
        {"another program's bookmark goes where it starts and the text it spans stays",
         "{\\rtf1 {\\*\\bkmkstart intro}Heading{\\*\\bkmkend intro}\\par text}", "bookmark(intro|intro)",
         "introintroHeading/text/"},
        {"a bookmark that begins the paragraph after a list stands outside the list",
         "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc23}\\listid1}}"
         "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
         "\\pard\\ls1 item\\par\\pard{\\*\\bkmkstart intro}Heading{\\*\\bkmkend intro}\\par}",
         "bookmark(intro|intro)", "item/introintroHeading/"},
        {"this engine's bookmark shows its display text", kOwn + "a{\\*\\bkmkstart mark}Mark{\\*\\bkmkend mark}b}",
         "bookmark(mark|Mark)", "amarkMarkb/"},
        {"flag characters named by the private destination become bookmarks",
         kOwn + "{\\*\\hfquilo_bookmarks ,one,two}a\\u9873?b\\u9873?c}", "bookmark(one|one) bookmark(two|two)",
         "aoneonebtwotwoc/"},
        {"a flag whose name is empty stays text", kOwn + "{\\*\\hfquilo_bookmarks ,, two}a\\u9873?b\\u9873?c}",
         "bookmark(two|two)", "a?btwotwoc/"},
        {"a tag holds its text", kOwn + "a{\\*\\lumrtag 0A1B-2C}b}", "tag(0A1B-2C)", "a0A1B-2Cb/"},
        {"check boxes and dividers", "{\\rtf1 a\\lumrcheck1 b\\par\\lumrdiv3\\par c}", "checkbox divider", "ab/c/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LumaretDoc *doc = Read(c.rtf);
        // A picture that is dropped or a field that is not a link does not fail the read; each of
        // these inputs must succeed.
        EXPECT_TRUE(ok) << message.toStdString();
        EXPECT_EQ(Knots(doc), c.knots);
        EXPECT_EQ(PlainText(doc), c.text);
        EXPECT_TRUE(DocumentIsConsistent(doc));
    }
}

// A link takes the link style; the text after it is outside it.
TEST_F(RtfStructuresTest, LinksTakeTheLinkStyle)
{
    LumaretDoc *doc = Read("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"https://example.com/\"}{\\fldrslt ab}}cd}");
    KnotInfo link;
    // The field opens the body, so the link's first kink stands at kBodyStart.
    ASSERT_TRUE(FetchKnot(doc, kBodyStart, &link, kKnotLink));
    PropertyRecord display;
    // The first position of the display text, just past the kink that ends the URL.
    FetchCharProps(doc, link.kinkCps[1] + 1, nullptr, &display);
    EXPECT_TRUE(HasLinkStyle(doc, display.props.charProps));
    PropertyRecord after;
    // limitCp is the first position after the link, which should be the c of the text that
    // follows.
    FetchCharProps(doc, link.limitCp, nullptr, &after);
    EXPECT_FALSE(HasLinkStyle(doc, after.props.charProps));
    // Makes sure the position checked above was the text after the link and not one of its kinks.
    EXPECT_EQ(CharacterAtCp(doc, link.limitCp), u'c');
}

// Column widths come from the cell boundaries, no narrower than the
// minimum, as shares of the table; the cells take their colours.
TEST_F(RtfStructuresTest, RowDefinitionsGiveWidthsAndColours)
{
    // \cellx gives a cell's right edge in twips, of 635 EMU each. The first cell is 1440 twips or
    // 914400 EMU wide; the second is 1500 - 1440 = 60 twips or 38100 EMU, which is raised to the
    // minimum of 114300. \clcfpat1 holds for the one cell defined after it, and colour 1 is the
    // red, since the semicolon that opens the colour table ends an empty entry 0.
    LumaretDoc *doc = Read("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\trowd\\clcfpat1\\cellx1440\\cellx1500"
                           "\\pard\\intbl a\\cell b\\cell\\row}");
    ASSERT_EQ(Knots(doc), "table(2)");
    KnotInfo table;
    KnotInfo row;
    ASSERT_TRUE(FetchKnot(doc, kBodyStart, &table, kKnotTable));
    // The table's first kink carries the index of its stored properties, and the column widths are
    // read from that record.
    const TableProperties properties = StoredRecordAt(doc, table.kink.propertyIndex).props.tableProps;
    EXPECT_EQ(properties.columnCount, 2);
    // 914,400 and 114,300 EMU (the minimum): eight to one.
    EXPECT_NEAR(double(properties.columnWidths[0]) / properties.columnWidths[1], 8.0, 0.01);
    // The widths are shares of the whole table, not lengths. Each is a rounded number, so their
    // sum may be off by one.
    EXPECT_NEAR(properties.columnWidths[0] + properties.columnWidths[1], kWholeTableShare, 1);
    // The first row begins right after the table's own first kink.
    ASSERT_TRUE(FetchKnot(doc, table.firstCp + 1, &row, kKnotRow));
    KinkEntry first;
    KinkEntry second;
    // A cell's colour is held by the kink that ends the cell: kinkCps[1] for the first cell and
    // kinkCps[2] for the second.
    ASSERT_TRUE(KinkEntryAtCp(doc, row.kinkCps[1], &first));
    ASSERT_TRUE(KinkEntryAtCp(doc, row.kinkCps[2], &second));
    EXPECT_EQ(Kolor(first.value), Kolor(255, 0, 0, 100));
    // The second cell had no \clcfpat of its own, so it must not take over the red of the one
    // before.
    EXPECT_EQ(Kolor(second.value), kNoKolor);
}

// Pasted RTF and RTFD: a table of one cell from another program is the text in it.
TEST_F(RtfStructuresTest, ATableOfOneCellIsTextWhenPasted)
{
    const QByteArray rtf = "{\\rtf1 \\trowd\\cellx1000\\pard\\intbl boxed\\cell\\row}";
    // The same input stays a table in a note; just the clip document turns it into text.
    EXPECT_EQ(Knots(Read(rtf, kDocMove)), "table(1)");
    LumaretDoc *clip = Read(rtf, kDocClip);
    EXPECT_EQ(Knots(clip), "");
    // Compares the five letters of boxed and leaves open how many paragraph marks follow them.
    EXPECT_EQ(PlainText(clip).substr(0, 5), "boxed");
    // A table from this engine's own RTF stays a table in a clip document, even with one cell.
    EXPECT_EQ(Knots(Read(kOwn + "\\trowd\\cellx1000\\pard\\intbl boxed\\cell\\row}", kDocClip)), "table(1)");
}

// This engine's RTF names pictures the application keeps: resources by name,
// outside files by path, registered with the host, but only in a note's own
// text. A reference without its name, or to a file that isn't there, inserts
// nothing.
TEST_F(RtfStructuresTest, PictureReferencesResolveThroughTheHost)
{
    WriteFile(QStringLiteral("kept.png"), PngBytes(QSize(12, 9)));
    // This file lies in the same folder as kept.png, but the RTF names it by its full path, which
    // is what makes it an outside file.
    const QString outside = folder.filePath(QStringLiteral("outside.png"));
    WriteFile(QStringLiteral("outside.png"), PngBytes(QSize(7, 5)));
    // A reference is a GUID, a slash, and then a name or path, split at the first slash, since a
    // full path has slashes of its own. The last three references lack the slash, the name and the
    // file in turn, and must leave nothing behind.
    const QByteArray rtf = kOwn + "{\\pict\\lumrrespic GUID-A/kept.png}{\\pict\\lumrrefpic GUID-B/kept.png}"
                           "{\\pict\\lumrrefpic GUID-C/" + outside.toUtf8() + "}{\\pict\\lumrrefpic GUID-D}"
                           "{\\pict\\lumrrefpic GUID-E/}{\\pict\\lumrrespic GUID-F/missing.png}}";
    LumaretDoc *doc = Read(rtf);
    EXPECT_EQ(Knots(doc), "picture(12x9,16383) picture(12x9,16383) picture(7x5,16383)");
    // The three references that fail must add no entry either. The count has to hold before the
    // loop below reads entries 0 to 2.
    ASSERT_EQ(doc->pictureInfos->count(), 3u);
    const struct {
        const char *guid;
        // 1 is a resource and 2 an outside file. GUID-B is written with \lumrrefpic but gives a
        // bare name, which is found as a resource, so it gets 1.
        uint32_t source;
    } entries[] = {{"GUID-A", 1}, {"GUID-B", 1}, {"GUID-C", 2}};
    for (uint32_t i = 0; i < 3; ++i) {
        const PictureEntry entry = doc->pictureInfos->valueAt<PictureEntry>(i);
        EXPECT_EQ(ObjectText(entry.name), QLatin1String(entries[i].guid));
        EXPECT_EQ(entry.source, entries[i].source);
    }
    // Resources are not registered; the outside file is, with its GUID and full path.
    EXPECT_EQ(host.registered, QStringList{QStringLiteral("GUID-C=") + outside});

    // Pasted RTF names no file of the user's.
    document = NewLumaretDoc(kDocClip);
    // Forgets the registration from the first read, so that the last check speaks for this read
    // alone.
    host.registered.clear();
    // Calls ImportRtf directly, because Read passes false for the fourth argument. The message is
    // not wanted, hence the null pointer.
    ASSERT_TRUE(ImportRtf(document.get(), QString::fromLatin1(rtf), 0, true, QString(), nullptr));
    // The two resources still come through; the outside picture is left out, although its file
    // exists.
    EXPECT_EQ(Knots(document.get()), "picture(12x9,16383) picture(12x9,16383)");
    EXPECT_TRUE(host.registered.isEmpty());
}

// An RTFD package's attachments are its pictures; one named outside the
// package is dropped and nothing outside is read, and an attachment in a
// link takes the link's place.
TEST_F(RtfStructuresTest, RtfdAttachmentsComeOnlyFromThePackage)
{
    // The package gets a folder of its own, so that files can also be put beside it, outside what
    // the reader may use.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString package = root.filePath(QStringLiteral("note.rtfd"));
    ASSERT_TRUE(QDir().mkpath(package));
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(package + QStringLiteral("/one.png"), PngBytes(QSize(10, 10)));
    write(package + QStringLiteral("/two.png"), PngBytes(QSize(20, 10)));
    // A picture beside the package, which no name may reach.
    const QString secret = root.filePath(QStringLiteral("x.png"));
    write(secret, PngBytes(QSize(5, 5)));
    // A symbolic link whose name lies inside the package while its target lies outside: a check of
    // the name alone would let it through.
    ASSERT_TRUE(QFile::link(secret, package + QStringLiteral("/link.png")));

    const struct {
        const char *what;
        QByteArray rtf;
        // \width200 is 200 twips or 10 points, the natural width of one.png, so its zoom is 1000;
        // an attachment without a width gets 0. The attachment inside a link gives a picture and
        // no link knot. An empty string means that the attachment was dropped.
        const char *knots;
    } cases[] = {
        {"two attachments", "{\\rtf1 a{{\\NeXTGraphic one.png \\width200 \\height200}\xac}b"
                            "{{\\NeXTGraphic two.png}\xac}c}",
         "picture(10x10,1000) picture(20x10,0)"},
        {"a name with ..", "{\\rtf1 a{{\\NeXTGraphic ../x.png}\xac}b}", ""},
        {"an absolute path", "{\\rtf1 a{{\\NeXTGraphic " + secret.toUtf8() + "}\xac}b}", ""},
        {"a link out of the package", "{\\rtf1 a{{\\NeXTGraphic link.png}\xac}b}", ""},
        {"an attachment in a link",
         "{\\rtf1 a{\\field{\\*\\fldinst{HYPERLINK \"file:///one.png\"}}{\\fldrslt{{\\NeXTGraphic one.png}\xac}}}b}",
         "picture(10x10,0)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LumaretDoc *doc = Read(c.rtf, kDocMove, package);
        // An attachment that is refused doesn't fail the read.
        EXPECT_TRUE(ok) << message.toStdString();
        EXPECT_EQ(Knots(doc), c.knots);
        // The text before the attachment must be there whatever becomes of the attachment itself.
        EXPECT_EQ(PlainText(doc).substr(0, 1), "a");
        EXPECT_TRUE(DocumentIsConsistent(doc));
    }
    // Without a package the attachment is no picture.
    EXPECT_EQ(Knots(Read("{\\rtf1 a{{\\NeXTGraphic one.png}\xac}b}")), "");
}

// Damaged or hostile structures end in text or a clear error, never a broken document.
TEST_F(RtfStructuresTest, DamagedStructuresKeepTheDocumentSound)
{
    const QByteArray png = PngBytes(QSize(4, 4)).toHex();
    // The damage is of several sorts: groups that end too early, \bin counts that are negative or
    // run past the input, a link inside a link, cells and rows without a definition, edges that
    // are negative or huge, more cells than the row defines, a table nested in a cell, and
    // bookmarks and tags that are empty, repeated or don't match.
    const QByteArray cases[] = {
        "{\\rtf1 {\\pict\\pngblip " + png.left(png.size() / 2),
        "{\\rtf1 {\\pict\\pngblip\\bin999999 ab}}",
        "{\\rtf1 {\\pict\\pngblip\\bin-3 ab}}",
        "{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"https://a.example/\"",
        "{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"https://a.example/\"}}}text after}",
        "{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"https://a.example/\"}}{\\fldrslt a{\\field{\\*\\fldinst{HYPERLINK "
        "\"https://b.example/\"}}{\\fldrslt b}}c}}d}",
        "{\\rtf1 \\cell\\row\\intbl\\cell\\cellx-5\\trowd\\cellx99999999\\row x}",
        "{\\rtf1 \\trowd\\cellx100\\pard\\intbl a\\cell b\\cell c\\cell\\row\\row\\cell d}",
        "{\\rtf1 \\trowd\\cellx100\\pard\\intbl a\\itap2\\trowd\\cellx50\\intbl n\\nestcell\\itap1\\cell\\row}",
        "{\\rtf1 \\trowd\\clbrdrt\\clbrdrl\\clbrdrb\\clbrdrr\\cellx100\\pard\\intbl a\\cell\\row}",
        "{\\rtf1 {\\*\\bkmkstart}{\\*\\bkmkstart a}{\\*\\bkmkstart a}x{\\*\\bkmkend b}\\par}",
        "{\\rtf1 {\\*\\hfquilo_bookmarks ,a,b,,c}x\\u9873?{\\*\\hfquilo_bookmarks \\b}\\u9873?}",
        "{\\rtf1 {\\*\\lumrtag {\\b}}{\\*\\lumrtag}x}",
        "{\\rtf1 {\\*\\shppict{\\pict\\bin2 ab}}{\\*\\shppict}x}",
        "{\\rtf1 \\trowd\\cellx100\\pard\\intbl{\\pict\\pngblip " + png + "}\\cell\\row}",
    };
    for (const QByteArray &rtf : cases) {
        SCOPED_TRACE(rtf.toStdString());
        // Both kinds are tried because they part ways on failure: a note can be read again for its
        // text alone, while a clip document reports the error.
        for (const int32_t kind : {kDocMove, kDocClip}) {
            LumaretDoc *doc = Read(rtf, kind);
            // Which of the two outcomes an input gets is left open, but a failed read must come
            // with a message.
            EXPECT_TRUE(ok || !message.isEmpty());
            // Must hold whether the read succeeded or not, so a reader that gives up halfway has
            // to leave its open structures in order.
            EXPECT_TRUE(DocumentIsConsistent(doc));
        }
    }
}

} // namespace RtfStructuresTests
