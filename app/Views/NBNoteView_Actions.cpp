/*
 * Carries out the menu actions of a note view: ordering, copying, deleting, locking and exporting
 * its file. hookUpMenu points the menu items at the view, validateMenuItem decides which are
 * enabled, and performAction maps an action's name to the method that does the work. Changes to
 * order or existence are handed to the page view that holds the note, and do nothing when there is
 * none. File actions start from the note's file reference, which may be null.
 */
#include "Views/NBNoteView.h"

#include "Controllers/NBPrefController.h"
#include "Core/internalLink.h"
#include "Model/NBFileRef.h"
#include "Model/NBNote.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBNotebook.h"
#include "Model/NBUndo.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBPageView.h"

#include "BWAlert.h"
#include "BWError.h"
#include "BWPopoverBaseVC.h"
#include "SystemBeep.h"
#include "Workspace.h"
#include "host/pasteboard.h"

#include <QAction>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QTimer>

namespace {

// Actions that change the note's place or existence: refused while it or
// anything above it is locked.
const QStringList &OrderAndDeleteActions()
{
    // These names must match the menu's action names exactly, since validateMenuItem compares
    // strings; a new action that moves or removes the note belongs here to respect locks.
    static const QStringList actions = {QStringLiteral("bringForward"), QStringLiteral("bringToFront"),
                                        QStringLiteral("cut"),          QStringLiteral("delete"),
                                        QStringLiteral("sendBackward"), QStringLiteral("sendToBack")};
    return actions;
}

// Menu items that go to the window rather than to the note view.
const QStringList &WindowActions()
{
    static const QStringList actions = {QStringLiteral("paste"), QStringLiteral("convertLinkToText"),
                                        QStringLiteral("convertLinkToWebPage"), QStringLiteral("insertVideoLink")};
    return actions;
}

// The actions of a submenu's tail that the note view takes.
bool IsSizeAction(const QString &action)
{
    return action == QLatin1String("setSize") || action == QLatin1String("setLinkSize");
}

} // namespace

NBNotebook *NBNoteView::noteNotebook() const
{
    // The note hands out its notebook through a more general type, so the result is null both
    // without a notebook and for an object of another class. Callers test for it.
    return dynamic_cast<NBNotebook *>(m_note->notebook());
}

std::shared_ptr<NBFileRef> NBNoteView::noteFileRef() const
{
    return std::dynamic_pointer_cast<NBFileRef>(m_note->fileRef());
}

void NBNoteView::saveNote()
{
    // Without a notebook or its storage the change stays in memory and nothing is reported.
    NBNotebook *notebook = noteNotebook();
    if (notebook && notebook->storage())
        notebook->storage()->saveElement(m_note);
}

void NBNoteView::bringForward()
{
    // The page view orders lists of notes; here the list holds just this one, whatever else is
    // selected.
    if (NBPageView *holder = pageView())
        holder->orderForward({m_note});
}

void NBNoteView::sendBackward()
{
    if (NBPageView *holder = pageView())
        holder->orderBackward({m_note});
}

void NBNoteView::bringToFront()
{
    if (NBPageView *holder = pageView())
        holder->orderFront({m_note}, true);
}

void NBNoteView::sendToBack()
{
    if (NBPageView *holder = pageView())
        holder->orderBack({m_note}, true);
}

bool NBNoteView::copy()
{
    return CopyZidir({m_note->guid()}, nullptr, true);
}

void NBNoteView::copyNoteLink()
{
    // No link means the pasteboard is left as it was.
    if (const std::optional<QString> link = NewLinkToElement(*m_note))
        CopyLinkToPasteboard(*link, DisplayTextForInternalLink(*link));
}

void NBNoteView::copyFileLink()
{
    const std::shared_ptr<NBFileRef> fileRef = noteFileRef();
    if (fileRef)
        CopyLinkToPasteboard(QStringLiteral("file:%1").arg(fileRef->path()), displayText());
}

void NBNoteView::cut()
{
    // The note goes only once its copy has succeeded; otherwise a failed copy would lose it.
    if (copy())
        deleteNote(false);
}

void NBNoteView::deleteNote(bool fromMenu)
{
    NBPageView *holder = pageView();
    if (!holder)
        return;
    // Calls from code delete at once, so the caller must not count on this view afterwards.
    if (!fromMenu) {
        holder->deleteNote(this);
        return;
    }
    // A menu's deletion waits until control is back in the event loop, because the action is still
    // running on this view. Either object may be gone by then, so both are held by QPointer and
    // checked.
    QPointer<NBPageView> later(holder);
    QPointer<NBNoteView> self(this);
    QTimer::singleShot(0, holder, [later, self] {
        if (later && self)
            later->deleteNote(self);
    });
}

void NBNoteView::openNoteFile()
{
    if (const std::shared_ptr<NBFileRef> fileRef = noteFileRef())
        fileRef->openFileForNote(*m_note);
}

void NBNoteView::importFile()
{
    m_note->importFile();
}

void NBNoteView::lockNote()
{
    // Toggles the lock. Unlocking also brings the note to the front and makes it the sole
    // selection; locking sends it to the back.
    NBPageView *holder = pageView();
    if (!holder)
        return;
    // The undo step is opened before the lock or the order changes, so that it can cover both.
    SetUndoSingle(NIL_UNDO_ID, kUndoWithParent, kUndoNameLockNote, m_note->guid());
    if (m_note->locked()) {
        // The lock is cleared before the reordering here and set after it in the other branch, so
        // the note is unlocked while the page view moves it.
        m_note->setLocked(false);
        holder->orderFront({m_note}, false);
        holder->unselectAll();
        m_note->setSelected(true);
    } else {
        holder->orderBack({m_note}, false);
        m_note->setLocked(true);
    }
    lockedStateChanged();
    saveNote();
    // Posted last, so that listeners see the final lock, order and selection.
    holder->postSelectionNotification();
}

void NBNoteView::saveNoteFile()
{
    const std::shared_ptr<NBFileRef> fileRef = noteFileRef();
    const QString extension = fileRef ? fileRef->extension() : QString();
    // The extension supplies both the filter and the default suffix of the dialog, so a note
    // without one cannot be exported and just beeps.
    if (extension.isEmpty()) {
        platform::SystemBeep();
        return;
    }
    // The copy is made from the store: it must hold the note's latest state.
    if (NBNotebook *notebook = noteNotebook(); notebook && m_note->noteType() == kNoteTypePDF)
        notebook->save(uint64_t(QDateTime::currentSecsSinceEpoch()));
    auto *dialog = new QFileDialog(window());
    // The dialog outlives this method, as open() returns at once; it frees itself on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(QStringLiteral("*.%1").arg(extension));
    dialog->setDefaultSuffix(extension);
    dialog->setWindowModality(Qt::WindowModal);
    // The view may be deleted while the dialog is up, for instance with its page, and the chosen
    // path is then dropped.
    QPointer<NBNoteView> self(this);
    connect(dialog, &QFileDialog::fileSelected, dialog, [self](const QString &path) {
        if (self)
            self->saveNoteFileTo(path);
    });
    dialog->open();
}

bool NBNoteView::saveNoteFileTo(const QString &path)
{
    // Fetched afresh, since the note's file reference may have changed while the dialog was open.
    const std::shared_ptr<NBFileRef> fileRef = noteFileRef();
    BWError error;
    if (fileRef && fileRef->saveToFile(path, &error)) {
        platform::RevealInFolder(path);
        return true;
    }
    // The alert shows the file name without its folder, followed by the reason that saveToFile put
    // in the error. A missing file reference ends here too.
    BWAlert::sharedInstance().giveAlertMessage(
        QStringLiteral("Can't save note's file."),
        QStringLiteral("I can't save a copy of the file to \"%1\". %2").arg(QFileInfo(path).fileName(), error.failureReason));
    return false;
}

void NBNoteView::showInFinder()
{
    const std::shared_ptr<NBFileRef> fileRef = noteFileRef();
    QString path;
    // The tests run in order: verify fills the path before it is checked for being empty and then
    // revealed. The first failure beeps.
    if (!fileRef || !fileRef->verify(&path, nullptr) || path.isEmpty() || !platform::RevealInFolder(path))
        platform::SystemBeep();
}

bool NBNoteView::validateMenuItem(const QString &action, QAction *item)
{
    // Asking about an item has this side effect even when the answer is no.
    BWPopoverBaseVC::closePopovers();
    const bool containerLock = AnyContainerLock(m_note.get());
    // Both the note's own lock and a lock above it disable these. lockNote below looks only at the
    // locks above, as a locked note must still be able to be unlocked.
    if (OrderAndDeleteActions().contains(action))
        return !containerLock && !m_note->locked();
    if (action == QLatin1String("lockNote")) {
        // The item may be null when just the answer is wanted. It is made checkable first, because
        // only checkable actions show a check mark.
        if (item) {
            item->setCheckable(true);
            item->setChecked(m_note->locked());
        }
        return !containerLock;
    }
    if (action == QLatin1String("copyFileLink") || action == QLatin1String("showInFinder")) {
        const std::shared_ptr<NBFileRef> fileRef = noteFileRef();
        // Both actions concern the file's own path, so they are offered only for files kept in the
        // outside domain.
        return fileRef && fileRef->domain() == kFileDomainOutside;
    }
    if (action == QLatin1String("import"))
        return m_note->canImportFile();
    if (action == QLatin1String("openNoteFile"))
        return noteFileRef() != nullptr;
    if (action == QLatin1String("saveNoteFile"))
        return false;
    // Actions not named above are enabled, whatever the locks.
    return true;
}

void NBNoteView::hookUpMenu(QMenu &menu)
{
    const auto target = [this](QAction *item) { NBMenuBar::setTarget(*item, this); };
    for (QAction *item : menu.actions()) {
        if (item->isSeparator())
            continue;
        if (QMenu *submenu = item->menu()) {
            const QList<QAction *> items = submenu->actions();
            // Walks back from the submenu's end and stops at the first other action. In a submenu
            // of "a", "setSize", "b", "setLinkSize" only the last is targeted, so the size items
            // must stay together at the end.
            for (auto it = items.rbegin(); it != items.rend() && IsSizeAction(NBMenuBar::actionName(**it)); ++it)
                target(*it);
            continue;
        }
        const QString action = NBMenuBar::actionName(*item);
        if (WindowActions().contains(action)) {
            // A null target leaves the item to the window instead of this view.
            NBMenuBar::setTarget(*item, nullptr);
            continue;
        }
        target(item);
        // The wording shows the opposite of the preference: when links to files open them, the
        // menu offers the folder, and otherwise it offers to open the file.
        if (action == QLatin1String("openNoteFile") && m_note->noteType() == kNoteTypeLink) {
            item->setText(NBPrefController::sharedInstance().openFileLinks() ? QStringLiteral("Show in Folder")
                                                                              : QStringLiteral("Open File"));
        }
    }
    // The menu's actions are to apply to the note under it, so that note becomes the selection; a
    // locked one is left unselected.
    if (!m_note->locked())
        SelectSingleNote(m_note.get(), kSelectFocusPage);
}

void NBNoteView::performAction(const QString &action, QAction *)
{
    // The table is built once and shared by all views, so its entries take the view as an argument
    // instead of capturing one. The names must match those used in the menu and in
    // validateMenuItem. A name without an entry is ignored.
    static const QHash<QString, void (*)(NBNoteView &)> actions = {
        {QStringLiteral("bringForward"), [](NBNoteView &view) { view.bringForward(); }},
        {QStringLiteral("sendBackward"), [](NBNoteView &view) { view.sendBackward(); }},
        {QStringLiteral("bringToFront"), [](NBNoteView &view) { view.bringToFront(); }},
        {QStringLiteral("sendToBack"), [](NBNoteView &view) { view.sendToBack(); }},
        {QStringLiteral("copy"), [](NBNoteView &view) { view.copy(); }},
        {QStringLiteral("copyNoteLink"), [](NBNoteView &view) { view.copyNoteLink(); }},
        {QStringLiteral("copyFileLink"), [](NBNoteView &view) { view.copyFileLink(); }},
        {QStringLiteral("cut"), [](NBNoteView &view) { view.cut(); }},
        {QStringLiteral("delete"), [](NBNoteView &view) { view.deleteNote(true); }},
        {QStringLiteral("import"), [](NBNoteView &view) { view.importFile(); }},
        {QStringLiteral("openNoteFile"), [](NBNoteView &view) { view.openNoteFile(); }},
        {QStringLiteral("lockNote"), [](NBNoteView &view) { view.lockNote(); }},
        {QStringLiteral("saveNoteFile"), [](NBNoteView &view) { view.saveNoteFile(); }},
        {QStringLiteral("showInFinder"), [](NBNoteView &view) { view.showInFinder(); }},
    };
    if (const auto found = actions.find(action); found != actions.end())
        found.value()(*this);
}
