/*
 * Asks a notebook window which commands it would enable, without running any of them. The first
 * test keeps one window for each state of page, section, notebook or toolbar and checks rows of
 * command, enabled flag, check mark and title against it. The second keeps a single window and
 * varies the clipboard's format together with the page lock, the notebook type and the section
 * password. The answer is an optional: true or false for a command the window knows, and no value
 * for one it leaves to others. Since the states are set on the model after the page is loaded,
 * validation has to read them afresh.
 */
#include "WindowControllerFixture.h"

#include "BWToolbarView.h"
#include "Model/NBNoteClipboard.h"
#include "Views/NBMenuBar.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <map>

// The window's menu validation: each state of the page shown against the
// commands it enables, checks and titles.
class ValidationTest : public WindowControllerTest
{
protected:
    // The clipboard belongs to the whole application, so it is emptied here to keep one test's
    // data from reaching the next.
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        WindowControllerTest::TearDown();
    }
    static void putOnClipboard(const char *type)
    {
        // The clipboard takes ownership of the data in setMimeData(), so it is not deleted here.
        auto *data = new QMimeData;
        // The content is the same for every format, so differing answers can't come from it; only
        // the format's name tells pages, sections and the rest apart.
        data->setData(QLatin1String(type), QByteArray("<archive/>"));
        QGuiApplication::clipboard()->setMimeData(data);
    }
};

TEST_F(ValidationTest, CommandsFollowThePageShown)
{
    enum class State { Plain, SectionPassword, LockedPage, Scratchpad, OneSectionOnePage, Customizing };
    // NoMark leaves the check state of the item untested; it does not claim that the item has
    // none.
    enum Check { Unchecked, Checked, NoMark };
    // The defaults let a row name just the state, the command and the enabled flag; a null title
    // leaves the text untested.
    struct Case {
        State state;
        const char *action;
        bool enabled;
        Check check = NoMark;
        const char *title = nullptr;
        int64_t tag = 0;
    };
    const Case cases[] = {
        {State::Plain, "newSection", true},
        {State::Plain, "cutSection", true},
        {State::Plain, "deleteSection", true},
        {State::Plain, "deletePage", true},
        {State::Plain, "nextPage", true},
        {State::Plain, "nextSection", true},
        {State::Plain, "newPage", true},
        {State::Plain, "lockPage", true, Unchecked},
        {State::Plain, "newTable", true, NoMark, "Insert Table\u2026"},
        {State::Plain, "copyNote", false},  // nothing selected
        // Without default templates the new pages are blank, and say so.
        {State::Plain, "newGlobalTemplatePage", true, NoMark, "New Page \u2014 Global Template \"Blank\""},
        {State::Plain, "newSectionTemplatePage", true, NoMark, "New Page \u2014 Section Template \"Blank\""},
        {State::Plain, "increasePageIndent", true},
        {State::Plain, "decreasePageIndent", false},
        {State::Plain, "toggleRuler", true, Unchecked},
        {State::Plain, "convertConflict", false},
        // The section's password was not given: nothing reads or changes the page.
        {State::SectionPassword, "copyPage", false},
        {State::SectionPassword, "print", false},
        {State::SectionPassword, "findOnPage", false},
        {State::SectionPassword, "selectAll", false},
        {State::SectionPassword, "zoomIn", false},
        {State::SectionPassword, "newPage", false},
        {State::SectionPassword, "newGlobalTemplatePage", false},
        {State::SectionPassword, "newSectionTemplatePage", false},
        {State::SectionPassword, "newSection", false},
        {State::SectionPassword, "fullSave", true},
        {State::SectionPassword, "nextPage", true},
        // A locked page of an unlocked notebook: the page as a whole still moves.
        {State::LockedPage, "newPage", false},
        {State::LockedPage, "newGlobalTemplatePage", true},
        {State::LockedPage, "newSectionTemplatePage", true},
        {State::LockedPage, "newTable", false, NoMark, "Insert Table\u2026"},
        {State::LockedPage, "lockPage", true, Checked},
        {State::LockedPage, "snapToGrid", false, Unchecked},
        {State::LockedPage, "deletePage", true},
        {State::LockedPage, "copyPage", true},
        {State::LockedPage, "newSection", true},
        // The scratchpad keeps its one kind of section.
        {State::Scratchpad, "newSection", false},
        {State::Scratchpad, "renameSection", false},
        {State::Scratchpad, "cutSection", false},
        {State::Scratchpad, "deleteSection", false},
        {State::Scratchpad, "sortNotebookSections", false},
        {State::Scratchpad, "shareNotebook", false},
        {State::Scratchpad, "newPage", true},
        {State::OneSectionOnePage, "nextPage", false},
        {State::OneSectionOnePage, "previousSection", false},
        {State::OneSectionOnePage, "deletePage", false},
        {State::OneSectionOnePage, "cutSection", false},
        {State::OneSectionOnePage, "deleteSection", false},
        {State::OneSectionOnePage, "newSection", true},
        // Customising the toolbar over the window stops every command.
        {State::Customizing, "newPage", false},
        {State::Customizing, "copyPage", false},
        {State::Customizing, "toggleRuler", false},
    };
    // One window for each state, set up when first asked for.
    std::map<State, NBWindowController *> windows;
    // Returns the state's window, building it on the first request. Rows of one state share it,
    // which works because validating a command does not carry it out. A null result means the
    // notebook could not be made, and the caller's assertion stops the test.
    const auto windowIn = [&](State state) -> NBWindowController * {
        if (const auto found = windows.find(state); found != windows.end())
            return found->second;
        // The state's number is part of the name, so each state has its own notebook: the
        // scratchpad's is "State 3". All but one have two sections with two pages and one page,
        // which gives the next page, the next section and the deletions something to work with;
        // the remaining one has a single page.
        const std::shared_ptr<NBNotebook> notebook =
            makeNotebookWithPages(QStringLiteral("State %1").arg(int(state)),
                                  state == State::OneSectionOnePage ? std::vector<int>{1} : std::vector<int>{2, 1});
        if (!notebook)
            return nullptr;
        NBWindowController *window = show(*notebook);
        const std::shared_ptr<NBPage> page = pageAt(*notebook, 0, 0);
        // The first page of the first section is shown, so a next page and a next section exist in
        // the larger notebooks.
        window->loadPage(page);
        // Applied after the page is loaded, so the answers have to follow the model's present
        // state and not what held when the page was loaded.
        switch (state) {
        case State::Plain:
        case State::OneSectionOnePage:
            break;
        case State::SectionPassword:
            // The section gets a password that nobody has entered in this window, which is what
            // closes its pages.
            page->section()->setPassword(QStringLiteral("hash"));
            break;
        case State::LockedPage:
            page->setLocked(true);
            break;
        case State::Scratchpad:
            notebook->setNotebookType(kNotebookTypeScratchpad);
            break;
        case State::Customizing:
            // Customising stays on while the rows are checked and is ended after the loop.
            window->toolbarView()->customizeToolbar();
            break;
        }
        windows[state] = window;
        return window;
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.action);
        SCOPED_TRACE(int(test.state));
        NBWindowController *window = windowIn(test.state);
        ASSERT_TRUE(window);
        // A new item for each row, so that its check mark and text can only come from this
        // validation.
        QAction item;
        NBMenuBar::setTag(item, test.tag);
        item.setData(QLatin1String(test.action));
        // An optional holding false differs from an empty one, so a disabled command must still be
        // one the window recognises.
        EXPECT_EQ(window->validateMenuItem(QLatin1String(test.action), &item), std::optional<bool>(test.enabled));
        if (test.check != NoMark) {
            // A new QAction is not checkable, so validation has to make it so, even where the mark
            // is off.
            EXPECT_TRUE(item.isCheckable());
            EXPECT_EQ(item.isChecked(), test.check == Checked);
        }
        if (test.title) {
            // The titles hold an ellipsis and dashes outside ASCII, so they are decoded as UTF-8
            // before the comparison.
            EXPECT_EQ(item.text(), QString::fromUtf8(test.title));
        }
    }
    // Ends the customising begun for that state, passing the bar's current display mode so that
    // the mode stays as it was. The lookup with at() relies on the table having at least one row
    // for the state.
    BWToolbarView *customizing = windows.at(State::Customizing)->toolbarView();
    customizing->customizationComplete(customizing->displayMode());
}

// Pasting on a locked page of an unlocked notebook: a copied page still
// goes in, copied zidir do not; a copied section not into the scratchpad;
// nothing on a page whose password was not given.
TEST_F(ValidationTest, PastingFollowsWhatTheClipboardHolds)
{
    // The first four fields are the input, the last two the expected answers for the general paste
    // and for the one limited to pages and sections.
    struct Case {
        const char *clipboard;
        bool lockedPage;
        bool scratchpad;
        bool sectionPassword;
        bool paste;
        bool pastePageOrSection;
    };
    // The two answers part in one row only: on an open page the third format can be pasted in
    // general, but not as a page or section. Locking the page turns that row's first answer to
    // false as well, while pages and sections still go in.
    const Case cases[] = {
        {kPagesPasteboardType, false, false, false, true, true},
        {kPagesPasteboardType, true, false, false, true, true},
        {kZidirPasteboardType, false, false, false, true, false},
        {kZidirPasteboardType, true, false, false, false, false},
        {kSectionsPasteboardType, true, false, false, true, true},
        {kSectionsPasteboardType, false, true, false, false, false},
        {kPagesPasteboardType, false, false, true, false, false},
    };
    const std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Paste"), {2, 1});
    ASSERT_TRUE(notebook);
    NBWindowController *window = show(*notebook);
    const std::shared_ptr<NBPage> page = pageAt(*notebook, 0, 0);
    window->loadPage(page);
    // One window serves all the rows, so each row sets all four inputs, including those that are
    // off; otherwise a lock or password would carry over into the next.
    for (const Case &test : cases) {
        SCOPED_TRACE(test.clipboard);
        SCOPED_TRACE(test.lockedPage);
        putOnClipboard(test.clipboard);
        page->setLocked(test.lockedPage);
        notebook->setNotebookType(test.scratchpad ? kNotebookTypeScratchpad : kNotebookTypeUser);
        page->section()->setPassword(test.sectionPassword ? QStringLiteral("hash") : QString());
        // No menu item is passed here: the answer is wanted by itself, with no mark or title to
        // fill in.
        EXPECT_EQ(window->validateMenuItem(QStringLiteral("paste"), nullptr), std::optional<bool>(test.paste));
        EXPECT_EQ(window->validateMenuItem(QStringLiteral("pastePageOrSection"), nullptr),
                  std::optional<bool>(test.pastePageOrSection));
    }
    // An empty clipboard pastes nothing; a command the table does not list
    // is left to the caller.
    QGuiApplication::clipboard()->clear();
    // The last row leaves a password on the section, which would disable pasting by itself. With
    // lock and password removed, the false below comes from the empty clipboard.
    page->setLocked(false);
    page->section()->setPassword(QString());
    EXPECT_EQ(window->validateMenuItem(QStringLiteral("paste"), nullptr), std::optional<bool>(false));
    // No value at all, as distinct from false, which would mean a known command that is disabled.
    EXPECT_EQ(window->validateMenuItem(QStringLiteral("setBold"), nullptr), std::nullopt);
}
