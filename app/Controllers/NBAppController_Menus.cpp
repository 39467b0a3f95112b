/*
 * Routes menu items, known by action names, to the object that carries them out, and rebuilds the
 * menu items that depend on current data. Each loaded window gets a menu bar with its own command
 * object, which tries the focused text or field, then the window's command table, then the
 * application; validation and execution follow the same route. Context menus find the front
 * window's command object at the moment of use, while notebook, favorite and recent-page items aim
 * at the application. The rebuilding methods recognise their earlier items by action name and
 * remove them before adding new ones, and the tag manager edits menus through an adapter.
 */
#include "Controllers/NBAppController.h"

#include "BWToolbarEditView.h"
#include "Controllers/NBNotebookManager.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBWindowController.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTagManager.h"
#include "Model/NBUndo.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBContainerViews.h"
#include "Views/NBMenuBar.h"
#include "Views/NBNoteTextView.h"
#include "Views/NBPageView.h"
#include "Views/NBWindow.h"
#include "Views/NBZoomSteps.h"
#include "bwLog.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QSystemTrayIcon>

#include <functional>

// The menus the application keeps: every notebook window's menu bar (its
// window commands here, the application's in NBAppController_Actions.cpp),
// the run-time items of its menus, the tray icon and the count of open menus.

namespace {

// The run-time items get these names when they are made and are recognised by them at the next
// rebuild. A name that differed between the two would leave old items standing beside the new
// ones.
const QString kSelectNotebook = QStringLiteral("selectNotebook");
const QString kOpenFavorite = QStringLiteral("openFavorite");
const QString kOpenRecentPage = QStringLiteral("openRecentlyEditedPage");
const QString kClearRecentEdits = QStringLiteral("clearRecentEdits");
// Compared with the visible title of a submenu in updateContextTagSubmenu, so the two texts have
// to stay equal for the tags to be filled in.
const QString kNoteTagTitle = QStringLiteral("Note Tag");

// The application's commands as the items of its own menus aim at them.
class ApplicationCommands : public NBMenuCommands
{
public:
    explicit ApplicationCommands(NBAppController &application) : m_application(application) {}
    bool validateMenuItem(const QString &action, QAction *item) override
    {
        return m_application.validateMenuItem(action, item);
    }
    void performMenuAction(const QString &action, QAction *item) override
    {
        m_application.performMenuAction(action, item);
    }
    void menuNeedsUpdate(QMenu &menu) override
    {
        if (menu.objectName() == QLatin1String("widget"))
            m_application.updateDockMenu(menu, false);
    }

private:
    NBAppController &m_application;
};

// The items of the context menus that are not aimed at a view go to the
// window in front, as its menu bar's items do; without one, to the
// application.
class FrontWindowCommands : public NBMenuCommands
{
public:
    explicit FrontWindowCommands(NBAppController &application) : m_application(application) {}
    bool validateMenuItem(const QString &action, QAction *item) override
    {
        return commands().validateMenuItem(action, item);
    }
    void performMenuAction(const QString &action, QAction *item) override
    {
        commands().performMenuAction(action, item);
    }
    void menuNeedsUpdate(QMenu &) override {}

private:
    // Looked up anew for each call, so that one set of context menus serves whichever window is in
    // front when an item is checked or chosen. Nothing about the window is kept between calls.
    NBMenuCommands &commands()
    {
        // The cast gives null both for no window and for a window of another class; either way the
        // application's commands are used.
        const auto *window = qobject_cast<NBWindow *>(m_application.currentWindow());
        if (auto *menuBar = window ? qobject_cast<NBMenuBar *>(window->menuBar()) : nullptr)
            return menuBar->commands();
        return m_application.applicationCommands();
    }

    NBAppController &m_application;
};

// A command of the window's controller: what it does (given the item's
// tag), and whether it changes the notebook (refused while the notebook is
// locked, unless the controller's validation decides the command).
struct WindowCommand {
    // Null for a command that needs the item itself and not just its tag; performMenuAction treats
    // that case apart, so a caller has to test this before calling it.
    std::function<void(NBWindowController &, int64_t tag)> perform;
    bool changesNotebook;
};

// The table is built at the first call and shared by all windows, which is why each entry is
// handed its controller instead of capturing one. Adding an entry also changes the route: a name
// found here is checked against the window's state, and no longer reaches the application.
const QHash<QString, WindowCommand> &WindowCommands()
{
    using C = NBWindowController;
    static const QHash<QString, WindowCommand> commands = {
        {QStringLiteral("newPage"), {[](C &c, int64_t) { c.newPage(true); }, true}},
        {QStringLiteral("blankPage"), {[](C &c, int64_t) { c.blankPage(); }, true}},
        {QStringLiteral("newGlobalTemplatePage"), {[](C &c, int64_t) { c.newGlobalTemplatePage(); }, true}},
        {QStringLiteral("newSectionTemplatePage"), {[](C &c, int64_t) { c.newSectionTemplatePage(); }, true}},
        {QStringLiteral("duplicatePage"), {[](C &c, int64_t) { c.duplicatePage(); }, true}},
        {QStringLiteral("saveAsTemplate"), {[](C &c, int64_t) { c.saveAsTemplate(); }, false}},
        {QStringLiteral("newSection"), {[](C &c, int64_t) { c.newSection(); }, true}},
        {QStringLiteral("setBold"), {[](C &c, int64_t) { c.toggleCharacterStyle(QStringLiteral("bold")); }, true}},
        {QStringLiteral("setItalic"), {[](C &c, int64_t) { c.toggleCharacterStyle(QStringLiteral("italic")); }, true}},
        {QStringLiteral("setUnderline"), {[](C &c, int64_t) { c.toggleCharacterStyle(QStringLiteral("under")); }, true}},
        {QStringLiteral("setStrike"), {[](C &c, int64_t) { c.toggleCharacterStyle(QStringLiteral("strike")); }, true}},
        {QStringLiteral("renamePage"), {[](C &c, int64_t) { c.renamePage(); }, true}},
        {QStringLiteral("renameSection"), {[](C &c, int64_t) { c.renameSection(); }, true}},
        {QStringLiteral("deletePage"), {[](C &c, int64_t) { c.deletePage(); }, true}},
        {QStringLiteral("deleteSection"), {[](C &c, int64_t) { c.deleteSection(); }, true}},
        {QStringLiteral("copyPage"), {[](C &c, int64_t) { c.copyPage(); }, false}},
        {QStringLiteral("cutPage"), {[](C &c, int64_t) { c.cutPage(); }, true}},
        {QStringLiteral("copySection"), {[](C &c, int64_t) { c.copySection(); }, false}},
        {QStringLiteral("cutSection"), {[](C &c, int64_t) { c.cutSection(); }, true}},
        {QStringLiteral("pastePageOrSection"), {[](C &c, int64_t) { c.paste(); }, true}},
        {QStringLiteral("nextPage"), {[](C &c, int64_t) { c.moveToAdjacentPage(true); }, false}},
        {QStringLiteral("previousPage"), {[](C &c, int64_t) { c.moveToAdjacentPage(false); }, false}},
        {QStringLiteral("nextSection"), {[](C &c, int64_t) { c.moveToAdjacentSection(true); }, false}},
        {QStringLiteral("previousSection"), {[](C &c, int64_t) { c.moveToAdjacentSection(false); }, false}},
        {QStringLiteral("goBack"), {[](C &c, int64_t) { c.navigate(0); }, false}},
        {QStringLiteral("goForward"), {[](C &c, int64_t) { c.navigate(1); }, false}},
        {QStringLiteral("pagePicker"), {[](C &c, int64_t) { c.pagePicker(C::Sender::MenuItem); }, false}},
        {QStringLiteral("jumpToSelection"), {[](C &c, int64_t) { c.jumpToSelection(); }, false}},
        {QStringLiteral("increasePageIndent"), {[](C &c, int64_t) { c.increasePageIndent(); }, true}},
        {QStringLiteral("decreasePageIndent"), {[](C &c, int64_t) { c.decreasePageIndent(); }, true}},
        {QStringLiteral("sortNotebookSections"), {[](C &c, int64_t) { c.sortNotebookSections(); }, true}},
        {QStringLiteral("sortSectionPages"), {[](C &c, int64_t) { c.sortSectionPages(); }, true}},
        {QStringLiteral("updatePageNames"), {[](C &c, int64_t) { c.updatePageNames(); }, true}},
        {QStringLiteral("lockPage"), {[](C &c, int64_t) { c.lockPage(); }, true}},
        {QStringLiteral("snapToGrid"), {[](C &c, int64_t) { c.snapToGrid(); }, true}},
        {QStringLiteral("showTitle"), {[](C &c, int64_t) { c.pageView()->toggleTitle(true); }, true}},
        {QStringLiteral("setPageBackgroundColor"), {[](C &c, int64_t) { c.setPageBackgroundColor(); }, true}},
        {QStringLiteral("changeSectionColor"), {[](C &c, int64_t tag) { c.changeSectionColor(tag); }, true}},
        {QStringLiteral("insertInstantSpace"), {[](C &c, int64_t tag) { c.insertInstantSpace(tag != 0); }, true}},
        {QStringLiteral("shrinkToFit"), {[](C &c, int64_t) { c.pageView()->shrinkPage(true, true); }, true}},
        // Shift shows the way home slowly.
        {QStringLiteral("bringZidirHome"),
         {[](C &c, int64_t) {
              // Asks for the keys held down at this moment, as the modifiers are not handed to the
              // command.
              c.pageView()->bringZidirHome(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
          },
          true}},
        {QStringLiteral("unlockLockedZidir"), {[](C &c, int64_t) { c.pageView()->unlockLockedZidir(); }, true}},
        {QStringLiteral("showFonts"), {[](C &c, int64_t) { c.showFonts(); }, false}},
        {QStringLiteral("showColors"), {[](C &c, int64_t) { c.showColors(); }, false}},
        {QStringLiteral("applyDefaultFont"), {[](C &c, int64_t) { c.applyDefaultFont(); }, true}},
        // Tag 1 bigger, any other smaller.
        {QStringLiteral("changeFontSize"), {[](C &c, int64_t tag) { c.changeFontSize(tag == 1); }, true}},
        {QStringLiteral("toggleNavigator"), {[](C &c, int64_t) { c.toggleNavigator(C::Sender::MenuItem); }, false}},
        {QStringLiteral("activateBrush"), {[](C &c, int64_t) { c.activateBrush(); }, false}},
        {QStringLiteral("customizeHighlight"), {[](C &, int64_t) { NBPrefController::sharedInstance().showPreferences(1); }, false}},
        {QStringLiteral("performClose"), {[](C &c, int64_t) { c.close(); }, false}},
        {QStringLiteral("performMiniaturize"), {[](C &c, int64_t) { c.window()->showMinimized(); }, false}},
        {QStringLiteral("undo"), {[](C &c, int64_t) { UndoEdit(*c.notebook()); }, true}},
        {QStringLiteral("redo"), {[](C &c, int64_t) { RedoEdit(*c.notebook()); }, true}},
        {QStringLiteral("zoomIn"), {[](C &c, int64_t) { c.zoomIn(); }, false}},
        {QStringLiteral("zoomOut"), {[](C &c, int64_t) { c.zoomOut(); }, false}},
        // The items' tags are zooms in percent: a tag is a whole number.
        {QStringLiteral("zoomByPercent"), {[](C &c, int64_t tag) { c.setZoomValue(double(tag) / 100); }, false}},
        {QStringLiteral("bringForward"), {[](C &c, int64_t) { c.bringForward(); }, true}},
        {QStringLiteral("sendBackward"), {[](C &c, int64_t) { c.sendBackward(); }, true}},
        {QStringLiteral("bringToFront"), {[](C &c, int64_t) { c.bringToFront(); }, true}},
        {QStringLiteral("sendToBack"), {[](C &c, int64_t) { c.sendToBack(); }, true}},
        {QStringLiteral("alignZidir"), {[](C &c, int64_t tag) { c.alignZidir(tag); }, true}},
        {QStringLiteral("mergeTextZidir"), {[](C &c, int64_t) { c.mergeTextZidir(); }, true}},
        {QStringLiteral("convertLinkToText"), {[](C &c, int64_t) { c.convertLinkToText(); }, true}},
        {QStringLiteral("convertLinkToWebPage"), {[](C &c, int64_t) { c.convertLinkToWebPage(); }, true}},
        {QStringLiteral("convertToPicture"), {[](C &c, int64_t tag) { c.convertToPicture(tag); }, true}},
        {QStringLiteral("editNoteInFloater"), {[](C &c, int64_t) { c.editNoteInFloater(); }, true}},
        {QStringLiteral("openNoteFile"), {[](C &c, int64_t) { c.openNoteFile(); }, false}},
        {QStringLiteral("import"), {[](C &c, int64_t) { c.importNoteFile(); }, true}},
        // The selected zidir whole, also while the text of one has the focus
        // (Copy and Delete then act on the text).
        {QStringLiteral("copyNote"), {[](C &c, int64_t) { c.copyZidir(); }, false}},
        {QStringLiteral("deleteEntireNote"), {[](C &c, int64_t) { c.deleteSelection(); }, true}},
        {QStringLiteral("insertTextNote"), {[](C &c, int64_t) { c.insertTextNote(); }, true}},
        {QStringLiteral("insertList"), {[](C &c, int64_t tag) { c.insertList(tag); }, true}},
        {QStringLiteral("insertLink"), {[](C &c, int64_t tag) { c.insertLink(tag); }, true}},
        {QStringLiteral("insertWebPage"), {[](C &c, int64_t) { c.insertWebPage(); }, true}},
        {QStringLiteral("insertDate"), {[](C &c, int64_t tag) { c.insertDate(tag); }, true}},
        {QStringLiteral("newTable"), {[](C &c, int64_t) { c.newTable(); }, true}},
        {QStringLiteral("sortText"), {[](C &c, int64_t) { c.sortText(); }, true}},
        {QStringLiteral("insertAudio"), {[](C &c, int64_t) { c.insertFromFile(C::InsertFileKind::Audio); }, true}},
        {QStringLiteral("insertMovie"), {[](C &c, int64_t) { c.insertFromFile(C::InsertFileKind::Movie); }, true}},
        // Tag 0 audio, other tags video; stops what records.
        {QStringLiteral("recordAudioVideo"), {[](C &c, int64_t tag) { c.recordAudioVideo(tag != 0); }, true}},
        {QStringLiteral("insertVideoLink"), {[](C &c, int64_t) { c.insertVideoLink(); }, true}},
        {QStringLiteral("showVideoPage"), {[](C &c, int64_t) { c.showVideoPage(); }, false}},
        {QStringLiteral("takeSnapshot"), {[](C &c, int64_t) { c.takeSnapshot(); }, true}},
        {QStringLiteral("insertPDF"), {[](C &c, int64_t) { c.insertFromFile(C::InsertFileKind::PDF); }, true}},
        {QStringLiteral("insertPictureFile"),
         {[](C &c, int64_t) { c.insertFromFile(C::InsertFileKind::Picture); }, true}},
        {QStringLiteral("insertTextFile"), {[](C &c, int64_t) { c.insertFromFile(C::InsertFileKind::Text); }, true}},
        {QStringLiteral("insertFileIcon"), {[](C &c, int64_t) { c.insertFromFile(C::InsertFileKind::Icon); }, true}},
        {QStringLiteral("manageStyles"), {[](C &c, int64_t) { c.manageStyles(); }, false}},
        {QStringLiteral("assignTag"), {[](C &c, int64_t tag) { c.assignTag(tag); }, true}},
        {QStringLiteral("applyLastTag"), {[](C &c, int64_t tag) { c.applyLastTag(tag); }, true}},
        {QStringLiteral("editTags"), {[](C &c, int64_t tag) { c.editTags(tag); }, false}},
        {QStringLiteral("copyNotebookLink"), {[](C &c, int64_t) { c.copyNotebookLink(); }, false}},
        {QStringLiteral("copySectionLink"), {[](C &c, int64_t) { c.copySectionLink(); }, false}},
        {QStringLiteral("copyPageLink"), {[](C &c, int64_t) { c.copyPageLink(); }, false}},
        {QStringLiteral("copyNoteLink"), {[](C &c, int64_t) { c.copyNoteLink(); }, false}},
        {QStringLiteral("fullSave"), {[](C &c, int64_t) { c.fullSave(); }, true}},
        {QStringLiteral("togglePageBreaks"), {[](C &c, int64_t) { c.togglePageBreaks(); }, false}},
        {QStringLiteral("find"), {[](C &c, int64_t) { c.showFindPanel(C::FindSender::MenuItem); }, false}},
        {QStringLiteral("findAgain"), {[](C &c, int64_t) { c.findAgain(); }, false}},
        {QStringLiteral("focusFindOrPanel"), {[](C &c, int64_t) { c.focusFindOrPanel(); }, false}},
        {QStringLiteral("findOnPage"), {[](C &c, int64_t) { c.findOnPage(); }, false}},
        {QStringLiteral("showBookmarks"), {[](C &c, int64_t) { c.showBookmarks(); }, false}},
        {QStringLiteral("showRecentEdits"), {[](C &c, int64_t) { c.showRecentEdits(); }, false}},
        {QStringLiteral("showPagesByDate"), {[](C &c, int64_t) { c.showPagesByDate(); }, false}},
        {QStringLiteral("showConflicts"), {[](C &c, int64_t) { c.showConflicts(); }, false}},
        {QStringLiteral("syncNotebook"), {[](C &c, int64_t) { c.syncNotebook(); }, false}},
        {QStringLiteral("shareNotebook"), {[](C &c, int64_t) { c.shareNotebook(); }, false}},
        {QStringLiteral("stopSharingNotebook"), {[](C &c, int64_t) { c.stopSharingNotebook(); }, false}},
        {QStringLiteral("showMaster"), {[](C &c, int64_t) { c.showMaster(); }, false}},
        {QStringLiteral("print"), {[](C &c, int64_t) { c.printNotebook(); }, false}},
        {QStringLiteral("runPageLayout"), {[](C &c, int64_t) { c.runPageLayout(); }, false}},
        {QStringLiteral("printPDFNote"), {[](C &c, int64_t) { c.printPDFNote(); }, false}},
        {QStringLiteral("toggleInvisibles"), {[](C &c, int64_t) { c.toggleInvisibles(); }, false}},
        {QStringLiteral("toggleRuler"), {[](C &c, int64_t) { c.pageContainerView()->toggleRuler(); }, false}},
        {QStringLiteral("toggleToolbar"), {[](C &c, int64_t) { c.toolbarView()->toggleToolbar(); }, false}},
        {QStringLiteral("customizeToolbar"), {[](C &c, int64_t) { c.toolbarView()->customizeToolbar(); }, false}},
        // Inserts the first character of the item's title (performMenuAction).
        {QStringLiteral("insertSpecialCharacter"), {nullptr, true}},
    };
    return commands;
}

// Cut, Copy, Paste and Select All go to the focused field of the window when
// it takes them (a line being renamed); the views of the page take their
// keys themselves.
const char *FocusSlot(const QString &action)
{
    // Maps a menu action to the name of a slot without arguments. The two differ for "delete", a
    // C++ keyword that can't name a method. An action missing here gives null, which the callers
    // read as "not an edit action".
    static const QHash<QString, const char *> slots = {{QStringLiteral("cut"), "cut"},
                                                        {QStringLiteral("copy"), "copy"},
                                                        {QStringLiteral("paste"), "paste"},
                                                        {QStringLiteral("pasteAsPlainText"), "pasteAsPlainText"},
                                                        {QStringLiteral("delete"), "deleteSelected"},
                                                        {QStringLiteral("selectAll"), "selectAll"}};
    return slots.value(action, nullptr);
}

// The focused text view of a note answers its own commands before the window.
NBMenuTarget *FocusTarget(const QString &action, QWidget *focus)
{
    // A null focus or a widget of another class casts to null, so callers may pass on whatever
    // commandFocus returned.
    auto *text = qobject_cast<NBLumaretView *>(focus);
    return text && NBLumaretView::answers(action) ? text : nullptr;
}

bool TakesSlot(const QWidget *widget, const char *slot)
{
    // The slot is looked up by its signature in the widget's class and its bases: "cut" becomes
    // "cut()", which a QLineEdit has, while "deleteSelected()" is not found there and gives -1. No
    // widget counts as not taking the slot.
    return widget && widget->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(
                         (QByteArray(slot) + "()").constData())) >= 0;
}

// The commands of one notebook window's menu bar: the window's own go to its
// controller, all others to the application.
class WindowMenuCommands : public NBMenuCommands
{
public:
    WindowMenuCommands(NBAppController &application, NBWindowController &controller)
        : m_application(application), m_controller(&controller)
    {
    }

    // The first party that knows the action decides: the focused note text, then the focused
    // field, then the application or the window's controller. The order matters, since "copy" may
    // mean the text's, the field's or the page's, and performMenuAction starts from the same
    // focus.
    bool validateMenuItem(const QString &action, QAction *item) override
    {
        // While the toolbar of this window is being customized, its whole menu bar is off, the
        // application's commands included.
        if (m_controller && BWToolbarEditView::isCustomizingOver(m_controller->window()))
            return false;
        QWidget *focus = m_controller ? NBMenuBar::commandFocus(*m_controller->window()) : nullptr;
        if (NBMenuTarget *target = FocusTarget(action, focus))
            return target->validateMenuItem(action, item);
        // Null from here on means that the action is not an edit action. For an edit action, the
        // test below is final unless a page view has the focus; with no focus at all the item is
        // off.
        const char *slot = FocusSlot(action);
        // A field of the window (a line being renamed) takes its own edits;
        // the page's are the window's commands.
        if (slot && !qobject_cast<NBPageView *>(focus))
            return TakesSlot(focus, slot);
        // Looked up once and used in all the steps below. The end of the table means that the
        // window has no such command, not yet that the application has it: edit actions and those
        // of a note's text are missing from it too.
        const auto found = WindowCommands().constFind(action);
        // What only a note's text does waits for a text with the focus.
        if (!slot && found == WindowCommands().constEnd() && NBLumaretView::answers(action))
            return false;
        // Passed on before the window's state is looked at, so an open sheet or dialog, or a
        // window without a notebook, doesn't by itself turn off the application's commands here.
        if (!slot && found == WindowCommands().constEnd())
            return m_application.validateMenuItem(action, item);
        // The window's commands need a live controller with a notebook, and nothing in front of
        // the page that waits for the user. The calls below use the controller and notebook
        // without testing them again.
        if (!m_controller || !m_controller->notebook() || m_controller->fileStatusShowing() ||
            QApplication::activeModalWidget() || m_controller->hasAttachedSheet())
            return false;
        // An answer from the controller is final, so the lock test at the end is skipped; a
        // command it allows stays on in a locked notebook. Only an empty optional goes on to the
        // general rules. For an edit action the page view with the focus must have the slot as
        // well.
        if (const std::optional<bool> answer = m_controller->validateMenuItem(action, item))
            return *answer && (!slot || TakesSlot(focus, slot));
        // Only edit actions get this far without a table entry, as the others returned above, so
        // the slot is not null here. It also keeps the lines below from reading the end of the
        // table.
        if (found == WindowCommands().constEnd())
            return TakesSlot(focus, slot);
        // Asked only when the controller gave no answer of its own; a refusal here holds whether
        // or not the command changes the notebook.
        if (!m_controller->validatePageCommand(action, item))
            return false;
        // With the general rule, a locked notebook refuses "cutPage", marked true in the table,
        // and keeps "copyPage", marked false.
        return !found->changesNotebook || !m_controller->notebook()->isLocked();
    }

    // Takes the same route as validateMenuItem but doesn't repeat its tests for a lock, a sheet or
    // a dialog. Code that calls this without a menu has to validate first if it wants them to
    // hold.
    void performMenuAction(const QString &action, QAction *item) override
    {
        // The text is asked first here too; otherwise an action it shares with the window or the
        // application would be carried out by a different party than the one that enabled the
        // item.
        if (NBMenuTarget *target = m_controller ? FocusTarget(action, NBMenuBar::commandFocus(*m_controller->window())) : nullptr) {
            target->performAction(action, item);
            return;
        }
        // An edit action ends here whatever happens, even when the controller is gone or the
        // focused widget has no such slot. It is not passed on to the application.
        if (const char *slot = FocusSlot(action)) {
            if (m_controller)
                QMetaObject::invokeMethod(NBMenuBar::commandFocus(*m_controller->window()), slot);
            return;
        }
        const auto found = WindowCommands().constFind(action);
        // A name missing from the table is the application's, and this works even after the
        // controller is gone; a window command then does nothing. The entry without a function
        // needs the item for its title. Otherwise the item's tag is handed on, with 0 when there
        // is no item: "zoomByPercent" with tag 150 sets the zoom to 1.5.
        if (found == WindowCommands().constEnd())
            m_application.performMenuAction(action, item);
        else if (m_controller && !found->perform && item)
            m_controller->insertSpecialCharacter(item->text());
        else if (m_controller && found->perform)
            found->perform(*m_controller, item ? NBMenuBar::tag(*item) : 0);
    }

    void menuNeedsUpdate(QMenu &menu) override
    {
        // The menu's object name picks what is rebuilt; a menu with another name stays as it is.
        // The tag items are aimed at this object, so that they take the route of this window,
        // whereas the other three kinds aim at the application.
        const QString name = menu.objectName();
        if (name == QLatin1String("recentPages"))
            m_application.updateRecentPageMenu(menu);
        else if (name == QLatin1String("favorites"))
            m_application.updateFavoriteMenu(menu);
        else if (name == QLatin1String("window"))
            m_application.updateDockMenu(menu, false);
        else if (name == QLatin1String("tags"))
            m_application.updateTagMenu(menu, kTagMenuAssignShortcuts, this);
    }

private:
    NBAppController &m_application;
    // Becomes null by itself when the controller is destroyed, since the menu bar owns this object
    // and may still ask it something afterwards. Each use of the controller is therefore preceded
    // by a test.
    QPointer<NBWindowController> m_controller;
};

// Counts the menus open anywhere in the application for the caret.
class MenuTracker : public QObject
{
public:
    explicit MenuTracker(NBAppController &application) : m_application(application)
    {
        // A filter on the application object sees the events of the widgets too, so menus made
        // later are counted without being registered.
        qApp->installEventFilter(this);
    }
    ~MenuTracker() override
    {
        qApp->removeEventFilter(this);
        // Takes back one count for each menu still open, so that the global count loses exactly
        // what this tracker added to it. The filter is removed first, so no further menu is added
        // meanwhile.
        for (int count = m_open.size(); count > 0; --count)
            m_application.menuTrackStopped();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // Runs for a great many events, so those that can't matter are dropped at once; the cheap
        // test of the type comes before the cast.
        if ((type != QEvent::Show && type != QEvent::Hide) || !qobject_cast<QMenu *>(watched))
            return false;
        // A second show without a hide between them doesn't count again. A menu and its open
        // submenu are two entries: the count rises by two and falls by one as each closes.
        if (type == QEvent::Show && !m_open.contains(watched)) {
            m_open.insert(watched);
            // Covers a menu that is deleted while still counted. The address is captured because
            // the object is no longer a QMenu when this signal comes; it serves as the key in the
            // set.
            connect(watched, &QObject::destroyed, this, [this, watched] { closed(watched); });
            m_application.menuTrackStarted();
        } else if (type == QEvent::Hide) {
            closed(watched);
        }
        // The event is only watched; returning true would keep the menu from handling its own show
        // or hide.
        return false;
    }

private:
    void closed(QObject *menu)
    {
        // A hide and the destruction may both report the same menu, and a hide may come for one
        // that was not counted. Only the call that really removes the entry lowers the count, so
        // starts and stops stay paired.
        if (m_open.remove(menu)) {
            // Without this, each time the same menu opened would add one more connection to it.
            disconnect(menu, &QObject::destroyed, this, nullptr);
            m_application.menuTrackStopped();
        }
    }

    NBAppController &m_application;
    // The menus that have been counted as started and not yet as stopped.
    QSet<QObject *> m_open;
};

// The tray's picture: a small notebook, drawn so that it reads on light and dark panels.
QIcon MenuBarIcon()
{
    QPixmap picture(22, 22);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn; the area
    // around the notebook stays transparent.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    // The white page inside a black outline brings its own contrast: the fill stands out on a dark
    // panel, the outline on a light one.
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(5.5, 2.5, 13, 17), 2, 2);
    for (const double y : {7.5, 11.5, 15.5})
        painter.drawLine(QPointF(8.5, y), QPointF(15.5, y));
    // This stroke and the next cross the page's left edge at 5.5, from 3.5 to 7.5, like the rings
    // of a binding.
    painter.drawLine(QPointF(3.5, 6.5), QPointF(7.5, 6.5));
    painter.drawLine(QPointF(3.5, 15.5), QPointF(7.5, 15.5));
    return QIcon(picture);
}

// The tag items of a menu as the tag manager rebuilds them.
class QMenuTagMenu : public NBTagMenu
{
public:
    // Holds references only, and is made for the length of one rebuild in fillTagItems. An adapter
    // kept longer would depend on the menu still being there.
    QMenuTagMenu(QMenu &menu, NBMenuCommands &commands, NBTagManager &tags)
        : m_menu(menu), m_commands(commands), m_tags(tags)
    {
    }

    // Counts all actions of the menu, the fixed ones and the separators included. Indexes are
    // positions in the list as it is now: once item 3 is removed, the former item 4 answers to 3.
    int itemCount() const override { return int(m_menu.actions().size()); }
    bool isSeparator(int index) const override { return m_menu.actions().at(index)->isSeparator(); }
    NBTagAction action(int index) const override
    {
        // Turns the stored name back into the kind of tag item. Items with other names give None,
        // which lets the tag manager tell its own items from the rest.
        const QString name = NBMenuBar::actionName(*m_menu.actions().at(index));
        for (const auto &[action, title] : Names())
            if (name == title)
                return action;
        return NBTagAction::None;
    }
    void setShortcut(int index, const std::optional<NBMenuShortcut> &shortcut) override
    {
        m_menu.actions().at(index)->setShortcut(keyOf(shortcut));
    }
    // Deleting an action also takes it out of the menu, so the items after it move up by one.
    void removeItem(int index) override { delete m_menu.actions().at(index); }
    void insertItem(int index, const NBTagMenuItem &entry) override
    {
        // Stays empty when the entry's kind has no name in the table; the item is then made
        // without an action name.
        QString action;
        for (const auto &[kind, title] : Names())
            if (kind == entry.action)
                action = title;
        QAction *item = NBMenuBar::makeItem(m_commands, entry.title, action, entry.tag, &m_menu);
        // The shortcut is written out as text first and parsed by QKeySequence; an entry without
        // one gets an empty sequence.
        item->setShortcut(keyOf(entry.shortcut));
        item->setIcon(QIcon(QPixmap::fromImage(m_tags.imageForIndex(entry.imageIndex, true))));
        const QList<QAction *> items = m_menu.actions();
        // An index at or past the end gives a null position, which makes insertAction append. In a
        // menu of five items, index 2 puts the new one before the third, and index 5 puts it last.
        m_menu.insertAction(index < items.size() ? items.at(index) : nullptr, item);
    }

private:
    static const std::vector<std::pair<NBTagAction, QString>> &Names()
    {
        // One table is read in both directions, by action and by insertItem, so that an item
        // inserted in one rebuild is recognised in the next. The names are also the commands the
        // items perform: "assignTag", for one, is an entry of the window's table.
        static const std::vector<std::pair<NBTagAction, QString>> names = {
            {NBTagAction::AssignTag, QStringLiteral("assignTag")},
            {NBTagAction::InsertTag, QStringLiteral("insertTag")},
            {NBTagAction::InsertTagWithoutDelete, QStringLiteral("insertTagWithoutDelete")}};
        return names;
    }
    static QKeySequence keyOf(const std::optional<NBMenuShortcut> &shortcut)
    {
        // The empty sequence takes away a shortcut the item had before, which setShortcut relies
        // on when the tag manager hands it none.
        if (!shortcut)
            return QKeySequence();
        return QKeySequence(TagShortcutText(*shortcut));
    }

    QMenu &m_menu;
    NBMenuCommands &m_commands;
    NBTagManager &m_tags;
};

} // namespace

NBMenuCommands &NBAppController::applicationCommands()
{
    // Made at the first request and then handed out again, so that all items aimed at the
    // application share one object. The reference is good for as long as the controller keeps that
    // object.
    if (!m_applicationCommands)
        m_applicationCommands = std::make_unique<ApplicationCommands>(*this);
    return *m_applicationCommands;
}

void NBAppController::makeContextMenus()
{
    // Has to exist before the menus, as each of them is built with a reference to it. It is a
    // member because the items use it long after this method has returned.
    m_frontWindowCommands = std::make_unique<FrontWindowCommands>(*this);
    // Pairs each menu's field with the name it is built from, through pointers to members. A new
    // context menu needs a line here, and one in updateTagMenus as well if it has a tag submenu.
    const std::pair<std::unique_ptr<QMenu> NBAppController::*, const char *> menus[] = {
        {&NBAppController::m_drawingNoteMenu, "drawingNote"},
        {&NBAppController::m_fileNoteMenu, "fileNote"},
        {&NBAppController::m_floatingTextMenu, "floatingText"},
        {&NBAppController::m_floatingPictureMenu, "floatingPicture"},
        {&NBAppController::m_imageNoteMenu, "imageNote"},
        {&NBAppController::m_linkNoteMenu, "linkNote"},
        {&NBAppController::m_pdfNoteMenu, "pdfNote"},
        {&NBAppController::m_textNoteMenu, "textNote"},
        {&NBAppController::m_pictureMenu, "picture"},
        {&NBAppController::m_videoNoteMenu, "videoNote"},
        {&NBAppController::m_webPageNoteMenu, "webPageNote"},
    };
    // The fields own their menus: reset deletes a menu made earlier before the field takes over
    // the new one.
    for (const auto &[menu, name] : menus)
        (this->*menu).reset(NBMenuBar::makeMenu(*m_frontWindowCommands, QLatin1String(name)));
}

// May run before the context menus exist, since missing ones are skipped. Unless forced, the note
// tag submenus that already look filled are left alone, so a change in the tags themselves needs a
// forced call. The text's own tag items are rebuilt in either case.
void NBAppController::updateTagMenus(bool forced)
{
    // The menu bars' tag menus are rebuilt each time they show.
    for (QMenu *menu : {m_drawingNoteMenu.get(), m_fileNoteMenu.get(), m_imageNoteMenu.get(), m_linkNoteMenu.get(),
                        m_pdfNoteMenu.get(), m_pictureMenu.get(), m_textNoteMenu.get(), m_videoNoteMenu.get()}) {
        if (menu)
            updateContextTagSubmenu(*menu, forced);
    }
    // The text's own tag items insert into it; the text view is their target.
    if (QMenu *textTags = m_textNoteMenu ? m_textNoteMenu->findChild<QMenu *>(QStringLiteral("textTagSubmenu")) : nullptr)
        fillTagItems(*textTags, kTagMenuInsertKeep, *m_frontWindowCommands);
}

void NBAppController::windowDidLoad(NBWindowController &controller)
{
    // The first window is made at launch: the tray icon comes with it.
    if (!m_menuTracker && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // Made once, for the first window, and only when the application object is a QApplication,
        // as menus and the tray icon are widget features. Later windows find the tracker in place
        // and skip both steps.
        m_menuTracker = std::make_unique<MenuTracker>(*this);
        updateMenuBarWidget();
    }
    // Every window gets a command object of its own, bound to its controller and owned by the menu
    // bar. It has to be made before the page's context menu below, which borrows the same object.
    auto *menuBar = new NBMenuBar(std::make_unique<WindowMenuCommands>(*this, controller));
    controller.window()->setMenuBar(menuBar);
    // The page's menu goes with the menu bar, whose commands its items use.
    controller.setPageContextMenu(NBMenuBar::makeMenu(menuBar->commands(), QStringLiteral("page"), menuBar));
}

NBPrefController &NBAppController::preferences() const
{
    // Falls back to the shared instance as long as none is set, so menus can be built before
    // launch has chosen one. An instance set beforehand is kept at launch, and this then returns
    // that one.
    return m_preferences ? *m_preferences : NBPrefController::sharedInstance();
}

NBTagManager &NBAppController::tagManager() const
{
    // Works like preferences(): a manager that was set wins over the shared one.
    return m_tags ? *m_tags : NBTagManager::sharedInstance();
}

void NBAppController::menuTrackStarted()
{
    // A count and not a flag, because a menu and its submenus are open together; closing the inner
    // one must not look as if all were closed. Each call needs one matching menuTrackStopped.
    ++g_lumaretConfig.menuTrackingCount;
}

void NBAppController::menuTrackStopped()
{
    --g_lumaretConfig.menuTrackingCount;
}

// Rebuilds the list of notebooks at the end of the menu and leaves the items above it in place.
// The window menu and the tray's menu are filled with forContextMenu false, which leaves the
// scratchpad and the help notebook out of the list and marks their fixed items instead.
void NBAppController::updateDockMenu(QMenu &menu, bool forContextMenu)
{
    // The notebook items of the last build go.
    QList<QAction *> items = menu.actions();
    // Goes back from the end and stops at the first item that is not a listed notebook. The fixed
    // items may have the same action name, and their negative tags spare them. The separator above
    // the list stays for the moment.
    while (!items.isEmpty() && NBMenuBar::actionName(*items.last()) == kSelectNotebook &&
           NBMenuBar::tag(*items.last()) >= 0) {
        delete items.takeLast();
    }
    NBNotebook *current = currentNotebook();
    const auto &notebooks = m_manager->notebooks();
    // Becomes true with the first notebook that is listed; it decides both whether a separator is
    // still needed and whether a leftover one goes.
    bool listed = false;
    for (size_t index = 0; index < notebooks.size(); ++index) {
        const NBNotebook &notebook = *notebooks[index];
        const int32_t type = notebook.notebookType();
        // Groups as (help or scratchpad) ? forContextMenu : not hidden. A hidden notebook of
        // another type is thus left out in both modes, while the two special ones go by the mode
        // alone.
        const bool listable = type == kNotebookTypeHelp || type == kNotebookTypeScratchpad ? forContextMenu
                                                                                            : !notebook.isHidden();
        if (!listable)
            continue;
        // Sets the list off once, before its first item. When the separator of the last build
        // still ends the menu, it is used again, so separators don't pile up with each rebuild.
        if (!listed && (menu.actions().isEmpty() || !menu.actions().last()->isSeparator()))
            menu.addSeparator();
        listed = true;
        // The tag is the notebook's position in the manager's full list, not in the menu. With the
        // second of three notebooks left out, the items have tags 0 and 2. It holds only until
        // that list changes, which is why the items are made afresh.
        QAction *item = NBMenuBar::makeItem(applicationCommands(), notebook.name(), kSelectNotebook,
                                            int64_t(index), &menu);
        item->setCheckable(true);
        item->setChecked(&notebook == current);
        menu.addAction(item);
    }
    // With nothing listed this time, the separator the last build left at the end would stand
    // there alone.
    if (!listed && !menu.actions().isEmpty() && menu.actions().last()->isSeparator())
        delete menu.actions().last();
    if (forContextMenu)
        return;
    // The fixed items of the scratchpad (tag -1) and the help notebook (-2).
    for (QAction *item : menu.actions()) {
        // Items with other tags pass through this loop untouched, their check marks included; the
        // help notebook looked up for them goes unused.
        const int64_t tag = NBMenuBar::tag(*item);
        const NBNotebook *fixed = tag == -1 ? m_manager->scratchpadNotebook() : m_manager->helpNotebook();
        if (tag == -1 || tag == -2) {
            item->setCheckable(true);
            // The first test matters when there is neither such a notebook nor a current one: two
            // null pointers would be equal and the item would be checked.
            item->setChecked(fixed && fixed == current);
        }
    }
}

// Puts the pages edited last at the top of the menu, newest first, above a separator and the
// command that clears them. Only what stands before that command is replaced.
void NBAppController::updateRecentPageMenu(QMenu &menu)
{
    // Deletes from the top until the clear command is reached, which also takes away the separator
    // of the last build. The list is a copy, so its first entry has to be dropped by hand after
    // each deletion.
    for (QList<QAction *> items = menu.actions();
         !items.isEmpty() && NBMenuBar::actionName(*items.first()) != kClearRecentEdits; items.removeFirst()) {
        delete items.first();
    }
    // The smaller of the user's limit and the history's length, so the index below can't run off
    // the front. With a limit or a history of zero, the menu keeps just its fixed items, without a
    // separator.
    const int64_t count = std::min<int64_t>(int64_t(preferences().countOfRecentPages()), m_pageEditHistory.size());
    if (count <= 0)
        return;
    // The clear command, now first in the menu. In a menu without it, this is null and the
    // insertions below append.
    QAction *fixed = menu.actions().value(0);
    for (int64_t position = 0; position < count; ++position) {
        // The newest entry is at the end of the history. With 12 entries, position 0 reads index
        // 11 and position 3 reads index 8.
        const QVariantMap entry = m_pageEditHistory.at(m_pageEditHistory.size() - 1 - position).toMap();
        // The names saved with the entry are the fallback for a page that can't be found now; a
        // page that is found replaces them below, so that later renames show.
        QString page = entry.value(QStringLiteral("page_name")).toString();
        QString notebookName = entry.value(QStringLiteral("notebook_name")).toString();
        QString section = entry.value(QStringLiteral("section_name")).toString();
        NBSection *liveSection = nullptr;
        NBNotebook *liveNotebook = nullptr;
        if (const std::shared_ptr<NBPage> live =
                m_manager->findPage(entry.value(QStringLiteral("guid")).toString(), &liveSection, &liveNotebook);
            live && liveNotebook) {
            page = live->safeName();
            notebookName = liveNotebook->name();
            // The page may be found without its section being given; the saved section name then
            // stays.
            section = liveSection ? liveSection->safeName() : section;
        }
        // The tag counts from the newest entry, as the loop does, and is not an index into the
        // history. Whatever opens the page has to count back from the end in the same way.
        QAction *item = NBMenuBar::makeItem(applicationCommands(),
                                            QStringLiteral("%1 \u2014 %2/%3").arg(page, notebookName, section),
                                            kOpenRecentPage, position, &menu);
        menu.insertAction(fixed, item);
    }
    menu.insertSeparator(fixed);
}

void NBAppController::updateFavoriteMenu(QMenu &menu)
{
    // A copy of the menu's list. Its indexes stay the same while items are deleted from the menu,
    // so the steps below can go on using them.
    QList<QAction *> items = menu.actions();
    qsizetype last = items.size() - 1;
    // Searches from the end for the last favorite of the previous build, since fixed items may
    // follow it.
    while (last > 0 && NBMenuBar::actionName(*items.at(last)) != kOpenFavorite)
        --last;
    if (last > 0) {
        // The separator that the previous build put after the favorites goes with them; otherwise
        // every rebuild would add another one.
        if (last + 1 < items.size() && items.at(last + 1)->isSeparator())
            delete items.at(last + 1);
        // The favorites stand together, so the run is deleted backwards until an item with another
        // name ends it.
        for (qsizetype index = last; index >= 0 && NBMenuBar::actionName(*items.at(index)) == kOpenFavorite; --index)
            delete items.at(index);
    }
    if (m_favoriteNotebooks.isEmpty() || menu.actions().isEmpty())
        return;
    // The last item keeps its place at the end, and the favorites go in before it in their stored
    // order. With two of them the menu ends in first, second, separator, last item.
    QAction *before = menu.actions().last();
    for (qsizetype index = 0; index < m_favoriteNotebooks.size(); ++index)
        menu.insertAction(before, NBMenuBar::makeItem(applicationCommands(),
                                                      favoriteTitle(m_favoriteNotebooks.at(index).toMap()),
                                                      kOpenFavorite, index, &menu));
    // Comes after the loop because it goes before the same item, and so lands between the
    // favorites and that item.
    menu.insertSeparator(before);
}

void NBAppController::updateTagMenu(QMenu &menu, int32_t type, NBMenuCommands *commands)
{
    // Without commands given, the items are aimed at the application and not at a particular
    // window.
    fillTagItems(menu, type, commands ? *commands : applicationCommands());
}

void NBAppController::fillTagItems(QMenu &menu, int32_t type, NBMenuCommands &commands)
{
    // The adapter lives just for this call. The tag manager works through it on the menu, with the
    // type telling it which kind of tag items to build.
    QMenuTagMenu tagMenu(menu, commands, tagManager());
    tagManager().updateTagMenu(tagMenu, type);
}

void NBAppController::updateContextTagSubmenu(QMenu &menu, bool forced)
{
    // The submenu is found by its title among the menu's direct items. An item with that title but
    // no submenu doesn't count, and a menu without a match is logged and left unchanged.
    QMenu *submenu = nullptr;
    for (QAction *item : menu.actions()) {
        if (item->menu() && item->text() == kNoteTagTitle) {
            submenu = item->menu();
            break;
        }
    }
    if (!submenu) {
        LogString("No tag submenu");
        return;
    }
    // More than four items are taken to mean that the tags are already in: a submenu with five is
    // left alone, one with four or fewer is filled. A forced call fills it regardless.
    if (!forced && submenu->actions().size() > 4)
        return;
    // Assigning a tag goes to the window, which tags the note the menu selected.
    fillTagItems(*submenu, kTagMenuAssign, m_frontWindowCommands ? *m_frontWindowCommands : applicationCommands());
}

// Brings the tray icon into line with the preference, and may be called at any time: when icon and
// preference already agree, nothing happens. A desktop without a system tray counts as the icon
// not being wanted.
void NBAppController::updateMenuBarWidget()
{
    const bool wanted = preferences().showMenuWidget() && QSystemTrayIcon::isSystemTrayAvailable();
    if (wanted && !m_menuBarWidget) {
        // The menu is made and filled before the icon that shows it. QSystemTrayIcon doesn't own
        // its context menu, so the controller keeps it in a member next to the icon.
        m_widgetMenu.reset(NBMenuBar::makeMenu(applicationCommands(), QStringLiteral("widget")));
        updateDockMenu(*m_widgetMenu, false);
        m_menuBarWidget = std::make_unique<QSystemTrayIcon>(MenuBarIcon());
        m_menuBarWidget->setContextMenu(m_widgetMenu.get());
        m_menuBarWidget->show();
    } else if (!wanted && m_menuBarWidget) {
        // The icon goes before its menu, so that it is at no moment left pointing to a deleted
        // one.
        m_menuBarWidget.reset();
        m_widgetMenu.reset();
    }
}
