#include "HelperWindowProcess.h"
#include "PageViewUnderXFixture.h"
#include "TextNoteViewFixture.h"
#include "TypingOnPage.h"

#include "BWArrayCP.h"
#include "Screenshots.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QInputMethodEvent>
#include <QProcess>

// A person's way of putting things on a page, through a real window on an X
// server: clicking an empty spot and typing, composing with an input method,
// and dropping a file dragged from another program. xdotool sends the clicks,
// keys and drags; the test command runs these under xvfb-run
// (QuiloTypingUnderXvfb).
class PageTypingUnderXTest : public WithTextNoteViews<PageViewUnderXTest>
{
protected:
    void SetUp() override
    {
        WithTextNoteViews<PageViewUnderXTest>::SetUp();
        if (IsSkipped())
            return;
        SetTypingPreferences();
    }
    void TearDown() override
    {
        if (source.state() != QProcess::NotRunning) {
            source.kill();
            source.waitForFinished();
        }
        WithTextNoteViews<PageViewUnderXTest>::TearDown();
    }
    // Drags the file from a window of another program onto the page at the
    // point and answers the note the drop selected.
    std::shared_ptr<NBNote> dragFromOtherProgram(const QString &path, QPoint point)
    {
        const QRect from = StartHelperWindow(source, QStringLiteral(QUILO_DRAG_SOURCE), {path});
        EXPECT_FALSE(from.isNull()) << source.readAllStandardError().toStdString();
        if (from.isNull())
            return nullptr;
        // The press and the first steps start the drag in the other program;
        // xdotool runs on its own while the drag holds that program.
        const QPoint start = from.center();
        const QPoint drop = pageView->mapToGlobal(point);
        auto at = [](QPoint place) {
            return QStringList{QStringLiteral("mousemove"), QString::number(place.x()), QString::number(place.y())};
        };
        QProcess pointer;
        pointer.start(xdotool, at(start) + QStringList{"mousedown", "1", "sleep", "0.3"} + at(start + QPoint(-20, 10)) +
                                   QStringList{"sleep", "0.3"} + at(drop + QPoint(20, 20)) +
                                   QStringList{"sleep", "0.5"} + at(drop) + QStringList{"sleep", "0.5", "mouseup", "1"});
        EXPECT_TRUE(QTest::qWaitFor([this] { return source.state() == QProcess::NotRunning; }, 30000));
        pointer.waitForFinished();
        EXPECT_EQ(source.exitCode(), 0) << source.readAllStandardError().toStdString();
        const QString out = QString::fromUtf8(source.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith(QStringLiteral("dropped"))) << out.toStdString();
        return pageView->singleSelectedNote();
    }
    void type(const QString &text) { xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text}); }
    std::vector<std::shared_ptr<NBTextNote>> textNotes() const { return TextNotesOf(*page); }
    QProcess source;
};

TEST_F(PageTypingUnderXTest, TypingOnAnEmptySpotMakesATextNoteThere)
{
    showPage(page);
    click({200, 300});
    type(QStringLiteral("x"));
    auto notes = textNotes();
    ASSERT_EQ(notes.size(), 1u);
    // The note starts where the caret stood, as wide as the visible centre
    // allows; its text view then gives it the height of its one line.
    const QRectF visible = pageView->visibleArea();
    const QRectF frame = notes[0]->frame();
    EXPECT_EQ(frame.topLeft(), QPointF(200, 287));
    EXPECT_EQ(frame.width(), std::round(2 * (visible.center().x() - 200)));
    EXPECT_GE(frame.height(), 10);
    EXPECT_LE(frame.height(), 16);
    // The caret stands after the "x": what follows goes on behind it.
    type(QStringLiteral("yz"));
    EXPECT_EQ(notes[0]->plainTextString(), QStringLiteral("xyz"));
    EXPECT_EQ(pageView->typingNote(), notes[0]);

    // A star alone starts a bulleted list, into which the typing goes.
    click({200, 420});
    ASSERT_TRUE(pageView->hasFocus());
    type(QStringLiteral("*"));
    notes = textNotes();
    ASSERT_EQ(notes.size(), 2u);
    type(QStringLiteral("milk"));
    EXPECT_EQ(notes[1]->plainTextString().trimmed(), QStringLiteral("milk"));
    LumaretDoc *document = notes[1]->document()->lumaretDoc();
    EXPECT_GT(document->listKnots->count(), 0u);
}

// An input method's composition reaches the page view as the window's focus
// object; the test plays the input context's part.
TEST_F(PageTypingUnderXTest, ACompositionShowsAndCommitsIntoANewNote)
{
    showPage(page);
    click({120, 200});
    QObject *focus = QGuiApplication::focusObject();
    ASSERT_EQ(focus, pageView);
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImCursorRectangle);
    QApplication::sendEvent(focus, &query);
    ASSERT_TRUE(query.value(Qt::ImEnabled).toBool());
    const QPointF anchor = query.value(Qt::ImCursorRectangle).toRectF().topLeft();
    for (const QString &preedit : {QStringLiteral("k"), QStringLiteral("ka"), QStringLiteral("kan")}) {
        QInputMethodEvent composing(preedit, {});
        QApplication::sendEvent(focus, &composing);
    }
    QTest::qWait(50);
    EXPECT_EQ(pageView->markedText(), QStringLiteral("kan"));
    EXPECT_EQ(pageView->markedTextRect().topLeft(), anchor);
    EXPECT_TRUE(textNotes().empty());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("漢"));
    QApplication::sendEvent(focus, &commit);
    const auto notes = textNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->plainTextString(), QStringLiteral("漢"));
    EXPECT_EQ(notes[0]->frame().topLeft(), anchor);
    EXPECT_FALSE(pageView->hasMarkedText());
}

TEST_F(PageTypingUnderXTest, AFileDraggedFromAnotherProgramBecomesItsNoteWhereItFalls)
{
    QTemporaryDir files;
    const QString png = SavePngPicture(files, QStringLiteral("Cyan.png"), Qt::darkCyan);
    ASSERT_FALSE(png.isEmpty());
    showPage(page);
    const std::shared_ptr<NBNote> made = dragFromOtherProgram(png, QPoint(150, 160));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->noteType(), kNoteTypeImage);
    EXPECT_EQ(made->frame().topLeft(), QPointF(150, 160));
    EXPECT_FALSE(pageView->externalDragging());
}

// Text files of every kind the engine reads, dropped from another program,
// become text notes holding their text; a file of unknown kind a file note.
TEST_F(PageTypingUnderXTest, DroppedTextFilesOfEveryKindBecomeTextNotes)
{
    QTemporaryDir files;
    const auto write = [&](const char *name, const QByteArray &bytes) {
        const QString path = files.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    };
    const QString utf16 = QStringLiteral("Wide text\nsecond line");
    const struct {
        QString path;
        int32_t noteType;
        const char *firstLine;
    } cases[] = {
        {write("wide.txt", QByteArray("\xFF\xFE", 2) +
                               QByteArray(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2)),
         kNoteTypeText, "Wide text"},
        {write("list.opml", "<?xml version=\"1.0\"?>\n<opml version=\"2.0\"><body><outline text=\"Outline top\">"
                            "<outline text=\"Inner\"/></outline></body></opml>\n"),
         kNoteTypeText, "Outline top"},
        {write("mail.eml", "From: Ada <ada@example.invalid>\nSubject: Mailed words\n\nThe body.\n"), kNoteTypeText,
         "From: Ada <ada@example.invalid>"},
        {write("page.html", "<html><body><h1>Web page</h1><p>Its text</p></body></html>"), kNoteTypeText, "Web page"},
        {write("letter.rtf", "{\\rtf1 {\\b Rich} letter\\par}"), kNoteTypeText, "Rich letter"},
        {write("data.xyz", "unknown"), kNoteTypeFile, nullptr},
    };
    showPage(page);
    int row = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const std::shared_ptr<NBNote> made = dragFromOtherProgram(c.path, QPoint(40 + 300 * (row % 2), 60 + 150 * (row / 2)));
        ++row;
        ASSERT_TRUE(made);
        EXPECT_EQ(made->noteType(), c.noteType);
        if (c.firstLine) {
            const QString text = std::static_pointer_cast<NBTextNote>(made)->plainTextString();
            EXPECT_EQ(text.section(u'\n', 0, 0), QLatin1String(c.firstLine)) << text.toStdString();
        }
    }
    EXPECT_EQ(textNotes().size(), 5u);
    QDir().mkpath(QStringLiteral(QUILO_TEST_OUTPUT_DIR));
    SettledScreenshot(*pageView->window()).save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/dropped-text-files.png"));
}
