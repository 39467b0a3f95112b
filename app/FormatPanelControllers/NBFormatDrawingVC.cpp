/*
 * Keeps a panel's list of drawings in step with the selection and carries each change to them.
 * selectionChanged rebuilds the list and has the subclass show its values. changeDrawings records
 * undo before it touches a drawing, then alters, saves and redraws each one and refreshes through
 * selectionChanged with no notice.
 */
#include "FormatPanelControllers/NBFormatDrawingVC.h"

#include "Model/NBDrawingNote.h"
#include "Model/NBUndo.h"
#include "Views/NBColorWell.h"
#include "Views/NBPageView.h"

#include <QCheckBox>

namespace {

// The undo name of the drawing panels' steps.
constexpr int32_t kUndoNameDrawingProperties = 50;

} // namespace

void NBFormatDrawingVC::selectionChanged(const platform::Notification *notice)
{
    const std::vector<std::shared_ptr<NBNote>> selected = selectedZidir(notice);
    if (selected.empty())
        return;
    m_zidir.clear();
    // The refresh after a change passes no notice and so keeps the undo id, which lets further
    // changes join the same run.
    if (notice)
        m_undoID = kNoUndoID;
    m_blockColorChange = true;
    for (const std::shared_ptr<NBNote> &note : selected) {
        auto drawing = std::dynamic_pointer_cast<NBDrawingNote>(note);
        if (drawing && keeps(*drawing))
            m_zidir.push_back(drawing);
    }
    showValues();
    m_blockColorChange = false;
}

void NBFormatDrawingVC::recordDrawingUndo()
{
    QStringList guids;
    for (const std::shared_ptr<NBDrawingNote> &note : m_zidir)
        guids.append(note->guid());
    if (!guids.isEmpty())
        recordUndo(m_undoID, kUndoWithParent, kUndoNameDrawingProperties, guids);
}

void NBFormatDrawingVC::changeDrawings(const std::function<void(NBDrawingNote &)> &change, bool refresh)
{
    if (m_zidir.empty())
        return;
    recordDrawingUndo();
    for (const std::shared_ptr<NBDrawingNote> &note : m_zidir) {
        invalidate(*note);
        change(*note);
        saveElement(note);
        invalidate(*note);
    }
    if (refresh)
        selectionChanged(nullptr);
}

void NBFormatDrawingVC::invalidate(const NBDrawingNote &note) const
{
    if (NBPageView *view = pageView())
        view->invalidateNoteCasing(&note);
}

void NBFormatDrawingVC::showKolor(NBColorWell *well, std::optional<Kolor> kolor)
{
    m_currentKolor = kolor && IsVisible(*kolor) ? *kolor : kNoKolor;
    well->setKolor(m_currentKolor);
}

void NBFormatDrawingVC::showState(QCheckBox *box, std::optional<bool> state)
{
    box->setCheckState(!state ? Qt::PartiallyChecked : *state ? Qt::Checked : Qt::Unchecked);
}

bool NBFormatDrawingVC::wantedState(QCheckBox *box)
{
    // Qt leaves a box tristate once it has shown the mixed state, so a click on an off box lands
    // on partially checked; that click is turned into on here.
    if (box->checkState() == Qt::PartiallyChecked)
        box->setCheckState(Qt::Checked);
    return box->checkState() == Qt::Checked;
}
