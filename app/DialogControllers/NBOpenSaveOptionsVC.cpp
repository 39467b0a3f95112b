/*
 * Builds a row of file panel options and passes the choices on to the application controller. The
 * template pop-up mirrors the controller's notebook templates and is rebuilt whenever
 * "hfquilo.notebookTemplates" is posted, which puts the choice back to "Blank". Sync and copy
 * choices reach the controller as soon as they are clicked, while the template index is kept here
 * to be read later. The controller is held by reference and must outlive the widget.
 */
#include "DialogControllers/NBOpenSaveOptionsVC.h"

#include "Controllers/NBAppController.h"
#include "Controllers/NBPrefController.h"
#include "Core/fileSupport.h"
#include "DialogControllers/NBManageTemplateDialog.h"
#include "NotificationCenter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace {

// These serve as button ids in the group, so setSyncOption() receives them directly from
// idClicked.
constexpr int kMergeRow = 0;
constexpr int kSimpleRow = 1;

} // namespace

NBOpenSaveOptionsVC::NBOpenSaveOptionsVC(Layout layout, NBAppController &delegate, QWidget *parent)
    : QWidget(parent), m_delegate(delegate)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The label and pop-up are created for every layout and merely hidden where unused, so the
    // template methods need no null checks. The sync group and the copy box stay null in layouts
    // without them.
    const bool templates = layout == Layout::SaveOptionsTemplates || layout == Layout::SaveOptionsTemplatesShare;
    m_templateLabel = new QLabel(QStringLiteral("Template:"), this);
    m_templatePopup = new QComboBox(this);
    m_templatePopup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_templateLabel->setBuddy(m_templatePopup);
    m_templateLabel->setVisible(templates);
    m_templatePopup->setVisible(templates);
    row->addWidget(m_templateLabel);
    row->addWidget(m_templatePopup);
    setupTemplateMenu();
    // activated fires for a user's choice but not for setCurrentIndex(), so rebuilding the menu
    // does not call chooseTemplate().
    connect(m_templatePopup, &QComboBox::activated, this, &NBOpenSaveOptionsVC::chooseTemplate);
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("hfquilo.notebookTemplates"), nullptr,
        [this](const platform::Notification &) { setupTemplateMenu(); });

    if (layout == Layout::SaveOptionsTemplatesShare || layout == Layout::OpenOptionsShare) {
        if (templates)
            row->addSpacing(24);
        m_simpleSyncMatrix = new QButtonGroup(this);
        const struct {
            int row;
            const char *title;
        } choices[] = {{kMergeRow, "Merge synchronization"}, {kSimpleRow, "Simple synchronization"}};
        for (const auto &choice : choices) {
            auto *button = new QRadioButton(QString::fromLatin1(choice.title), this);
            m_simpleSyncMatrix->addButton(button, choice.row);
            row->addWidget(button);
        }
        const bool simple = m_delegate.preferences().simpleSync();
        m_simpleSyncMatrix->button(simple ? kSimpleRow : kMergeRow)->setChecked(true);
        // The controller gets the stored choice at once, so confirming the panel without touching
        // the buttons uses what they show.
        m_delegate.setSimpleSync(simple);
        connect(m_simpleSyncMatrix, &QButtonGroup::idClicked, this, &NBOpenSaveOptionsVC::setSyncOption);
    }
    if (layout == Layout::OpenOptionsCopy) {
        m_copyBox = new QCheckBox(QStringLiteral("Open a copy in my notebook folder"), this);
        row->addWidget(m_copyBox);
        connect(m_copyBox, &QCheckBox::toggled, this, &NBOpenSaveOptionsVC::setCopyOption);
    }
    // Starts each panel without the copy option, matching the unchecked box; a choice from an
    // earlier panel does not carry over.
    m_delegate.setOpenMasterCopy(false);
    row->addStretch(1);
}

void NBOpenSaveOptionsVC::setTemplateIndex(int64_t index)
{
    if (index < 0 || index >= m_templatePopup->count())
        return;
    m_templateIndex = index;
    m_templatePopup->setCurrentIndex(int(index));
}

void NBOpenSaveOptionsVC::setupTemplateMenu()
{
    m_templatePopup->clear();
    // "Blank" must stay first: it takes index 0, so that pop-up index i is the i-th template
    // counted from 1.
    m_templatePopup->addItem(QStringLiteral("Blank"));
    bool anyOwn = false;
    for (const NBTemplate &notebookTemplate : m_delegate.notebookTemplates()) {
        m_templatePopup->addItem(notebookTemplate.name());
        anyOwn = anyOwn || notebookTemplate.domain() == kTemplateDomainUser;
    }
    if (anyOwn) {
        m_templatePopup->insertSeparator(m_templatePopup->count());
        m_templatePopup->addItem(QStringLiteral("Manage Your Templates…"));
    }
    // A rebuilt list may have shifted, so an old index could name a different template.
    m_templateIndex = 0;
    m_templatePopup->setCurrentIndex(0);
}

void NBOpenSaveOptionsVC::chooseTemplate(int index)
{
    // With two templates, indexes 0 to 2 are "Blank" and the templates; the separator is 3 and the
    // manage item 4, which falls through to the dialog.
    if (uint64_t(index) <= m_delegate.notebookTemplates().size()) {
        setTemplateIndex(index);
        return;
    }
    // The pop-up already shows the manage item as its choice; rebuilding returns it to "Blank".
    setupTemplateMenu();
    QWidget *panel = window();
    // The sheet goes on the window behind the panel when there is one, otherwise on the panel
    // itself.
    NBManageTemplateDialog::runSheetForWindow(panel && panel->parentWidget() ? panel->parentWidget()->window() : panel);
}

NBOpenSaveOptionsVC::~NBOpenSaveOptionsVC()
{
    // The observer's callback captures this widget, so it has to go with it.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void NBOpenSaveOptionsVC::setSyncOption(int row)
{
    const bool simple = row == kSimpleRow;
    // The preference supplies the choice for the next panel; the controller's copy applies to the
    // present one.
    m_delegate.preferences().setSimpleSync(simple);
    m_delegate.setSimpleSync(simple);
}

void NBOpenSaveOptionsVC::setCopyOption(bool copy)
{
    m_delegate.setOpenMasterCopy(copy);
}
