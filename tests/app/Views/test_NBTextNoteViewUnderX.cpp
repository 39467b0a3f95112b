/*
 * Drives text notes through an X server: xdotool sends the keys, an event loop delivers them to
 * the view, and the tests then read the note's text, its document and screenshots. A test adds a
 * note to the page, shows the page and clicks into the view to give it the focus before any key is
 * sent. View and test share one document and its selection, so a check that selects text also
 * changes what the view shows. Reloading the page calls for a fresh look-up of the view, and undo
 * or redo for one of the document.
 */
#include "HelperWindowProcess.h"
#include "PageViewUnderXFixture.h"
#include "TextNoteViewFixture.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "TestFiles.h"
#include "document/textFetch.h"
#include "LBPaneEditor.h"
#include "Model/NBUndo.h"
#include "OtherSources/engineClipboard.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QShortcut>
#include <QTemporaryDir>

// Typing into a text note in a real window, the keys coming from xdotool
// through the X server. The window's Ctrl+B, Ctrl+Z and Ctrl+Shift+Z stand
// for the window's menu commands: bold, undo and redo.
class TextNoteUnderXTest : public WithTextNoteViews<PageViewUnderXTest>
{
protected:
    void SetUp() override
    {
        WithTextNoteViews<PageViewUnderXTest>::SetUp();
        // A skip inside the base SetUp returns from that function alone, so it is asked for again
        // here before the window is used.
        if (IsSkipped())
            return;
        connectKey(QKeySequence(Qt::CTRL | Qt::Key_B), [this] {
            // Without a text note being typed in, typedNote() gives null and Ctrl+B does nothing.
            if (NBTextNote *typing = typedNote())
                typing->document()->applyCharacterFormat(typing->document()->activeEditor().pane(),
                                                             QStringLiteral("bold"), true);
        });
        // The window shows the page anew after an undo or a redo.
        connectKey(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] {
            UndoEdit(*notebook);
            reloadPage();
        });
        connectKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] {
            RedoEdit(*notebook);
            reloadPage();
        });
    }
    void connectKey(const QKeySequence &keys, const std::function<void()> &action)
    {
        // The scroll view is the parent, so it deletes the shortcut. The shortcut is also the
        // context of the connection, which therefore ends with it.
        auto *shortcut = new QShortcut(keys, &scrollView);
        QObject::connect(shortcut, &QShortcut::activated, shortcut, action);
    }
    NBTextNote *typedNote() const
    {
        // Null both when no note is being typed in and when that note is of another kind.
        return dynamic_cast<NBTextNote *>(pageView->typingNote().get());
    }
    void type(const QString &text)
    {
        // The delay is in milliseconds between keystrokes.
        xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    }
    // Whether every unit of the range is bold.
    static bool isBold(NBLumaretDocument &document, int32_t first, int32_t length)
    {
        // The properties are read from the selection, so the range has to be selected first, and
        // it stays selected afterwards. Restore the selection when later steps or a screenshot
        // depend on it.
        LBPaneEditor editor = document.activeEditor();
        editor.setSelection(first, length);
        const std::optional<QVariantMap> properties = document.characterProperties(editor.pane(), true);
        // Counts as not bold when no properties come back or when they hold no "bold" entry.
        return properties && properties->value(QStringLiteral("bold")).toBool();
    }
};

TEST_F(TextNoteUnderXTest, WhatIsTypedIsWhatTheNoteHolds)
{
    // The height of 0 leaves the note to grow with its text, which the height check after the
    // typing relies on.
    const auto note = addTextNote({40, 60, 320, 0}, QStringLiteral("Notes"));
    showPage(page);
    NBTextNoteView *view = viewOf(note);
    ASSERT_TRUE(view);
    // A click after the word puts the caret at its end.
    click(view->textView()->mapTo(pageView, QPoint(view->textView()->width() - 20, 8)));
    ASSERT_TRUE(view->textView()->hasFocus());

    const QString first = QStringLiteral(" on the page, typed by hand.");
    const QString second = QStringLiteral("Every key goes through the X server to the text view");
    const QString third = QStringLiteral("and into the engine's document of the note; the height follows.");
    const QString fourth = QStringLiteral("Last line of the typed text, and more words here:xx");
    type(first);
    keys(QStringLiteral("Return"), 1);
    type(second);
    keys(QStringLiteral("Return"), 1);
    type(third);
    keys(QStringLiteral("Return"), 1);
    type(fourth);
    // Takes off ":xx", so the text ends in the four-letter word "here".
    keys(QStringLiteral("BackSpace"), 3);
    // The apostrophe typed becomes the typographic one.
    const QString expected = QStringLiteral("Notes") + first + u'\n' + second + u'\n' +
                             QString(third).replace(u'\'', QChar(0x2019)) + u'\n' + fourth.chopped(3);
    // Counts the keys sent: 28 + 52 + 63 + 51 characters, 3 Returns and 3 BackSpaces make 200.
    // Changing a string means adjusting this sum.
    EXPECT_EQ(first.size() + second.size() + third.size() + fourth.size() + 3 + 3, 200);
    EXPECT_EQ(note->plainTextString(), expected);
    EXPECT_GT(note->frame().height(), 60);

    // The last word selected backwards and made bold, then undone and redone.
    keys(QStringLiteral("shift+Left"), 4);
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+b")});
    // An undo or a redo makes the note's document anew.
    const int32_t last = documentOf(note).userLength() - 1 - 4;
    // The range is given as start and length, so a selection made backwards reads the same as one
    // made forwards, and bold has left it in place.
    EXPECT_EQ(documentOf(note).activeEditor().selectionRange(), std::make_pair(last, 4));
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+z")});
    EXPECT_FALSE(isBold(documentOf(note), last, 4));
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+shift+z")});
    EXPECT_TRUE(isBold(documentOf(note), last, 4));
    // The space before "here" must stay plain, which shows that redo did not widen the range.
    EXPECT_FALSE(isBold(documentOf(note), last - 1, 1));
    EXPECT_EQ(note->plainTextString(), expected);

    // The isBold() calls left text selected; collapse that so the screenshot does not show it.
    documentOf(note).activeEditor().setSelection(0, 0);
    pageView->unselectAll();
    ExpectLikeReference(SettledScreenshot(scrollView).copy(0, 0, 420, 180),
                        QStringLiteral(QUILO_FIXTURES_DIR "/ui/text-note-typed.png"),
                        QStringLiteral(QUILO_TEST_OUTPUT_DIR "/text-note-typed.png"));
}

TEST_F(TextNoteUnderXTest, DraggingInsideTheTextSelectsWhatThePointerCrosses)
{
    const auto note = addTextNote({40, 60, 320, 0}, QStringLiteral("Drag across these words"));
    showPage(page);
    NBTextNoteView *view = viewOf(note);
    ASSERT_TRUE(view);
    // This reference may be kept through the test because nothing here undoes or redoes.
    NBLumaretDocument &text = documentOf(note);
    // "Drag across these words" has 23 characters, and one more unit follows them.
    const int32_t first = text.userLength() - 1 - 23;
    // The pixel at the left edge of the character at cp, in the page view.
    const auto pixelAt = [&](int32_t cp) {
        const QRectF shown = view->textView()->textRect(cp, cp + 1, false);
        // One pixel inside the left edge is on the left half of the character, so the position
        // resolves to the one before it.
        return view->textView()->mapTo(pageView, QPoint(int(shown.left()) + 1, int(shown.center().y())));
    };
    drag(pixelAt(first + 5), pixelAt(first + 12));
    EXPECT_TRUE(view->textView()->hasFocus());
    // From the "a" of "across" at 5 to the "t" of "these" at 12 makes 7 units, "across " with its
    // space.
    EXPECT_EQ(text.activeEditor().selectionRange(), std::make_pair(first + 5, 7));
    // The drag must select text and not move the note.
    EXPECT_EQ(note->frame().topLeft(), QPointF(40, 60));
}

// What another program put on the clipboard as RTF pastes with its
// formatting, tables and pictures; damaged RTF offered beside plain text
// pastes that text and changes nothing else.
TEST_F(TextNoteUnderXTest, PastedRtfKeepsItsStructuresAndDamagedRtfGivesWayToPlainText)
{
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    ASSERT_FALSE(xclip.isEmpty()) << "xclip comes with scripts/install-deps.sh";
    InstallEngineClipboard();
    const auto note = addTextNote({40, 40, 480, 0}, QStringLiteral("Notes"));
    showPage(page);
    NBTextNoteView *view = viewOf(note);
    ASSERT_TRUE(view);
    // Captures view by reference, so after view is reassigned the same lambda clicks into the
    // second note.
    const auto clickAtEnd = [&] {
        click(view->textView()->mapTo(pageView, QPoint(view->textView()->width() - 20, 8)));
    };
    clickAtEnd();
    ASSERT_TRUE(view->textView()->hasFocus());

    // xclip keeps serving the file in the background until another program owns the clipboard.
    QProcess serve;
    // The copy of xclip that stays in the background inherits these streams; with the null device
    // it holds no pipe of this QProcess.
    serve.setStandardOutputFile(QProcess::nullDevice());
    serve.setStandardErrorFile(QProcess::nullDevice());
    serve.start(xclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                        QStringLiteral("text/rtf"), QStringLiteral("-i"),
                        QStringLiteral(QUILO_FIXTURES_DIR "/rtf/structures-libreoffice.rtf")});
    ASSERT_TRUE(serve.waitForFinished());
    // Keeps the event loop running so that the change of clipboard owner can arrive before the
    // paste.
    QTest::qWait(200);
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    LumaretDoc *document = documentOf(note).lumaretDoc();
    // The second picture serves as the sign that the paste is done; the checks below need the
    // whole content.
    ASSERT_TRUE(QTest::qWaitFor([&] { return document->pictureInfos->count() == 2; }, 10000));
    const QString text = note->plainTextString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Notes"))) << text.toStdString();
    // isBold() takes document positions, so the word is looked up in the raw text and not in
    // plainTextString().
    const qsizetype bold = RawTextString(document, 0, document->userLength).indexOf(QStringLiteral("bold"));
    ASSERT_GT(bold, 0);
    EXPECT_TRUE(isBold(documentOf(note), int32_t(bold), 4));
    // Skips the four letters and the unit after them, to test the text that follows the bold word.
    EXPECT_FALSE(isBold(documentOf(note), int32_t(bold) + 5, 4));
    EXPECT_EQ(document->tableKnots->count(), 2u);
    documentOf(note).activeEditor().setSelection(0, 0);
    SettledScreenshot(scrollView).save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/rtf-pasted.png"));

    const auto second = addTextNote({40, 330, 300, 0}, QStringLiteral("Second"));
    reloadPage();
    // The reload calls for looking the view up again, this time for the second note.
    view = viewOf(second);
    ASSERT_TRUE(view);
    clickAtEnd();
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString damaged = files.filePath(QStringLiteral("damaged.rtf"));
    const QString plain = files.filePath(QStringLiteral("plain.txt"));
    // Both groups are left open, which is what damages it.
    ASSERT_TRUE(WriteTestFile(damaged, "{\\rtf1 {\\b broken"));
    ASSERT_TRUE(WriteTestFile(plain, " plain words"));
    // Declared after the temporary folder, so the process goes before its files when an assertion
    // leaves the test early.
    QProcess source;
    source.start(QStringLiteral(QUILO_CLIPBOARD_SOURCE),
                 {QStringLiteral("text/rtf"), damaged, QStringLiteral("text/plain"), plain});
    // The first line the helper prints is taken as the sign that it offers the clipboard.
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.canReadLine(); }, 20000)) << source.readAllStandardError().toStdString();
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->plainTextString() == QStringLiteral("Second plain words"); }, 10000))
        << second->plainTextString().toStdString();
    LumaretDoc *secondDocument = documentOf(second).lumaretDoc();
    EXPECT_EQ(secondDocument->tableKnots->count(), 0u);
    EXPECT_EQ(secondDocument->pictureInfos->count(), 0u);
    // Minus 6 is the last unit plus the five letters of "words"; bold here would mean that the
    // damaged RTF had left its formatting behind.
    EXPECT_FALSE(isBold(documentOf(second), documentOf(second).userLength() - 6, 5));
    EXPECT_EQ(note->plainTextString(), text);
    source.kill();
    source.waitForFinished();
}

// A text an older notebook stored as RTF shows its formatting and picture,
// and a click and a key edit it like any text; the note's text is then Lumx.
TEST_F(TextNoteUnderXTest, AnRtfTextShowsAndTakesTyping)
{
    QImage pixels(40, 24, QImage::Format_RGB32);
    pixels.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixels.save(&buffer, "PNG");
    const auto note = std::static_pointer_cast<NBTextNote>(addNote(page, {40, 40, 320, 0}, kNoteTypeText));
    // RTF carries picture data as hexadecimal digits, hence toHex().
    note->setRtf(QStringLiteral("{\\rtf1 Old {\\b bold} text {\\pict\\pngblip %1}}").arg(QString::fromLatin1(png.toHex())));
    showPage(page);
    NBTextNoteView *view = viewOf(note);
    ASSERT_TRUE(view);
    LumaretDoc *document = documentOf(note).lumaretDoc();
    ASSERT_EQ(document->pictureInfos->count(), 1u);
    // Compares just the 13 characters of "Old bold text", since a space and the picture come after
    // them in the RTF.
    EXPECT_EQ(note->plainTextString().left(13), QStringLiteral("Old bold text"));
    SettledScreenshot(scrollView).copy(0, 0, 420, 140).save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/rtf-note-before.png"));

    // A click on the left half of the first letter puts the caret before it.
    const auto first = int32_t(RawTextString(document, 0, document->userLength).indexOf(QStringLiteral("Old")));
    const QRectF letter = view->textView()->textRect(first, first + 1, false);
    click(view->textView()->mapTo(pageView, QPoint(int(letter.left()) + 1, int(letter.center().y()))));
    ASSERT_TRUE(view->textView()->hasFocus());
    type(QStringLiteral("x"));
    EXPECT_EQ(note->plainTextString().left(14), QStringLiteral("xOld bold text"));
    // Looked up anew because the typed "x" moved the word by one position.
    const qsizetype bold = RawTextString(document, 0, document->userLength).indexOf(QStringLiteral("bold"));
    ASSERT_GT(bold, 0);
    EXPECT_TRUE(isBold(documentOf(note), int32_t(bold), 4));
    EXPECT_TRUE(note->lumx().startsWith(QStringLiteral("<?xml")));
    EXPECT_TRUE(note->rtf().isEmpty());
    SettledScreenshot(scrollView).copy(0, 0, 420, 140).save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/rtf-note-typed.png"));
}
