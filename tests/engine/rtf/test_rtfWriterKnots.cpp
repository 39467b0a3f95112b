/*
 * Exports small documents as RTF and checks the result in two ways: by looking for exact fragments
 * of the text, and by reading the text into a new document and comparing the two. Most documents
 * come from markup, after which the tests set the fields of a kink directly, by its offset in the
 * body, before exporting. The order matters throughout: records such as pictures and bookmark
 * indexes are made first, the kinks are pointed at them, and only then is the document written.
 * Tests that look at the body alone go through one helper that cuts off the header, while round
 * trips export from position 0 and keep it.
 */
#include "EngineTest.h"
#include "ListDocuments.h"
#include "RtfDocuments.h"
#include "RtfKnotDocuments.h"
#include "RtfRoundTrip.h"
#include "TableDocuments.h"
#include "TestDocuments.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "knots/picture.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "knots/variable.h"
#include "links/bookmark.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "rtf/rtfWriter.h"
#include "styles/style.h"
#include "tables/table.h"

#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <string>

namespace RtfWriterKnotsTests {

namespace {

using RtfWriterKnotsTest = EngineTest;

// Gives the exported text after the style sheet, so that a fragment found in it cannot have come
// from the header. An options argument replaces the default instead of adding to it, so callers
// that want another option must name kRtfNoDocumentProperties again.
QString Body(LumaretDoc *document, uint32_t options = kRtfNoDocumentProperties)
{
    const QString rtf = ExportRtf({document, kBodyStart, document->userLength}, QString(), options);
    const qsizetype sheet = rtf.indexOf(QLatin1String("{\\stylesheet"));
    // The style sheet is taken to end at the first brace alone on a line after its opening. The 3
    // skips that line break, brace and line break, so the body starts at its own first character.
    return rtf.mid(rtf.indexOf(QLatin1String("\n}\n"), sheet) + 3);
}

} // namespace

// Each knot as the words it is written as, from a document of that knot.
TEST_F(RtfWriterKnotsTest, EachKnotIsWrittenAsItsWords)
{
    struct Case
    {
        const char *name;
        const char16_t *markup;
        // Runs after the markup has been turned into a document and before the export, to set what
        // the markup leaves at its default.
        std::function<void(LumaretDoc *)> setUp;
        // Looked for anywhere in the body, not compared with all of it. Where the surroundings
        // matter the fragment includes them: the leading space and closing paragraph word of the
        // automatic number case prove that nothing was written in between.
        const char *fragment;
    };
    // Makes a setUp for the variable knot at offset 1, just after the "a". The returned function
    // holds type and format by value because it runs in the loop below, long after this call has
    // ended.
    const auto variable = [](uint32_t type, uint16_t format) {
        return [type, format](LumaretDoc *document) {
            ChangeKinkAt(document, 1, [&](KinkEntry &kink) {
                kink.value = type;
                kink.half1 = format;
            });
        };
    };
    const auto none = [](LumaretDoc *) {};
    // Several rows pin down a conversion. A divider with value 2 is written as number 3. In a
    // link's address a brace gets a backslash, a backslash is doubled and a quote becomes %22, so
    // the quotes around the address stay unambiguous. A bookmark with no display text gets a
    // single space between its start and end. A page number in format 12, which has no word of its
    // own, falls back to the one for an unknown format.
    const Case cases[] = {
        {"bookmark", u"a[bookmark]G1|Shown[/bookmark]\n", none, "{\\v{\\*\\bkmkstart G1}Shown{\\*\\bkmkend G1}}"},
        {"bookmark without display text", u"a[bookmark]G1|[/bookmark]\n", none,
         "{\\v{\\*\\bkmkstart G1} {\\*\\bkmkend G1}}"},
        {"check box on", u"a[checkbox]\n", [](LumaretDoc *d) { ChangeKinkAt(d, 1, [](KinkEntry &k) { k.value = 1; }); },
         "\\lumrcheck1"},
        {"check box off", u"a[checkbox]\n", none, "\\lumrcheck0"},
        {"divider", u"a\n[divider]b\n", [](LumaretDoc *d) { ChangeKinkAt(d, 2, [](KinkEntry &k) { k.value = 2; }); },
         "\\pard\\plain\\s0\\f0\\fs24\\lumrdiv3\\par\n"},
        {"magic divider", u"a\n[divider]b\n",
         [](LumaretDoc *d) { ChangeKinkAt(d, 2, [](KinkEntry &k) { k.extra = 1; }); }, "\\lumrmagic1\\par\n"},
        {"link", u"a[link]http://x.org/?q=1|the site[/link]\n", none,
         "{\\field{\\*\\fldinst{HYPERLINK \"http://x.org/?q=1\"}}{\\fldrslt the site}}"},
        {"link whose address holds braces and quotes", u"a[link]http://x/{a}\\\"b\"|x[/link]\n", none,
         "{HYPERLINK \"http://x/\\{a\\}\\\\%22b%22\"}"},
        {"tag", u"a[tag]To do{1}[/tag]\n", none, "{\\*\\lumrtag To do\\{1\\}}"},
        {"contents entry", u"a[tocentry]Entry[/tocentry]\n", none, " aEntry\\par"},
        {"page number", u"a[variable]\n", variable(kVarPageNo, 2), "\\lumrnlcr\\chpgn"},
        {"page number of an unknown format", u"a[variable]\n", variable(kVarPageNo, 12), "\\lumrna\\chpgn"},
        {"chapter number", u"a[variable]\n", variable(kVarChapNo, 1), "\\lumrnucr\\sectnum"},
        {"chapter name", u"a[variable]\n", variable(kVarChapName, 0), "\\lumrchnm"},
        {"date", u"a[variable]\n", variable(kVarDate, 1), "\\lumrdatefmt1\\chdpa"},
        {"long date", u"a[variable]\n", variable(kVarDate, 5), "\\lumrdatefmt5\\chdate"},
        {"time", u"a[variable]\n", variable(kVarTime, 2), "\\lumrtimefmt2\\chtime"},
        {"document name", u"a[variable]\n", variable(kVarDocName, 0), "\\lumrfile"},
        {"page count", u"a[variable]\n", variable(kVarPageCount, 0), "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt ?}}"},
        {"picture number", u"a[variable]\n", variable(kVarPicNo, 4), "\\lumrpicplace4"},
        {"reference to a missing bookmark", u"a[variable]\n", variable(kVarBookRef, 0),
         "{\\field{\\*\\fldinst REF}{\\fldrslt ???}}"},
        {"an automatic number is left out", u"a[autonum]\n", none, " a\\par"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = DocumentFromMarkup(c.markup, kDocMove);
        c.setUp(document.get());
        const QString body = Body(document.get());
        // EXPECT, not ASSERT, so one wrong knot does not hide the results of the cases after it;
        // the trace names the case that failed.
        EXPECT_TRUE(body.contains(QLatin1String(c.fragment))) << qPrintable(body);
    }
}

// A bookmark reference and a local link name the bookmark by its GUID.
TEST_F(RtfWriterKnotsTest, FieldsNameTheirBookmark)
{
    // The offsets used below follow from this markup: the bookmark's start is 0, its name 1 to 3,
    // the separator 4, "Here" 5 to 8 and the end 9. After a space at 10 the variables stand at 11
    // and 13, so changing the name or the text moves both.
    LumaretDocPtr document = DocumentFromMarkup(u"[bookmark]B-1|Here[/bookmark] [variable] [variable]\n", kDocMove);
    LumaretDoc *doc = document.get();
    IdentifyBookmarks(doc);
    // Both variables carry this same index in extra; only value tells them apart, giving a REF
    // field for one and a HYPERLINK field for the other. The shown text, "Here", comes from the
    // bookmark.
    const uint32_t guidIndex = BookmarkGuidIndexForGuid(doc, QStringLiteral("B-1"), 0);
    ChangeKinkAt(doc, 11, [&](KinkEntry &k) {
        k.value = kVarBookRef;
        k.extra = guidIndex;
    });
    ChangeKinkAt(doc, 13, [&](KinkEntry &k) {
        k.value = kVarLink;
        k.extra = guidIndex;
    });
    const QString body = Body(doc);
    EXPECT_TRUE(body.contains(QLatin1String("{\\field{\\*\\fldinst REF B-1}{\\fldrslt Here}}"))) << qPrintable(body);
    // The switch before the name has two backslashes in the RTF, because a single one would start
    // a control word.
    EXPECT_TRUE(body.contains(QLatin1String("{\\field{\\*\\fldinst HYPERLINK \\\\l \"B-1\"}{\\fldrslt Here}}")))
        << qPrintable(body);
}

// Pictures in plain RTF: a PNG or JPEG source as it is, any other drawn again
// as PNG; alignment, scale, opacity and, when asked, a reference in place of
// the data of a picture from a file or the notebook, whose name starts with
// "." when the notebook takes it from the application's resources.
TEST_F(RtfWriterKnotsTest, PicturesAsDataOrReferences)
{
    QTemporaryDir folder;
    // Width and height differ so that swapping them would show in the size words.
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(QColor(200, 10, 10));
    // The capital extension matters twice: the type handed to the image is lowered to "jpg", while
    // a reference must keep the file's name as it is spelled.
    const QString jpeg = folder.filePath(QStringLiteral("photo.JPG"));
    const QString tiff = folder.filePath(QStringLiteral("scan.tif"));
    ASSERT_TRUE(image.save(jpeg, "JPEG"));
    ASSERT_TRUE(image.save(tiff, "TIFF"));
    QFile jpegFile(jpeg);
    ASSERT_TRUE(jpegFile.open(QIODevice::ReadOnly));
    // Kept to prove that a JPEG source is written byte for byte; encoding it again would be
    // unlikely to give the same bytes.
    const QByteArray jpegBytes = jpegFile.readAll();

    struct Case
    {
        const char *name;
        QString path;            // the entry's file; empty for an embedded picture
        uint32_t options;
        // 0, 1 and 2 each have a word of their own, for top, bottom and centre; 3 is written
        // without one.
        uint32_t alignment;
        // In thousandths: 500 is written as 50 percent. 0 means unscaled and is written as 100,
        // and kPictureZoomFit puts the fit word in place of both scale words.
        uint16_t scale;
        uint16_t opacity;
        // For a picture written as data this must be every word up to the hex digits, since the
        // test takes the digits to start one character after it.
        const char *words;       // after \pict
        QByteArray data;         // expected hex data; empty: a PNG of the image's size
        int32_t source = 2;      // of an entry with a file: 2 a file, 1 the notebook
        bool resource = false;   // the notebook's reference is one of the application's resources
    };
    const Case cases[] = {
        {"embedded at the top", QString(), 0, 0, 0, 0, "\\pngblip\\picw4\\pich2\\lumrpict\\picscalex100\\picscaley100",
         PngOf(image)},
        {"a JPEG file at the bottom, half size", jpeg, 0, 1, 500, 0,
         "\\jpegblip\\picw4\\pich2\\lumrpicb\\picscalex50\\picscaley50", jpegBytes},
        {"a TIFF file, centred, fit, translucent", tiff, 0, 2, kPictureZoomFit, 40,
         "\\pngblip\\picw4\\pich2\\lumrpicc\\lumrfitpic\\lumrbackopacity40", {}},
        {"a file as a reference", jpeg, kRtfPictureReferences, 3, 0, 0,
         "\\lumrrefpic\\picw4\\pich2\\picscalex100\\picscaley100{\\*\\lumrref G-7/photo.JPG}", {}},
        {"a picture of the notebook as a reference", jpeg, kRtfPictureReferences, 3, 0, 0,
         "\\lumrrespic\\picw4\\pich2\\picscalex100\\picscaley100{\\*\\lumrref G-7/photo.JPG}", {}, 1},
        {"a resource as a reference", jpeg, kRtfPictureReferences, 3, 0, 0,
         "\\lumrrespic\\picw4\\pich2\\picscalex100\\picscaley100{\\*\\lumrref G-7/.photo.JPG}", {}, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = DocumentFromMarkup(u"a[picture]\n", kDocMove);
        LumaretDoc *doc = document.get();
        QByteArray source = PngOf(image);
        QString type = QStringLiteral("png");
        if (!c.path.isEmpty()) {
            QFile file(c.path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            source = file.readAll();
            type = QFileInfo(c.path).suffix().toLower();
        }
        auto *object = new LumaretImage(image, source, type);
        const uint32_t index = StorePicture(doc, object, QStringLiteral("G-7"));
        // Gives up the test's own reference once the picture is stored. From here on the picture
        // is reached through its index only.
        object->release();
        if (!c.path.isEmpty()) {
            PictureEntry *entry = doc->pictureInfos.entryAt(index);
            entry->path = NewTextObject(c.path);
            entry->source = c.source;
        }
        // The host outlives each pass, so it is emptied first; otherwise the GUID of a resource
        // case would turn a later notebook picture into a resource too.
        host.resourceGuids.clear();
        if (c.resource)
            host.resourceGuids.insert(QStringLiteral("G-7"));
        ChangeKinkAt(doc, 1, [&](KinkEntry &k) {
            k.value = index;
            k.extra = c.alignment;
            k.half1 = c.scale;
            k.half2 = c.opacity;
        });
        const QString body = Body(doc, kRtfNoDocumentProperties | c.options);
        // The leading line break is part of the search: a picture has to begin on a new line. The
        // "a" before it in the markup keeps it from being the first thing in the body.
        const QString start = QStringLiteral("\n{\\pict") + QLatin1String(c.words);
        const qsizetype at = body.indexOf(start);
        // ASSERT, because the offsets below are counted from this position and mean nothing if it
        // is -1.
        ASSERT_GE(at, 0) << qPrintable(body);
        // A reference has no digits to decode; its words, including the name in its group, are the
        // whole check.
        if (c.options & kRtfPictureReferences)
            continue;
        const qsizetype dataFrom = at + start.size() + 1;
        // The line breaks are taken out here because the length of hex is used below as the number
        // of digits.
        const QByteArray hex = body.mid(dataFrom, body.indexOf(u'}', dataFrom) - dataFrom).remove(u'\n').toLatin1();
        const QByteArray data = QByteArray::fromHex(hex);
        if (!c.data.isEmpty()) {
            EXPECT_EQ(data, c.data);
        } else {
            // A picture drawn again is compared by decoding it as PNG and by its size, not by its
            // bytes.
            EXPECT_EQ(QImage::fromData(data, "PNG").size(), image.size());
        }
        // Lines of 100 digits.
        EXPECT_EQ(body.mid(dataFrom, 101).indexOf(u'\n'), std::min<qsizetype>(100, hex.size()));
    }
}

// RTFD: each picture saved once into the package, named from Picture1, and
// scaled sizes in twips.
TEST_F(RtfWriterKnotsTest, AnRtfdPictureUsedTwiceIsSavedOnce)
{
    // The pictures stand at offsets 0, 6 and 9, with " and " and ", " between them.
    LumaretDocPtr document = DocumentFromMarkup(u"[picture] and [picture], [picture]\n", kDocMove);
    LumaretDoc *doc = document.get();
    const uint32_t first = AddPngPicture(doc, 20, 10);
    const uint32_t second = AddPngPicture(doc, 6, 6);
    ChangeKinkAt(doc, 0, [&](KinkEntry &k) { k.value = first; });
    // Points at the same record as the first knot but at half size, so the file must be shared
    // while the written size differs.
    ChangeKinkAt(doc, 6, [&](KinkEntry &k) {
        k.value = first;
        k.half1 = 500;
    });
    ChangeKinkAt(doc, 9, [&](KinkEntry &k) { k.value = second; });
    QTemporaryDir folder;
    // The folder given here is what makes pictures go to files instead of into the text, so its
    // contents can be listed only after this call.
    const QString rtf = ExportRtf({doc, kBodyStart, doc->userLength}, folder.path(), kRtfNoDocumentProperties);
    // Opaque pictures without a source file are saved as JPEG.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              QStringList({QStringLiteral("Picture1.jpg"), QStringLiteral("Picture2.jpg")}));
    // A pixel counts as 20 twips: 20 by 10 pixels give 400 by 200, and at half scale 200 by 100.
    // The scale words are written as well, beside the size that already includes them.
    EXPECT_TRUE(rtf.contains(QLatin1String(
        "{{\\NeXTGraphic Picture1.jpg \\width400 \\height200 \\lumrpict\\picscalex100\\picscaley100}\\'ac}")))
        << qPrintable(rtf);
    EXPECT_TRUE(rtf.contains(QLatin1String(
        "{{\\NeXTGraphic Picture1.jpg \\width200 \\height100 \\lumrpict\\picscalex50\\picscaley50}\\'ac}")));
    // The third knot gets number 2: the numbers count saved pictures, not the places where they
    // are used.
    EXPECT_TRUE(rtf.contains(QLatin1String("{{\\NeXTGraphic Picture2.jpg \\width120 \\height120 ")));
}

// A document of every knot our reader makes is written and read back whole:
// its text, knots with their data and records, and formatting.
TEST_F(RtfWriterKnotsTest, EveryKnotComesBack)
{
    LumaretDocPtr document = EveryKnotDocument();
    LumaretDoc *doc = document.get();
    for (const uint32_t options : {0u, kRtfNoStyles}) {
        SCOPED_TRACE(options);
        // Starts at 0 instead of kBodyStart, so that what stands before the body makes the round
        // trip too.
        const QString rtf = ExportRtf({doc, 0, doc->userLength}, QString(), options);
        LumaretDocPtr copy = NewLumaretDoc(kDocMove);
        const RtfReading reading = ReadRtfInto(copy.get(), rtf.toLatin1());
        // Stops here if reading failed, since comparing with a half-read copy would only bury the
        // reader's message.
        ASSERT_TRUE(reading.ok) << qPrintable(reading.message);
        // The comparison returns a description of the first mismatch it reports, so an empty
        // string means the documents agree.
        EXPECT_EQ(RtfRoundTripDifference(doc, copy.get(), options == 0), QString()) << qPrintable(rtf);
    }
}

// A divider after text ends its paragraph in place of a mark: it is written
// there, and comes back there.
TEST_F(RtfWriterKnotsTest, ADividerAfterTextComesBack)
{
    LumaretDocPtr document = DocumentFromMarkup(u"c[divider]\n", kDocMove);
    LumaretDoc *doc = document.get();
    const QString rtf = ExportRtf({doc, 0, doc->userLength}, QString(), 0);
    // The divider's word follows the text directly, with no new paragraph started between them; a
    // divider in a paragraph of its own has the paragraph words before it.
    EXPECT_TRUE(rtf.contains(QLatin1String(" c\\lumrdiv1\\par\n"))) << qPrintable(rtf);
    LumaretDocPtr copy = NewLumaretDoc(kDocMove);
    ASSERT_TRUE(ReadRtfInto(copy.get(), rtf.toLatin1()).ok);
    EXPECT_EQ(RtfRoundTripDifference(doc, copy.get(), true), QString()) << qPrintable(rtf);
}

// A list whose first paragraph has no level still opens the list for the
// reader: every paragraph of the list names it.
TEST_F(RtfWriterKnotsTest, AListBeginningWithoutALevelComesBack)
{
    ListProperties list{};
    list.indent = 457200;
    list.markers[0] = {3, 0, 0, u'.'};
    // Three paragraphs, of which only the middle one has a level; -1 stands for none.
    const ListDocument made = MakeListDocument({-1, 0, -1}, list);
    LumaretDoc *doc = made.document.get();
    const QString rtf = ExportRtf({doc, 0, doc->userLength}, QString(), 0);
    // The list number is followed at once by the character reset, so the first paragraph names its
    // list without naming a level.
    EXPECT_TRUE(rtf.contains(QLatin1String("\\lumrlist\n\\pard\\ls2\\plain\\s0"))) << qPrintable(rtf);
    LumaretDocPtr copy = NewLumaretDoc(kDocMove);
    ASSERT_TRUE(ReadRtfInto(copy.get(), rtf.toLatin1()).ok);
    EXPECT_EQ(RtfRoundTripDifference(doc, copy.get(), true), QString()) << qPrintable(rtf);
}

// A table of three rows: its properties in our group, each row with its cell
// colours, borders and edges, and the text after it outside the table. With
// option 8 only a row with a coloured cell defines its cells.
TEST_F(RtfWriterKnotsTest, TableRowsWithColoursAndBorders)
{
    int32_t at = 0;
    LumaretDocPtr document = TableBody()
                                 .text(u"before\n")
                                 .table({{u"a1", u"b1"}, {u"a2", u""}, {u"a3", u"b3"}}, &at)
                                 .text(u"after\n")
                                 .document(kDocMove);
    LumaretDoc *doc = document.get();
    // The builder reports the table's place relative to the body, while the calls below take
    // positions in the whole document.
    const int32_t tableCp = kBodyStart + at;
    // Starts from the record of the normal table, so the margins and borders not set here are the
    // ones expected below.
    TableProperties table = StoredRecordAt(doc, doc->normalTablePropIndex).props.tableProps;
    table.columnCount = 2;
    table.autoFit = 1;
    // The widths are 40 and 60 points at 12700 units each, or 800 and 1200 twips. As shares of the
    // table they are written as 4000 and 6000. The first cell's edge is 800 plus a 40 margin, 840;
    // the second adds 1200 and two margins, 2120.
    table.columnWidths[0] = 508000;
    table.columnWidths[1] = 762000;
    SetTableProperties(doc, tableCp, table);
    // This kink colours the cell of "a1", so just the first cell definition of the first row gets
    // a colour word.
    SetCellKinkData(doc, tableCp + 5, Kolor(250, 200, 0, 100).value());

    const QString body = Body(doc);
    // The expected borders depend on the cell's place: the line between the columns belongs to the
    // second cell as its left border, and the bottom border appears in the last row alone. The
    // empty cell goes straight from the font size to its end, without the space that separates a
    // control word from text.
    const QString rows = QStringLiteral(
        "{\\*\\lumrtable\\trhdr\\cols2\\lumrcelll40\\lumrcellr40\\colno0\\colw4000\\colno1\\colw6000\\cfpat1\\lumrautotbl}\n"
        "\\trowd\\trql\\trleft0\\trrh0\\trgaph40\n"
        "\\clcbpat3\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\cellx840\n"
        "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrr\\brdrs\\cellx2120\n"
        "\\pard\\intbl\\plain\\s0\\f0\\fs24 a1\\cell\n"
        "\\pard\\intbl\\plain\\s0\\f0\\fs24 b1\\cell\n"
        "\\pard\\intbl\\row\n"
        "\\trowd\\trql\\trleft0\\trrh0\\trgaph40\n"
        "\\clbrdrt\\brdrs\\cellx840\n"
        "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\cellx2120\n"
        "\\pard\\intbl\\plain\\s0\\f0\\fs24 a2\\cell\n"
        "\\pard\\intbl\\plain\\s0\\f0\\fs24\\cell\n"
        "\\pard\\intbl\\row\n"
        "\\trowd\\trql\\trleft0\\trrh0\\trgaph40\n"
        "\\clbrdrt\\brdrs\\clbrdrb\\brdrs\\cellx840\n"
        "\\clbrdrt\\brdrs\\clbrdrb\\brdrs\\clbrdrl\\brdrs\\cellx2120\n"
        "\\pard\\intbl\\plain\\s0\\f0\\fs24 a3\\cell\n"
        "\\pard\\intbl\\plain\\s0\\f0\\fs24 b3\\cell\n"
        "\\pard\\intbl\\row\n"
        "\\pard\\plain\\s0\\f0\\fs24 after\\par\n");
    EXPECT_TRUE(body.contains(rows)) << qPrintable(body);

    const QString plain = Body(doc, kRtfNoDocumentProperties | kRtfPlainLists);
    EXPECT_TRUE(plain.contains(QLatin1String("\\trowd\n\\clcbpat3\\cellx840\n\\cellx2120\n\\pard\\intbl\\plain\\s0\\f0\\fs24 a1")))
        << qPrintable(plain);
    EXPECT_TRUE(plain.contains(QLatin1String("\\trowd\n\\pard\\intbl\\plain\\s0\\f0\\fs24 a2")));
    // This is the common beginning of the border words for all four sides, so one search rules
    // them all out.
    EXPECT_FALSE(plain.contains(QLatin1String("\\clbrdr")));
}

} // namespace RtfWriterKnotsTests
