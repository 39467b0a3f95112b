#include "EngineTest.h"
#include "TestDocuments.h"
#include "attributedText.h"
#include "BWArray.h"
#include "knots/knot.h"
#include "properties/fontNames.h"
#include "panes/paneRecords.h"
#include "properties/propertyFetch.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QUrl>
#include <QTextDocument>

#include <functional>

namespace test_attributedTextTests {

using AttributedTextTest = EngineTest;

std::u16string Body(const LumaretDoc *document)
{
    return DocumentText(document).substr(size_t(kBodyStart));
}

CharProperties CharsAt(LumaretDoc *document, int32_t cp)
{
    PropertyRecord record;
    FetchCharProps(document, cp, nullptr, &record);
    return record.props.charProps;
}

// "plain " then the word in the format.
std::unique_ptr<QTextDocument> Formatted(const QTextCharFormat &format)
{
    auto text = std::make_unique<QTextDocument>();
    QTextCursor cursor(text.get());
    cursor.insertText("plain ", QTextCharFormat());
    cursor.insertText("word", format);
    return text;
}

TEST_F(AttributedTextTest, CharacterFormattingComesIn)
{
    struct Case
    {
        const char *what;
        std::function<void(QTextCharFormat &)> format;
        std::function<bool(const CharProperties &)> holds;
    };
    const Kolor red = KolorFromColorCore(BWColor{1, 0, 0, 1});
    const Case cases[] = {
        {"bold", [](auto &f) { f.setFontWeight(QFont::Bold); }, [](auto &p) { return p.bold == 1; }},
        {"italic", [](auto &f) { f.setFontItalic(true); }, [](auto &p) { return p.italic == 1; }},
        {"strike", [](auto &f) { f.setFontStrikeOut(true); }, [](auto &p) { return p.strikeThrough == 1; }},
        {"single underline", [](auto &f) { f.setUnderlineStyle(QTextCharFormat::SingleUnderline); },
         [](auto &p) { return p.underline == 1; }},
        {"wavy underline", [](auto &f) { f.setUnderlineStyle(QTextCharFormat::WaveUnderline); },
         [](auto &p) { return p.underline == 1; }},
        {"dotted underline", [](auto &f) { f.setUnderlineStyle(QTextCharFormat::DotLine); },
         [](auto &p) { return p.underline == 4; }},
        {"dash-dot-dot underline", [](auto &f) { f.setUnderlineStyle(QTextCharFormat::DashDotDotLine); },
         [](auto &p) { return p.underline == 4; }},
        {"dashed underline", [](auto &f) { f.setUnderlineStyle(QTextCharFormat::DashUnderline); },
         [](auto &p) { return p.underline == 5; }},
        {"text colour", [](auto &f) { f.setForeground(QColor(255, 0, 0)); },
         [red](auto &p) { return p.textKolor == red; }},
        {"clear text colour", [](auto &f) { f.setForeground(QColor(255, 0, 0, 0)); },
         [](auto &p) { return p.textKolor == kNoKolor; }},
        {"background", [](auto &f) { f.setBackground(QColor(255, 0, 0)); },
         [red](auto &p) { return p.backgroundKolor == red; }},
        {"font", [](auto &f) { f.setFontFamilies({"Courier"}); },
         [](auto &p) { return p.fontIndex == IndexOfFont("Courier"); }},
        {"size, truncated to quarter points", [](auto &f) { f.setFontPointSize(13.7); },
         [](auto &p) { return p.quarto == 54; }},
        {"superscript", [](auto &f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); },
         [](auto &p) { return p.subscript == -3 * 12700; }},
        {"subscript", [](auto &f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); },
         [](auto &p) { return p.subscript == 3 * 12700; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LumaretDocPtr document = DocumentWithBody(u"\n", {});
        DocRange range{document.get(), kBodyStart, kBodyStart};
        QTextCharFormat format;
        c.format(format);
        ASSERT_TRUE(ImportAttributedText(&range, *Formatted(format)));
        EXPECT_EQ(Body(document.get()), u"plain word\n\n");
        const CharProperties plain = CharsAt(document.get(), kBodyStart);
        const CharProperties word = CharsAt(document.get(), kBodyStart + 6);
        EXPECT_TRUE(c.holds(word));
        EXPECT_FALSE(c.holds(plain)) << "the format reached the plain text";
    }
}

TEST_F(AttributedTextTest, LineEndsBecomeParagraphEnds)
{
    struct Case
    {
        const char *what;
        QString text;
        std::u16string body;
    };
    const Case cases[] = {
        {"CR LF", "one\r\ntwo", u"one\ntwo\n\n"},
        {"a lone CR", "one\rtwo", u"one\ntwo\n\n"},
        {"LF", "one\ntwo", u"one\ntwo\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LumaretDocPtr document = DocumentWithBody(u"\n", {});
        DocRange range{document.get(), kBodyStart, kBodyStart};
        QTextDocument text;
        QTextCursor(&text).insertText(c.text);
        ASSERT_TRUE(ImportAttributedText(&range, text));
        EXPECT_EQ(Body(document.get()), c.body);
    }
}

TEST_F(AttributedTextTest, LinkedFragmentsBecomeLinkKnots)
{
    LumaretDocPtr document = DocumentWithBody(u"\n", {});
    DocRange range{document.get(), kBodyStart, kBodyStart};
    QTextDocument text;
    QTextCursor cursor(&text);
    QTextCharFormat first;
    first.setAnchor(true);
    first.setAnchorHref("https://example.com/one");
    QTextCharFormat firstBold = first;
    firstBold.setFontWeight(QFont::Bold);
    QTextCharFormat second = first;
    second.setAnchorHref("https://example.com/two");
    cursor.insertText("see ", QTextCharFormat());
    cursor.insertText("on", first);
    cursor.insertText("e", firstBold);
    cursor.insertText(" and ", QTextCharFormat());
    cursor.insertText("two", second);
    cursor.insertText(" end", QTextCharFormat());
    ASSERT_TRUE(ImportAttributedText(&range, text));

    const std::u16string body = DocumentText(document.get());
    const auto one = int32_t(body.find(u"one"));
    const auto two = int32_t(body.find(u"two"));
    const auto end = int32_t(body.find(u" end"));
    ASSERT_GT(one, 0);
    ASSERT_GT(two, one);
    ASSERT_GT(end, two);
    KnotInfo oneLink;
    KnotInfo twoLink;
    ASSERT_TRUE(FetchKnot(document.get(), one, &oneLink, kKnotLink));
    ASSERT_TRUE(FetchKnot(document.get(), two, &twoLink, kKnotLink));
    EXPECT_NE(oneLink.firstCp, twoLink.firstCp) << "two URLs, two links";
    EXPECT_LT(oneLink.firstCp, one);
    EXPECT_GT(oneLink.limitCp, one + 2) << "one link over both fragments of one URL";
    EXPECT_LE(oneLink.limitCp, two);
    EXPECT_NE(body.find(u"example.com/one"), std::u16string::npos);
    EXPECT_NE(body.find(u"example.com/two"), std::u16string::npos);
    EXPECT_LE(twoLink.limitCp, end);
    EXPECT_EQ(range.limitCp, end + 4);
    EXPECT_TRUE(DocumentIsConsistent(document.get()));
}

QByteArray Png()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(AttributedTextTest, PicturesComeFromDataUrlsAndFilesBesideAnOpenedFile)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("doc/images"));
    for (const QString &name : {"doc/images/a.png", "outside.png"}) {
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Png());
    }
    const QString folder = root.filePath("doc");
    const QString dataUrl = "data:image/png;base64," + QString::fromLatin1(Png().toBase64());
    struct Case
    {
        const char *what;
        QString source;
        AttributedImportOptions options;
        bool picture;
    };
    const Case cases[] = {
        {"a data: URL", dataUrl, {.pictures = true}, true},
        {"a data: URL without the pictures flag", dataUrl, {}, false},
        {"a file beside the opened file", "images/a.png", {true, folder}, true},
        {"a file URL beside the opened file", QUrl::fromLocalFile(folder + "/images/a.png").toString(), {true, folder},
         true},
        {"a file of pasted text", "images/a.png", {.pictures = true}, false},
        {"a file above the opened file's folder", "../outside.png", {true, folder}, false},
        {"an absolute path elsewhere", root.filePath("outside.png"), {true, folder}, false},
        {"a web address", "https://example.com/a.png", {true, folder}, false},
        {"a data: URL that is no picture", "data:image/png;base64,AAAA", {.pictures = true}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LumaretDocPtr document = DocumentWithBody(u"\n", {});
        DocRange range{document.get(), kBodyStart, kBodyStart};
        QTextDocument text;
        QTextCursor cursor(&text);
        cursor.insertText("a");
        QTextImageFormat image;
        image.setName(c.source);
        cursor.insertImage(image);
        cursor.insertText("b");
        ASSERT_TRUE(ImportAttributedText(&range, text, c.options));
        KnotInfo picture;
        EXPECT_EQ(FetchKnot(document.get(), kBodyStart + 1, &picture, kKnotPicture), c.picture);
        EXPECT_EQ(document->pictureInfos->count(), c.picture ? 1u : 0u);
        const std::u16string body = Body(document.get());
        EXPECT_EQ(body.substr(0, 1) + body.substr(body.size() - 3), u"ab\n\n");
        EXPECT_EQ(body.size(), c.picture ? 5u : 4u);
        EXPECT_TRUE(DocumentIsConsistent(document.get()));
    }
}

ParaProperties ParaAt(LumaretDoc *document, int32_t cp)
{
    PropertyRecord record;
    FetchParaProps(document, ViewlessPane(document), cp, nullptr, &record);
    return record.props.paraProps;
}

TEST_F(AttributedTextTest, ParagraphLayoutComesIn)
{
    struct Case
    {
        const char *what;
        std::function<void(QTextBlockFormat &)> format;
        std::function<bool(const ParaProperties &)> holds;
    };
    const Case cases[] = {
        {"right", [](auto &f) { f.setAlignment(Qt::AlignRight); }, [](auto &p) { return p.horzAlign == 3; }},
        {"centred", [](auto &f) { f.setAlignment(Qt::AlignHCenter); }, [](auto &p) { return p.horzAlign == 1; }},
        {"justified", [](auto &f) { f.setAlignment(Qt::AlignJustify); }, [](auto &p) { return p.horzAlign == 2; }},
        {"indents",
         [](auto &f) {
             f.setLeftMargin(36);
             f.setRightMargin(18);
             f.setTextIndent(-12);
         },
         [](auto &p) { return p.leftIndent == 36 * 12700 && p.rightIndent == 18 * 12700 && p.firstIndent == -12 * 12700; }},
        {"a hanging indent no further out than the margin",
         [](auto &f) {
             f.setLeftMargin(10);
             f.setTextIndent(-30);
         },
         [](auto &p) { return p.leftIndent == 10 * 12700 && p.firstIndent == -10 * 12700; }},
        {"spacing",
         [](auto &f) {
             f.setTopMargin(6);
             f.setBottomMargin(4.5);
         },
         [](auto &p) { return p.spaceBefore == 6 * 12700 && p.spaceAfter == 57150; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LumaretDocPtr document = DocumentWithBody(u"\n", {});
        DocRange range{document.get(), kBodyStart, kBodyStart};
        QTextDocument text;
        QTextCursor cursor(&text);
        cursor.insertText("plain");
        QTextBlockFormat format;
        c.format(format);
        cursor.insertBlock(format);
        cursor.insertText("laid out");
        cursor.insertBlock(QTextBlockFormat());
        cursor.insertText("plain again");
        ASSERT_TRUE(ImportAttributedText(&range, text));
        ASSERT_EQ(Body(document.get()), u"plain\nlaid out\nplain again\n\n");
        EXPECT_FALSE(c.holds(ParaAt(document.get(), kBodyStart)));
        EXPECT_TRUE(c.holds(ParaAt(document.get(), kBodyStart + 6)));
        EXPECT_FALSE(c.holds(ParaAt(document.get(), kBodyStart + 15)));
    }
}

} // namespace test_attributedTextTests
