#include "FormatPanelControllers/NBFormatRemarksVC.h"

#include "Controllers/NBPrefController.h"
#include "Controllers/NBWindowController.h"
#include "Controllers/Q3FileController.h"
#include "FormatPanelControllers/NBModelPanelControls.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBUndo.h"
#include "Views/NBFormatDomains.h"
#include "Views/NBSpellingHighlighter.h"

#include <QGridLayout>
#include <QPlainTextEdit>

QWidget *NBFormatRemarksVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_textField = new QPlainTextEdit(view);
    m_textField->setFixedHeight(120);
    AddPanelRow(*grid, QString(), m_textField);
    FinishPanelView(*view, tr("Remarks"));
    connect(m_textField, &QPlainTextEdit::textChanged, this, &NBFormatRemarksVC::textDidChange);
    return view;
}

void NBFormatRemarksVC::awakeFromNib()
{
    if (NBWindowController *controller = windowController())
        m_domain = controller->formatDomain();
    NBFormatModelVC::awakeFromNib();
    if (NBPrefController::sharedInstance().checkSpelling())
        new NBSpellingHighlighter(m_textField->document());
    if (m_domain == kFormatDomainNotebook)
        selectionChanged(nullptr);
}

std::shared_ptr<NBContainerElement> NBFormatRemarksVC::elementOfDomain(NBNotebook &owning) const
{
    switch (m_domain) {
    case kFormatDomainNotebook:
        return std::dynamic_pointer_cast<NBContainerElement>(owning.elementForGuid(owning.guid(), 0));
    case kFormatDomainSection:
        return page() ? std::dynamic_pointer_cast<NBContainerElement>(page()->parent()) : nullptr;
    case kFormatDomainPage:
        return page();
    default:
        return nullptr;
    }
}

void NBFormatRemarksVC::selectionChanged(const platform::Notification *notice)
{
    NBNotebook *owning = notebook();
    if (!owning || isForeignNotice(notice))
        return;
    const std::shared_ptr<NBContainerElement> element = elementOfDomain(*owning);
    if (!element || element->guid() == m_elementGuid)
        return;
    m_elementGuid = element->guid();
    {
        const QSignalBlocker quiet(m_textField);
        m_textField->setPlainText(element->remarks());
    }
    m_undoID = kNoUndoID;
}

// The first edit of a run opens its step and has the store write a section
// or page once after the burst of typing rather than at every key.
void NBFormatRemarksVC::textDidChange()
{
    NBNotebook *owning = notebook();
    if (!owning || m_elementGuid.isEmpty())
        return;
    const auto element = std::dynamic_pointer_cast<NBContainerElement>(owning->elementForGuid(m_elementGuid, 0));
    const QString text = m_textField->toPlainText();
    if (!element || text == element->remarks())
        return;
    const bool newStep = openUndoRun(m_undoID);
    SetUndoSingle(m_undoID, kUndoElement, kUndoNameRenameSection, m_elementGuid);
    if (newStep && element->elementType() != kElementNotebook && owning->fileController())
        owning->fileController()->setDeferredElementGuid(m_elementGuid);
    element->setRemarks(text);
    element->setModificationTime(CurrentElementTime());
    element->setDirty(true);
}
