/*
 * Feeds messages, from fixture files and from literals, to the mail reader and checks what comes
 * out: no value when the input is no message, otherwise header lines and body as rich or plain
 * text, with pictures as a list of bytes. The last tests take the whole way through a message file
 * and OpenIntoLumaretDoc into an engine document, one of them with a body produced by our own HTML
 * writer.
 */
#include "EngineTest.h"
#include "TestDocuments.h"
#include "TestFiles.h"

#include "document/document.h"
#include "host/lumaretConfig.h"
#include "html/htmlWriter.h"
#include "import/emailReader.h"
#include "knots/pictureRecords.h"
#include "openIntoDoc.h"
#include "rtf/rtfReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace test_emailReaderTests {

// Empty when the file cannot be opened, so a missing fixture shows up in the checks of the test
// that uses it.
QByteArray Fixture(const char *name)
{
    QFile file(QStringLiteral(QUILO_FIXTURES_DIR "/import/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text a message comes to, rich or plain.
QString TextOf(const EmailContent &content)
{
    // When rich is set it holds the whole text, header lines included, and plain is not looked at.
    return content.rich ? content.rich->toPlainText() : content.plain;
}

// Ends with the empty line that parts header and body, so its length is also where the body starts
// in the text. It is pure ASCII, so bytes and characters count the same.
const char kHeaderBlock[] = "From: Ada Lovelace <ada@example.invalid>\nSubject: Import test\n"
                            "Date: Mon, 02 Mar 2026 10:00:00 +0000\nTo: bob@example.invalid\n\n";

// Each message as the email package writes it: the header block in its fixed
// order, then the body as the Part's rules choose it.
TEST(EmailReader, MessagesComeToTheirHeaderBlockAndBody)
{
    // A null body means that only the header block is compared in the loop; the quoted-printable
    // message is looked at in detail after it.
    const struct {
        const char *fixture;
        bool rich;
        const char *body;
    } cases[] = {
        {"alternative-doctype.eml", true, "Rich words."},
        {"alternative-fragment.eml", false, "Plain words."},
        {"html-only.eml", true, "Rich only."},
        {"quoted-printable.eml", false, nullptr},
        {"crlf.eml", false, "Line one.\nLine two."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::optional<EmailContent> content = ReadEmailMessage(Fixture(c.fixture), false);
        ASSERT_TRUE(content);
        EXPECT_EQ(bool(content->rich), c.rich);
        const QString text = TextOf(*content);
        // Qt's rich text ends paragraphs with U+2029 in toPlainText's place.
        EXPECT_TRUE(text.startsWith(QLatin1String(kHeaderBlock))) << text.toStdString();
        if (c.body)
            EXPECT_EQ(text.mid(qsizetype(strlen(kHeaderBlock))).trimmed(), QLatin1String(c.body));
    }
    // Quoted-printable: "=3D" is "=", the soft break joins the lines.
    const std::optional<EmailContent> quoted = ReadEmailMessage(Fixture("quoted-printable.eml"), false);
    ASSERT_TRUE(quoted);
    EXPECT_TRUE(quoted->plain.contains(QStringLiteral("a=b and café long")));
    EXPECT_TRUE(quoted->plain.endsWith(QStringLiteral("long line joined.")));
}

TEST(EmailReader, PlainEmailTurnsHtmlIntoPlainText)
{
    for (const char *fixture : {"html-only.eml", "alternative-doctype.eml"}) {
        SCOPED_TRACE(fixture);
        // The second argument asks for plain text. Both fixtures come out rich without it.
        const std::optional<EmailContent> content = ReadEmailMessage(Fixture(fixture), true);
        ASSERT_TRUE(content);
        EXPECT_FALSE(content->rich);
        EXPECT_TRUE(content->plain.startsWith(QLatin1String(kHeaderBlock)));
        // The word stands in the HTML body, so that part is still the one chosen, and it is then
        // stripped of its tags rather than passed on as source.
        EXPECT_TRUE(content->plain.contains(QStringLiteral("Rich")));
        EXPECT_FALSE(content->plain.contains(QStringLiteral("<b>")));
    }
}

// B and Q words in UTF-8 and ISO-8859-1; a From on the first line; an
// address list continued after its comma; a folded subject joined.
TEST(EmailReader, EncodedWordsAndContinuedHeaderLines)
{
    const std::optional<EmailContent> content = ReadEmailMessage(Fixture("encoded-words.eml"), false);
    ASSERT_TRUE(content);
    // Compared as a whole, so the order of the fields, the single empty line and the missing line
    // end after the body count too.
    EXPECT_EQ(content->plain, QStringLiteral("From: Zoë Ünal <zoe@example.invalid>\n"
                                             "Subject: caféübel and afolded line\n"
                                             "Date: Mon, 02 Mar 2026 10:00:00 +0000\n"
                                             "To: José Müller <jose@example.invalid>, Bob <bob@example.invalid>\n\n"
                                             "Body of encoded words."));
}

TEST(EmailReader, HeaderFieldsAreSearchedInTheHeaderBlockOnly)
{
    // The header ends at the first empty line. The From line after it belongs to the quoted reply,
    // so it stays in the body and no From field is added at the top.
    const QByteArray message = "Subject: Real\n\nQuoted reply:\nFrom: Mallory <m@example.invalid>\n";
    const std::optional<EmailContent> content = ReadEmailMessage(message, false);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->plain, QStringLiteral("Subject: Real\n\nQuoted reply:\nFrom: Mallory <m@example.invalid>"));
}

TEST(EmailReader, DecodeStringEdgeCases)
{
    // In the second case two encoded words each give é and the space between them is dropped,
    // while in the third the spaces next to ordinary words stay. An unknown character set leaves
    // nothing of its word, a word without its end stays as written, and an = without two digits
    // after it is kept.
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"=?utf-8?Q?caf=C3=A9?=", "café"},
        {"=?utf-8?B?w6k=?= =?utf-8?B?w6k=?=", "éé"},
        {"a =?utf-8?Q?b?= c", "a b c"},
        {"=?unknown-set?Q?x?= y", " y"},
        {"=?utf-8?Q?unterminated", "=?utf-8?Q?unterminated"},
        {"=?utf-8?Q?end=?=", "end="},
        {"=?utf-8?", "=?utf-8?"},
    };
    for (const auto &c : cases) {
        QString text = QString::fromUtf8(c.in);
        // Decodes in place, so the argument is the result.
        _DecodeString(text);
        EXPECT_EQ(text, QString::fromUtf8(c.out)) << c.in;
    }
}

// Damaged messages end in the Part's fallbacks, never in a crash.
TEST(EmailReader, DamagedMessagesFallBack)
{
    // With its closing quote missing, the boundary cannot split the message, so the body is kept
    // whole with its --abc line. Base64 that decodes to nothing leaves the header and its empty
    // line. Content fields steer the decoding but do not appear in the text.
    const struct {
        const char *what;
        QByteArray bytes;
        const char *text;  // null: no message at all
    } cases[] = {
        {"headers only", "From: a@b.invalid\nSubject: x\n", "From: a@b.invalid\nSubject: x\n\n"},
        {"no header fields", "Hello\n\nBody\n", nullptr},
        {"broken boundary", "From: a\nContent-Type: multipart/mixed; boundary=\"abc\n\n--abc\nbody\n",
         "From: a\n\n--abc\nbody"},
        {"unterminated encoded word", "Subject: =?utf-8?Q?abc\n\nBody\n", "Subject: =?utf-8?Q?abc\n\nBody"},
        {"= at the end", "From: a\nContent-Transfer-Encoding: quoted-printable\n\nab=", "From: a\n\nab="},
        {"garbage base64", "From: a\nContent-Transfer-Encoding: base64\n\n!!!***\n", "From: a\n\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<EmailContent> content = ReadEmailMessage(c.bytes, false);
        // Compares both ways: a message where none is expected fails just like a missing one.
        ASSERT_EQ(content.has_value(), c.text != nullptr);
        if (content)
            EXPECT_EQ(content->plain, QString::fromUtf8(c.text));
    }
}

// Pictures after the text in the Part's order: PNG, then the JPEGs, the PDF
// last, each in a paragraph of its own.
TEST(EmailReader, MixedMessagePicturesInOrder)
{
    const std::optional<EmailContent> content = ReadEmailMessage(Fixture("mixed-pictures.eml"), false);
    ASSERT_TRUE(content);
    ASSERT_EQ(content->pictures.size(), 4u);
    // The kinds are told by the first bytes of the decoded data, which also shows that each
    // picture was decoded from its transfer encoding.
    EXPECT_TRUE(content->pictures[0].startsWith("\x89PNG"));
    EXPECT_TRUE(content->pictures[1].startsWith("\xFF\xD8"));
    EXPECT_TRUE(content->pictures[2].startsWith("\xFF\xD8"));
    EXPECT_TRUE(content->pictures[3].startsWith("%PDF"));
    EXPECT_TRUE(content->plain.endsWith(QStringLiteral("See the pictures.")));
}

class EmailImportTest : public EngineTest
{
protected:
    // The test framework makes a new fixture object for each test, so each has an empty folder of
    // its own.
    QTemporaryDir folder;
};

TEST_F(EmailImportTest, PicturesFollowTheTextInTheDocument)
{
    const QString path = folder.filePath(QStringLiteral("m.eml"));
    ASSERT_TRUE(WriteTestFile(path, Fixture("mixed-pictures.eml")));
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    FileTypeCode code = GetFileType(path);
    ASSERT_EQ(code, kFileTypeEmail);
    ASSERT_TRUE(OpenIntoLumaretDoc(document.get(), path, &code));
    EXPECT_EQ(document->pictureInfos->count(), 4u);
    // Each picture (one unit) in a paragraph of its own after the text, then
    // the last paragraph's mark and the final one.
    const std::u16string body = DocumentBody(document.get());
    const size_t text = body.find(u"See the pictures.\n");
    ASSERT_NE(text, std::u16string::npos);
    // 18 is the length of the line just found, its line end included. Four pictures with a mark
    // each make 8 units and the final mark makes 9: pictures at 0, 2, 4 and 6, marks at 1, 3, 5, 7
    // and 8.
    const std::u16string after = body.substr(text + 18);
    ASSERT_EQ(after.size(), 9u);
    EXPECT_EQ(after.substr(1, 1) + after.substr(3, 1) + after.substr(5, 1) + after.substr(7), u"\n\n\n\n\n");
}

// A note's text written as our HTML, sent as a message, comes back with its
// paragraphs, bold, italic and link.
TEST_F(EmailImportTest, OwnHtmlComesBackFromAMessage)
{
    LumaretDocPtr source = NewLumaretDoc(kDocMove);
    ASSERT_TRUE(ImportRtf(source.get(),
                          QStringLiteral("{\\rtf1 {\\b Bold} and {\\i slanted}\\par Second "
                                         "{\\field{\\*\\fldinst HYPERLINK \"http://example.invalid/\"}"
                                         "{\\fldrslt site}}\\par}"),
                          0, false, QString(), nullptr));
    QString error;
    const QString page = folder.filePath(QStringLiteral("note.html"));
    ASSERT_TRUE(SaveToHTML(source.get(), page, QStringLiteral("note"), &error)) << error.toStdString();
    QFile html(page);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    // Sent as base64, so the page's line breaks and letters beyond ASCII reach the reader
    // unchanged whatever the writer put into them.
    const QByteArray message = "From: a@example.invalid\nSubject: Note\nMIME-Version: 1.0\n"
                               "Content-Type: text/html; charset=\"utf-8\"\nContent-Transfer-Encoding: base64\n\n"
                               + html.readAll().toBase64() + "\n";
    const QString path = folder.filePath(QStringLiteral("note.eml"));
    ASSERT_TRUE(WriteTestFile(path, message));

    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    FileTypeCode code = kFileTypeEmail;
    ASSERT_TRUE(OpenIntoLumaretDoc(document.get(), path, &code));
    const std::u16string text = DocumentText(document.get());
    // The phrase runs across the paragraph end, so finding it also proves that the two paragraphs
    // stayed apart.
    const size_t bold = text.find(u"Bold and slanted\nSecond ");
    ASSERT_NE(bold, std::u16string::npos);
    // Searches backwards from the body, so the header lines must stand before it.
    EXPECT_TRUE(text.rfind(u"From: a@example.invalid\nSubject: Note\n", bold) != std::u16string::npos);
    // Indexes in this text serve as document positions without kBodyStart. Counted from the
    // phrase, 0 is the B of Bold, 5 the a of "and", 9 the s of "slanted".
    EXPECT_TRUE(CharsAt(document.get(), int32_t(bold)).bold);
    EXPECT_FALSE(CharsAt(document.get(), int32_t(bold + 5)).bold);
    EXPECT_TRUE(CharsAt(document.get(), int32_t(bold + 9)).italic);
    // A link keeps its address in the document's text along with its display words, so both are
    // found there.
    EXPECT_NE(text.find(u"http://example.invalid/"), std::u16string::npos);
    EXPECT_NE(text.find(u"site"), std::u16string::npos);
}

} // namespace test_emailReaderTests
