/*
 * Opens, runs and closes a window that edits one text note in a pane of its own.
 * makeFloaterForNote builds the widgets with awake and then hands the document to setDoc, which
 * needs the views awake made. After that, window events arrive through eventFilter and
 * application-wide changes through notification observers. The note and notebook are looked up by
 * GUID on each use, and doc() turns null once the note has another document, so handlers check
 * before they act. Closing runs windowWillClose once: it saves the note, frees the pane and
 * removes the observers before Qt deletes the window.
 */
#include "Controllers/NBFloatingWindowController.h"

#include "BWPopoverBaseVC.h"
#include "Controllers/NBNotebookManager.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBWindowToolbarItems.h"
#include "LBDraftScrollView.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "Model/NBUndo.h"
#include "NotificationCenter.h"
#include "SystemBeep.h"
#include "Views/NBContainerViews.h"
#include "Views/NBMenuBar.h"
#include "Views/NBNoteTextView.h"
#include "Views/NBPageView.h"
#include "bwLog.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"
#include "panes/select.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

namespace {

// The name the application gives its floating windows.
const QString kApplicationTitle = QStringLiteral("Wenlow Quilo");
constexpr int kBlinkIntervalMs = 500;
constexpr QSize kWindowSize(420, 320);

NBNotebookManager *Manager()
{
    return NBNotebookManager::current();
}

// Whether the text holds nothing but its final paragraph mark.
bool IsEmptyText(LumaretDoc *engine)
{
    // A null engine counts as not empty, so windowWillClose asks for no deletion when the document
    // is gone. With KnotLimitCp giving 3, only a userLength of 4 is empty.
    return engine && engine->userLength == KnotLimitCp(engine, 0) + 1;
}

} // namespace

NBFloatingWindowController::NBFloatingWindowController(QWidget &window) : QObject(&window)
{
    window.installEventFilter(this);
}

NBFloatingWindowController::~NBFloatingWindowController()
{
    // A window destroyed without a close event never runs windowWillClose, and the observers
    // capture this, so they must go here too.
    platform::Center().removeObserver(this);
}

NBFloatingWindowController *NBFloatingWindowController::makeFloaterForNote(NBTextNote &note, bool isNewNote)
{
    NBLumaretDocument *document = note.instantiateDocument();
    if (!document || !document->lumaretDoc())
        return nullptr;
    auto *window = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    // Qt deletes the window after the close event is accepted, and the controller as its child
    // with it, so a caller must not keep the returned pointer past a close.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(kWindowSize);
    auto *controller = new NBFloatingWindowController(*window);
    // Set before awake, which already calls updateUndoTool, and that finds the notebook by this
    // GUID.
    controller->m_noteGuid = note.guid();
    controller->awake();
    controller->setDoc(*document);
    note.setFloatingNote(true);

    NBPrefController &preferences = NBPrefController::sharedInstance();
    auto page = std::dynamic_pointer_cast<NBPage>(note.parent());
    QString title;
    if (isNewNote) {
        // The counter rises for each new note even when numbering is off. A stored 4 gives 5, and
        // with numbering on the title ends in "Note 5" and the page becomes "Floating note 5".
        const uint64_t number = preferences.floatingNoteNumber() + 1;
        preferences.setFloatingNoteNumber(number);
        const bool numbered = preferences.numberFloaters();
        title = numbered ? QStringLiteral("%1 \u2014 Note %2").arg(kApplicationTitle).arg(number)
                         : QStringLiteral("%1 \u2014 Note").arg(kApplicationTitle);
        NBNotebook *owner = controller->notebook();
        if (page && owner) {
            page->setName(numbered ? QStringLiteral("Floating note %1").arg(number) : QStringLiteral("Floating note"));
            platform::Center().postNotification(QStringLiteral("hfquilo.externalRename"), owner->windowController(),
                                                {{QStringLiteral("renamedItem"), page->guid()}});
            // A title note made anew shows the new name.
            if (preferences.showTitle()) {
                // This title is the page's note and hides the window title string of the same
                // name. Its view is dropped from the canvas while the page still holds the note.
                if (const std::shared_ptr<NBNote> title = page->titleNote()) {
                    if (NBPageView *canvas = NBPageView::pageViewForElement(page.get()))
                        canvas->deleteNoteView(title.get());
                    page->deleteNote(title);
                }
                if (std::shared_ptr<NBNote> made = page->createNote(QString(), kNoteTypeTitle); made && owner->storage())
                    owner->storage()->saveElement(made);
            }
            if (owner->storage())
                owner->storage()->saveElement(page);
            if (NBNotebookWindow *shown = owner->windowController(); shown && shown->shownPageGuid() == page->guid())
                shown->reloadPage(page->guid(), false);
        }
    } else {
        // The two-argument arg fills both places in one pass, so a page name that contains "%1" or
        // "%2" is shown as it is.
        title = QStringLiteral("%1 \u2014 Note from \u201C%2\u201D").arg(kApplicationTitle, page ? page->safeName() : QString());
    }
    window->setWindowTitle(title);
    window->show();
    window->raise();
    window->activateWindow();
    return controller;
}

NBFloatingWindowController *NBFloatingWindowController::floaterForNote(const QString &noteGuid)
{
    for (NBFloatingWindowController *floater : floaters())
        if (floater->m_noteGuid == noteGuid)
            return floater;
    return nullptr;
}

QList<NBFloatingWindowController *> NBFloatingWindowController::floaters()
{
    QList<NBFloatingWindowController *> found;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        // m_closing leaves out a window that has closed but waits for deletion, so floaterForNote
        // does not hand it out.
        auto *floater = (*window)->findChild<NBFloatingWindowController *>(QString(), Qt::FindDirectChildrenOnly);
        if (floater && !floater->m_closing)
            found.append(floater);
    }
    return found;
}

QWidget *NBFloatingWindowController::window() const
{
    return static_cast<QWidget *>(parent());
}

NBTextNote *NBFloatingWindowController::note() const
{
    NBNotebookManager *manager = Manager();
    // The shared pointer ends with this call and the raw pointer returned owns nothing, so callers
    // use it at once and look it up again next time.
    const std::shared_ptr<NBElement> element = manager ? manager->elementForGuid(m_noteGuid, kElementNote) : nullptr;
    return dynamic_cast<NBTextNote *>(element.get());
}

NBNotebook *NBFloatingWindowController::notebook() const
{
    NBNotebookManager *manager = Manager();
    return manager ? dynamic_cast<NBNotebook *>(manager->notebookForElementGuid(m_noteGuid)) : nullptr;
}

NBLumaretDocument *NBFloatingWindowController::doc() const
{
    const NBTextNote *shown = note();
    // m_doc is only compared, not followed, so an address left from a replaced document yields
    // null instead of being used.
    return shown && shown->document() == m_doc ? m_doc : nullptr;
}

void NBFloatingWindowController::awake()
{
    QWidget *shown = window();
    m_containerView = new NBFloaterContainerView(shown);
    m_containerView->setRulerDelegate(this);
    m_scrollView = new LBDraftScrollView;
    m_lumaretView = new NBLumaretView;
    m_scrollView->setDocumentView(m_lumaretView);
    m_containerView->setScrollView(m_scrollView);
    m_toolbarView = new BWToolbarView(*this, shown);
    m_toolbarView->show();
    m_toolbarView->setContainerView(m_containerView);
    // No menu bar here: the keys of the window's own commands.
    const auto key = [this, shown](QKeySequence::StandardKey standard, void (NBFloatingWindowController::*run)()) {
        connect(new QShortcut(standard, shown), &QShortcut::activated, this, run);
    };
    key(QKeySequence::Undo, &NBFloatingWindowController::undoEdit);
    key(QKeySequence::Redo, &NBFloatingWindowController::redoEdit);
    key(QKeySequence::Close, &NBFloatingWindowController::close);

    platform::NotificationCenter &center = platform::Center();
    center.addObserver(this, QStringLiteral("lmb.selectionPriorityChange"), nullptr,
                       [this](const platform::Notification &notice) { selectionChanged(&notice); });
    // The test for a null object matters: with the notebook gone, notebook() is null too, and the
    // two would match and close the window.
    center.addObserver(this, QStringLiteral("hfquilo.close"), nullptr, [this](const platform::Notification &notice) {
        if (notice.object && notice.object == notebook())
            close();
    });
    center.addObserver(this, QStringLiteral("hfquilo.pageLock"), nullptr,
                       [this](const platform::Notification &) { closeIfLocked(); });
    center.addObserver(this, QStringLiteral("hfquilo.selectText"), nullptr,
                       [this](const platform::Notification &notice) { resetAfterUndo(notice); });
    center.addObserver(this, QStringLiteral("hfquilo.undoState"), nullptr,
                       [this](const platform::Notification &notice) {
                           if (notice.object == notebook())
                               updateUndoTool();
                       });
    center.addObserver(this, QStringLiteral("hfquilo.toggleInvisibles"), nullptr,
                       [this](const platform::Notification &) { toggleMarks(); });
    selectionChanged(nullptr);
    updateUndoTool();
}

void NBFloatingWindowController::setDoc(NBLumaretDocument &document)
{
    LumaretDoc *engine = document.lumaretDoc();
    if (!engine)
        return;
    m_doc = &document;
    m_scrollView->setDocument(&document);
    m_lumaretView->setDocument(&document);
    if (m_lumaretView->adoptPane()) {
        Pane *pane = m_lumaretView->pane();
        pane->floater = 1;
        pane->paneReady = 1;
        m_scrollView->setup(false);
        // The preference for an open ruler counts only for the first document; when an undo brings
        // another, the ruler is refreshed and the preference is not applied again.
        if (m_docWasSet)
            m_containerView->refreshRuler();
        else if (NBPrefController::sharedInstance().startRuler())
            m_containerView->setShowRuler(true);
    }
    m_lumaretView->toggleMarks();
    m_docWasSet = true;
}

bool NBFloatingWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window()) {
        switch (event->type()) {
        case QEvent::WindowActivate:
            windowDidBecomeKey();
            break;
        case QEvent::WindowDeactivate:
            windowDidResignKey();
            break;
        case QEvent::Close:
            windowWillClose();
            break;
        default:
            break;
        }
    }
    // The base class returns false, so the window still gets each event, and a close goes on to
    // its end after windowWillClose.
    return QObject::eventFilter(watched, event);
}

void NBFloatingWindowController::windowDidBecomeKey()
{
    NBLumaretDocument *document = doc();
    if (!document)
        return;
    m_lumaretView->setFocus(Qt::ActiveWindowFocusReason);
    document->setActive(true);
    if (!m_blinkTimer) {
        m_blinkTimer = new QTimer(this);
        m_blinkTimer->setInterval(kBlinkIntervalMs);
        connect(m_blinkTimer, &QTimer::timeout, this, &NBFloatingWindowController::blinkTimerFired);
        m_blinkTimer->start();
    }
    NotifyNotebookChange(notebook(), nullptr, QStringLiteral("lmb.selectionPriorityChange"), false);
}

void NBFloatingWindowController::windowDidResignKey()
{
    // The QPointer turns null with the delete, so the next activation makes a new timer; deleting
    // null does nothing.
    delete m_blinkTimer.data();
}

void NBFloatingWindowController::blinkTimerFired()
{
    NBLumaretDocument *document = doc();
    if (document && !m_lumaretView->blockBlink() && m_lumaretView->pane())
        document->blinkInsertionPoint(m_lumaretView->pane());
}

void NBFloatingWindowController::windowWillClose()
{
    // A second close event before the deletion must not free the pane again.
    if (m_closing)
        return;
    m_closing = true;
    windowDidResignKey();
    NBTextNote *shown = note();
    NBLumaretDocument *document = doc();
    LumaretDoc *engine = document ? document->lumaretDoc() : nullptr;
    // Read before the engine can go away with documentWillClose; the answer is needed at the very
    // end.
    const bool empty = IsEmptyText(engine);
    if (shown)
        shown->ensureChangesAreSaved();
    if (engine) {
        // The index is looked up by view and the count read while the pane still exists. With 2
        // panes the document stays for the other one; with 1 it is closed and taken from the note
        // below.
        const uint32_t index = PaneIndexForView(engine, m_lumaretView);
        const bool lastPane = engine->paneCount <= 1;
        m_lumaretView->shutDown();
        if (index < engine->paneCount)
            FreePane(engine, index);
        if (lastPane) {
            document->documentWillClose();
            // The note is not null here: the engine came from doc(), which needs the note.
            shown->setDocument(nullptr);
        } else {
            // The freed pane may have been the current one, so the index goes back to a pane that
            // remains.
            engine->currentPaneIndex = 0;
            document->setActive(false);
        }
    }
    if (shown)
        shown->setFloatingNote(false);
    m_containerView->closingWindow();
    // Deletion comes later, and until then notices must not reach a window without a pane.
    platform::Center().removeObserver(this);
    if (shown && empty) {
        platform::Center().enqueueNotification(QStringLiteral("hfquilo.closeFloater"), nullptr,
                                               {{QStringLiteral("guid"), m_noteGuid}});
    }
}

void NBFloatingWindowController::close()
{
    // Goes through QWidget::close so that the close event reaches eventFilter and windowWillClose
    // does the cleanup.
    window()->close();
}

void NBFloatingWindowController::showFonts()
{
    QApplication::setActiveWindow(window());
    m_lumaretView->setFocus();
    m_lumaretView->showFonts();
}

void NBFloatingWindowController::showColors()
{
    QApplication::setActiveWindow(window());
    m_lumaretView->setFocus();
    m_lumaretView->showColors();
}

void NBFloatingWindowController::showNote()
{
    NBNotebook *owner = notebook();
    NBTextNote *shown = note();
    const auto page = shown ? std::dynamic_pointer_cast<NBPage>(shown->parent()) : nullptr;
    // The owner can be non-null only with a manager present, so Manager() needs no check of its
    // own here.
    if (!owner || !page || !Manager()->selectPage(page)) {
        platform::SystemBeep();
        return;
    }
    // resetAfterUndo listens to this notice too and drops it when the sender is this controller.
    // Both sides turn the same type into a void pointer, so the addresses compare equal.
    platform::Center().postNotification(
        QStringLiteral("hfquilo.selectText"), owner->windowController(),
        {{QStringLiteral("text_note"), m_noteGuid}, {QStringLiteral("sender"), QVariant::fromValue<void *>(this)}});
}

void NBFloatingWindowController::toggleRuler()
{
    m_containerView->toggleRuler();
}

void NBFloatingWindowController::toggleInvisibles()
{
    NBPrefController &preferences = NBPrefController::sharedInstance();
    // This window's own view is not touched here: the notice brings this window and the other open
    // floaters to toggleMarks.
    preferences.setShowInvisibles(!preferences.showInvisibles());
    platform::Center().postNotification(QStringLiteral("hfquilo.toggleInvisibles"), nullptr);
}

void NBFloatingWindowController::undoEdit()
{
    NBNotebook *owner = notebook();
    if (!owner || !UndoEdit(*owner))
        updateUndoTool();
}

void NBFloatingWindowController::redoEdit()
{
    NBNotebook *owner = notebook();
    if (!owner || !RedoEdit(*owner))
        updateUndoTool();
}

void NBFloatingWindowController::toggleMarks()
{
    if (doc())
        m_lumaretView->toggleMarks();
}

void NBFloatingWindowController::resetAfterUndo(const platform::Notification &notification)
{
    const QVariantMap &info = notification.userInfo;
    if (info.value(QStringLiteral("sender")).value<void *>() == this ||
        info.value(QStringLiteral("text_note")).toString() != m_noteGuid)
        return;
    NBTextNote *shown = note();
    NBLumaretDocument *document = shown ? shown->instantiateDocument() : nullptr;
    // Nothing to do while the view still has a pane in the note's present document: index 1 of 2
    // panes returns, while index 2 of 2 means no pane and goes on to setDoc.
    if (!document || (document == m_doc && PaneIndexForView(document->lumaretDoc(), m_lumaretView) <
                                               document->lumaretDoc()->paneCount))
        return;
    // An undo gave the note a new document: the window shows that one.
    setDoc(*document);
    document->setActive(true);
    // Without a range of two numbers the selection becomes 0 to 0, the start of the text. A range
    // of 5 and 9 gives first 5 and limit 9.
    int32_t first = 0;
    int32_t limit = 0;
    // The range as the page views take it: first and limit.
    if (const QVariantList range = info.value(QStringLiteral("range")).toList(); range.size() == 2) {
        first = range[0].toInt();
        limit = range[1].toInt();
    }
    if (Pane *pane = m_lumaretView->pane())
        SelectCpsCore(document->lumaretDoc(), pane, first, limit, false, false);
}

void NBFloatingWindowController::closeIfLocked()
{
    const NBTextNote *shown = note();
    // The walk starts at the parent, so a lock on the page or a container above it closes the
    // window, while a lock on the note itself is not tested.
    for (std::shared_ptr<NBElement> up = shown ? shown->parent() : nullptr; up; up = up->parent()) {
        if (up->locked()) {
            close();
            return;
        }
    }
}
