#include "PageViewFixture.h"
#include "TextNoteViewFixture.h"

#include "BWPreferences.h"
#include "Controllers/NBAppController.h"
#include "Controllers/NBNotebookManager.h"
#include "Model/NBFileRef.h"
#include "Model/NBTagManager.h"
#include "Views/NBMenuBar.h"
#include "Views/NBNoteViewFactory.h"
#include "Views/NBPageOverlayView.h"
#include "document/LumaretDoc.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>

namespace {

using Getter = QMenu *(NBAppController::*)() const;

QAction *ItemOf(const QMenu &menu, const QString &action)
{
    for (QAction *item : menu.actions())
        if (!item->menu() && NBMenuBar::actionName(*item) == action)
            return item;
    return nullptr;
}

// Whether the menu shown is the kind's menu, or the copy of it that a text
// view shows with its own items added.
bool ShowsMenu(const QMenu *shown, const QMenu *kind)
{
    if (!shown || !kind)
        return shown == kind;
    const QList<QAction *> items = shown->actions();
    for (QAction *item : kind->actions())
        if (!items.contains(item))
            return false;
    return true;
}

} // namespace

// Right clicks on a page whose notes have the views of their kinds, with the
// application's context menus.
class NoteContextMenuTest : public WithTextNoteViews<FocusedPageViewTest>
{
protected:
    void SetUp() override
    {
        WithTextNoteViews<FocusedPageViewTest>::SetUp();
        const auto textViews = maker.custom;
        maker.custom = [textViews](const std::shared_ptr<NBNote> &note) -> NBNoteView * {
            const int32_t type = note->noteType();
            return type == kNoteTypeText || type == kNoteTypeTitle ? textViews(note) : MakeRegisteredNoteView(note);
        };
        owner.pageMenu = &pageMenu;
    }
    void TearDown() override
    {
        closeMenu();
        WithTextNoteViews<FocusedPageViewTest>::TearDown();
    }

    // The menu a right click at the page point shows, sent to the widget
    // under it as the window system does; null for none.
    QMenu *rightClick(QPointF pagePoint)
    {
        closeMenu();
        const QPoint local = pixel(pagePoint);
        QWidget *under = pageView->childAt(local);
        if (!under)
            under = pageView;
        QContextMenuEvent event(QContextMenuEvent::Mouse, under->mapFrom(pageView, local),
                                pageView->mapToGlobal(local));
        QApplication::sendEvent(under, &event);
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }
    static void closeMenu()
    {
        if (QWidget *shown = QApplication::activePopupWidget())
            shown->close();
    }
    static QPointF centre(const NBNote &note) { return note.frame().center(); }
    std::shared_ptr<NBNote> addKind(int32_t type, QPointF origin)
    {
        const bool text = type == kNoteTypeText || type == kNoteTypeTitle;
        std::shared_ptr<NBNote> note = addNote(page, QRectF(origin, text ? QSizeF(140, 40) : QSizeF(80, 60)), type);
        if (text)
            static_cast<NBTextNote &>(*note).setLumx(
                NBTextNote::lumxFromString(QStringLiteral("Some words")).value_or(QString()));
        return note;
    }

    BWPreferences store;
    NBNotebookManager manager{store};
    NBTagManager tags{store};
    NBAppController application{&manager, &TestPreferences(), &tags};
    QMenu pageMenu;
};

// Each kind shows the application's menu of its kind, aimed at the note's
// view and with the note selected; empty page shows the page's menu.
TEST_F(NoteContextMenuTest, ARightClickShowsTheMenuOfTheKind)
{
    struct Case {
        int32_t type;
        Getter menu;
    };
    const Case cases[] = {
        {kNoteTypeText, &NBAppController::textNoteMenu},   {kNoteTypeTitle, &NBAppController::textNoteMenu},
        {kNoteTypeFile, &NBAppController::fileNoteMenu},   {kNoteTypeLink, &NBAppController::linkNoteMenu},
        {kNoteTypeImage, &NBAppController::imageNoteMenu}, {kNoteTypeDrawing, &NBAppController::drawingNoteMenu},
        {kNoteTypePDF, &NBAppController::pdfNoteMenu},     {kNoteTypeVideo, &NBAppController::videoNoteMenu},
        {kNoteTypeAudio, &NBAppController::videoNoteMenu}, {kNoteTypeWeb, &NBAppController::webPageNoteMenu},
    };
    std::vector<std::shared_ptr<NBNote>> notes;
    for (size_t index = 0; index < std::size(cases); ++index)
        notes.push_back(addKind(cases[index].type, QPointF(60 + 220 * double(index % 2), 140 + 120 * double(index / 2))));
    showFocused(page);
    for (size_t index = 0; index < std::size(cases); ++index) {
        const Case &c = cases[index];
        const NBNote &note = *notes[index];
        SCOPED_TRACE(note.noteType());
        QMenu *shown = rightClick(centre(note));
        ASSERT_TRUE(ShowsMenu(shown, (application.*c.menu)()));
        EXPECT_EQ(pageView->singleSelectedNote().get(), &note);
        QAction *lock = ItemOf(*shown, QStringLiteral("lockNote"));
        ASSERT_TRUE(lock);
        EXPECT_EQ(NBMenuBar::target(*lock), dynamic_cast<NBMenuTarget *>(pageView->noteView(&note)));
    }
    // (A web note is at least 300 points square: the one at the bottom reaches x 580.)
    EXPECT_EQ(rightClick(QPointF(550, 300)), &pageMenu);
    // The overlay over the page answers with the page view's menu.
    auto *overlay = pageView->findChild<NBPageOverlayView *>();
    ASSERT_TRUE(overlay);
    QContextMenuEvent onFile(QContextMenuEvent::Mouse, pixel(centre(*notes[2])));
    EXPECT_EQ(overlay->menuForEvent(&onFile), application.fileNoteMenu());
    QContextMenuEvent onEmpty(QContextMenuEvent::Mouse, pixel(QPointF(550, 300)));
    EXPECT_EQ(overlay->menuForEvent(&onEmpty), &pageMenu);
    // While the progress window of long file work shows, nothing offers a menu.
    owner.fileStatus = true;
    EXPECT_EQ(rightClick(centre(*notes[0])), nullptr);
    EXPECT_EQ(rightClick(centre(*notes[2])), nullptr);
    owner.fileStatus = false;
}

// The items of an open menu are enabled as the note's view decides, for
// the note, its file and the locks above it; the text view answers its own.
TEST_F(NoteContextMenuTest, TheNotesViewEnablesTheItems)
{
    enum class State { Plain, OutsideFile, NoteLocked, PageLocked };
    struct Case {
        int32_t type;
        State state;
        const char *action;
        bool enabled;
        int checked;  // -1: not checkable
    };
    const Case cases[] = {
        {kNoteTypeFile, State::Plain, "showInFinder", false, -1},
        {kNoteTypeFile, State::OutsideFile, "showInFinder", true, -1},
        {kNoteTypeFile, State::OutsideFile, "copyFileLink", true, -1},
        {kNoteTypeFile, State::Plain, "saveNoteFile", false, -1},
        {kNoteTypeFile, State::Plain, "delete", true, -1},
        {kNoteTypeFile, State::Plain, "lockNote", true, 0},
        {kNoteTypeFile, State::NoteLocked, "lockNote", true, 1},
        {kNoteTypeFile, State::NoteLocked, "delete", false, -1},
        {kNoteTypeFile, State::NoteLocked, "bringToFront", false, -1},
        {kNoteTypeFile, State::NoteLocked, "copyNoteLink", true, -1},
        {kNoteTypeFile, State::PageLocked, "lockNote", false, 0},
        {kNoteTypeFile, State::PageLocked, "sendBackward", false, -1},
        {kNoteTypeDrawing, State::PageLocked, "cut", false, -1},
        {kNoteTypeDrawing, State::Plain, "cut", true, -1},
        {kNoteTypeText, State::Plain, "emailText", true, -1},
        {kNoteTypeText, State::Plain, "saveNoteFile", true, -1},
        {kNoteTypeText, State::Plain, "selectAll", true, -1},
        {kNoteTypeText, State::Plain, "sendToBack", true, -1},
        {kNoteTypeText, State::PageLocked, "sendToBack", false, -1},
        {kNoteTypeText, State::PageLocked, "emailText", true, -1},
    };
    QTemporaryDir folder;
    const QString outside = folder.filePath(QStringLiteral("outside.txt"));
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("contents");
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.action) + " of kind " + std::to_string(c.type) + " in state " +
                     std::to_string(int(c.state)));
        const std::shared_ptr<NBPage> shown = addPage(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                                                       QSizeF(600, 800));
        page = shown;
        const std::shared_ptr<NBNote> note = addKind(c.type, QPointF(60, 60));
        if (c.state == State::OutsideFile)
            note->setFileRef(NBFileRef::fileRefWithPath(outside, *notebook, QString(), QString()));
        showFocused(shown);
        note->setLocked(c.state == State::NoteLocked);
        shown->setLocked(c.state == State::PageLocked);
        QMenu *menu = rightClick(centre(*note));
        ASSERT_TRUE(menu);
        QAction *item = ItemOf(*menu, QLatin1String(c.action));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->isEnabled(), c.enabled);
        if (c.checked >= 0)
            EXPECT_EQ(item->isChecked(), c.checked == 1);
        closeMenu();
        shown->setLocked(false);
    }
}

// An item runs at the view the menu was aimed at: the last note clicked.
TEST_F(NoteContextMenuTest, AnItemRunsForTheNoteClicked)
{
    const std::shared_ptr<NBNote> first = addKind(kNoteTypeImage, QPointF(60, 60));
    const std::shared_ptr<NBNote> second = addKind(kNoteTypeImage, QPointF(300, 60));
    const std::shared_ptr<NBNote> text = addKind(kNoteTypeText, QPointF(60, 300));
    showFocused(page);
    ASSERT_TRUE(rightClick(centre(*first)));
    QMenu *menu = rightClick(centre(*second));
    ASSERT_TRUE(menu);
    ItemOf(*menu, QStringLiteral("lockNote"))->trigger();
    EXPECT_FALSE(first->locked());
    EXPECT_TRUE(second->locked());

    // In a text note's menu the note's items go to the note, Select All to its text.
    menu = rightClick(centre(*text));
    ASSERT_TRUE(ShowsMenu(menu, application.textNoteMenu()));
    ItemOf(*menu, QStringLiteral("selectAll"))->trigger();
    LumaretDoc *engine = documentOf(text).lumaretDoc();
    const Pane *pane = viewOf(text)->textView()->pane();
    ASSERT_TRUE(engine && pane);
    EXPECT_EQ(pane->selectState.firstCp, KnotLimitCp(engine, 0));
    EXPECT_EQ(pane->selectState.limitCp, engine->userLength);
    // The locked note stays at the back.
    ItemOf(*menu, QStringLiteral("sendToBack"))->trigger();
    EXPECT_EQ(page->notes(), (std::vector<std::shared_ptr<NBNote>>{second, text, first}));
}

// A link note's file item says what the preference makes it do.
TEST_F(NoteContextMenuTest, ALinkNotesFileItemFollowsThePreference)
{
    const std::shared_ptr<NBNote> link = addKind(kNoteTypeLink, QPointF(60, 60));
    showFocused(page);
    NBPrefController &preferences = TestPreferences();
    const bool kept = preferences.openFileLinks();
    for (const bool reveal : {false, true}) {
        preferences.setOpenFileLinks(reveal);
        QMenu *menu = rightClick(centre(*link));
        ASSERT_TRUE(menu);
        EXPECT_EQ(ItemOf(*menu, QStringLiteral("openNoteFile"))->text(),
                  reveal ? QStringLiteral("Show in Folder") : QStringLiteral("Open File"));
    }
    preferences.setOpenFileLinks(kept);
}
