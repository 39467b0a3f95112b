/*
 * Shows the checkpoints of one selected recording in a table and lets the user delete them, switch
 * their use off, or jump to the note behind one. selectionChanged sets m_note, and reloadTable
 * turns its checkpoints into rows in the same order. A row number therefore doubles as a
 * checkpoint index in deleting and jumping, and the table has to be reloaded after a deletion that
 * leaves rows. Changes are recorded for undo before they are made and saved after.
 */
#include "FormatPanelControllers/NBFormatNoteVideoVC.h"

#include "FormatPanelControllers/NBFormatNoteAudioVC.h"
#include "FormatPanelControllers/NBModelPanelControls.h"

#include "Controllers/NBNotebookManager.h"
#include "DialogControllers/NBTagsDialog.h"
#include "Model/NBMediaNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBPage.h"
#include "Model/NBTextNote.h"
#include "Model/NBUndo.h"
#include "OtherSources/uiUtilities.h"
#include "SystemBeep.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"

#include "bwSnippets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

namespace {

// How long after a refresh the delete button follows the list's selection.
constexpr int kSelectionFollowMs = 250;
// The undo names of the panel's steps.
constexpr int32_t kUndoNameIgnoreRemembered = 17;
constexpr int32_t kUndoNameDeleteRemembered = 18;

} // namespace

QWidget *NBFormatNoteVideoVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_model = new QStandardItemModel(0, kColumnCount, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("Note")});
    m_checkpointTable = new QTreeView(view);
    m_checkpointTable->setModel(m_model);
    m_checkpointTable->setRootIsDecorated(false);
    // selectedRow reads just the first selected row, which relies on single selection.
    m_checkpointTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_checkpointTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_checkpointTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_checkpointTable->setMinimumHeight(140);
    auto *buttons = new QWidget(view);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    m_deleteButton = new QPushButton(QStringLiteral("Delete"), buttons);
    m_deleteAllButton = new QPushButton(QStringLiteral("Delete All"), buttons);
    row->addWidget(m_deleteButton);
    row->addWidget(m_deleteAllButton);
    row->addStretch();
    m_ignoreButton = new QCheckBox(QStringLiteral("Use remembered notes"), view);
    m_durationField = new QLabel(view);
    AddPanelRow(*grid, QString(), m_checkpointTable);
    AddPanelRow(*grid, QString(), buttons);
    AddPanelRow(*grid, QString(), m_ignoreButton);
    AddPanelRow(*grid, QStringLiteral("Duration:"), m_durationField);
    FinishPanelView(*view, QStringLiteral("Remembered Notes"));
    return view;
}

void NBFormatNoteVideoVC::awakeFromNib()
{
    NBFormatModelVC::awakeFromNib();
    connect(m_checkpointTable, &QTreeView::doubleClicked, this, &NBFormatNoteVideoVC::jumpToCheckpoint);
    // The selection model connected here is the one setModel created in loadView. Giving the table
    // another model would replace it and lose this connection.
    connect(m_checkpointTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_deleteButton->setEnabled(selectedRow() >= 0); });
    connect(m_deleteButton, &QPushButton::clicked, this, &NBFormatNoteVideoVC::deleteCheckpoint);
    connect(m_deleteAllButton, &QPushButton::clicked, this, &NBFormatNoteVideoVC::deleteAll);
    connect(m_ignoreButton, &QCheckBox::clicked, this, &NBFormatNoteVideoVC::ignore);
}

// Null both when no note is held and when the note is of another type, so callers need one test
// for the two.
NBVideoNote *NBFormatNoteVideoVC::note() const
{
    return dynamic_cast<NBVideoNote *>(m_note.get());
}

void NBFormatNoteVideoVC::selectionChanged(const platform::Notification *notice)
{
    const std::vector<std::shared_ptr<NBNote>> selected = selectedZidir(notice);
    // Any selection other than one video note leaves the panel showing what it had, with m_note
    // unchanged.
    if (selected.size() != 1 || !dynamic_cast<NBVideoNote *>(selected.front().get()))
        return;
    m_note = selected.front();
    // The box says "use" while the note stores "ignore", so the value is reversed here and again
    // in ignore.
    m_ignoreButton->setChecked(!note()->ignoreCheckpoints());
    reloadTable();
    // Set after the reload, whose row changes can themselves reach the selection handler.
    m_deleteButton->setEnabled(false);
    m_deleteAllButton->setEnabled(!note()->checkpoints().empty());
    m_durationField->setText(RecordingDurationString(*m_note));
    // Looks at the selection once more after the refresh has settled. With this as context object,
    // the timer does nothing if the panel is destroyed first.
    QTimer::singleShot(kSelectionFollowMs, this, [this] { m_deleteButton->setEnabled(selectedRow() >= 0); });
}

void NBFormatNoteVideoVC::domainChanged(const platform::Notification *notice)
{
    NBNotebook *owning = notebook();
    // The note is let go when there is no notice, when the notebook is gone, or when the notice
    // comes from this notebook's own window controller; other windows' notices leave it held.
    if (!notice || !owning || notice->object == static_cast<void *>(owning->windowController()))
        m_note.reset();
}

void NBFormatNoteVideoVC::reloadTable()
{
    // removeRows keeps the columns and their headings, which clear would drop. It runs before the
    // null test, so without a recording the list ends up empty.
    m_model->removeRows(0, m_model->rowCount());
    NBVideoNote *recording = note();
    NBNotebook *owning = notebook();
    if (!recording)
        return;
    for (const NBCheckpoint &checkpoint : recording->checkpoints()) {
        const std::shared_ptr<NBElement> remembered =
            owning ? owning->elementForGuid(checkpoint.noteGuid, kElementNote) : nullptr;
        // Three outcomes: a note that cannot be found keeps this text, one that is not a text note
        // gets an empty cell, and a text note shows an extract. Each checkpoint gets a row either
        // way, which keeps row numbers equal to indexes.
        QString text = QStringLiteral("<Note not found>");
        if (remembered) {
            auto *textNote = dynamic_cast<NBTextNote *>(remembered.get());
            text = textNote ? extract(textNote->plainTextString()) : QString();
        }
        m_model->appendRow({new QStandardItem(ElapsedTimeString(int64_t(checkpoint.time))), new QStandardItem(text)});
    }
    m_checkpointTable->header()->setSectionResizeMode(kColumnTime, QHeaderView::ResizeToContents);
}

int NBFormatNoteVideoVC::selectedRow() const
{
    const QModelIndexList rows = m_checkpointTable->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Needs m_note set, so callers test note() first. Both kinds of deletion pass the same run ID,
// which lets them share a step.
void NBFormatNoteVideoVC::recordDeletion()
{
    recordUndo(m_deleteUndoID, kUndoElement, kUndoNameDeleteRemembered, {m_note->guid()}, true);
}

void NBFormatNoteVideoVC::deleteCheckpoint()
{
    NBVideoNote *recording = note();
    if (!recording)
        return;
    const int count = int(recording->checkpoints().size());
    // A lone checkpoint goes by way of deleteAll even when no row is selected.
    if (count == 1) {
        deleteAll();
        return;
    }
    const int row = selectedRow();
    if (row < 0 || row >= count)
        return;
    recordDeletion();
    recording->deleteCheckpoint(size_t(row));
    saveElement(m_note);
    reloadTable();
    // The row that moves up is selected next, so repeated deletes work down the list. With 3 rows,
    // deleting row 0 selects the new row 0, while deleting row 2, the last, selects row 1.
    SelectAndCenter(*m_checkpointTable, row == count - 1 ? row - 1 : row);
}

void NBFormatNoteVideoVC::deleteAll()
{
    NBVideoNote *recording = note();
    NBPageView *view = pageView();
    if (!recording)
        return;
    recordDeletion();
    recording->deleteAllCheckpoints();
    saveElement(m_note);
    // A second owner keeps the note alive for SelectSingleNote even if m_note is reset or replaced
    // during the calls in between.
    const std::shared_ptr<NBNote> kept = m_note;
    if (view)
        view->unselectAll();
    announceModelChange(QStringLiteral("lmb.selectionPriorityChange"));
    SelectSingleNote(kept.get(), kSelectFocusPage);
}

void NBFormatNoteVideoVC::ignore(bool used)
{
    if (NBVideoNote *recording = note()) {
        // Passes no run ID, unlike deletions: each click on the box is recorded as a new step.
        recordNewStep(kUndoElement, kUndoNameIgnoreRemembered, {m_note->guid()});
        recording->setIgnoreCheckpoints(!used);
        saveElement(m_note);
    }
}

void NBFormatNoteVideoVC::jumpToCheckpoint()
{
    NBVideoNote *recording = note();
    NBNotebook *owning = notebook();
    const int row = selectedRow();
    if (!recording || !owning || row < 0 || row >= int(recording->checkpoints().size()))
        return;
    const auto remembered = std::dynamic_pointer_cast<NBNote>(
        owning->elementForGuid(recording->checkpoints()[size_t(row)].noteGuid, kElementNote));
    // Null when the note was not found or when its parent is not a page; both end in the beep.
    const auto notePage = remembered ? std::dynamic_pointer_cast<NBPage>(remembered->parent()) : nullptr;
    if (!notePage) {
        platform::SystemBeep();
        return;
    }
    NBPageView *view = NBPageView::pageViewForElement(owning);
    const bool shown = view && view->page() == notePage;
    NBNotebookManager *manager = NBNotebookManager::current();
    // The page is switched only if it is not showing already. If that fails, the selection stays
    // as it was.
    if (!shown && !(manager && manager->selectPage(notePage)))
        return;
    SelectSingleNote(remembered.get(), kSelectFocusPage);
    // Fetched again because switching pages may have changed which view shows the notebook.
    view = NBPageView::pageViewForElement(owning);
    if (NBNoteView *noteView = view ? view->noteView(remembered.get()) : nullptr)
        noteView->ensureSelectionVisible();
}
