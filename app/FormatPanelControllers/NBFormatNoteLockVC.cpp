/*
 * Offers one button that locks the selected notes as a single undo step. The click leads straight
 * to lockNote, which changes and saves the notes one by one and then announces the selection once.
 * The panel shows no state of the notes, so its selectionChanged does nothing.
 */
#include "FormatPanelControllers/NBFormatNoteLockVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "Model/NBNote.h"
#include "Model/NBUndo.h"
#include "Views/NBPageView.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QWidget *NBFormatNoteLockVC::loadView()
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    auto *explanation = new QLabel(QStringLiteral("A locked note lies in the page's background: it can be "
                                                  "neither selected, moved nor resized."),
                                   view);
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    m_lockButton = new QPushButton(QStringLiteral("Lock Note"), view);
    column->addWidget(m_lockButton, 0, Qt::AlignLeft);
    connect(m_lockButton, &QPushButton::clicked, this, &NBFormatNoteLockVC::lockNote);
    FinishPanelView(*view, QStringLiteral("Note Lock"));
    return view;
}

void NBFormatNoteLockVC::lockNote()
{
    NBPageView *view = pageView();
    const std::vector<std::shared_ptr<NBNote>> zidir = selectedZidir(nullptr);
    if (!view || zidir.empty())
        return;
    // Recorded before the loop, so that the step can hold the notes' former order and unlocked
    // state.
    recordNewStep(kUndoWithParent, kUndoNameLockNote, guidsOf(zidir));
    for (const std::shared_ptr<NBNote> &note : zidir) {
        view->orderBack({note}, false);
        note->setLocked(true);
        saveElement(note);
    }
    // Posted after the loop, so observers see the final state and not a half-locked selection.
    view->postSelectionNotification();
}
