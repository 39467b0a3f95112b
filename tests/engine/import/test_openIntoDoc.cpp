/*
 * Opens files of many kinds into new documents and checks the text that results, the type code
 * reported back and the message sent on failure. The fixture writes the bytes to a temporary
 * folder, listens for the failure notification while the file is opened, and gathers the outcome
 * in one value. The type code goes in as a request and comes back as the reader really used, so a
 * fall back to plain text shows in it. Body texts are mostly compared without the two characters
 * that end the body of each document.
 */
#include "EngineTest.h"
#include "LogCapture.h"
#include "TestDocuments.h"
#include "TestFiles.h"
#include "Word5Files.h"
#include "WordFiles.h"

#include "NotificationCenter.h"
#include "document/document.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "import/plainTextImport.h"
#include "openIntoDoc.h"
#include "properties/propertyFetch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace test_openIntoDocTests {

QString Fixture(const char *name)
{
    // The macro must expand to a string literal, because it is joined to the next literal at
    // compile time.
    return QStringLiteral(QUILO_FIXTURES_DIR "/import/") + QLatin1String(name);
}

// What one opening left: its answer, the code used, the text and the user's
// message of a failure.
struct Opened
{
    bool ok = false;
    FileTypeCode code = kFileTypeUnknown;
    LumaretDocPtr document;
    QString failure;

    // The body without the paragraph mark that ends it and the final one.
    std::u16string body() const
    {
        const std::u16string text = DocumentBody(document.get());
        // A body of "a\n\n" gives "a". For a text shorter than two characters the unsigned
        // subtraction wraps round, and substr then answers the text whole.
        return text.substr(0, text.size() - 2);
    }
};

class OpenIntoDocTest : public EngineTest
{
protected:
    QTemporaryDir folder;
    LogCapture log;

    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that answers a path.
        EXPECT_TRUE(WriteTestFile(path, bytes));
        return path;
    }

    Opened Open(const QString &path, FileTypeCode code)
    {
        Opened opened;
        // The result's own copy is passed to the opener below, which may rewrite it; the caller's
        // argument stays as it was.
        opened.code = code;
        opened.document = NewLumaretDoc(kDocMove);
        // Only the address matters: it identifies this registration when the observer is removed.
        const int observer = 0;
        // Registered before the opening starts, since the failure may be announced while that call
        // is still running.
        platform::Center().addObserver(&observer, QStringLiteral("lmb.openFail"), nullptr,
                                       [&](const platform::Notification &notification) {
                                           opened.failure = notification.userInfo.value("message").toString();
                                       });
        opened.ok = OpenIntoLumaretDoc(opened.document.get(), path, &opened.code);
        // Lets deliveries still queued on the event loop arrive while the observer is registered.
        QCoreApplication::processEvents();
        // The lambda writes into the local result, so it must be gone before this function
        // returns.
        platform::Center().removeObserver(&observer);
        return opened;
    }

    // Lets the file's type be worked out first, as opposed to the tests that force a code on it.
    Opened Open(const QString &path) { return Open(path, GetFileType(path)); }

    int32_t LeftIndentAt(LumaretDoc *document, const std::u16string &text)
    {
        // The text covers the whole document, so an index in it serves directly as a character
        // position. The first match counts, so the text sought must not occur earlier.
        const size_t at = DocumentText(document).find(text);
        EXPECT_NE(at, std::u16string::npos);
        PropertyRecord record;
        FetchParaProps(document, nullptr, int32_t(at), nullptr, &record);
        return record.props.paraProps.leftIndent;
    }
};

std::u16string U16(const QString &text)
{
    return text.toStdU16String();
}

// The plain-text path and its fallbacks: what each file becomes, and the code
// the caller is told was used.
TEST_F(OpenIntoDocTest, PlainTextByContentAndCode)
{
    // Seven UTF-16 units make the 14 bytes. The lengths are explicit because the data contains
    // zero bytes, and the units are copied in the machine's own order, which must be little-endian
    // to agree with the mark.
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(u"Zoë\u2028two"), 14);
    // One line end at the end of a file is absorbed by the final paragraph: "a\n" gives "a", but
    // "a\n\n" gives "a\n". CR LF counts as one line end, and so does a lone CR. The literal with
    // U+0019 is split because the c after it would otherwise be read as another hex digit.
    struct Case {
        const char *what;
        QString name;
        QByteArray bytes;
        FileTypeCode code;
        std::u16string body;
    } cases[] = {
        {"unknown code", "a.xyz", "unknown code", kFileTypeUnknown, u"unknown code"},
        {"stickies code", "a.stickies", "sticky", kFileTypeStickies, u"sticky"},
        {"code past the table", "a.dat", "eighteen", FileTypeCode(18), u"eighteen"},
        {"lone line feed", "lf.txt", "\n\n", kFileTypePlainText, u"\n"},
        {"one trailing line feed", "a.txt", "a\n", kFileTypePlainText, u"a"},
        {"two trailing line feeds", "a2.txt", "a\n\n", kFileTypePlainText, u"a\n"},
        {"CR LF and CR", "xyz.txt", "x\r\ny\rz", kFileTypePlainText, u"x\ny\nz"},
        {"form feed and U+0019", "ff.txt", "a\fb\x19" "c", kFileTypePlainText, u"a b\tc"},
        {"UTF-16 with its mark", "utf16.txt", utf16, kFileTypePlainText, u"Zoë\ntwo"},
        {"Mac Roman", "roman.txt", "caf\x8E", kFileTypePlainText, u"café"},
        {"XML property list as it is", "a.plist", "<?xml version=\"1.0\"?>\n<plist/>", kFileTypePlainText,
         u"<?xml version=\"1.0\"?>\n<plist/>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Opened opened = Open(Write(c.name, c.bytes), c.code);
        EXPECT_TRUE(opened.ok);
        // Whatever code went in, the caller learns that the plain text reader did the work.
        EXPECT_EQ(opened.code, kFileTypePlainText);
        EXPECT_EQ(opened.body(), c.body);
    }
}

TEST_F(OpenIntoDocTest, FilesThatCannotBeReadFailWithTheirReason)
{
    const QString undetermined = QStringLiteral("The file's format could not be determined.");
    // The Write calls run while the table is being built, so the files exist before the loop
    // starts. An empty reason marks the case whose wording comes from the system.
    struct Case {
        const char *what;
        QString path;
        // Handed over without looking at the file, so a reader can be given bytes that do not suit
        // it, such as a compound file opened as Word 3-5.
        FileTypeCode code;
        QString reason;
    } cases[] = {
        {"empty file", Write("empty.txt", ""), kFileTypePlainText, undetermined},
        {"one byte", Write("one.txt", "a"), kFileTypePlainText, undetermined},
        {"a folder", folder.path(), kFileTypeFolder, QString()},
        {"PICT of 531 bytes", Write("short.pict", QByteArray(531, '\0')), kFileTypePICT, undetermined},
        {"damaged binary property list", Write("bad.plist", QByteArray("bplist00") + QByteArray(40, '\x7F')),
         kFileTypePlainText, QStringLiteral("Can't convert binary property list.")},
        {"Word 3-5 file cut in its FIB", Write("cut", QByteArray("\xFE\x37", 2) + QByteArray(100, '\0')),
         kFileTypeWord5, QStringLiteral("It looks like a Word document, but its structure is wrong.")},
        {"compound file as Word 3-5", Write("compound", QByteArray("\xD0\xCF\x11\xE0", 4) + QByteArray(600, '\0')),
         kFileTypeWord5, QStringLiteral("It is not a document from Mac Word 3 to 5. Earlier versions are not supported.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Opened opened = Open(c.path, c.code);
        EXPECT_FALSE(opened.ok);
        const QString prefix = QStringLiteral("I couldn't read the file \"%1\". ").arg(QFileInfo(c.path).fileName());
        // Must hold before the next check, which cuts off exactly this many characters to compare
        // what follows.
        ASSERT_TRUE(opened.failure.startsWith(prefix)) << opened.failure.toStdString();
        if (!c.reason.isEmpty())
            EXPECT_EQ(opened.failure.mid(prefix.size()), c.reason);
        else
            EXPECT_GT(opened.failure.size(), prefix.size() + 3) << "the read error's reason is given";
    }
    // The code is changed to plain text even though reading the folder then fails.
    EXPECT_EQ(Open(folder.path(), kFileTypeFolder).code, kFileTypePlainText);
}

// A Word 3-5 file is known by its first bytes, a Word 97-2003 file by its
// extension; each opens into the body.
TEST_F(OpenIntoDocTest, WordDocumentsOpenIntoTheBody)
{
    Word5Document source;
    // The carriage return ends a paragraph in the Word file and becomes a line feed in the body.
    // With the two that end each body this makes the three expected below.
    source.text = "Mac Word text\r";
    // No code is passed and the name has no extension, so the contents alone must identify the
    // file.
    const Opened old = Open(Write("letter", BuildWord5(source)));
    ASSERT_TRUE(old.ok) << old.failure.toStdString();
    EXPECT_EQ(old.code, kFileTypeWord5);
    EXPECT_EQ(DocumentBody(old.document.get()), u"Mac Word text\n\n\n");

    WordDocumentPlan plan;
    plan.pieces = {{u"Word 97 text\r", false}};
    const Opened opened = Open(Write("letter.doc", BuildWordFile(plan)));
    ASSERT_TRUE(opened.ok) << opened.failure.toStdString();
    EXPECT_EQ(opened.code, kFileTypeWord97);
    EXPECT_EQ(DocumentBody(opened.document.get()), u"Word 97 text\n\n\n");
}

// A Word 97-2003 file the reader refuses leaves nothing of what it read.
TEST_F(OpenIntoDocTest, RefusedWordDocumentLeavesTheBodyEmpty)
{
    QFile fixture(QStringLiteral(QUILO_FIXTURES_DIR "/word/structures.doc"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray whole = fixture.readAll();
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    WordDocumentPlan unnested;
    // The literal is split before the b, which would otherwise be taken as a hex digit of the
    // mark. The field's start stands at 1 and its separator at 8, and the text is 11 units long.
    const std::u16string text = u"a\x13 PAGE \x14" u"b\r";
    unnested.pieces = {{text, false}};
    QByteArray marks;
    // Two mark positions and the end of the text, four bytes each, followed by two bytes for each
    // mark. The field is opened and separated but never ended, which is what the reader has to
    // refuse.
    for (const uint32_t value : {1u, 8u, 11u})
        marks += QByteArray(reinterpret_cast<const char *>(&value), 4);
    // The length is given because the last byte is zero and would otherwise be lost.
    marks += QByteArray("\x13\x21\x14\0", 4);
    unnested.tableParts = {{16, marks, {}}};
    const Case cases[] = {
        {"cut in half", whole.left(whole.size() / 2)},
        {"field marks out of order", BuildWordFile(unnested)},
    };
    // Compared with a new document and not with an empty string, since a new body already has
    // characters of its own.
    const std::u16string empty = DocumentBody(NewLumaretDoc(kDocMove).get());
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const Opened opened = Open(Write("broken.doc", test.bytes));
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.failure,
                  QStringLiteral("I couldn't read the file \"broken.doc\". Can't interpret Word file or import into attributed string."));
        EXPECT_EQ(DocumentBody(opened.document.get()), empty);
    }
}

// A binary property list is shown as its XML text, the marker on the line
// after the declaration.
TEST_F(OpenIntoDocTest, BinaryPropertyListIsShownAsXml)
{
    const Opened opened = Open(Fixture("binary.plist"));
    ASSERT_TRUE(opened.ok);
    const QStringList lines = QString::fromStdU16String(opened.body()).split(u'\n');
    // Guards the indexing below, which would go out of range on a shorter text.
    ASSERT_GT(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(u"<?xml"));
    EXPECT_EQ(lines[1], QLatin1String(kConvertedPlistMarker));
    const QString text = lines.join(u'\n');
    for (const char *entry : {"<key>Name</key>", "<string>Quilo</string>", "<integer>3</integer>", "<string>b</string>"})
        EXPECT_TRUE(text.contains(QLatin1String(entry))) << entry;

    // Twenty bytes or fewer are never converted.
    const Opened small = Open(Write("small.plist", "bplist00 short text"));
    EXPECT_EQ(small.body(), u"bplist00 short text");
}

TEST_F(OpenIntoDocTest, TechnicalTextFlagsByExactExtension)
{
    // The comparison respects case: the same name in capitals sets none of the five flags, and the
    // lower case one sets them all.
    for (const auto &[name, technical] : {std::pair{"main.c", true}, std::pair{"MAIN.C", false}}) {
        SCOPED_TRACE(name);
        const Opened opened = Open(Write(QLatin1String(name), "int main;"));
        ASSERT_TRUE(opened.ok);
        EXPECT_EQ(opened.code, kFileTypePlainText);
        const DocProperties &properties = opened.document->docProps;
        EXPECT_EQ(bool(properties.suppressSmartQuotes), technical);
        EXPECT_EQ(bool(properties.suppressConversion), technical);
        EXPECT_EQ(bool(properties.noSpellCheck), technical);
        EXPECT_EQ(bool(properties.ignoreMargins), technical);
        EXPECT_EQ(bool(opened.document->suppressFormat), technical);
    }
}

// Entries one paragraph each, indented by depth in the user's unit; web
// addresses as links unless they name another outline.
TEST_F(OpenIntoDocTest, OutlineEntriesIndentsAndLinks)
{
    // The step is the indent one level adds, so an entry at depth two in the first unit stands at
    // 2 * 228,600 = 457,200.
    for (const auto &[unit, step] : {std::pair{0, 228'600}, std::pair{5, 360'000}}) {
        SCOPED_TRACE(unit);
        // Set before the opening, because the indents are worked out while the outline is read.
        g_lumaretConfig.distanceUnit = unit;
        const Opened opened = Open(Fixture("outline.opml"));
        ASSERT_TRUE(opened.ok);
        EXPECT_EQ(opened.code, kFileTypeOPML);
        const QString text = QString::fromStdU16String(opened.body());
        EXPECT_TRUE(text.startsWith(u"Top\n")) << text.toStdString();
        // The line feed after an entry checks that its paragraph ends there; "Middle" is checked
        // without one.
        for (const char *entry : {"Middle", "Bottom\n", "A note\n", "Feed list\n", "Mirror\n", "Second top"})
            EXPECT_TRUE(text.contains(QLatin1String(entry))) << entry;
        LumaretDoc *document = opened.document.get();
        EXPECT_EQ(LeftIndentAt(document, u"Top"), 0);
        EXPECT_EQ(LeftIndentAt(document, u"Second top"), 0);
        EXPECT_EQ(LeftIndentAt(document, u"Feed list"), step);
        EXPECT_EQ(LeftIndentAt(document, u"Bottom"), 2 * step);
        EXPECT_EQ(LeftIndentAt(document, u"A note"), 3 * step);
        // Only the http page became a link: its URL is in the text.
        const std::u16string all = DocumentText(document);
        EXPECT_NE(all.find(u"http://example.invalid/page.html"), std::u16string::npos);
        EXPECT_EQ(all.find(u"more.opml"), std::u16string::npos);
        EXPECT_EQ(all.find(u"ftp://"), std::u16string::npos);
    }
    // The configuration is global, so the unit is put back for the tests that follow.
    g_lumaretConfig.distanceUnit = 0;
}

// The name says outline but the contents do not bear it out. Opening still succeeds, and the
// source appears with its markup untouched.
TEST_F(OpenIntoDocTest, WhatIsNoOutlineIsReadAsPlainText)
{
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"not XML", "Just words"},
        {"another root", "<?xml version=\"1.0\"?>\n<html><body/></html>"},
        {"no body", "<?xml version=\"1.0\"?>\n<opml><head/></opml>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Opened opened = Open(Write(QStringLiteral("x.opml"), c.bytes));
        ASSERT_TRUE(opened.ok);
        EXPECT_EQ(opened.body(), U16(QString::fromUtf8(c.bytes)));
    }
}

// Rich text up to the limit in characters is imported; at the limit the file
// is refused; without characters it is read as plain text.
TEST_F(OpenIntoDocTest, RichTextLimitsAndEmptyResult)
{
    // The markup adds 33 bytes around the characters. The first page is therefore 32 bytes over
    // the limit in size and still accepted, since only the characters of the text count.
    const auto page = [](qsizetype characters) {
        return "<html><body><p>" + QByteArray(characters, 'a') + "</p></body></html>";
    };
    const Opened below = Open(Write(QStringLiteral("below.html"), page(kMaxAttributedCharacters - 1)));
    EXPECT_TRUE(below.ok);
    EXPECT_EQ(below.code, kFileTypeAttributed);
    EXPECT_EQ(below.body().size(), size_t(kMaxAttributedCharacters - 1));

    // Exactly the limit is already too much, so the largest accepted text is one character
    // shorter.
    const Opened at = Open(Write(QStringLiteral("at.html"), page(kMaxAttributedCharacters)));
    EXPECT_FALSE(at.ok);
    EXPECT_TRUE(at.failure.endsWith(QLatin1String(kTooLargeMessage)));

    const Opened empty = Open(Write(QStringLiteral("empty.html"), "<html><body></body></html>"));
    EXPECT_TRUE(empty.ok);
    // Markup that yields no characters is no failure: the code changes to plain text and the
    // source itself becomes the body.
    EXPECT_EQ(empty.code, kFileTypePlainText);
    EXPECT_EQ(empty.body(), u"<html><body></body></html>");
}

TEST_F(OpenIntoDocTest, RtfAndHtmlFilesKeepTheirFormatting)
{
    const Opened rtf = Open(Write(QStringLiteral("a.rtf"), "{\\rtf1 {\\b Bold} words\\par}"));
    ASSERT_TRUE(rtf.ok);
    // Only the ten characters of "Bold words" are compared, which leaves open what the closing
    // paragraph mark adds.
    EXPECT_EQ(rtf.body().substr(0, 10), u"Bold words");
    EXPECT_TRUE(CharsAt(rtf.document.get(), kBodyStart).bold);

    const Opened html = Open(Write(QStringLiteral("a.html"), "<p><i>Slanted</i> words</p>"));
    ASSERT_TRUE(html.ok);
    EXPECT_EQ(html.body(), u"Slanted words");
    EXPECT_TRUE(CharsAt(html.document.get(), kBodyStart).italic);
}

} // namespace test_openIntoDocTests
