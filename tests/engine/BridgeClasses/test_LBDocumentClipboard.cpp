/*
 * Tests copy, cut and paste from the editor through the clipboard and back into a document. A copy
 * publishes several flavours and also keeps the engine's own clip document, g_clipboardDoc, with
 * g_clipboardCounter holding the clipboard's change count at that moment. While the two counts
 * agree, a paste uses the clip document; once another program changes the clipboard, its content
 * is read again and the best usable flavour is taken. The tests on foreign content use
 * PasteIntoBar, after which the pasted text stands before a "|" in the body, so a missing or
 * surplus character shows up at once.
 */
#include "ClipboardTest.h"

#include "EncodedImage.h"
#include "HostileFiles.h"
#include "LBClipboard.h"
#include "bwHtmlNesting.h"
#include "LogCapture.h"
#include "TableDocuments.h"
#include "TestDocuments.h"
#include "TestFiles.h"
#include "TestPdf.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "knots/knot.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "links/link.h"
#include "panes/paneRecords.h"
#include "properties/propertyFetch.h"
#include "tables/table.h"
#include "BWArray.h"
#include "BWFileSystem.h"
#include "bwZipper.h"

#include <QDir>
#include <QFile>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

namespace {

QByteArray PngOf(QSize size)
{
    // QImage leaves new pixels uninitialised, so the fill gives the encoded picture definite
    // content.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return EncodedImage(image);
}

uint32_t Crc32(const char *bytes, qsizetype length)
{
    // This is the CRC-32 that PNG chunks carry, worked out bit by bit with the reflected
    // polynomial. It starts from all ones and is inverted at the end, as the format requires.
    uint32_t crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < length; ++i) {
        // The cast keeps a byte above 127 from being sign-extended where char is signed, which
        // would flip the upper bits of crc too.
        crc ^= uint8_t(bytes[i]);
        // The mask is all ones when the lowest bit is set and zero otherwise, so the polynomial is
        // applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG of the size whose header is sound and whose pixels are zeros: what an
// image reader sees of a huge picture before decoding it.
QByteArray HugePng(uint32_t width, uint32_t height, qsizetype bytes)
{
    // Starting from a real one-pixel PNG leaves only the size and its checksum to patch. In a PNG
    // the IHDR type is at byte 12, the width at 16, the height at 20 and the checksum at 29.
    QByteArray png = PngOf(QSize(1, 1));
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    // The checksum covers the 4 type bytes and the 13 data bytes, 17 in all, so it has to be
    // worked out after the width and height are written. With a stale checksum a reader could
    // reject the file for damage before it looked at the size.
    qToBigEndian(Crc32(png.constData() + 12, 17), png.data() + 29);
    // Growing the array only appends zeros, so the patched header stays as it is. A length shorter
    // than the small PNG would cut it instead.
    png.resize(bytes, '\0');
    return png;
}

bool IsBoldAt(LumaretDoc *document, int32_t cp)
{
    PropertyRecord record;
    FetchCharProps(document, cp, nullptr, &record);
    return record.props.charProps.bold != 0;
}

} // namespace

using LBDocumentClipboardTest = ClipboardTest;

TEST_F(LBDocumentClipboardTest, CopyPublishesItsFlavoursInOrderAndPasteReusesTheClipDocument)
{
    // Both settings run through the same steps, since switching HTML off must drop that one
    // flavour and leave the order of the others alone.
    for (uint8_t copyHtml : {1, 0}) {
        SCOPED_TRACE(copyHtml ? "with HTML" : "without HTML");
        g_lumaretConfig.copyHtml = copyHtml;
        MakeDocument(u"one two\nthree four\n");
        SelectText(u"two\nthree");
        ASSERT_TRUE(editor().copySelection());

        const QMimeData *published = QGuiApplication::clipboard()->mimeData();
        // The order is part of the check: receivers commonly take the first type they understand,
        // so the richer flavours come before plain text.
        QStringList expected{QStringLiteral("lumaret.v2xml"), QStringLiteral("text/rtf")};
        if (copyHtml)
            expected << QStringLiteral("text/html");
        expected << QStringLiteral("text/plain");
        EXPECT_EQ(published->formats(), expected);
        EXPECT_EQ(published->text(), QStringLiteral("two\nthree"));
        const QByteArray rtf = published->data(QStringLiteral("text/rtf"));
        EXPECT_TRUE(rtf.startsWith("{\\rtf1")) << rtf.constData();
        EXPECT_TRUE(rtf.contains(" two\\par\n")) << rtf.constData();
        EXPECT_FALSE(rtf.contains("\\deftab")) << "a copy states no document properties";
        if (copyHtml) {
            EXPECT_TRUE(published->html().contains(QStringLiteral("three")));
        }
        // Equal counts mark the clip document as the source of what the clipboard holds now. The
        // paste below depends on this to skip reading.
        EXPECT_EQ(g_clipboardCounter, general->changeCount());
        EXPECT_EQ(g_clipboardDoc->clipContents, kClipText);

        // The paste takes the engine's own copy without reading the clipboard.
        LumaretDoc *clip = g_clipboardDoc;
        // The count is taken after the checks above, so that only reads made by the paste can
        // change it.
        const int64_t reads = general->readCount();
        Select(at(u"four"), at(u"four"));
        editor().paste(nullptr, false);
        EXPECT_EQ(general->readCount(), reads);
        EXPECT_EQ(g_clipboardDoc, clip);
        // The 27 characters are the 8 of the first line, the 10 of "three two" with its break, and
        // the 9 of "threefour". The pasted paragraph break splits the old second line.
        EXPECT_EQ(Body().substr(0, 27), u"one two\nthree two\nthreefour");
        // The caret ends up behind the pasted text, directly before "four".
        EXPECT_EQ(pane()->selectState.firstCp, at(u"four"));
        EXPECT_TRUE(DocumentIsConsistent(doc()));
        // One undo must take back the whole paste, including the paragraph it split.
        undoHost.manager.undo();
        EXPECT_EQ(Body().substr(0, 19), u"one two\nthree four\n");
    }
}

TEST_F(LBDocumentClipboardTest, AnotherProgramsClipboardIsReadAgain)
{
    MakeDocument(u"alpha\n");
    SelectText(u"alpha");
    ASSERT_TRUE(editor().copySelection());
    // Setting the text raises the change count past g_clipboardCounter, so the clip document made
    // from "alpha" is out of date.
    QGuiApplication::clipboard()->setText(QStringLiteral("fresh "));
    const int64_t reads = general->readCount();
    Select(at(u"alpha"), at(u"alpha"));
    editor().paste(nullptr, false);
    // One read is enough for the paste, and afterwards the counter matches again, so the content
    // just read has become the current clip.
    EXPECT_EQ(general->readCount(), reads + 1);
    EXPECT_EQ(Body().substr(0, 11), u"fresh alpha");
    EXPECT_EQ(g_clipboardCounter, general->changeCount());
}

TEST_F(LBDocumentClipboardTest, NothingIsCopiedOrCutFromAnInsertionPoint)
{
    MakeDocument(u"keep\n");
    Select(at(u"ee"), at(u"ee"));
    // This text is a marker: if an empty copy or cut published anything, it would be replaced.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    EXPECT_FALSE(editor().copySelection());
    editor().cut();
    EXPECT_EQ(Body().substr(0, 5), u"keep\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(g_clipboardDoc->clipContents, kClipNothing);
}

TEST_F(LBDocumentClipboardTest, CutDeletesWhatItCopiedAndPasteBringsItBack)
{
    MakeDocument(u"abc def ghi\n");
    // The selection takes in the space after the word, so the cut leaves a single space between
    // "abc" and "ghi", and the paste restores the line exactly.
    SelectText(u"def ");
    editor().cut();
    EXPECT_EQ(Body().substr(0, 8), u"abc ghi\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("def "));
    Select(at(u"ghi"), at(u"ghi"));
    editor().paste(nullptr, false);
    EXPECT_EQ(Body().substr(0, 12), u"abc def ghi\n");
}

TEST_F(LBDocumentClipboardTest, CopyToAPrivatePasteboardLeavesTheClipboardAlone)
{
    MakeDocument(u"first second\n");
    SelectText(u"first");
    ASSERT_TRUE(editor().copySelection());
    LumaretDoc *clip = g_clipboardDoc;
    const int32_t counter = g_clipboardCounter;

    // The QMimeData is declared before the pasteboard that points to it, so it is destroyed after
    // it.
    QMimeData privateData;
    LBPasteboard pasteboard(&privateData);
    SelectText(u"second");
    // The clip document for a private copy is handed to the caller and not stored in
    // g_clipboardDoc. The pointer and counter saved above prove that the earlier copy of "first"
    // is still current.
    LumaretDocPtr made = editor().copyToPasteboard(&pasteboard);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->clipContents, kClipText);
    EXPECT_EQ(privateData.text(), QStringLiteral("second"));
    EXPECT_EQ(g_clipboardDoc, clip);
    EXPECT_EQ(g_clipboardCounter, counter);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("first"));

    // Pasting from the private pasteboard leaves the global clip document too.
    Select(at(u"first"), at(u"first"));
    editor().paste(&pasteboard, false);
    EXPECT_EQ(Body().substr(0, 11), u"secondfirst");
    EXPECT_EQ(g_clipboardDoc, clip);
}

TEST_F(LBDocumentClipboardTest, OtherProgramsContentPastesByItsKind)
{
    // The tags add 7 bytes to a run of letters that already has the limit's length, so the whole
    // is just over it.
    const QByteArray bigHtml = "<p>" + QByteArray(kMaxClipboardHtmlBytes, 'x') + "</p>";
    // Each expected text ends with the bar to show that the paste added nothing more. A result of
    // the bar alone means that nothing was pasted. In the first case CR LF must give one paragraph
    // break, not two.
    const struct {
        const char *what;
        Flavours flavours;
        std::u16string pasted;  // the body's start afterwards
    } cases[] = {
        {"plain text with CR LF and CR line ends", {{"text/plain", "one\r\ntwo\rthree"}}, u"one\ntwo\nthree|"},
        {"a bare HTML fragment", {{"text/html", "<b>bold</b> and plain"}, {"text/plain", "ignored"}},
         u"bold and plain|"},
        {"HTML shorter than ten bytes", {{"text/html", "<i>i</i>"}, {"text/plain", "short"}}, u"short|"},
        {"HTML above the size limit", {{"text/html", bigHtml}, {"text/plain", "fallback"}}, u"fallback|"},
        {"a malformed engine text", {{"lumaret.v2xml", "<lumaret><p>"}, {"text/plain", "plain instead"}},
         u"plain instead|"},
        {"RTF before the plain text beside it", {{"text/rtf", "{\\rtf1 styled}"}, {"text/plain", "plain"}},
         u"styled|"},
        {"damaged RTF gives way to the plain text", {{"text/rtf", "{\\rtf1 {\\b broken"}, {"text/plain", "plain"}},
         u"plain|"},
        {"RTFD that is no archive gives way to the RTF",
         {{"application/x-rtfd", "not a zip"}, {"text/rtf", "{\\rtf1 rich}"}, {"text/plain", "plain"}}, u"rich|"},
        {"a property list holding an address",
         {{"text/plain", "<?xml version=\"1.0\"?><plist version=\"1.0\"><string>see https://a.example/x</string>"
                         "</plist>"}},
         u"see https://a.example/x|"},
        {"unknown types", {{"application/x-unknown", "?"}}, u"|"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PasteIntoBar(c.flavours);
        // Only as many characters are compared as the case expects, which leaves out the paragraph
        // end after the bar.
        EXPECT_EQ(Body().substr(0, c.pasted.size()), c.pasted);
        EXPECT_TRUE(DocumentIsConsistent(doc()));
    }
}

TEST_F(LBDocumentClipboardTest, AnHtmlFragmentComesInWithItsFormatting)
{
    // The fragment is wrapped in a doctype and an html element before it is read, and its own
    // markup is passed through unchanged.
    EXPECT_EQ(_CreateFixedHtml("<b>x</b>"), QByteArray("<!DOCTYPE html>\n<html>\n<b>x</b>\n</html>\n"));
    PasteIntoBar({{"text/html", "<b>bold</b> and plain"}});
    EXPECT_TRUE(IsBoldAt(doc(), at(u"bold")));
    EXPECT_FALSE(IsBoldAt(doc(), at(u"plain")));
}

TEST_F(LBDocumentClipboardTest, LinksComeInAsLinkKnots)
{
    g_lumaretConfig.smartLinks = 1;
    // The expected display of the first case comes from the same function that the engine offers
    // for cleaning addresses, so the test doesn't fix its wording. In the second, the line after
    // the address is the title and is shown in its place.
    const struct {
        const char *what;
        Flavours flavours;
        std::u16string display;
    } cases[] = {
        {"a URI list", {{"text/uri-list", "https://www.example.com/docs/page.html\r\n"}},
         _CleanLinkDisplayString(QStringLiteral("https://www.example.com/docs/page.html"), false).toStdU16String()},
        {"a titled link", {{"text/x-moz-url", "https://example.com/\nThe Example"}}, u"The Example"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PasteIntoBar(c.flavours);
        KnotInfo link;
        // The knot must begin at the very start of the body, so a link pasted as mere text would
        // fail here even if its words were right.
        ASSERT_TRUE(FetchKnot(doc(), kBodyStart, &link, kKnotLink));
        EXPECT_NE(DocumentText(doc()).find(c.display), std::u16string::npos);
        EXPECT_TRUE(DocumentIsConsistent(doc()));
    }
}

TEST_F(LBDocumentClipboardTest, SmartQuotesCurlPastedStraightQuotes)
{
    g_lumaretConfig.smartQuotes = 1;
    PasteIntoBar({{"text/plain", "it's \"so\""}});
    // The apostrophe and the closing mark follow a letter and curl to the right, while the mark
    // after the space opens. The ten characters are the nine pasted ones and the bar.
    EXPECT_EQ(Body().substr(0, 10), u"it\u2019s \u201Cso\u201D|");
}

TEST_F(LBDocumentClipboardTest, ImagesComeInAsPicturesAndHugeOnesAreRefused)
{
    PasteIntoBar({{"image/png", PngOf(QSize(4, 3))}});
    KnotInfo picture;
    EXPECT_TRUE(FetchKnot(doc(), kBodyStart, &picture, kKnotPicture));
    // One picture entry is expected here and again after the next paste, so entries must not pile
    // up from one PasteIntoBar to the next.
    EXPECT_EQ(doc()->pictureInfos->count(), 1u);

    // An image flavour that does not decode gives way to a PDF beside it.
    PasteIntoBar({{"image/png", "not a picture"}, {"application/pdf", PdfOfPages({{QSizeF(30, 20), Qt::red}})}});
    EXPECT_TRUE(FetchKnot(doc(), kBodyStart, &picture, kKnotPicture));
    EXPECT_EQ(doc()->pictureInfos->count(), 1u);

    // A metafile comes in as the PDF page it draws: a red rectangle from
    // (10, 10) to (110, 60), outlined one unit wide.
    const QByteArray emf = QByteArray::fromHex(
        "0100000078000000000000000000000000000000000000000000000000000000000000000000000020454d460000010000000000000000000400000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000027000000180000000100000000000000ff00000000000000250000000c000000010000002b000000180000000a0000000a0000006e0000003c0000000e00000014000000000000001000000014000000");
    PasteIntoBar({{"image/emf", emf}});
    ASSERT_TRUE(FetchKnot(doc(), kBodyStart, &picture, kKnotPicture));
    const auto *entry = static_cast<const PictureEntry *>(doc()->pictureInfos->entryAtIndex(0));
    // This check stops the test before the next lines follow a null image.
    ASSERT_NE(ObjectImage(entry->image), nullptr);
    EXPECT_EQ(ObjectImage(entry->image)->type(), "pdf");
    // The rectangle measures 100 by 50, and the page is two units larger each way to leave room
    // for its outline.
    EXPECT_EQ(ObjectImage(entry->image)->image().size(), QSize(102, 52));

    // A 200 MB image of 16000 by 13000 pixels is refused before it is decoded.
    const std::u16string before = Body();
    // The shift gives 209,715,200 bytes, and the stated size means 208 million pixels, or about
    // 832 MB at four bytes each. The data object has to outlive the pasteboard that refers to it.
    const std::unique_ptr<QMimeData> huge = MimeWith({{"image/png", HugePng(16000, 13000, 200 << 20)}});
    LBPasteboard hugePasteboard(huge.get());
    const int beepsBefore = beeps;
    // Pasting straight through the editor keeps the present document, so its body can be compared
    // with the copy taken before.
    editor().paste(&hugePasteboard, false);
    EXPECT_EQ(Body(), before);
    EXPECT_EQ(beeps, beepsBefore + 1);
}

TEST_F(LBDocumentClipboardTest, ATableWiderThanTheRestOfTheRowIsRefused)
{
    AdoptDocument(TableBody().text(u"x\n").table({{u"a", u"b", u"c"}, {u"d", u"e", u"f"}}).text(u"y\n").document());
    // The selection begins at the table's opening, two characters before the first cell's text,
    // and runs past the last cell to take in the whole table.
    Select(at(u"a") - 2, at(u"f") + 4);
    ASSERT_TRUE(editor().copySelection());
    const std::string outline = TableOutline(doc());

    // The caret is in the second of three columns, so two are left for a clip that needs three.
    Select(at(u"e"), at(u"e"));
    editor().paste(nullptr, false);
    // The count is asserted first, because the next check reads the first alert and would run off
    // an empty list.
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0], QStringLiteral("I can't paste there.|The source contains a table with more columns "
                                               "than will fit starting at this column. You can't paste that there."));
    // The refusal has to come before anything is changed: the table is as it was and there is no
    // step to undo.
    EXPECT_EQ(TableOutline(doc()), outline);
    EXPECT_EQ(undoHost.manager.inUseCount(), 0u);

    // From the first column the same clip fits.
    Select(at(u"d"), at(u"d"));
    editor().paste(nullptr, false);
    // The count is still 1, which means that the second paste raised no alert of its own.
    EXPECT_EQ(alerts.alerts.size(), 1u);
    EXPECT_TRUE(DocumentIsConsistent(doc()));
}

TEST_F(LBDocumentClipboardTest, AColumnSelectionCopiesThoseColumnsAsATable)
{
    AdoptDocument(TableBody()
                      .text(u"x\n")
                      .table({{u"a1", u"b1", u"c1", u"d1", u"e1"}, {u"a2", u"b2", u"c2", u"d2", u"e2"}})
                      .text(u"y\n")
                      .document());
    const int32_t tableStart = at(u"a1") - 2;
    TableProperties properties{};
    FetchTable(doc(), tableStart, nullptr, nullptr, &properties);
    properties.columnCount = 5;
    // The widths run from 100000 to 500000, a different one for each column, so the copied widths
    // tell which columns were taken.
    for (int32_t column = 0; column < 5; ++column)
        properties.columnWidths[column] = (column + 1) * 100000;
    SetTableProperties(doc(), tableStart, properties);

    // This is a reference to the pane's own state, so the assignments below make the column
    // selection directly. The limit column is exclusive: 1 to 3 takes the b and c columns.
    SelectState &selection = pane()->selectState;
    selection.units = 1;
    selection.firstColumnIndex = 1;
    selection.limitColumnIndex = 3;
    selection.firstCp = at(u"b1");
    // The text "c2" is two characters long, so the limit falls right behind it.
    selection.limitCp = at(u"c2") + 2;
    ASSERT_TRUE(editor().copySelection());
    EXPECT_EQ(TableOutline(g_clipboardDoc), "{[b1/|c1/][b2/|c2/]}/");
    TableProperties copied{};
    FetchTable(g_clipboardDoc, kBodyStart, nullptr, nullptr, &copied);
    EXPECT_EQ(copied.columnCount, 2);
    // The first copied column has the width of b, 200000, and the second that of c, 300000. The
    // slot after them must be 0, not a leftover of column d.
    EXPECT_EQ(copied.columnWidths[0], 200000);
    EXPECT_EQ(copied.columnWidths[1], 300000);
    EXPECT_EQ(copied.columnWidths[2], 0);
    EXPECT_EQ(CurrentPane(g_clipboardDoc)->selectState.units, 1);
    EXPECT_TRUE(DocumentIsConsistent(g_clipboardDoc));
}

TEST_F(LBDocumentClipboardTest, WholeListParagraphsAreCopiedAsAList)
{
    const struct {
        const char *what;
        std::u16string selected;
        bool list;
    } cases[] = {
        {"whole paragraphs", u"two\nthree\n", true},
        {"part of one paragraph", u"hre", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MakeDocument(u"one\ntwo\nthree\nafter\n");
        // The line break of "three" is at offset 13, so the first three paragraphs become the list
        // and "after" stays outside.
        MakeList(0, 13);
        SelectText(c.selected);
        ASSERT_TRUE(editor().copySelection());
        // The range starts out empty at the start of the clip's body, which is the place where a
        // copied list would have to begin.
        DocRange list{g_clipboardDoc, kBodyStart, kBodyStart};
        EXPECT_EQ(CpIsWithinKnot(g_clipboardDoc, kBodyStart, kKnotList, &list, false), c.list);
        EXPECT_TRUE(DocumentIsConsistent(g_clipboardDoc));
    }
}

TEST_F(LBDocumentClipboardTest, APictureReplacedWithMatchStyleKeepsItsSize)
{
    PasteIntoBar({{"image/png", PngOf(QSize(4, 3))}});
    // This gives the picture a size of its own, so that a kept size can be told from that of a
    // newly pasted picture.
    SetCellKinkData(doc(), kBodyStart, 0, 500);
    KinkEntry sized;
    ASSERT_TRUE(KinkEntryAtCp(doc(), kBodyStart, &sized));

    const std::unique_ptr<QMimeData> second = MimeWith({{"image/png", PngOf(QSize(8, 8))}});
    LBPasteboard secondPasteboard(second.get());
    for (bool matchStyle : {false, true}) {
        SCOPED_TRACE(matchStyle ? "matching style" : "as it comes");
        Select(kBodyStart, kBodyStart + 1);
        editor().paste(&secondPasteboard, matchStyle);
        KinkEntry pasted;
        ASSERT_TRUE(KinkEntryAtCp(doc(), kBodyStart, &pasted));
        EXPECT_EQ(pasted.knotType, kKnotPicture);
        // The two sides must agree in both passes: the size is equal when the style is matched and
        // different when it is not.
        EXPECT_EQ(pasted.half1 == sized.half1, matchStyle);
        EXPECT_TRUE(DocumentIsConsistent(doc()));
        // The undo brings back the sized picture, which the second pass needs as its starting
        // point.
        undoHost.manager.undo();
    }
}

// Text with a picture also goes out as an RTFD package, zipped: its TXT.rtf
// names the picture saved beside it, and the RTF flavour holds the picture's
// data.
TEST_F(LBDocumentClipboardTest, ACopyWithAPictureIsAlsoAnRtfdPackage)
{
    PasteIntoBar({{"image/png", PngOf(QSize(4, 3))}});
    // The picture and the bar after it.
    Select(kBodyStart, kBodyStart + 2);
    ASSERT_TRUE(editor().copySelection());
    const QMimeData *published = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(published->formats().contains(QStringLiteral("application/x-rtfd")));
    EXPECT_TRUE(published->data(QStringLiteral("text/rtf")).contains("{\\pict"));

    QTemporaryDir folder;
    const QString zip = folder.filePath(QStringLiteral("copy.zip"));
    QFile archive(zip);
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write(published->data(QStringLiteral("application/x-rtfd")));
    // Closing writes out what is still buffered, so the archive is complete on disk when Unzipper
    // opens it by its path.
    archive.close();
    const std::optional<QString> unpacked = Unzipper(BWFileSystem::defaultFileSystem(), zip, folder.path());
    ASSERT_TRUE(unpacked);
    const QDir package(*unpacked);
    QFile text(package.filePath(QStringLiteral("TXT.rtf")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray rtf = text.readAll();
    // The wildcard leaves the picture's extension open, and the name found is then looked for in
    // the RTF, so the text and the package have to agree.
    const QStringList pictures = package.entryList({QStringLiteral("Picture1.*")}, QDir::Files);
    ASSERT_EQ(pictures.size(), 1) << rtf.constData();
    EXPECT_TRUE(rtf.contains("{{\\NeXTGraphic " + pictures.first().toLatin1() + " ")) << rtf.constData();
}

namespace test_LBDocumentClipboardTests {

QByteArray FileList(const QString &path)
{
    // The address is percent-encoded and ends in CR LF, the line end that a URI list uses.
    return QUrl::fromLocalFile(path).toEncoded() + "\r\n";
}

// A pasted file list is read at once: what is not a regular text file of
// bounded size pastes nothing, and the log says why.
TEST_F(LBDocumentClipboardTest, PastedFilesAreReadOnlyWhenTheyAreBoundedRegularFiles)
{
    QTemporaryDir folder;
    const QString text = folder.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(WriteTestFile(text, "pasted words"));
    // An ordinary file goes first, to show that this route does paste text. Otherwise the empty
    // results below would prove nothing.
    PasteIntoBar({{"text/uri-list", FileList(text)}});
    EXPECT_NE(Body().find(u"pasted words"), std::u16string::npos);

    const HostileFiles hostile(folder.path(), QStringLiteral("notes.txt"));
    ASSERT_TRUE(hostile.isValid());
    for (const HostileFile &file : hostile.files()) {
        SCOPED_TRACE(file.what);
        // Opening a FIFO for reading normally waits until somebody opens it for writing. The watch
        // shows whether the paste got stuck that way, and it has to exist before the paste starts.
        const FifoWatch watch(hostile.fifo());
        // A new capture for each file means that the single record expected below comes from this
        // paste.
        LogCapture capture;
        PasteIntoBar({{"text/uri-list", FileList(file.path)}});
        EXPECT_FALSE(watch.released()) << "the paste waited for a writer";
        EXPECT_EQ(Body(), u"|\n");
        // A folder is no text file and is passed over unread.
        if (QFileInfo(file.path).isDir())
            continue;
        ASSERT_EQ(capture.records().size(), 1);
        EXPECT_TRUE(capture.records().front().startsWith(QStringLiteral("Can't open file %1. it is ").arg(file.path)));
    }
}

// HTML nested deeper than the limit would keep Qt's reader busy in proportion
// to its depth for each element: the plain text beside it is pasted instead.
TEST_F(LBDocumentClipboardTest, DeeplyNestedHtmlIsPastedAsItsPlainText)
{
    // One level over the limit is the smallest depth that must be turned away.
    const int depth = kMaxPastedHtmlDepth + 1;
    // A table round opens three elements and a list round two, hence the divisions, and the extra
    // round makes up for the remainder. With a depth of 101, 34 table rounds would give 102 levels
    // and 51 list rounds also 102. Three of the four leave their elements open, so depth has to be
    // counted without end tags.
    const QByteArray nests[] = {
        QByteArray("<div>").repeated(depth) + "rich words" + QByteArray("</div>").repeated(depth),
        QByteArray("<table><tr><td>").repeated(depth / 3 + 1) + "rich words",
        QByteArray("<ul><li>").repeated(depth / 2 + 1) + "rich words",
        QByteArray("<font>").repeated(depth) + "rich words",
    };
    for (const QByteArray &html : nests) {
        SCOPED_TRACE(html.left(16).toStdString());
        LogCapture capture;
        PasteIntoBar({{"text/html", html}, {"text/plain", "plain words"}});
        EXPECT_NE(Body().find(u"plain words"), std::u16string::npos);
        EXPECT_EQ(Body().find(u"rich words"), std::u16string::npos);
        EXPECT_TRUE(capture.records().contains(
            QStringLiteral("Pasted HTML nests deeper than %1 elements: its plain text is pasted instead")
                .arg(kMaxPastedHtmlDepth)));
    }
    // At the limit the HTML is read.
    PasteIntoBar({{"text/html", QByteArray("<div>").repeated(depth - 1) + "rich words"},
                  {"text/plain", "plain words"}});
    // The repeat count is depth - 1, which is exactly kMaxPastedHtmlDepth, so the limit itself is
    // still allowed.
    EXPECT_NE(Body().find(u"rich words"), std::u16string::npos);
}

// Pasted RTF keeps its formatting, tables and pictures.
TEST_F(LBDocumentClipboardTest, RtfComesInWithItsStructures)
{
    // The text has a bold group, one table row whose two cells end at 1000 and 2000, and a PNG
    // written as hex digits. The last two braces close the picture group and the document.
    const QByteArray rtf = "{\\rtf1 {\\b bold} plain\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl one\\cell "
                           "two\\cell\\row\\pard{\\pict\\pngblip "
                           + PngOf(QSize(6, 4)).toHex() + "}}";
    PasteIntoBar({{"text/rtf", rtf}, {"text/plain", "bold plain"}});
    // The plain flavour holds the same two words, so only the bold setting shows here that the RTF
    // was the one read.
    EXPECT_TRUE(IsBoldAt(doc(), at(u"bold")));
    EXPECT_FALSE(IsBoldAt(doc(), at(u"plain")));
    KnotInfo table;
    ASSERT_TRUE(FetchKnot(doc(), at(u"one"), &table, kKnotTable));
    EXPECT_EQ(TableRows(doc(), table).size(), 1u);
    EXPECT_EQ(doc()->pictureInfos->count(), 1u);
    EXPECT_TRUE(DocumentIsConsistent(doc()));
}

// RTFD travels as a zip of its package: its pictures come from the package
// only, whatever names its text gives.
TEST_F(LBDocumentClipboardTest, RtfdComesInWithThePicturesOfItsPackage)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // This picture lies outside the package and really exists. The second case names it by its
    // full path, so a count of zero can't be put down to a missing file.
    const QString outside = root.filePath(QStringLiteral("x.png"));
    ASSERT_TRUE(WriteTestFile(outside, PngOf(QSize(3, 3))));
    const struct {
        const char *what;
        QByteArray text;
        uint64_t pictures;
    } cases[] = {
        {"two attachments", "{\\rtf1 a{{\\NeXTGraphic one.png}\\'ac}b{{\\NeXTGraphic two.png}\\'ac}c}", 2},
        {"names out of the package",
         "{\\rtf1 a{{\\NeXTGraphic ../x.png}\\'ac}b{{\\NeXTGraphic " + outside.toUtf8() + "}\\'ac}c}", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString package = root.filePath(QStringLiteral("p/note.rtfd"));
        // The second pass reuses the folder, so whatever the first one left there has to go before
        // the package is built again.
        ASSERT_TRUE(QDir(package).removeRecursively() || !QDir(package).exists());
        ASSERT_TRUE(QDir().mkpath(package));
        ASSERT_TRUE(WriteTestFile(package + QStringLiteral("/TXT.rtf"), c.text));
        // Both pictures are in the package in each case. The second text doesn't name them, so
        // they must not be taken in just for being there.
        ASSERT_TRUE(WriteTestFile(package + QStringLiteral("/one.png"), PngOf(QSize(8, 8))));
        ASSERT_TRUE(WriteTestFile(package + QStringLiteral("/two.png"), PngOf(QSize(9, 9))));
        // The archive is written beside the package folder, not inside it, so it can't become part
        // of its own contents.
        const std::optional<QString> zip =
            ZipFile(BWFileSystem::defaultFileSystem(), package, root.filePath(QStringLiteral("note.zip")));
        ASSERT_TRUE(zip);
        QFile archive(*zip);
        ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
        PasteIntoBar({{"application/x-rtfd", archive.readAll()}, {"text/plain", "plain"}});
        EXPECT_NE(Body().find(u"a"), std::u16string::npos);
        EXPECT_EQ(doc()->pictureInfos->count(), c.pictures);
        EXPECT_TRUE(DocumentIsConsistent(doc()));
    }
}

} // namespace test_LBDocumentClipboardTests
