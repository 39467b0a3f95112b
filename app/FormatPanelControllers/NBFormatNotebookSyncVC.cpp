#include "FormatPanelControllers/NBFormatNotebookSyncVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "Model/NBDateText.h"
#include "Model/NBNotebook.h"
#include "Model/NBUndo.h"
#include "NotificationCenter.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

QWidget *NBFormatNotebookSyncVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_syncStyleMatrix = new QButtonGroup(view);
    auto *merge = new QRadioButton(QStringLiteral("Merge changes"), view);
    auto *simple = new QRadioButton(QStringLiteral("Keep the newer copy"), view);
    m_syncStyleMatrix->addButton(merge, kMergeSync);
    m_syncStyleMatrix->addButton(simple, kSimpleSync);
    m_syncDateField = new QLabel(view);
    AddPanelRow(*grid, QStringLiteral("Sync:"), merge);
    AddPanelRow(*grid, QString(), simple);
    AddPanelRow(*grid, QStringLiteral("Last sync:"), m_syncDateField);
    FinishPanelView(*view, QStringLiteral("Synchronization"));
    return view;
}

void NBFormatNotebookSyncVC::awakeFromNib()
{
    NBFormatModelVC::awakeFromNib();
    connect(m_syncStyleMatrix, &QButtonGroup::idClicked, this, &NBFormatNotebookSyncVC::setSyncStyle);
    platform::Center().addObserver(this, QStringLiteral("hfquilo.notebookUndo"), notebook(),
                                   [this](const platform::Notification &) { m_notebookGuid.clear(); });
}

void NBFormatNotebookSyncVC::selectionChanged(const platform::Notification *notice)
{
    NBNotebook *shown = notebook();
    if (!shown || isForeignNotice(notice) || m_notebookGuid == shown->guid())
        return;
    m_notebookGuid = shown->guid();
    const QSignalBlocker quiet(m_syncStyleMatrix);
    m_syncStyleMatrix->button(shown->simpleSync() ? kSimpleSync : kMergeSync)->setChecked(true);
    m_syncDateField->setText(shown->lastSyncTime() ? MediumDateShortTimeText(shown->lastSyncTime()) : QString());
}

void NBFormatNotebookSyncVC::setSyncStyle()
{
    NBNotebook *shown = notebook();
    if (!shown)
        return;
    recordNewStep(kUndoElement, kUndoNameSyncStyle, {shown->guid()});
    shown->setSimpleSync(m_syncStyleMatrix->checkedId() == kSimpleSync);
    shown->setDirty(true);
}
