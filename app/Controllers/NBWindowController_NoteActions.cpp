/*
 * Deletes, copies, cuts and pastes zidir on the page the window shows. Deleting opens one undo
 * step, takes the selected zidir off through removeNote, then saves the page and announces the new
 * selection; cutting is a successful copy followed by that same deletion. A paste is sorted by
 * what the pasteboard holds: stored zidir go to pasteZidir, a link becomes a link note, and the
 * rest is left to CreateNoteFromPasteboard. Deleting and pasting do nothing without a page and a
 * notebook.
 */
#include "Controllers/NBWindowController.h"

#include "Model/NBNote.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBUndo.h"
#include "OtherSources/noteClipboard.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"

#include "document/LumaretDoc.h"
#include "links/link.h"
#include "text/visibleText.h"
#include "LBClipboard.h"

#include <QMimeData>

#include <algorithm>
#include <limits>

void NBWindowController::deleteSelection()
{
    NBPageView *canvas = pageView();
    const std::shared_ptr<NBPage> page = shownPage();
    if (!page || !m_notebook || !canvas->mayDeleteZidir())
        return;
    const std::vector<std::shared_ptr<NBNote>> selected = canvas->selectedZidir();
    if (selected.empty())
        return;
    // The GUIDs are read while the zidir are still selected and on the page, since the step has to
    // be open before the removals it is to reverse.
    SetUndoMultiple(NIL_UNDO_ID, kUndoWithParent, kUndoNameDeleteZidir, canvas->selectedNoteGuids());
    for (const std::shared_ptr<NBNote> &note : selected)
        removeNote(*page, note);
    saveElement(page);
    canvas->postSelectionNotification();
}

void NBWindowController::copyZidir()
{
    const QStringList guids = pageView()->selectedNoteGuids();
    if (!guids.isEmpty())
        CopyZidir(guids, nullptr, true);
}

void NBWindowController::cutZidir()
{
    const QStringList guids = pageView()->selectedNoteGuids();
    if (!guids.isEmpty() && CopyZidir(guids, nullptr, true))
        deleteSelection();
}

void NBWindowController::pasteForNote(const QMimeData &pasteboard)
{
    const std::shared_ptr<NBPage> page = shownPage();
    if (!page || !m_notebook)
        return;
    if (pasteboard.hasFormat(QLatin1String(kZidirPasteboardType))) {
        pasteZidir(pasteboard);
        return;
    }
    // Where AnyContainerLock reports a lock, links and other content are sent to the scratchpad.
    // Stored zidir never get this far, and pasteZidir simply returns for a locked page.
    const int32_t destination = AnyContainerLock(page.get()) ? kDropScratchpad : kDropCurrentPage;
    if (pasteboard.hasFormat(QLatin1String(kLinkPasteboardType))) {
        const QString link = QString::fromUtf8(pasteboard.data(QLatin1String(kLinkPasteboardType)));
        const QString name = QString::fromUtf8(pasteboard.data(QStringLiteral("public.url-name")));
        NoteSourceInfo info;
        info.link = link;
        info.text = name;
        DropNewNote(m_notebook, kNoteTypeLink, destination, info);
        return;
    }
    CreateNoteFromPasteboard(m_notebook, pasteboard, destination);
}

void NBWindowController::pasteAsPlainText(const QMimeData &pasteboard)
{
    const std::shared_ptr<NBPage> page = shownPage();
    if (!page || !m_notebook || AnyContainerLock(page.get()))
        return;
    const ImportedClip clip(pasteboard);
    LumaretDoc *document = clip.document();
    if (!document)
        return;
    // A document that is nothing but a link becomes a note of the type NoteTypeForLink picks for
    // its address. With other content beside the link, the clip falls through and only its plain
    // text is kept.
    if (KnotInfo link; DocContainsOnlyLink(document, &link)) {
        NoteSourceInfo info;
        info.link = LinkAddress(link);
        info.text = LinkText(link);
        DropNewNote(m_notebook, NoteTypeForLink(info.link), kDropCurrentPage, info);
        return;
    }
    const QString text = ExtractPlainText(ClipBody(document), false);
    if (!text.isEmpty())
        pageView()->createTextNoteWithString(text, false, true, QPointF());
}

/*
 * Pasting zidir: the archive's zidir come after the page's own with new
 * GUIDs, as one undo step. Their arrangement stays; the group moves so that
 * the top-left corner of the movable ones is at the insertion point, and
 * zidir that cannot move stay where they were stored. An archive that cannot
 * be read changes nothing and leaves no step.
 */
void NBWindowController::pasteZidir(const QMimeData &pasteboard)
{
    NBPageView *canvas = pageView();
    const std::shared_ptr<NBPage> page = shownPage();
    if (!page || !m_notebook || AnyContainerLock(page.get()))
        return;
    // Loading appends to the page's children, so this count marks where the pasted ones begin:
    // with 5 children before, they are read from index 5 on.
    const size_t before = page->children().size();
    // Type 0 asks where pasted zidir go.
    const QPointF at = canvas->insertionPoint(0);
    SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameAddNote, page->guid());
    const QString archive = QString::fromUtf8(pasteboard.data(QLatin1String(kZidirPasteboardType)));
    if (!page->loadZidirFromArchive(archive, nullptr)) {
        m_notebook->popUndo();
        return;
    }
    std::vector<std::shared_ptr<NBNote>> pasted;
    for (auto child = page->children().begin() + std::ptrdiff_t(before); child != page->children().end(); ++child)
        if (auto note = std::dynamic_pointer_cast<NBNote>(*child))
            pasted.push_back(std::move(note));
    // Starting from the largest double lets the first movable note set both coordinates. Movable
    // frames at (100, 50) and (40, 80) give the corner (40, 50), which need not belong to one
    // note; with the insertion point at (300, 200) they shift by (260, 150) to (360, 200) and
    // (300, 230).
    QPointF corner(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    for (const std::shared_ptr<NBNote> &note : pasted) {
        m_notebook->registerUndoGuid(note->guid());
        if (note->isMoveable())
            corner = QPointF(std::min(corner.x(), note->frame().x()), std::min(corner.y(), note->frame().y()));
    }
    for (const std::shared_ptr<NBNote> &note : pasted) {
        if (!note->isMoveable())
            continue;
        note->setFrame(note->frame().translated(at - corner));
        saveElement(note);
    }
    saveElement(page);
    // The page is reloaded before noteView is asked for the pasted zidir; a note for which it
    // returns no view is not selected here.
    reloadPage(page->guid(), false);
    canvas->unselectAll();
    NBNoteView *first = nullptr;
    for (const std::shared_ptr<NBNote> &note : pasted) {
        if (NBNoteView *view = canvas->noteView(note.get())) {
            note->setSelected(true);
            canvas->invalidateNoteCasing(note.get());
            first = first ? first : view;
        }
    }
    canvas->postSelectionNotification();
    if (first)
        first->ensureSelectionVisible();
}
