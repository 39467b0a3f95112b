/*
 * Converts a note to another type by creating a new note on the same page, with a copy of the old
 * one's file and the same frame, and swapping the views. Everything that can be checked beforehand
 * is checked before the undo step opens; after that the page changes, observers are told and the
 * results are stored.
 */
#include "Views/NBNoteView.h"

#include "Model/NBFileRef.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBUndo.h"
#include "NotificationCenter.h"
#include "Views/NBPageView.h"

NBNoteView *NBNoteView::replaceByNoteWithCopiedFile(int32_t noteType, std::optional<ImageFormat> imageFormat,
                                                     const std::function<void(NBNoteView &)> &prepare)
{
    NBPageView *holder = pageView();
    NBNotebook *notebook = noteNotebook();
    const std::shared_ptr<NBPage> holderPage = page();
    const std::shared_ptr<NBFileRef> file = noteFileRef();
    if (!holder || !notebook || !holderPage || !file)
        return nullptr;
    const std::shared_ptr<NBFileRef> copied = file->fileRefWithCopiedData(*notebook);
    if (!copied)
        return nullptr;
    // Set on the copy, so the old note's reference keeps its own format for undo.
    if (imageFormat)
        copied->setImageFormat(*imageFormat);
    SetUndoSingle(NIL_UNDO_ID, kUndoWithParent, kUndoNameConvertNote, m_note->guid());
    const std::shared_ptr<NBNote> replacement = holderPage->createNote(QString(), noteType);
    if (!replacement) {
        // Takes back the step just opened, so that a failed creation leaves no empty undo entry.
        notebook->popUndo();
        return nullptr;
    }
    replacement->setFileRef(copied);
    replacement->setFrame(m_note->frame());
    // The new note did not exist when the step was opened, so its guid is added to it now.
    notebook->registerUndoGuid(replacement->guid());
    holder->unselectAll();
    // This view leaves the canvas once the current event is over.
    holder->removeEmptyNote(this);
    // The new note keeps the old one's place: no insertion point moves it.
    NBNoteView *view = NBNoteView::viewForNote(replacement, QPointF(0, 0));
    holder->installNote(view);
    // Runs before the saves below, so what it changes in the note is stored too.
    if (view && prepare)
        prepare(*view);
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.pageEdit"), notebook,
                                                                   {{QStringLiteral("guid"), holderPage->guid()}});
    if (notebook->storage()) {
        notebook->storage()->saveElement(replacement);
        notebook->storage()->saveElement(holderPage);
    }
    return view;
}
