/*
 * Turns the window's commands into changes on the shown page. The zidir come from the page view's
 * selection, and the commands that edit them open their undo step before the first change and save
 * what changed at the end. The two link conversions make the replacement first and only then call
 * removeNote, so a failed conversion leaves the link where it was. Converting to a picture has to
 * render the zidir before it deletes them. A step that turns out to hold no change, as when
 * alignment moves nothing, is popped again.
 */
#include "Controllers/NBWindowController.h"

#include "Controllers/NBWindowControllerHost.h"
#include "Model/NBFileRef.h"
#include "Model/NBEngineHost.h"
#include "Model/NBLinkNote.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "Model/NBUndo.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"

#include "BWImage.h"
#include "BWUndoManager.h"
#include "LBPaneEditor.h"
#include "NotificationCenter.h"
#include "SystemBeep.h"
#include "bwLog.h"
#include "bwUISupport.h"
#include "document/document.h"
#include "edit/replaceRangeCore.h"
#include "formatting/brush.h"
#include "knots/knot.h"
#include "links/link.h"
#include "lumx/lumxWriter.h"
#include "panes/paneRecords.h"
#include "panes/select.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <iterator>

// The window's commands on the selected zidir of the page shown: their
// order, alignment, merging text zidir, converting links and zidir, Select
// All, special characters, floating windows and the files of zidir.

namespace {

// Works on its own copy of the list, so the caller's list is untouched, and the zidir that remain
// keep their order.
std::vector<std::shared_ptr<NBNote>> Unlocked(std::vector<std::shared_ptr<NBNote>> zidir)
{
    std::erase_if(zidir, [](const std::shared_ptr<NBNote> &note) { return note->locked(); });
    return zidir;
}

QStringList GuidsOf(const std::vector<std::shared_ptr<NBNote>> &zidir)
{
    QStringList guids;
    for (const std::shared_ptr<NBNote> &note : zidir)
        guids.append(note->guid());
    return guids;
}

// Reading order: one above the other when they do not overlap vertically,
// else left to right.
bool ComesBefore(const std::shared_ptr<NBNote> &first, const std::shared_ptr<NBNote> &second)
{
    const QRectF a = first->frame();
    const QRectF b = second->frame();
    // Touching edges count as no overlap. Vertical spans of 0 to 20 and 20 to 40 are ordered by
    // their tops; spans of 0 to 20 and 10 to 30 overlap, so there the smaller left edge comes
    // first, even if that note sits lower.
    if (a.bottom() <= b.top() || b.bottom() <= a.top())
        return a.top() < b.top();
    return a.left() < b.left();
}

// Where the aligned note goes, by the tag; none for an unknown tag.
std::optional<QPointF> AlignedOrigin(int64_t tag, const QRectF &frame, const QRectF &box)
{
    // A known tag changes at most one coordinate and keeps the other. In a box from x 10 to x 110,
    // tag 1 puts a note 30 wide at x 80, so that its right edge meets the box's.
    QPointF origin = frame.topLeft();
    switch (tag) {
    case 0: origin.setX(box.left()); break;
    case 1: origin.setX(box.right() - frame.width()); break;
    case 2:
        // Without this tolerance, rounding down could shift a note that is already centred: in a
        // box centred at 50.5, a note 20 wide has its left edge at 40.5 and would be moved to 40.
        if (std::abs(frame.center().x() - box.center().x()) >= 1)
            origin.setX(std::floor(box.center().x() - frame.width() / 2));
        break;
    case 3: origin.setY(box.top()); break;
    case 4: origin.setY(box.bottom() - frame.height()); break;
    case 5:
        if (std::abs(frame.center().y() - box.center().y()) >= 1)
            origin.setY(std::floor(box.center().y() - frame.height() / 2));
        break;
    default: return std::nullopt;
    }
    return origin;
}

// The text of a note's document: after its leading knots, without its last
// paragraph mark.
DocRange WholeText(LumaretDoc *document)
{
    return {document, KnotLimitCp(document, 0), document->userLength - 1};
}

} // namespace

bool NBWindowController::canConvertLink(const QString &action) const
{
    const std::shared_ptr<NBLinkNote> link = singleSelectedLink();
    if (!link || link->locked())
        return false;
    if (action != QLatin1String("convertLinkToWebPage"))
        return true;
    // The program's own links lead to no web page, nor files other than pages.
    const QString url = link->url();
    if (url.startsWith(QLatin1String("hfquilo:"), Qt::CaseInsensitive))
        return false;
    // For a file only the suffix decides. The comparison ignores case, so "HTML" passes, while
    // "htm" or a missing suffix is refused.
    return !url.startsWith(QLatin1String("file:/")) ||
           QFileInfo(url).suffix().compare(QLatin1String("html"), Qt::CaseInsensitive) == 0;
}

bool NBWindowController::canSortText() const
{
    return typingTextNoteView() != nullptr;
}

// Makes no note: it clears the selection, scrolls a 72 by 36 area at the insertion point into the
// middle of the view and starts the insertion point there.
void NBWindowController::insertTextNote()
{
    NBPageView *canvas = pageView();
    const QPointF at = canvas->insertionPoint(kNoteTypeText);
    canvas->unselectAll();
    canvas->scrollRectToCenter(QRectF(at, QSizeF(72, 36)));
    canvas->startInsertionPoint(at);
}

// ---- Order ----

void NBWindowController::bringForward()
{
    pageView()->orderForward(pageView()->selectedZidir());
}

void NBWindowController::sendBackward()
{
    pageView()->orderBackward(pageView()->selectedZidir());
}

void NBWindowController::bringToFront()
{
    pageView()->orderFront(pageView()->selectedZidir(), true);
}

void NBWindowController::sendToBack()
{
    pageView()->orderBack(pageView()->selectedZidir(), true);
}

// ---- Alignment and selection ----

void NBWindowController::alignZidir(int64_t tag)
{
    NBPageView *canvas = pageView();
    const std::shared_ptr<NBPage> page = shownPage();
    // Locked zidir are dropped before the box is formed, so they neither move nor influence it. A
    // note that is unlocked but not moveable stays put yet still counts toward the box.
    const std::vector<std::shared_ptr<NBNote>> selected = Unlocked(canvas->selectedZidir());
    if (!page || !m_notebook || selected.empty())
        return;
    QRectF box;
    for (const std::shared_ptr<NBNote> &note : selected)
        box = box.isNull() ? note->frame() : box.united(note->frame());
    // The step must precede the first setFrameForNote, when it is not yet known whether anything
    // will move. The moved flag decides at the end whether the step stays.
    SetUndoMultiple(NIL_UNDO_ID, kUndoWithParent, kUndoNameAlignZidir, canvas->selectedNoteGuids());
    bool moved = false;
    for (const std::shared_ptr<NBNote> &note : selected) {
        if (!note->isMoveable())
            continue;
        const std::optional<QPointF> origin = AlignedOrigin(tag, note->frame(), box);
        BW_ASSERT(origin, "Unknown tag", continue);
        if (*origin == note->frame().topLeft())
            continue;
        canvas->setFrameForNote(QRectF(*origin, note->frame().size()), note.get());
        saveElement(note);
        moved = true;
    }
    if (!moved)
        m_notebook->popUndo();
}

void NBWindowController::selectAllZidir()
{
    NBPageView *canvas = pageView();
    const std::shared_ptr<NBPage> page = shownPage();
    if (!page)
        return;
    NormalizeUIState(nullptr, true);
    for (const std::shared_ptr<NBNote> &note : page->notes()) {
        // The flag is written both ways, so a locked note that was selected before loses its
        // selection.
        note->setSelected(!note->locked());
        canvas->invalidateNoteCasing(note.get());
    }
    canvas->postSelectionNotification();
}

// ---- Merging and converting ----

/*
 * Merging text zidir: the first in reading order takes the text of the
 * others, each after a paragraph break, as one undo step. A note leaves the
 * page only once its text is in the target: an insertion that fails stops
 * the merge and keeps that note and the ones after it.
 */
void NBWindowController::mergeTextZidir()
{
    NBPageView *canvas = pageView();
    const std::shared_ptr<NBPage> page = shownPage();
    if (!page || !m_notebook)
        return;
    std::vector<std::shared_ptr<NBTextNote>> zidir;
    for (const std::shared_ptr<NBNote> &note : canvas->selectedZidir()) {
        auto text = std::dynamic_pointer_cast<NBTextNote>(note);
        // The tests run from left to right, so a document is instantiated only for an unlocked
        // note of the text type. A note whose document cannot be instantiated is deselected like
        // the unsuitable ones.
        if (text && note->noteType() == kNoteTypeText && !note->locked() && text->instantiateDocument()) {
            zidir.push_back(std::move(text));
        } else {
            note->setSelected(false);
            canvas->invalidateNoteCasing(note.get());
        }
    }
    // Nothing is merged with fewer than two, but the loop above may have deselected zidir, and
    // that still has to be announced.
    if (zidir.size() < 2) {
        canvas->postSelectionNotification();
        return;
    }
    std::stable_sort(zidir.begin(), zidir.end(), ComesBefore);
    // This is a reference into the vector, so zidir must not be reordered or resized from here on.
    const std::shared_ptr<NBTextNote> &target = zidir.front();
    LumaretDoc *merged = target->document()->lumaretDoc();
    ClearBrush();
    QStringList guids;
    // The target is listed along with the zidir that will be removed, because its text changes in
    // the same step.
    for (const std::shared_ptr<NBTextNote> &note : zidir)
        guids.append(note->guid());
    SetUndoMultiple(NIL_UNDO_ID, kUndoWithParent, kUndoNameMergeTextZidir, guids);
    // The edits are made for the pane the target's document shows first.
    NBLumaretDocument &document = *target->document();
    Pane *pane = document.activeEditor().pane();
    // This call and documentDidChange enclose the edits. A failed insertion breaks out of the loop
    // only, so the closing call is still reached.
    document.documentWillChange();
    std::vector<std::shared_ptr<NBTextNote>> mergedZidir;
    for (auto note = zidir.begin() + 1; note != zidir.end(); ++note) {
        // The insertion point is worked out anew for each note because the previous insertion made
        // the document longer. With a userLength of 6 it is 5, just before the last paragraph
        // mark. The note's own text then goes in at the limit that the first call leaves in end.
        DocRange end{merged, merged->userLength - 1, merged->userLength - 1};
        const char16_t paragraph = u'\n';
        const bool broken = ReplaceRangeCore(&end, pane, nullptr, &paragraph, 1, false);
        DocRange after{merged, end.limitCp, end.limitCp};
        const DocRange text = WholeText((*note)->document()->lumaretDoc());
        if (!broken || !ReplaceRangeCore(&after, pane, &text, nullptr, 0, false)) {
            platform::SystemBeep();
            break;
        }
        mergedZidir.push_back(*note);
    }
    document.documentDidChange();
    target->updateText(3, nullptr);
    canvas->invalidateNoteCasing(target.get());
    if (NBNoteView *view = canvas->noteView(target.get()))
        view->update();
    for (const std::shared_ptr<NBTextNote> &note : mergedZidir)
        removeNote(*page, note);
    saveElement(target);
    saveElement(page);
    canvas->postSelectionNotification();
}

std::shared_ptr<NBLinkNote> NBWindowController::singleSelectedLink() const
{
    // The class alone does not decide: an NBLinkNote whose noteType is something else is not taken
    // for a link. The const_cast lets this const method reach the page view through a window that
    // is not const.
    const auto link = std::dynamic_pointer_cast<NBLinkNote>(const_cast<NBWindowController *>(this)->pageView()->singleSelectedNote());
    return link && link->noteType() == kNoteTypeLink ? link : nullptr;
}

// Takes one note off both the view and the page. The casing is invalidated and the view deleted
// while the note is still on the page. Opening an undo step and saving the page are left to the
// callers.
void NBWindowController::removeNote(NBPage &page, const std::shared_ptr<NBNote> &note)
{
    NBPageView *canvas = pageView();
    canvas->invalidateNoteCasing(note.get());
    canvas->deleteNoteView(note.get());
    page.deleteNote(note);
}

void NBWindowController::convertLinkToText()
{
    const std::shared_ptr<NBLinkNote> link = singleSelectedLink();
    const std::shared_ptr<NBPage> page = shownPage();
    // Without a selected link no scratch document is made, so testing scratch below covers a
    // missing link as well.
    LumaretDocPtr scratch = link ? NewLumaretDoc(kDocMove) : nullptr;
    if (!scratch || !page || !m_notebook) {
        platform::SystemBeep();
        return;
    }
    SetupLumaretDocument(scratch.get());
    Pane *pane = ViewlessPane(scratch.get());
    const int32_t end = scratch->userLength - 1;
    // Selects the empty range just before the last paragraph mark as the place for the link.
    SelectCpsCore(scratch.get(), pane, end, end, false, false);
    QString error;
    std::optional<QString> lumx;
    // If the link cannot be inserted, lumx stays empty and no view is made. The method then beeps
    // and returns with the link still on the page.
    if (InsertLink(scratch.get(), pane, link->url(), link->displayText(), true))
        lumx = LumxFromDoc(scratch.get(), &error);
    NBPageView *canvas = pageView();
    NBNoteView *view = lumx ? canvas->createTextNoteWithLumx(*lumx, link->frame().topLeft(), 1000, true) : nullptr;
    if (!view) {
        platform::SystemBeep();
        return;
    }
    removeNote(*page, link);
    canvas->installNote(view);
    saveElement(page);
    if (BWUndoManager *undo = m_notebook->undoManager()) {
        // Only a step named kUndoNameAddNote is renamed to a conversion; a current step of another
        // name is left as it is.
        int32_t descriptor = -1;
        if (undo->dataForCurrentUndoAction(nullptr, &descriptor) && descriptor == kUndoNameAddNote)
            undo->updateCurrentDescriptor(kUndoNameConvertNote);
    }
}

void NBWindowController::convertLinkToWebPage()
{
    const std::shared_ptr<NBLinkNote> link = singleSelectedLink();
    const std::shared_ptr<NBPage> page = shownPage();
    if (!link || !page || !m_notebook) {
        platform::SystemBeep();
        return;
    }
    // The next undo ID is claimed first, and the same ID goes to the step and to the making of the
    // web note, so that making the note and removing the link belong to one undo.
    const uint32_t undoID = m_notebook->currentUndoID() + 1;
    m_notebook->setCurrentUndoID(undoID);
    SetUndoSingle(undoID, kUndoWithChildren, kUndoNameConvertNote, page->guid());
    NoteSourceInfo info;
    info.link = link->url();
    const std::shared_ptr<NBNote> web = MakeNoteFromDataOrFile(*m_notebook, *page, kNoteTypeWeb, info, undoID, nullptr);
    // The link has not been touched yet, so giving up means only dropping the step.
    if (!web) {
        m_notebook->popUndo();
        return;
    }
    const QPointF origin = link->frame().topLeft();
    removeNote(*page, link);
    if (NBNoteView *view = NBNoteView::viewForNote(web, origin))
        pageView()->installNote(view);
    saveElement(web);
    saveElement(page);
}

void NBWindowController::convertToPicture(int64_t tag)
{
    NBPageView *canvas = pageView();
    const std::shared_ptr<NBPage> page = shownPage();
    const std::vector<std::shared_ptr<NBNote>> selected = canvas->selectedZidir();
    if (!page || !m_notebook || selected.empty())
        return;
    QRectF rect;
    for (const std::shared_ptr<NBNote> &note : selected)
        rect = rect.isNull() ? note->frame() : rect.united(note->frame());
    // The picture and its file reference are made while the zidir are still on the page. A failure
    // in either ends at the beep below, before anything has been deleted.
    const QImage picture = canvas->imageOfZidir(GuidsOf(selected));
    const std::shared_ptr<BWImage> image =
        picture.isNull() ? nullptr : BWImage::initWithCGImage(picture, rect.size());
    const std::shared_ptr<NBFileRef> fileRef = image ? NBFileRef::fileRefWithImage(image, *m_notebook, QString()) : nullptr;
    if (!fileRef) {
        platform::SystemBeep();
        return;
    }
    fileRef->setExtension(QStringLiteral("png"));
    fileRef->scheduleWorkOrder();
    int64_t undoID = NIL_UNDO_ID;
    // Tag 0 puts the picture in place of the zidir. Other tags keep them and offset the picture by
    // 16 each way, so bounds that start at (100, 50) give a picture at (116, 66).
    if (tag == 0) {
        deleteSelection();
        // The ID is read after the deletion and handed to the making of the picture, so that one
        // undo covers both.
        undoID = m_notebook->currentUndoID();
        if (BWUndoManager *undo = m_notebook->undoManager()) {
            int32_t descriptor = -1;
            if (undo->dataForCurrentUndoAction(nullptr, &descriptor) && descriptor == kUndoNameDeleteZidir)
                undo->updateCurrentDescriptor(kUndoNameConvertNote);
        }
    } else {
        rect.translate(16, 16);
    }
    NoteSourceInfo info;
    info.guid = fileRef->guid();
    const std::shared_ptr<NBNote> note = MakeNoteFromDataOrFile(*m_notebook, *page, kNoteTypeImage, info, undoID, nullptr);
    if (!note) {
        platform::SystemBeep();
        return;
    }
    note->setFrame(rect);
    if (NBNoteView *view = NBNoteView::viewForNote(note, rect.topLeft()))
        canvas->installNote(view);
    saveElement(note);
    saveElement(page);
}

// ---- Special characters and floating windows ----

void NBWindowController::insertSpecialCharacter(const QString &title)
{
    if (const QString character = SpecialCharacterOfTitle(title); !character.isEmpty())
        pageView()->createTextNoteWithString(character, false, true, QPointF());
}

void NBWindowController::insertList(int64_t index)
{
    // The marker of each kind of list, by the menu item's index.
    static constexpr char16_t kMarkerCodes[] = {u'1', u'*', u'-', u'#'};
    // Index 2 passes '-' on; a negative index, or one of 4 and above, is ignored rather than read
    // outside the table.
    if (index >= 0 && index < int64_t(std::size(kMarkerCodes)))
        pageView()->newAutoList(kMarkerCodes[index]);
}

void NBWindowController::tabOutOfTitle()
{
    const std::shared_ptr<NBPage> page = shownPage();
    if (!page)
        return;
    const std::vector<std::shared_ptr<NBNote>> notes = page->notes();
    // A text note is started only if the page has nothing else to type in. A title beside a locked
    // note qualifies, and so does a page without zidir, since all_of is true for an empty range.
    if (std::all_of(notes.begin(), notes.end(), [](const std::shared_ptr<NBNote> &note) {
            return note->noteType() == kNoteTypeTitle || note->locked();
        }))
        pageView()->createTextNoteWithString(QString(), true, true, QPointF());
}

void NBWindowController::editNoteInFloater()
{
    const std::shared_ptr<NBNote> note = pageView()->singleSelectedNote();
    if (note && note->noteType() == kNoteTypeText && !note->locked())
        m_host.editNoteInFloater(*note);
}

void NBWindowController::openNoteFile()
{
    const std::shared_ptr<NBNote> note = pageView()->singleSelectedNote();
    if (NBNoteView *view = note ? pageView()->noteView(note.get()) : nullptr)
        view->openNoteFile();
}

void NBWindowController::importNoteFile()
{
    const std::vector<std::shared_ptr<NBNote>> selected = pageView()->selectedZidir();
    // Only the first of the selected zidir imports its file, however many are selected.
    if (!selected.empty())
        selected.front()->importFile();
}

/*
 * A floating note of the scratchpad closed with its text empty: the note
 * goes, and its page too when nothing but title zidir would be left on it,
 * as long as its section keeps another page.
 */
void NBWindowController::checkEmptyFloater(const QString &noteGuid)
{
    if (!m_notebook || m_notebook->notebookType() != kNotebookTypeScratchpad)
        return;
    const auto note = std::dynamic_pointer_cast<NBNote>(m_notebook->elementForGuid(noteGuid, kElementNote));
    const auto page = note ? std::dynamic_pointer_cast<NBPage>(note->parent()) : nullptr;
    const auto section = page ? std::dynamic_pointer_cast<NBSection>(page->parent()) : nullptr;
    // Each cast above is tried only if the one before it succeeded, so testing section alone
    // covers a missing note or page too.
    if (!section || page->notebook() != static_cast<NBNotebookRegistry *>(m_notebook) || section->children().size() < 2)
        return;
    // Whether the page is shown is settled before anything is deleted, because the deletion may
    // change which page that is.
    const bool current = shownPage() == page;
    const std::vector<std::shared_ptr<NBNote>> notes = page->notes();
    const bool onlyTitles = std::all_of(notes.begin(), notes.end(), [&note](const std::shared_ptr<NBNote> &other) {
        // The note being closed is left out of the judgement by identity. A page with a title and
        // this note counts as only titles; one more text note makes the result false and keeps the
        // page.
        return other == note || other->noteType() == kNoteTypeTitle;
    });
    if (onlyTitles) {
        // deletePage works on the shown page and goes on to select a neighbour. A page that is not
        // shown is deleted directly, and then only the navigator has to be told.
        if (current) {
            deletePage();
        } else {
            section->deletePageWithUndo(page);
            postUpdateNavigator(true);
        }
        return;
    }
    // The page view is touched only when it shows this page; the note leaves the model and the
    // page is saved either way.
    if (current)
        pageView()->deleteNoteView(note.get());
    page->deleteNote(note);
    saveElement(page);
    if (current)
        reloadPage(page->guid(), false);
}
