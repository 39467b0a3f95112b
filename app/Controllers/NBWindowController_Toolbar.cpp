/*
 * Answers the toolbar's questions about its items, carries out what its tools and segment bars ask
 * for, and keeps their states in step with the page. Clicks arrive by action name in
 * toolbarAction, from a control in toolbarControlAction or by tab in tabWasSelected, and go on to
 * the window's commands or to the text being typed. State flows back through the update methods,
 * which run when the toolbar appears or changes and from the notifications that installToolbar
 * observes. updateToolbar makes the broad pass over the tools; selectionChanged does the
 * formatting part and also runs by itself.
 */
#include "Controllers/NBWindowController.h"

#include "BWToolbarEditView.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBVideoController.h"
#include "Controllers/NBWindowToolbarItems.h"
#include "FormatPanelControllers/NBPropertyCache.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBTextNote.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBContainerViews.h"
#include "Views/NBFormatBrush.h"
#include "Views/NBMenuBar.h"
#include "Views/NBNoteTextView.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"
#include "Views/NBStatusBarController.h"
#include "Views/NBStatusBarView.h"
#include "Views/NBWorkbenchView.h"
#include "Views/NBZoomSteps.h"
#include "BWUndoManager.h"
#include "LBPaneEditor.h"
#include "NotificationCenter.h"
#include "bwLog.h"

#include <QAction>
#include <QActionGroup>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>

// The window's toolbar: the data source's answers, what its tools and
// segment bars do, and how their states follow the page and the selection.
// The tools act through the controller's own commands (the text view's where
// they work on the text being typed), so that a tool does what the menu item
// of the same command does.

namespace {

// The selection lies inside a list (LBPaneEditor::selectionMask).
constexpr uint32_t kSelectionInList = 0x2000;
// The workbench's cursor areas are reset this long after customising begins.
constexpr int kCursorResetDelayMs = 100;
// The character switches of the Text Format bar's tabs 1 to 6.
const char *const kCharacterKeys[] = {"bold", "italic", "under", "strike", "outline", "shadow"};

// A menu item of a text view's or note view's command, carrying the tag.
struct CommandItem {
    explicit CommandItem(int64_t tag) { NBMenuBar::setTag(item, tag); }
    QAction item;
};

void RunOnTarget(NBMenuTarget *target, const QString &action, int64_t tag)
{
    // Callers pass null when no text view is being typed in, and the click then does nothing.
    if (!target)
        return;
    // The item is a local, so the target must be done with its address by the time performAction
    // returns.
    CommandItem command(tag);
    // The target is asked first, as a menu would ask it, so a tool cannot run a command that the
    // target currently refuses.
    if (target->validateMenuItem(action, &command.item))
        target->performAction(action, &command.item);
}

// The Text Format bar's tabs as the checkable segments the page view's
// insertion point reads and sets: plain and the six switches.
struct CaretSegments {
    // The actions start as a copy of the bar's tabs 0 to 6. Changes made to them do not reach the
    // bar by themselves; selectionChanged copies the result back tab by tab.
    explicit CaretSegments(const BWToolbarSegments &bar)
    {
        for (int64_t tab = 0; tab < 7; ++tab) {
            items.push_back(std::make_unique<QAction>());
            items.back()->setCheckable(true);
            items.back()->setChecked(bar.isTabSelected(tab));
            actions.append(items.back().get());
        }
    }
    // This list owns the actions and the next one only points at them, so the pointers are good
    // only as long as the struct lives.
    std::vector<std::unique_ptr<QAction>> items;
    QList<QAction *> actions;
};

using ToolAction = std::function<void(NBWindowController &, const ToolbarItemSpec &, BWToolbarView &)>;

// What each icon tool's action does.
const QHash<QString, ToolAction> &ToolActions()
{
    using C = NBWindowController;
    using I = ToolbarItemSpec;
    using T = BWToolbarView;
    using Kind = C::InsertFileKind;
    // Built once, on the first call. toolbarAction asserts that it finds the clicked tool's action
    // name here, so a new icon tool needs an entry.
    static const QHash<QString, ToolAction> actions = {
        {"activateBrush", [](C &c, const I &, T &) { c.activateBrush(); }},
        {"showColors", [](C &c, const I &, T &) { c.showColors(); }},
        {"showFonts", [](C &c, const I &, T &) { c.showFonts(); }},
        // The most recent highlight, on the text being typed.
        {"changeHighlight",
         [](C &, const I &, T &toolbar) {
             RunOnTarget(qobject_cast<NBLumaretView *>(toolbar.window()->focusWidget()),
                         QStringLiteral("changeHighlight"), -2);
         }},
        {"insertAudio", [](C &c, const I &, T &) { c.insertFromFile(Kind::Audio); }},
        {"insertFileIcon", [](C &c, const I &, T &) { c.insertFromFile(Kind::Icon); }},
        {"insertPDF", [](C &c, const I &, T &) { c.insertFromFile(Kind::PDF); }},
        {"insertPictureFile", [](C &c, const I &, T &) { c.insertFromFile(Kind::Picture); }},
        {"insertTextFile", [](C &c, const I &, T &) { c.insertFromFile(Kind::Text); }},
        {"insertDate", [](C &c, const I &item, T &) { c.insertDate(item.tag); }},
        {"insertLink", [](C &c, const I &item, T &) { c.insertLink(item.tag); }},
        // Tag 0 adds space at the bottom, any other at the right.
        {"insertInstantSpace", [](C &c, const I &item, T &) { c.insertInstantSpace(item.tag == 0); }},
        {"pagePicker", [](C &c, const I &, T &) { c.pagePicker(C::Sender::Button); }},
        {"printNotebook", [](C &c, const I &, T &) { c.printNotebook(); }},
        {"recordAudioVideo", [](C &c, const I &item, T &) { c.recordAudioVideo(item.tag != 0); }},
        {"toggleRuler", [](C &c, const I &, T &) { c.pageContainerView()->toggleRuler(); }},
        {"toggleInvisibles", [](C &c, const I &, T &) { c.toggleInvisibles(); }},
        {"shrinkToFit", [](C &c, const I &, T &) { c.pageView()->shrinkPage(true, true); }},
        {"snapToGrid", [](C &c, const I &, T &) { c.snapToGrid(); }},
        // Not a menu item: into the text being typed when there is one.
        {"applyLastTag", [](C &c, const I &, T &) { c.applyLastTag(1); }},
    };
    return actions;
}

// The tools enabled only on an editable page, by action or by GUID.
const char *const kEditableActions[] = {"insertAudio", "insertDate",        "insertFileIcon", "insertLink",
                                        "insertPDF",   "insertPictureFile", "insertTextFile", "shrinkToFit"};
const char *const kEditableGuids[] = {kMoreSpaceDownGuid, kMoreSpaceRightGuid, kRecordAudioGuid, kRecordVideoGuid,
                                      kListToolGuid};

} // namespace

void NBWindowController::installToolbar()
{
    // Both popup menus are made before the toolbar, which gets them through menuForPopup.
    m_zoomMenu = new QMenu(m_window.get());
    auto *zooms = new QActionGroup(m_zoomMenu);
    for (const double zoom : kZoomSteps) {
        // The percentage is also the item's tag, from which toolbarControlAction gets the factor
        // back: 1.25 is stored as 125. Rounding keeps a product such as 0.29 * 100, which comes
        // out just below 29, from being cut to 28.
        const int percent = int(std::lround(zoom * 100));
        QAction *item = m_zoomMenu->addAction(QStringLiteral("%1%").arg(percent));
        NBMenuBar::setTag(*item, percent);
        item->setCheckable(true);
        zooms->addAction(item);
    }
    m_noteOptionMenu = new QMenu(m_window.get());
    // The entries depend on the selected note, so they are made afresh each time the menu is about
    // to open.
    connect(m_noteOptionMenu, &QMenu::aboutToShow, this, [this] { updateNoteOptionMenu(*m_noteOptionMenu); });
    m_window->setToolbar(new BWToolbarView(*this, m_window->contentView()));

    platform::NotificationCenter &center = platform::Center();
    // No sender is named here, so selectionChanged itself sorts out notices that belong to another
    // notebook.
    for (const char *name : {"lmb.selectionPriorityChange", "hfquilo.fontChange"})
        center.addObserver(this, QLatin1String(name), nullptr,
                           [this](const platform::Notification &notice) { selectionChanged(&notice); });
    center.addObserver(this, QStringLiteral("hfquilo.alignChange"), nullptr,
                       [this](const platform::Notification &notice) {
                           alignmentChangedForDoc(static_cast<const LBDocument *>(notice.object));
                       });
    center.addObserver(this, QStringLiteral("hfquilo.undoState"), nullptr,
                       [this](const platform::Notification &notice) {
                           // Notices about other notebooks' undo states are ignored.
                           if (notice.object == m_notebook)
                               updateUndoTool();
                       });
    center.addObserver(this, QStringLiteral("hfquilo.updateSearch"), nullptr,
                       [this](const platform::Notification &) { updateSearchField(); });
    // tabWasSelected and resetDrawingTool post with the same notice() that is given here, which
    // ties their posts to this observer.
    center.addObserver(this, QStringLiteral("hfquilo.setDrawingTool"), notice(),
                       [this](const platform::Notification &notice) {
                           setDrawingTool(notice.userInfo.value(QStringLiteral("tool")).toLongLong());
                       });
}

BWToolbarView *NBWindowController::toolbarView() const
{
    return m_window ? m_window->toolbar() : nullptr;
}

QString NBWindowController::toolbarGuid() const
{
    return QString::fromLatin1(canCustomize() ? kNotebookToolbarGuid : kHelpToolbarGuid);
}

std::span<const BWToolbarItem> NBWindowController::toolbarItems() const
{
    return WindowToolbarItems();
}

QStringList NBWindowController::defaultToolbarItems() const
{
    // The argument is the reverse of canCustomize: true asks for the set of a help notebook.
    return WindowDefaultToolbarItems(!canCustomize());
}

bool NBWindowController::canCustomize() const
{
    // A window without a notebook counts as customisable; only a help notebook does not.
    return !m_notebook || m_notebook->notebookType() != kNotebookTypeHelp;
}

QMenu *NBWindowController::menuForPopup(const BWToolbarItem &item, BWToolbarView &)
{
    // The tag tells the two popups apart: 0 is the note options, anything else the zoom steps.
    return item.tag != 0 ? m_zoomMenu.data() : m_noteOptionMenu.data();
}

QString NBWindowController::recentSearchKey(const BWToolbarItem &, BWToolbarView &)
{
    return QStringLiteral("hfquilo.recentSearches");
}

void NBWindowController::toolbarAction(const QString &actionName, BWToolbarView &toolbar)
{
    size_t index = BWToolbarView::kNotFound;
    const BWToolbarView::Tool *tool = nullptr;
    // Two tools may share an action: the one clicked is the one whose tag the bar names.
    for (size_t i = 0; i < toolbar.tools().size(); ++i) {
        const BWToolbarView::Tool &candidate = toolbar.tools()[i];
        // The first tool with the action is kept as a fallback, and a later one replaces it if its
        // tag is the bar's. With two such tools tagged 0 and 1 and a bar tag of 1, the loop first
        // holds tool 0 and ends on tool 1.
        if (candidate.item->actionName == actionName && (!tool || candidate.item->tag == toolbar.tag())) {
            tool = &candidate;
            index = i;
        }
    }
    const auto found = ToolActions().constFind(actionName);
    BW_ASSERT(tool && index != BWToolbarView::kNotFound && found != ToolActions().constEnd(), "Unknown tool action",
              return);
    (*found)(*this, *tool->item, toolbar);
}

void NBWindowController::toolbarControlAction(const QString &actionName, QWidget &control, BWToolbarView &)
{
    if (actionName == QLatin1String("zoomChanged")) {
        // The steps sit in one action group, which is exclusive by default, so no more than one of
        // them is checked and the zoom is set at most once.
        for (const QAction *item : m_zoomMenu->actions())
            if (item->isChecked())
                setZoomValue(double(NBMenuBar::tag(*item)) / 100);
    } else if (actionName == QLatin1String("showFindPanel")) {
        // An empty field still ends the current search, but showFindPanel then starts no new one.
        if (auto *field = qobject_cast<QLineEdit *>(&control))
            showFindPanel(FindSender::SearchField, field->text());
    }
}

void NBWindowController::setupCompleteForToolbar(BWToolbarView &)
{
    updateToolbar();
}

void NBWindowController::toolbarBecameVisible(BWToolbarView &)
{
    updateToolbar();
}

void NBWindowController::toolbarItemsChanged(BWToolbarView &)
{
    // Tools may just have been added, so the undo tabs, search text and zoom, which updateToolbar
    // does not cover, are set too.
    updateToolbar();
    updateUndoTool();
    updateSearchField();
    if (const std::shared_ptr<NBPage> page = shownPage())
        setZoom(page->zoomValue());
    // Repeated here because updateToolbar returns before its own call while the toolbar is hidden.
    updateBackButton(true);
}

void NBWindowController::customizationWillBeginForToolbar(BWToolbarView &)
{
    // The timer is bound to this controller, so it does not fire once the controller is gone. The
    // window is tested again because it may have gone during the delay.
    QTimer::singleShot(kCursorResetDelayMs, this, [this] {
        if (m_window)
            m_window->unsetCursor();
    });
    if (const std::shared_ptr<NBPage> page = shownPage())
        NormalizeUIState(page.get(), true);
    pageView()->unselectAll();
}

void NBWindowController::customizationDidEndForToolbar(BWToolbarView &)
{
    if (m_window)
        m_window->unsetCursor();
}

QList<BWSegmentContent> NBWindowController::tabsForSegments(BWToolbarSegments &bar)
{
    return WindowSegmentTabs(bar.barTag());
}

void NBWindowController::tabWasSelected(uint64_t index, BWToolbarSegments &bar)
{
    // Null when no text view is being typed in. RunOnTarget then does nothing, while the text
    // format and list bars fall back on the page and the window.
    NBLumaretView *text = qobject_cast<NBLumaretView *>(pageView()->typingView());
    const int64_t tab = int64_t(index);
    switch (WindowSegmentBar(bar.barTag())) {
    case WindowSegmentBar::Align:
        RunOnTarget(text, QStringLiteral("align"), tab);
        return;
    case WindowSegmentBar::TextFormat:
        if (text) {
            RunOnTarget(text, QStringLiteral("setCharFormat"), tab);
        } else {
            // The page's insertion point: its segments are the bar's tabs.
            CaretSegments segments(bar);
            pageView()->setCharFormat(segments.actions, qsizetype(tab));
        }
        // Brings the tabs back in line with the formats really in force, whichever of the two ways
        // the click took.
        selectionChanged(nullptr);
        return;
    case WindowSegmentBar::Drawing:
        // The tool is announced and not set directly; the observer made in installToolbar then
        // calls setDrawingTool, which selects the tab.
        platform::Center().postNotification(QStringLiteral("hfquilo.setDrawingTool"), notice(),
                                            {{QStringLiteral("tool"), qlonglong(tab)}});
        return;
    case WindowSegmentBar::ListIndent:
        RunOnTarget(text, QStringLiteral("changeListIndent"), tab);
        return;
    case WindowSegmentBar::List:
        if (text)
            RunOnTarget(text, QStringLiteral("insertList"), tab);
        else
            insertList(tab);
        return;
    // Taking the tab from 3 turns the order round: bottom 0 becomes 3, down 1 becomes 2, up 2
    // becomes 1 and top 3 becomes 0.
    case WindowSegmentBar::MoveInList:
        // The tabs run bottom, down, up, top; the text's moves top, up, down, bottom.
        RunOnTarget(text, QStringLiteral("moveInList"), 3 - tab);
        return;
    case WindowSegmentBar::Navigate:
        navigate(tab);
        return;
    case WindowSegmentBar::NoteOrder: {
        // The tab indexes this table directly, so its order has to match that of the bar's tabs;
        // an index of 4 or more is ignored.
        static const std::array<void (NBWindowController::*)(), 4> orders = {
            &NBWindowController::sendToBack, &NBWindowController::sendBackward, &NBWindowController::bringForward,
            &NBWindowController::bringToFront};
        if (index < orders.size())
            (this->*orders[index])();
        return;
    }
    case WindowSegmentBar::Undo:
        if (!m_notebook)
            return;
        // If the undo or redo fails, the tabs are worked out again here. A change of the undo
        // state is otherwise picked up by the hfquilo.undoState observer.
        if (tab == 0 ? !UndoEdit(*m_notebook) : !RedoEdit(*m_notebook))
            updateUndoTool();
        return;
    case WindowSegmentBar::Recorder:
        window()->statusBarController()->respondToRecorderControl(tab);
        return;
    // The outer tabs 0 and 3 move by section, the inner ones 1 and 2 by page. The argument is true
    // for tabs 2 and 3.
    case WindowSegmentBar::PageSteps:
        if (tab == 0 || tab == 3)
            moveToAdjacentSection(tab == 3);
        else
            moveToAdjacentPage(tab == 2);
        return;
    case WindowSegmentBar::Workbench:
        setWorkbenchFunction(int32_t(bar.selectedTabIndex()), false);
        return;
    }
    // Every case above returns, so this is reached only with a bar tag that none of them names.
    BW_ASSERT_FAILED("Unknown control");
}

void NBWindowController::sameTabWasSelected(uint64_t, BWToolbarSegments &bar)
{
    // Of all the bars only the workbench's reacts to a click on the tab already selected. The
    // true, where tabWasSelected passes false, marks that case.
    if (WindowSegmentBar(bar.barTag()) == WindowSegmentBar::Workbench)
        setWorkbenchFunction(int32_t(bar.selectedTabIndex()), true);
}

BWToolbarSegments *NBWindowController::segmentsForGuid(const char *guid) const
{
    BWToolbarView *toolbar = toolbarView();
    // Null stands for a missing toolbar as well as for a tool with no segment bar to give, so
    // callers test the result before using it.
    return toolbar ? qobject_cast<BWToolbarSegments *>(toolbar->viewForGuid(QString::fromLatin1(guid))) : nullptr;
}

void NBWindowController::updateToolbar()
{
    BWToolbarView *toolbar = toolbarView();
    // A hidden toolbar is left alone, since toolbarBecameVisible runs this method when it comes
    // up.
    if (!toolbar || !toolbar->isShown())
        return;
    const std::shared_ptr<NBPage> page = shownPage();
    // The flags that follow build on this one: on a missing or locked page no note counts as being
    // typed in or selected, so the tools that depend on them go off together.
    const bool editable = page && !AnyContainerLock(page.get());
    const std::shared_ptr<NBNote> typing = editable ? pageView()->typingNote() : nullptr;
    const auto typingText = std::dynamic_pointer_cast<NBTextNote>(typing);
    const bool textEditable = typingText && !typingText->locked();
    const bool noteSelected = editable && !pageView()->selectedZidir().empty();

    // Null because only the window's own bars are to be compared with the page's tool.
    resetDrawingTool(nullptr);
    updateBackButton(true);
    selectionChanged(nullptr);

    toolbar->setEnabledForToolWithAction(textEditable, QStringLiteral("changeHighlight"));
    toolbar->setEnabledForToolWithAction(textEditable && g_capturedBrush, QStringLiteral("activateBrush"));
    toolbar->setEnabledForToolWithGuid(textEditable, QString::fromLatin1(kAlignToolGuid));
    toolbar->setEnabledForToolWithGuid(textEditable, QString::fromLatin1(kListIndentToolGuid));
    auto *text = qobject_cast<NBLumaretView *>(pageView()->typingView());
    // The mask is read last, after the tests for a text view and its editor, because either may be
    // null.
    const bool inList = textEditable && text && text->editor() && (text->editor()->selectionMask() & kSelectionInList);
    toolbar->setEnabledForToolWithGuid(inList, QString::fromLatin1(kMoveInListToolGuid));
    for (const char *action : kEditableActions)
        toolbar->setEnabledForToolWithAction(editable, QString::fromLatin1(action));
    for (const char *guid : kEditableGuids)
        toolbar->setEnabledForToolWithGuid(editable, QString::fromLatin1(guid));
    toolbar->setEnabledForToolWithAction(noteSelected, QStringLiteral("applyLastTag"));
    toolbar->setEnabledForToolWithGuid(noteSelected, QString::fromLatin1(kNoteOrderToolGuid));
    toolbar->setEnabledForToolWithAction(editable, QStringLiteral("snapToGrid"));
    // The tool may not be on the bar, so it is looked up before its alternate state is set from
    // the page's grid setting.
    if (toolbar->toolForAction(QStringLiteral("snapToGrid")))
        toolbar->setAlternateForToolWithAction(page && page->snapToGrid(), QStringLiteral("snapToGrid"));
}

void NBWindowController::selectionChanged(const platform::Notification *notification)
{
    // A notice that names another notebook is dropped; one that names none is taken to concern
    // this window. Direct calls pass null and always refresh.
    if (notification) {
        const QVariant named = notification->userInfo.value(QStringLiteral("notebook"));
        if (named.isValid() && named.value<void *>() != m_notebook)
            return;
    }
    if (!m_window)
        return;
    auto *text = qobject_cast<NBLumaretView *>(m_window->focusWidget());
    // A text view outside the page may hold the focus; it is treated like no text at all.
    if (text && !pageView()->isAncestorOf(text))
        text = nullptr;
    LBDocument *document = text ? text->document() : nullptr;
    if (BWToolbarSegments *format = segmentsForGuid(kTextFormatToolGuid)) {
        if (document) {
            // Tab n shows kCharacterKeys[n - 1], so tab 1 is bold and tab 6 is shadow. With no
            // properties, or with a key missing from them, the tab is left unselected.
            const std::optional<QVariantMap> properties = document->characterProperties(text->pane(), false);
            for (int64_t tab = 1; tab <= 6; ++tab)
                format->setSelected(properties && properties->value(QLatin1String(kCharacterKeys[tab - 1])).toInt() != 0,
                                    tab);
            format->setEnabled(text->validateMenuItem(QStringLiteral("setCharFormat"), nullptr));
        } else {
            // With no document in focus the page view fills in the formats for its insertion
            // point, and tabs 1 to 6 take them over.
            CaretSegments segments(*format);
            pageView()->updateCharFormatTool(segments.actions);
            for (int64_t tab = 1; tab <= 6; ++tab)
                format->setSelected(segments.actions[tab]->isChecked(), tab);
            format->setEnabled(pageView()->caretFormatsApply());
        }
    }
    // With no page text in focus the null passed here turns the alignment bar off.
    alignmentChangedForDoc(document);
    if (BWToolbarSegments *move = segmentsForGuid(kMoveInListToolGuid))
        move->setEnabled(document && !document->isLocked() && text->editor() &&
                         (text->editor()->selectionMask() & kSelectionInList));
    // The toolbar's part is done by now. While the workbench shows the format function, neither
    // the notification nor the property cache steps below take place.
    if (workbenchIsOpen() && m_workbench->workbenchFunction() == kWorkbenchFormat)
        return;
    // The notice is passed on with its object and info, but under a name that installToolbar does
    // not observe, so it does not lead back here.
    platform::Center().postNotification(QStringLiteral("lmb.selectionChange"),
                                        notification ? notification->object : nullptr,
                                        notification ? notification->userInfo : QVariantMap());
    // The properties held for the former selection are released before the panels are updated. On
    // a locked page they are released without an update.
    NBPropertyCache::sharedInstance().releaseProperties();
    const std::shared_ptr<NBPage> page = shownPage();
    if (document && !(page && AnyContainerLock(page.get())))
        NBPropertyCache::sharedInstance().updatePanelsForDocument(document);
}

void NBWindowController::alignmentChangedForDoc(const LBDocument *document)
{
    BWToolbarSegments *align = segmentsForGuid(kAlignToolGuid);
    if (!align || !m_window)
        return;
    auto *text = qobject_cast<NBLumaretView *>(m_window->focusWidget());
    const bool ours = text && text->document() == document && pageView()->isAncestorOf(text);
    // Besides a focused text of this page, bit 0 of the selection mask is needed; otherwise the
    // bar is disabled and its selection cleared with -1.
    if (!ours || !text->editor() || (text->editor()->selectionMask() & 1) == 0) {
        align->setEnabled(false);
        align->selectTab(-1);
        return;
    }
    align->setEnabled(true);
    const std::optional<QVariantMap> paragraph =
        NBPropertyCache::sharedInstance().paragraphProperties(text->document(), text->pane());
    // The default of 4 lies just outside the four tabs, so a missing property is handled like a
    // value out of range: 2 selects tab 2, while 4 ends up as -1.
    const int64_t alignment = paragraph ? paragraph->value(QStringLiteral("p_align"), 4).toLongLong() : 4;
    align->selectTab(alignment >= 0 && alignment < 4 ? alignment : -1);
}

void NBWindowController::updateUndoTool()
{
    BWToolbarSegments *undo = segmentsForGuid(kUndoToolGuid);
    BWUndoManager *manager = m_notebook ? m_notebook->undoManager() : nullptr;
    if (!undo)
        return;
    // Tab 0 is undo and tab 1 redo, as tabWasSelected reads them. Without a notebook or an undo
    // manager both are disabled.
    undo->setEnabledForTab(manager && manager->isUndoAvailable(), 0);
    undo->setEnabledForTab(manager && manager->isRedoAvailable(), 1);
}

void NBWindowController::updateSearchField()
{
    BWToolbarView *toolbar = toolbarView();
    // The text comes from the shared preference and not from what was typed in this window, so the
    // field also follows searches made elsewhere.
    if (auto *field = toolbar ? qobject_cast<QLineEdit *>(toolbar->viewForGuid(QString::fromLatin1(kSearchToolGuid)))
                              : nullptr)
        field->setText(NBPrefController::sharedInstance().searchString());
}

void NBWindowController::focusFindOrPanel()
{
    BWToolbarView *toolbar = toolbarView();
    QWidget *field = toolbar ? toolbar->viewForGuid(QString::fromLatin1(kSearchToolGuid)) : nullptr;
    // A field can exist without being reachable, so the bar has to be shown and the tool visible
    // on it before the focus goes there. Otherwise the search dialog opens.
    if (toolbar && toolbar->isShown() && field && toolbar->isViewToolVisible(field))
        field->setFocus(Qt::ShortcutFocusReason);
    else
        showFindPanel(FindSender::MenuItem);
}

void NBWindowController::setDrawingTool(int64_t tool)
{
    // This runs from the hfquilo.setDrawingTool observer, so it must not post that notification
    // itself or it would be called again without end.
    if (BWToolbarSegments *drawing = segmentsForGuid(kDrawingToolGuid))
        drawing->selectTab(tool);
}

void NBWindowController::resetDrawingTool(BWToolbarSegments *bar)
{
    const int32_t tool = pageView()->drawingTool();
    BWToolbarSegments *shown = window()->statusBar()->hasSegments() ? window()->statusBar()->drawingTools() : nullptr;
    BWToolbarSegments *toolbarBar = segmentsForGuid(kDrawingToolGuid);
    // A bar that does not exist counts as agreeing, so a missing status bar selection, toolbar
    // tool or argument never causes a post.
    const auto showsTool = [tool](const BWToolbarSegments *segments) {
        return !segments || segments->selectedTabIndex() == tool;
    };
    // Only a bar that differs from the page's tool leads to a notification, so the repeated calls
    // from updateToolbar stay silent while all agree.
    if (showsTool(shown) && showsTool(toolbarBar) && showsTool(bar))
        return;
    platform::Center().postNotification(QStringLiteral("hfquilo.setDrawingTool"), notice(),
                                        {{QStringLiteral("tool"), tool}});
}

void NBWindowController::updateNoteOptionMenu(QMenu &menu)
{
    menu.clear();
    const std::shared_ptr<NBNote> note = pageView()->singleSelectedNote();
    // Null unless exactly one note is selected and has a view; the two general entries are added
    // even so.
    NBNoteView *view = note ? pageView()->noteView(note.get()) : nullptr;
    const auto add = [&menu](const QString &title, const QString &action, int64_t tag, NBMenuTarget *target,
                             const std::function<void()> &run) {
        QAction *item = menu.addAction(title);
        NBMenuBar::setTag(*item, tag);
        // A target decides about its entry as it would for a menu. Without one the entry is
        // enabled only if it has something to run, so with no note view both general entries
        // appear disabled.
        item->setEnabled(target ? target->validateMenuItem(action, item) : bool(run));
        // The target is captured as a plain pointer, so it must still exist when the entry is
        // chosen. The menu is cleared and filled again at each opening.
        QObject::connect(item, &QAction::triggered, item, [target, action, item, run] {
            if (target)
                target->performAction(action, item);
            else if (run)
                run();
        });
    };
    // What every note offers, aimed at the selected note's view.
    add(tr("Copy Note Link"), QStringLiteral("copyNoteLink"), 0, view, nullptr);
    add(tr("Lock Note"), QStringLiteral("lockNote"), 0, view, nullptr);
    if (!view)
        return;
    auto *text = qobject_cast<NBLumaretView *>(pageView()->typingView());
    const bool textNote = note->noteType() == kNoteTypeText;
    // A text note's own options act on the text being typed, so a text note that is merely
    // selected gets just the two general entries.
    if (textNote && !(text && pageView()->typingNote() == note))
        return;
    const std::span<const NoteOptionItem> items = NoteOptionItems(note->noteType());
    if (items.empty())
        return;
    menu.addSeparator();
    for (const NoteOptionItem &option : items) {
        // An option without a title stands for a separator.
        if (!option.title) {
            menu.addSeparator();
            continue;
        }
        QString title = QString::fromUtf8(option.title);
        QString action = QString::fromLatin1(option.action);
        // The video controller supplies the title to fit the note and can change the action
        // through the pointer, so this comes before title and action are looked at.
        if (option.tag == kPlayPauseOptionTag)
            title = NBVideoController::sharedInstance().commandNameForPlay(*note, &action);
        // The title's first character names the receiver and is cut off before display: '!' is for
        // this controller, '-' for the text view, and without either the note's view gets the
        // command.
        if (title.startsWith(QLatin1Char('!'))) {
            // An action that matches neither name leaves this empty, and its entry is then
            // disabled.
            std::function<void()> run;
            if (action == QLatin1String("convertLinkToText"))
                run = [this] { convertLinkToText(); };
            else if (action == QLatin1String("convertLinkToWebPage"))
                run = [this] { convertLinkToWebPage(); };
            add(title.mid(1), action, option.tag, nullptr, run);
        } else if (title.startsWith(QLatin1Char('-'))) {
            // For a note that is not a text note there may be no text view; the null target then
            // leaves the entry disabled.
            add(title.mid(1), action, option.tag, text, nullptr);
        } else {
            add(title, action, option.tag, view, nullptr);
        }
    }
}
