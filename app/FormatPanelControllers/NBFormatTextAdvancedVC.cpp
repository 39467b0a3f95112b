/*
 * Shows where the selection lies in the text, which single character it holds, and whether the
 * pane displays the document's structure. selectionChanged reads all of this straight from the
 * pane and ignores the notification. The check box works the other way: toggleStructure has the
 * text view perform its own action and then has the height worked out again.
 */
#include "FormatPanelControllers/NBFormatTextAdvancedVC.h"

#include "LBDraftView.h"
#include "Model/NBLumaretDocument.h"
#include "Views/NBNoteTextView.h"
#include "document/textFetch.h"
#include "host/LumaretHost.h"
#include "layout/draftLayout.h"
#include "panes/paneRecords.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>

// Gives cps in decimal and in hex: a caret at 26 reads "26 (0x1a)", and a selection from 16 to 32
// reads "16-32 (0x10-0x20)".
QString SelectionDescription(int32_t firstCp, int32_t limitCp)
{
    if (firstCp == limitCp)
        return QStringLiteral("%1 (0x%2)").arg(firstCp).arg(firstCp, 0, 16);
    return QStringLiteral("%1-%2 (0x%3-0x%4)").arg(firstCp).arg(limitCp).arg(firstCp, 0, 16).arg(limitCp, 0, 16);
}

QWidget *NBFormatTextAdvancedVC::loadView()
{
    auto *view = new QWidget;
    view->setToolTip(tr("Advanced"));
    auto *form = new QFormLayout(view);
    m_showStructureButton = new QCheckBox(tr("Show structure"), view);
    m_selectionField = new QLabel(view);
    m_characterField = new QLabel(view);
    // Selectable by mouse, so that the numbers can be copied.
    m_selectionField->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_characterField->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(m_showStructureButton);
    form->addRow(tr("Selection:"), m_selectionField);
    form->addRow(tr("Character:"), m_characterField);
    connect(m_showStructureButton, &QCheckBox::clicked, this, &NBFormatTextAdvancedVC::toggleStructure);
    return view;
}

void NBFormatTextAdvancedVC::selectionChanged(const platform::Notification *)
{
    Pane *current = pane();
    if (!current)
        return;
    const SelectState &selection = current->selectState;
    m_showStructureButton->setChecked(current->displayOptions.showEverything != 0);
    m_selectionField->setText(SelectionDescription(selection.firstCp, selection.limitCp));
    // The character is fetched only for a text selection one cp long, so at(0) has something to
    // read. The letter A shows as 0x0041, padded to four digits.
    const bool oneCharacter = selection.limitCp - selection.firstCp == 1 && selection.frameIndex == kTextSelection;
    m_characterField->setText(
        oneCharacter ? QStringLiteral("0x%1").arg(uint(RawTextString(document()->lumaretDoc(), selection.firstCp,
                                                                    selection.limitCp)
                                                           .at(0)
                                                           .unicode()),
                                                  4, 16, QLatin1Char('0'))
                     : QString());
}

// The text view toggles what it shows; the box says which way.
void NBFormatTextAdvancedVC::toggleStructure()
{
    Pane *current = pane();
    if (!current || !current->hostView)
        return;
    // A host view of another class gives null here, and nothing is toggled.
    auto *textView = qobject_cast<NBLumaretView *>(static_cast<LBDraftView *>(current->hostView));
    if (!textView)
        return;
    // The action is a toggle, so it is sent only when pane and box disagree; sent while they
    // agree, it would undo what the box says.
    if ((current->displayOptions.showEverything != 0) != m_showStructureButton->isChecked())
        textView->performAction(QStringLiteral("showStructure"), nullptr);
    LumaretDoc *engine = document()->lumaretDoc();
    // The returned height is not used. The call comes first so that the host hears of the change
    // after the height has been worked out.
    DocumentTotalHeight(engine, current);
    if (LumaretHost *host = CurrentLumaretHost())
        host->DocumentHeightChanged(engine);
}
