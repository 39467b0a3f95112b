/*
 * Runs page commands by changing model and views together, then handing what changed to the
 * notebook's storage. An undoable command names the guids it will touch before it changes them.
 * Font and colour changes share changeSelectedTexts, whose false result tells the caller that no
 * text was selected, so that the change may go to the insertion point instead. Bringing zidir home
 * computes the moves, places the notes, animates copies of those moves and then shrinks the page.
 * The file panel returns at once and makes its note later, when it finishes.
 */
#include "Views/NBPageView.h"

#include "Controllers/NBPrefController.h"
#include "Core/internalLink.h"
#include "LBPaneEditor.h"
#include "Model/NBNotebook.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBPage.h"
#include "Model/NBTextNote.h"
#include "Model/NBUndo.h"
#include "NotificationCenter.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBNoteAnimation.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageOverlayView.h"
#include "Views/NBTextNoteView.h"

#include <QEasingCurve>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

// Commands on the page as a whole, on its selected zidir or on its insertion
// point. Changes of font, colour and border come in runs (a drag through the
// colour panel): each kind keeps the undo ID of its run until the selection
// changes, so that a run is one undo step.

namespace {

// The open panel of the file commands. Qt's panel chooses either files or
// folders: where folders are allowed too, a folder selected when the panel
// is accepted is the choice, not a folder to open.
class OpenPanel : public QFileDialog
{
public:
    OpenPanel(QWidget *parent, const QString &message, bool folderAllowed)
        : QFileDialog(parent, message), m_folderAllowed(folderAllowed)
    {
    }

    void accept() override
    {
        // For an existing-file panel QFileDialog::accept would enter a chosen folder and stay
        // open. Calling QDialog::accept instead closes it with the folder as the result, and since
        // that skips QFileDialog's own signals, filesSelected is emitted by hand.
        const QStringList chosen = selectedFiles();
        if (m_folderAllowed && chosen.size() == 1 && QFileInfo(chosen.first()).isDir()) {
            Q_EMIT filesSelected(chosen);
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }

private:
    bool m_folderAllowed;
};

// How long bringing zidir home shows them travelling, in milliseconds.
constexpr int kHomeAnimationMs = 500;
constexpr int kSlowHomeAnimationMs = 5000;

// The undo ID of a run: a new one for the first change of the run.
uint32_t RunUndoID(NBNotebook &notebook, uint32_t &runID)
{
    // kNoUndoID means that no run is open. With the notebook at 7, the first change moves it to 8
    // and keeps 8 in runID; a later change still gets 8, even if the notebook has gone on to 9
    // meanwhile.
    if (runID == NBPageView::kNoUndoID) {
        notebook.setCurrentUndoID(notebook.currentUndoID() + 1);
        runID = notebook.currentUndoID();
    }
    return runID;
}

} // namespace

// Collects the selected notes that have a text view before touching anything, so that the undo
// step can name them together. Returns false, with nothing registered or changed, when there is no
// notebook or no such note.
bool NBPageView::changeSelectedTexts(uint32_t &runID, const std::function<void(NBTextNoteView &)> &change)
{
    NBNotebook *owning = notebook();
    QStringList guids;
    std::vector<std::pair<std::shared_ptr<NBNote>, NBTextNoteView *>> texts;
    for (const std::shared_ptr<NBNote> &note : selectedZidir()) {
        if (auto *view = qobject_cast<NBTextNoteView *>(noteView(note.get()))) {
            guids.append(note->guid());
            texts.emplace_back(note, view);
        }
    }
    if (!owning || guids.isEmpty())
        return false;
    normalize(true);
    // Saving a text takes the notebook on to a fresh undo ID: the run keeps
    // its own.
    SetUndoMultiple(RunUndoID(*owning, runID), kUndoElement, kUndoNameFormatting, guids);
    for (const auto &[note, view] : texts) {
        change(*view);
        if (owning->storage())
            owning->storage()->saveElement(note);
        // The unchecked cast rests on the filter above: a note got into the list only because its
        // view is a NBTextNoteView.
        static_cast<NBTextNote *>(note.get())->ensureChangesAreSaved();
    }
    NotifyNotebookChange(owning, nullptr, QStringLiteral("lmb.selectionPriorityChange"), false);
    return true;
}

void NBPageView::changeFont(const QFont &font)
{
    // The result is ignored on purpose of the next step: the insertion point takes the font
    // whether or not a text was changed, unlike a colour, which reaches it only when no text took
    // it.
    changeSelectedTexts(m_fontUndoID, [&font](NBTextNoteView &view) { view.changeTextFont(font); });
    // The panel already shows the font it hands over.
    m_insertionPointFont = font;
}

void NBPageView::changeTextColor(const BWColor &color)
{
    if (changeSelectedTexts(m_colorUndoID, [&color](NBTextNoteView &view) { view.changeTextColor(color); }))
        return;
    // An empty insertion rectangle means there is no insertion point, and the colour is then
    // dropped.
    if (!m_insertionRect.isEmpty())
        m_insertionPointColor = color;
}

bool NBPageView::canApplyDefaultFont() const
{
    if (!m_page || !m_insertionRect.isEmpty() || AnyContainerLock(m_page.get()) || selectedZidir().empty())
        return false;
    const std::vector<std::shared_ptr<NBNote>> notes = m_page->notes();
    return std::any_of(notes.begin(), notes.end(), [](const std::shared_ptr<NBNote> &note) {
        return dynamic_cast<const NBTextNote *>(note.get()) && !note->locked();
    });
}

void NBPageView::applyDefaultFont()
{
    // An empty optional asks the view for the default. Both changes go through the font's run, so
    // font and colour come back with a single undo, and a colour run in progress keeps its own ID.
    const bool changed = changeSelectedTexts(m_fontUndoID, [](NBTextNoteView &view) {
        view.changeTextFont(std::nullopt);
        view.changeTextColor(std::nullopt);
    });
    if (!changed && !m_insertionRect.isEmpty()) {
        const NBPrefController &preferences = NBPrefController::sharedInstance();
        m_insertionPointFont = preferences.defaultFont();
        m_insertionPointColor = preferences.defaultColor();
    }
}

bool NBPageView::canUnlockZidir() const
{
    // A lock on a container rules the command out, whatever the notes' own locks say.
    if (!m_page || AnyContainerLock(m_page.get()))
        return false;
    const std::vector<std::shared_ptr<NBNote>> notes = m_page->notes();
    return std::any_of(notes.begin(), notes.end(), [](const std::shared_ptr<NBNote> &note) { return note->locked(); });
}

void NBPageView::unlockLockedZidir()
{
    if (!m_page)
        return;
    // The locked guids are gathered before the loop that unlocks, since the undo step needs them
    // first and locked() no longer tells them apart afterwards. The selection ends as just the
    // notes unlocked here: a locked note becomes unlocked and selected, a selected unlocked one is
    // deselected, and others are left alone.
    QStringList locked;
    for (const std::shared_ptr<NBNote> &note : m_page->notes())
        if (note->locked())
            locked.append(note->guid());
    SetUndoMultiple(NIL_UNDO_ID, kUndoElement, kUndoNameLockNote, locked);
    NBNotebook *owning = notebook();
    for (const std::shared_ptr<NBNote> &note : m_page->notes()) {
        const bool wasLocked = locked.contains(note->guid());
        if (!wasLocked && !note->isSelected())
            continue;
        if (wasLocked) {
            note->setLocked(false);
            note->setSelected(true);
            if (owning && owning->storage())
                owning->storage()->saveElement(note);
        } else {
            note->setSelected(false);
        }
        invalidateNoteCasing(note.get());
    }
    postSelectionNotification();
}

// Needs a page and registers no undo of its own; toggleTitle sees to both before calling. The note
// is made even when no view can be had for it, and is saved either way.
void NBPageView::addTitleNote()
{
    NBNotebook *owning = notebook();
    // Without a text of its own the title shows the page's name.
    const std::shared_ptr<NBNote> title = m_page->createNote(QString(), kNoteTypeTitle);
    NBNoteView *view = NBNoteView::viewForNote(title, QPointF(0, 0));
    if (view) {
        m_noteViews.insert(title.get(), view);
        view->addToView(*this);
        invalidateNoteCasing(title.get());
        view->becomeFirstResponder(kSelectAll);
    }
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.pageEdit"), owning,
                                                                   {{QStringLiteral("guid"), m_page->guid()}});
    if (auto *text = dynamic_cast<NBTextNote *>(title.get()))
        text->ensureChangesAreSaved();
    if (owning && owning->storage()) {
        owning->storage()->saveElement(title);
        owning->storage()->saveElement(m_page);
    }
}

void NBPageView::toggleTitle(bool recordUndo)
{
    if (!m_page)
        return;
    normalize(true);
    // The step covers the page with its children because the title is a note of the page that is
    // about to appear or vanish.
    if (recordUndo)
        SetUndoSingle(NIL_UNDO_ID, kUndoWithChildren, kUndoNameShowTitle, m_page->guid());
    const std::shared_ptr<NBNote> title = titleNote();
    if (!title) {
        addTitleNote();
        return;
    }
    // The casing is invalidated while the view still exists, and the view goes before its note.
    // The local shared pointer keeps the note alive through these steps.
    invalidateNoteCasing(title.get());
    deleteNoteView(title.get());
    m_page->deleteNote(title);
    // The title's view may have held the keyboard focus, so the page takes it.
    setFocus(Qt::OtherFocusReason);
    NBNotebook *owning = notebook();
    if (owning && owning->storage())
        owning->storage()->saveElement(m_page);
}

void NBPageView::shrinkPage(bool recordUndo, bool checkTallZidir)
{
    if (!m_page)
        return;
    normalize(true);
    // A note with a view gets its frame through the view, which keeps the two in step. The
    // returned false tells the model that no view took the frame.
    m_page->shrinkToFit(recordUndo, checkTallZidir, [this](NBNote &note, const QRectF &frame) {
        NBNoteView *view = noteView(&note);
        if (view)
            view->setNoteFrame(frame);
        return view != nullptr;
    });
    scrollToPoint(QPointF(0, 0));
    setPageFrame();
    NBNotebook *owning = notebook();
    if (owning && owning->storage())
        owning->storage()->saveElement(m_page);
}

std::vector<NBNoteAnimation::NoteMove> NBPageView::homeMoves(QSizeF visible) const
{
    const double w = visible.width();
    const double h = visible.height();
    std::vector<NBNoteAnimation::NoteMove> moves;
    const std::vector<std::shared_ptr<NBNote>> notes = m_page->notes();
    for (auto note = notes.rbegin(); note != notes.rend(); ++note) {
        if ((*note)->locked())
            continue;
        const QRectF frame = (*note)->frame();
        // A note that crosses the right edge counts as astray only if it could fit or lies wholly
        // beyond. In an area 800 wide, a note 1000 wide at x 100 stays, but one at x 900 is
        // brought back. The bottom works alike, less the strip above kLowestNoteY.
        const bool beyondRight = frame.right() > w && (frame.width() < w || frame.x() >= w);
        const bool beyondBottom = frame.bottom() > h && (frame.height() < h - kLowestNoteY || frame.y() >= h);
        if (!(frame.x() < 0 || frame.y() < kLowestNoteY || beyondRight || beyondBottom))
            continue;
        double x = std::max(frame.x(), 0.0);
        double y = std::max(frame.y(), kLowestNoteY);
        // The start differs from the present place only for a note far outside, which is drawn in
        // to the edge so that its travel can be seen. In an area 800 wide, a note 200 wide at x
        // 900 starts at 800 and ends at 600. One wider than the area ends at 0.
        QPointF start = frame.topLeft();
        if (x + frame.width() > w && (x >= w || frame.width() < w)) {
            x = std::max(w - frame.width(), 0.0);
            start.setX(std::min(frame.x(), w));
        }
        if (y + frame.height() > h && (y >= h || frame.height() < h - kLowestNoteY)) {
            y = std::max(h - frame.height(), kLowestNoteY);
            start.setY(std::min(frame.y(), h));
        }
        moves.push_back({*note, QRectF(start, frame.size()),
                         QRectF(QPointF(std::floor(x), std::floor(y)), frame.size())});
    }
    return moves;
}

void NBPageView::bringZidirHome(bool slowly)
{
    if (!m_page)
        return;
    normalize(true);
    const QRectF visible = visibleArea();
    // Without a visible area the widget's size serves, turned into page units: 800 pixels at zoom
    // 2 are 400 units.
    const QSizeF area = visible.isEmpty() ? QSizeF(width() / m_zoomValue, height() / m_zoomValue) : visible.size();
    std::vector<NBNoteAnimation::NoteMove> moves = homeMoves(area);
    // Leaving before the undo call avoids a step that would undo nothing.
    if (moves.empty())
        return;
    SetUndoSingle(NIL_UNDO_ID, kUndoWithChildren, kUndoNameBringZidirHome, m_page->guid());
    scrollToPoint(QPointF(0, 0));
    NBNotebook *owning = notebook();
    const auto placeAll = [this, owning](const std::vector<NBNoteAnimation::NoteMove> &placed) {
        for (const NBNoteAnimation::NoteMove &move : placed) {
            if (NBNoteView *view = noteView(move.note.get()))
                view->setNoteFrame(move.newFrame);
            else
                move.note->setFrame(move.newFrame);
            if (owning && owning->storage())
                owning->storage()->saveElement(move.note);
        }
        update();
    };
    // The zidir are home at once; the animation shows the way they took, and
    // puts them home again when it ends.
    placeAll(moves);
    // An animation stopped before its end does not emit finished, so the older run cannot put its
    // own frames back over the new ones.
    if (m_homeAnimation)
        m_homeAnimation->stop();
    m_homeAnimation = new NBNoteAnimation(this);
    m_homeAnimation->setDuration(slowly ? kSlowHomeAnimationMs : kHomeAnimationMs);
    m_homeAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    m_homeAnimation->setDelegate(this);
    m_homeAnimation->setNoteDicts(moves);
    // The handler runs after this method has returned, so it holds copies of the moves, and with
    // them shared ownership of the notes.
    connect(m_homeAnimation, &QAbstractAnimation::finished, this, [placeAll, moves] { placeAll(moves); });
    m_homeAnimation->start(QAbstractAnimation::DeleteWhenStopped);
    // Undo is not recorded again, as the step above already covers the page and its notes. The
    // notes must be placed first, for the page is fitted to where they now are.
    shrinkPage(false, false);
}

void NBPageView::changeBorders(const BorderSpec &border)
{
    NBNotebook *owning = notebook();
    const std::vector<std::shared_ptr<NBNote>> selected = selectedZidir();
    if (!owning || selected.empty())
        return;
    // Borders keep a run of their own, apart from font and colour, and apply to selected notes of
    // whatever kind.
    SetUndoMultiple(RunUndoID(*owning, m_borderUndoID), kUndoElement, kUndoNameNoteBorders, selectedNoteGuids());
    for (const std::shared_ptr<NBNote> &note : selected) {
        note->setBorderSpec(border);
        // The casing and the size follow the new border.
        setFrameForNote(note->frame(), note.get());
        if (owning->storage())
            owning->storage()->saveElement(note);
    }
    NotifyNotebookChange(owning, nullptr, QStringLiteral("lmb.selectionChange"), false);
}

// Puts the link into the text being typed if that is an ordinary text note with a document;
// otherwise, as while a title is typed, it makes a link note on the current page. A position of 75
// seconds ends the link with /7500=%2A. An unknown guid, or one without a link, does nothing.
void NBPageView::newPlaybackLink(const QString &noteGuid, int64_t seconds)
{
    NBNotebook *owning = notebook();
    if (noteGuid.isEmpty() || !owning)
        return;
    const auto media = std::dynamic_pointer_cast<NBNote>(owning->elementForGuid(noteGuid, kElementNote));
    const std::optional<QString> target = media ? NewLinkToElement(*media) : std::nullopt;
    if (!target)
        return;
    // The fifth field of the link is the position in hundredths of a second.
    const QString link = *target + QLatin1Char('/') + QString::number(seconds * 100) + QStringLiteral("=%2A");
    const QString text = QStringLiteral("%1 %2").arg(media->noteType() == kNoteTypeAudio ? QStringLiteral("Audio")
                                                                                          : QStringLiteral("Video"),
                                                     ElapsedTimeString(seconds));
    const auto typing = std::dynamic_pointer_cast<NBTextNote>(typingNote());
    if (typing && typing->noteType() == kNoteTypeText && typing->document()) {
        NBLumaretDocument *document = typing->document();
        // The edit must stay between these two calls, which tell the document that its text is
        // changing and has changed.
        document->documentWillChange();
        document->activeEditor().insertLink(link, text);
        document->documentDidChange();
        return;
    }
    NoteSourceInfo info;
    info.link = link;
    info.text = text;
    const std::shared_ptr<NBNote> note = DropNewNote(owning, kNoteTypeLink, kDropCurrentPage, info);
    if (NBNoteView *view = note ? noteView(note.get()) : nullptr)
        scrollRectToCenter(view->frame());
}

void NBPageView::openFileOfType(const QStringList &types, bool folderAllowed, const QString &message,
                                int32_t noteType)
{
    auto *panel = new OpenPanel(window(), message, folderAllowed);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    // The accept override works only in Qt's own panel; a native one would not go through it.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    // Types are bare extensions: png and jpg give the filter "message (*.png *.jpg)". An empty
    // list leaves files unfiltered.
    if (!types.isEmpty()) {
        QStringList patterns;
        for (const QString &type : types)
            patterns.append(QStringLiteral("*.") + type);
        panel->setNameFilter(QStringLiteral("%1 (%2)").arg(message, patterns.join(QLatin1Char(' '))));
    }
    // The page keeps its state while the sheet is up.
    m_ignoreNormalize = true;
    stealFirstResponder(m_page.get());
    // Finished comes for a cancelled panel too, so the flag is cleared before the result is looked
    // at; otherwise cancelling would leave it set.
    connect(panel, &QFileDialog::finished, this, [this, panel, noteType](int result) {
        m_ignoreNormalize = false;
        const QStringList chosen = panel->selectedFiles();
        if (result != QDialog::Accepted || chosen.isEmpty())
            return;
        panel->hide();
        createNote(noteType, chosen.first());
    });
    panel->open();
}
