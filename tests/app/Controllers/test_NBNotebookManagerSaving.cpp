#include "IndependentQ3Reader.h"
#include "ManagerFixture.h"
#include "Model/NBPage.h"
#include "Model/NBRecordSupport.h"
#include "Model/NBSection.h"
#include "Model/NBUndo.h"
#include "Sanitizers.h"
#include "TestFiles.h"
#include "TextTyping.h"

#include <QDeadlineTimer>
#include <QThread>

#include <functional>
#include <vector>

// The save tick over a real notebook file: what a pause in typing saves, and
// notes too large for the store to write while the tick waits.

namespace NBNotebookManagerSavingTests {

// This bounds the wait for a large write; it times nothing.
constexpr int kWriteWaitMilliseconds = 120'000;

// The shell whose page view shows the note being typed, which it hands to
// the store before a save, as the page view does.
class TypingShell : public CurrentNotebookShell
{
public:
    TypingShell(NBNotebookManager &manager, NBNotebook *current, NBTextNote &typing)
        : CurrentNotebookShell(manager, current), m_typing(typing)
    {
    }
    void saveTypingNote() override { m_typing.ensureChangesAreSaved(); }

private:
    NBTextNote &m_typing;
};

class SavingTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        ASSERT_TRUE(engine.started);
        settings.count = 0;  // a backup running would hold the next save back
        path = notebookPath(QStringLiteral("Changes"));
        notebook = makeNotebook(path);
        ASSERT_TRUE(notebook);
        // The page and its note are written as the page view writes them.
        notebook->makeNewSection();
        section = std::dynamic_pointer_cast<NBSection>(notebook->children().back());
        ASSERT_TRUE(section);
        page = section->pages().front();
        page->setReady(true);
        note = std::dynamic_pointer_cast<NBTextNote>(page->createNote(QString(), kNoteTypeText));
        ASSERT_TRUE(note);
        note->setReady(true);
        note->setLumx(NBTextNote::lumxFromString(QStringLiteral("Changes")).value());
        notebook->storage()->saveElement(note);
        notebook->storage()->saveElement(page);
        notebook->storage()->saveElement(section);
        document = OpenForTyping(*note);
        ASSERT_TRUE(document);
        shell = std::make_unique<TypingShell>(manager, notebook.get(), *note);
        runIdle();
        manager.saveStartingWith(notebook.get(), false);
        ASSERT_FALSE(notebook->dirty());
    }
    void TearDown() override
    {
        shell.reset();
        note.reset();
        page.reset();
        section.reset();
        if (notebook)
            manager.closeNotebook(notebook.get(), false);
        notebook.reset();
        ManagerTest::TearDown();
    }

    // The save ticks, a second apart from the given time, until the
    // notebook is saved or the wait ends; the time of the last tick.
    uint64_t tickUntilSaved(uint64_t from)
    {
        uint64_t now = from;
        const QDeadlineTimer deadline(kWriteWaitMilliseconds);
        for (; !deadline.hasExpired(); ++now) {
            manager.saveStartingWith(notebook.get(), true, now);
            runIdle();
            if (!notebook->dirty())
                break;
            QThread::msleep(50);
        }
        return now;
    }

    // An element's data in a copy of the file taken now, as a kill would
    // leave it, read by the independent reader.
    QByteArray storedAfterAKill(const QString &guid)
    {
        const std::optional<QByteArray> bytes = ReadTestFile(path);
        if (!bytes)
            return QByteArray();
        QString problem;
        const std::optional<independent::Container> container = independent::Read(*bytes, &problem);
        EXPECT_TRUE(container) << problem.toStdString();
        if (!container)
            return QByteArray();
        const auto found = container->elements.find(guid.toLatin1());
        return found == container->elements.end() ? QByteArray() : found->second.data;
    }
    // The note's stored text.
    QByteArray storedTextAfterAKill() { return note->fileRef() ? storedAfterAKill(note->fileRef()->guid()) : QByteArray(); }

    TextEngine engine;
    QString path;
    std::shared_ptr<NBNotebook> notebook;
    std::unique_ptr<TypingShell> shell;
    std::shared_ptr<NBSection> section;
    std::shared_ptr<NBPage> page;
    std::shared_ptr<NBTextNote> note;
    NBLumaretDocument *document = nullptr;
};

// Typing stamps the notebook at each key; the tick leaves it while the keys
// come and saves it once they pause for 2 seconds, so that what was typed
// before a pause is in the file for a kill to find.
TEST_F(SavingTest, APauseInTypingIsSavedWithinSeconds)
{
    TypeAtEnd(*document, QStringLiteral(" typed before the pause"));
    ASSERT_TRUE(notebook->dirty());
    const uint64_t typed = notebook->modificationTime();
    manager.saveStartingWith(notebook.get(), true, typed + 1);
    EXPECT_TRUE(notebook->dirty()) << "saved while the keys still came";
    EXPECT_FALSE(storedTextAfterAKill().contains("typed before the pause"));

    manager.saveStartingWith(notebook.get(), true, typed + 2);
    EXPECT_FALSE(notebook->dirty()) << "not saved 2 seconds after the last key";
    EXPECT_TRUE(storedTextAfterAKill().contains("typed before the pause"));
}

// The tick after a pause saves what was typed also when the note's text was
// taken in the meantime without being written: by the note's record written
// alone, as a frame change writes it while typing (the frame is saved too),
// by a copy of the text, as the clipboard takes one, or by an undo step of
// the note.
TEST_F(SavingTest, ThePauseSavesTheTypingAlsoAfterTheTextWasTakenMeanwhile)
{
    const QRectF moved(60, 90, 320, 200);
    const struct {
        const char *name;
        std::function<void()> meanwhile;
    } cases[] = {
        {"the record written alone",
         [&] {
             note->setFrame(moved);
             notebook->storage()->saveElement(note);
         }},
        {"a copy of the text", [&] { ASSERT_TRUE(note->copyLumx()); }},
        {"an undo step of the note",
         [&] { ASSERT_TRUE(SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameResizeNote, note->guid())); }},
    };
    uint64_t now = notebook->modificationTime();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString words = QStringLiteral(" typed before %1").arg(QLatin1String(c.name));
        TypeAtEnd(*document, words);
        c.meanwhile();
        runIdle();
        now = tickUntilSaved(std::max(now, notebook->modificationTime()) + 2) + 2;
        EXPECT_FALSE(notebook->dirty());
        EXPECT_TRUE(storedTextAfterAKill().contains(words.toUtf8())) << "the typed words are not in the file";
    }
    EXPECT_TRUE(storedAfterAKill(note->guid()).contains(RectText(moved).toUtf8())) << "the new frame is not in the file";
}

// A pasted note of 1, 5 and 20 MB, and a word typed after it: the ticks put
// the commit off while the large write runs, keep the notebook changed, and
// commit it once the write is done; the file then holds the whole text, and
// the notebook opened again reads it back whole.
TEST_F(SavingTest, LargePastedNotesAreSavedByTheTicksAndReadBackWhole)
{
    uint64_t now = notebook->modificationTime() + 60;
    // The 20 MB paste costs minutes under the sanitizers and seconds in the
    // optimised build, which runs it.
    const std::vector<qsizetype> sizes =
        kBuiltWithAddressSanitizer ? std::vector<qsizetype>{1, 5} : std::vector<qsizetype>{1, 5, 20};
    for (const qsizetype megabytes : sizes) {
        SCOPED_TRACE(megabytes);
        const QString word = QStringLiteral(" typed after %1 MB").arg(megabytes);
        document->activeEditor().setSelection(document->userLength() - 1, 0);
        document->activeEditor().insert(Changelog(megabytes * 1'000'000), false, false);
        TypeAtEnd(*document, word);
        const QString typed = note->plainTextString();
        ASSERT_GT(typed.size(), megabytes * 1'000'000);

        now = tickUntilSaved(std::max(now, notebook->modificationTime()) + 2) + 2;
        EXPECT_FALSE(notebook->dirty());
        const QByteArray stored = storedTextAfterAKill();
        EXPECT_TRUE(stored.contains(word.toUtf8())) << "the typed word is not in the file";
        EXPECT_GT(stored.size(), megabytes * 1'000'000);
    }
    const QString guid = note->guid();
    const QString typed = note->plainTextString();
    shell.reset();
    note.reset();
    manager.closeNotebook(notebook.get(), false);
    notebook.reset();

    const std::shared_ptr<NBNotebook> reopened = manager.openNotebook(path, kNotebookTypeUser, true);
    ASSERT_TRUE(reopened);
    const auto readBack = std::dynamic_pointer_cast<NBTextNote>(reopened->elementForGuid(guid, kElementNote));
    ASSERT_TRUE(readBack);
    ASSERT_TRUE(readBack->instantiateDocument());
    EXPECT_TRUE(readBack->plainTextString() == typed) << "the text read back differs";
    manager.closeNotebook(reopened.get(), false);
}

} // namespace NBNotebookManagerSavingTests
