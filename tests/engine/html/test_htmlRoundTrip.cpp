/*
 * Saves the rich test document as a page with a picture, loads the page into a QTextDocument, and
 * checks what survives. One test looks at Qt's own model, the other at a fresh engine document
 * imported from that same QTextDocument. Both begin with ReadBack, which writes the page and fills
 * the ReadPage that the rest of the test works on. Places are found by their words: a test looks
 * up a phrase of the source document and reads the format, list, table or knot there.
 */
#include "EngineTest.h"
#include "HtmlDocuments.h"
#include "TestDocuments.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "attributedText.h"
#include "html/htmlWriter.h"
#include "knots/knot.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "lists/listMarker.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "tables/table.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

// Our pages read back: by the rich-text reader every Qt program has, and
// through it by our own import into engine text.

namespace HtmlRoundTripTests {

namespace {

using HtmlRoundTripTest = EngineTest;

// The page of the rich test document, with its picture, read as rich text.
struct ReadPage
{
    // Has to live as long as the text is used: picture names in the page are relative, and both
    // Qt's reader and our import fetch the files from here.
    QTemporaryDir folder;
    std::unique_ptr<QTextDocument> text = std::make_unique<QTextDocument>();
};

// Returns void because the fatal ASSERT macros return from the function they stand in.
void ReadBack(ReadPage &page)
{
    LumaretDocPtr document = RichTestDocument(true);
    QString error;
    // The path asked for is x.html, but a document with pictures is saved as a folder named x,
    // hence x/index.html below.
    ASSERT_TRUE(SaveToHTML(document.get(), page.folder.filePath(QStringLiteral("x.html")), QStringLiteral("x"), &error))
        << qPrintable(error);
    QFile file(page.folder.filePath(QStringLiteral("x/index.html")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The closing slash matters: with it images/Picture1.jpg resolves inside x, without it the
    // last segment would be replaced and the picture sought beside x.
    page.text->setBaseUrl(QUrl::fromLocalFile(page.folder.filePath(QStringLiteral("x/"))));
    page.text->setHtml(QString::fromUtf8(file.readAll()));
}

QTextTable *FirstTable(const QTextDocument &text)
{
    // Looks at direct children of the root frame, so a table inside another frame is passed over;
    // null when there is none.
    for (QTextFrame *frame : text.rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame))
            return table;
    }
    return nullptr;
}

} // namespace

TEST_F(HtmlRoundTripTest, RichTextReadsBackTextAndFormatting)
{
    ReadPage page;
    ReadBack(page);
    const QTextDocument &text = *page.text;
    const QString plain = text.toPlainText();
    // The first phrase holds <b>, & and quotes as plain text, which come back as characters
    // because the writer escaped them.
    for (const char *words : {"Plain <b> & \"q\" \u00e9 bold italic", "Centred", "bullet one", "numbered two",
                              "bullet three", "Head 1", "coloured", "see our site, Mark Mark"}) {
        EXPECT_TRUE(plain.contains(QString::fromUtf8(words))) << words << "\n" << qPrintable(plain);
    }
    EXPECT_EQ(FragmentFormat(text, QStringLiteral("bold")).fontWeight(), QFont::Bold);
    const QTextCharFormat italic = FragmentFormat(text, QStringLiteral("italic"));
    EXPECT_TRUE(italic.fontItalic());
    EXPECT_TRUE(italic.fontUnderline());
    EXPECT_TRUE(italic.fontStrikeOut());
    EXPECT_EQ(italic.foreground().color(), QColor(200, 0, 0));
    EXPECT_EQ(FragmentFormat(text, QStringLiteral("Plain")).fontWeight(), QFont::Normal);
    EXPECT_EQ(BlockWithText(text, QStringLiteral("Centred")).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);

    const QTextList *one = BlockWithText(text, QStringLiteral("bullet one")).textList();
    const QTextList *two = BlockWithText(text, QStringLiteral("numbered two")).textList();
    const QTextList *three = BlockWithText(text, QStringLiteral("bullet three")).textList();
    ASSERT_TRUE(one && two && three);
    // The same list object, so the nested list between the two bullets has not split the outer
    // one.
    EXPECT_EQ(one, three);
    EXPECT_EQ(one->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(two->format().style(), QTextListFormat::ListLowerRoman);
    // Compared as a difference, so the indent Qt gives an outermost list does not matter.
    EXPECT_EQ(two->format().indent(), one->format().indent() + 1);

    const QTextTable *table = FirstTable(text);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    // Qt's reader gives the last cell the white space after it.
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text().trimmed(), QStringLiteral("coloured"));

    const QTextCharFormat link = FragmentFormat(text, QStringLiteral("our site"));
    EXPECT_TRUE(link.isAnchor());
    EXPECT_EQ(link.anchorHref(), QStringLiteral("http://example.org/?a=1&b=\"2\""));

    int pictures = 0;
    // Qt keeps a picture as a fragment whose character format is an image format, so pictures are
    // found by going through the fragments of each block.
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            ++pictures;
            EXPECT_EQ(format.toImageFormat().name(), QStringLiteral("images/Picture1.jpg"));
            // Loads the file through the base address, so the size proves that the picture exists
            // and decodes, not just that its name was written.
            const QImage image = text.resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name())).value<QImage>();
            EXPECT_EQ(image.size(), QSize(40, 20));
        }
    }
    EXPECT_EQ(pictures, 1);
}

// The page read into engine text by our import keeps its structure: a list
// of two levels, a table of two rows and columns, a link and a picture.
TEST_F(HtmlRoundTripTest, OurImportReadsBackTheStructure)
{
    ReadPage page;
    ReadBack(page);
    LumaretDocPtr document = DocumentWithBody(u"\n", {});
    LumaretDoc *doc = document.get();
    DocRange range{doc, kBodyStart, kBodyStart};
    AttributedImportOptions options;
    options.pictures = true;
    options.pictureFolder = page.folder.filePath(QStringLiteral("x"));
    ASSERT_TRUE(ImportAttributedText(&range, *page.text, options));
    const std::u16string body = DocumentBody(doc);

    // Turns an index in the body string into a document position. A lambda that returns a value
    // cannot use ASSERT, so missing words are reported and the body's start is returned.
    const auto at = [&](std::u16string_view words) {
        const size_t found = body.find(words);
        EXPECT_NE(found, std::u16string::npos) << std::string(words.begin(), words.end());
        return kBodyStart + int32_t(found == std::u16string::npos ? 0 : found);
    };
    KnotInfo list;
    ASSERT_TRUE(FetchKnot(doc, at(u"numbered two"), &list, kKnotList));
    PropertyRecord paragraph;
    FetchParaProps(doc, ViewlessPane(doc), at(u"numbered two"), nullptr, &paragraph);
    EXPECT_EQ(ListLevelOfStyle(doc, paragraph.props.paraProps.styleIndex), 1);
    FetchParaProps(doc, ViewlessPane(doc), at(u"bullet three"), nullptr, &paragraph);
    EXPECT_EQ(ListLevelOfStyle(doc, paragraph.props.paraProps.styleIndex), 0);
    // The knot itself holds no markers: its property index leads to a stored record with one
    // marker for each level, counted from 0.
    const ListProperties levels = StoredRecordAt(doc, list.kink.propertyIndex).props.listProps;
    EXPECT_EQ(levels.markers[0].markerType, kMarkerCharacter);
    EXPECT_EQ(levels.markers[1].markerType, kMarkerNumber);
    // Format 2 is the one the writer puts out as lower-roman.
    EXPECT_EQ(levels.markers[1].numberFormat, 2);

    KnotInfo table;
    ASSERT_TRUE(FetchKnot(doc, at(u"coloured"), &table, kKnotTable));
    const std::vector<KnotInfo> rows = TableRows(doc, table);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(ColumnCount(rows[0]), 2);

    KnotInfo link;
    ASSERT_TRUE(FetchKnot(doc, at(u"our site"), &link, kKnotLink));
    // The kinks bracket the link's parts: the address lies between kinks 0 and 1, the display text
    // between 1 and 2. A kink takes one position itself, hence the + 1 at each start.
    EXPECT_EQ(RawTextString(doc, link.kinkCps[0] + 1, link.kinkCps[1]), QStringLiteral("http://example.org/?a=1&b=\"2\""));
    EXPECT_EQ(RawTextString(doc, link.kinkCps[1] + 1, link.kinkCps[2]), QStringLiteral("our site"));

    ASSERT_TRUE(doc->pictureInfos);
    ASSERT_EQ(doc->pictureInfos->count(), 1u);
    const LumaretImage *image = ObjectImage(doc->pictureInfos->valueAt<PictureEntry>(0).image);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->image().size(), QSize(40, 20));
}

} // namespace HtmlRoundTripTests
