#include "ManagerFixture.h"
#include "Model/NBNote.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "TextTyping.h"

#include <QFileInfo>

// Sessions that change nothing: a notebook opened, its pages shown and closed
// again, as often as a person starts and quits the program, keeps its size.

namespace NBNotebookManagerSessionsTests {

// What a session may add to the file without an edit: a directory written
// again in its other slot, never a new copy of every text.
constexpr qint64 kSessionSlack = 8 * 1024;
constexpr int kSessions = 10;

class SessionsTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        ASSERT_TRUE(engine.started);
    }

    // A note typed on the page as a person types it, saved as the text view
    // saves it, with its page.
    void type(NBNotebook &notebook, NBPage &page, const QString &text)
    {
        const auto note = std::dynamic_pointer_cast<NBTextNote>(page.createNote(QString(), kNoteTypeText));
        ASSERT_TRUE(note);
        note->setFrame(QRectF(45, 100 + 70 * double(page.notes().size()), 300, 60));
        note->setLumx(NBTextNote::lumxFromString(QStringLiteral("")).value_or(QString()));
        note->setReady(true);
        NBLumaretDocument *document = OpenForTyping(*note);
        ASSERT_TRUE(document);
        TypeAtEnd(*document, text);
        note->ensureChangesAreSaved();
        notebook.storage()->saveElement(page.shared_from_this());
    }

    // Every page made ready as the window shows it: each note's data loaded,
    // each text laid out for the page view.
    static void showEveryPage(NBNotebook &notebook)
    {
        for (const std::shared_ptr<NBElement> &child : notebook.children())
            for (const std::shared_ptr<NBPage> &page : dynamic_cast<NBSection &>(*child).pages()) {
                for (const std::shared_ptr<NBNote> &note : page->notes()) {
                    note->ensureDataLoaded();
                    if (auto *text = dynamic_cast<NBTextNote *>(note.get()))
                        text->setReadyForPageView(false);
                }
                page->setReady(true);
            }
    }

    // One session: opened, shown, left to its idle work and closed.
    bool session(const QString &path)
    {
        const std::shared_ptr<NBNotebook> notebook = manager.openNotebook(path, kNotebookTypeUser, true);
        if (!notebook)
            return false;
        showEveryPage(*notebook);
        runIdle();
        manager.closeNotebook(notebook.get(), true);
        return true;
    }

    TextEngine engine;
};

TEST_F(SessionsTest, StartsAndQuitsWithoutEditsKeepTheFileWithinAFewKilobytes)
{
    const QString path = notebookPath(QStringLiteral("Sessions"));
    {
        const std::shared_ptr<NBNotebook> notebook = makeNotebook(path);
        ASSERT_TRUE(notebook);
        auto &section = dynamic_cast<NBSection &>(*notebook->children().front());
        const std::shared_ptr<NBPage> first = section.pages().front();
        type(*notebook, *first, QStringLiteral("A first note on the first page"));
        type(*notebook, *first, QStringLiteral("And a second one below it"));
        const std::shared_ptr<NBPage> second = section.createPage(QString(), QStringLiteral("Second"), true);
        second->setDefaultOptions();
        type(*notebook, *second, QString(3000, u'w'));
        notebook->storage()->saveElement(section.shared_from_this());
        runIdle();
        manager.closeNotebook(notebook.get(), true);
    }
    ASSERT_TRUE(session(path)) << log.records().join(u'\n').toStdString();
    const qint64 afterFirst = QFileInfo(path).size();
    for (int index = 0; index < kSessions; ++index) {
        ASSERT_TRUE(session(path)) << "session " << index;
        const qint64 size = QFileInfo(path).size();
        EXPECT_LE(size, afterFirst + kSessionSlack) << "after session " << index + 1 << ", first " << afterFirst;
    }
    EXPECT_TRUE(alerts.alerts.empty());
}

} // namespace NBNotebookManagerSessionsTests
