/*
 * Builds the templates pane and keeps its outline, preview and command buttons in step with the
 * template library and the page shown. Library notices relist the outline, while selection and
 * page notices recompute the lock flags, the preview and the enabled state. The commands work
 * through the library pointer and read the selected template and the shown page afresh on each
 * run. The outline repeats the library's groups and templates by position, so it must be relisted
 * whenever their order or number changes.
 */
#include "Views/NBWorkbenchTemplateVC.h"
#include "Views/NBTemplatePreview.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBUndo.h"
#include "Views/NBPageView.h"
#include "Views/NBTemplateLibrary.h"
#include "Views/NBTemplateOutlineView.h"
#include "Views/NBWorkbenchOwner.h"

#include "BWPopoverBaseVC.h"
#include "NotificationCenter.h"
#include "bwLog.h"

#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Null until SetTemplateLibrary is called. The pane reads it at each use and then lists no
// templates.
NBTemplateLibrary *g_templateLibrary = nullptr;

// The first group's name and its first template, the blank template, give
// the blank page.
constexpr int kBlankTemplateRow = 1;
// Rows count from 0 down the open outline: row 0 is the first group's name, row 1 the blank
// template, and row 2 the first one that has a preview.
constexpr int kFirstTemplateRow = 2;
// Where a template item keeps its index within its group.
constexpr int kIndexRole = Qt::UserRole;
constexpr int kPreviewSide = 160;

// One command: its untranslated title, the method it runs, and whether it also goes into the
// template menu.
struct CommandRow
{
    const char *title;
    void (NBWorkbenchTemplateVC::*run)();
    bool inMenu;
};
// The rows stand in the order of the Command enum, because an action's index here is cast back to
// a Command when it is validated.
constexpr std::array<CommandRow, NBWorkbenchTemplateVC::kCommandCount> kCommands = {{
    {"Apply", &NBWorkbenchTemplateVC::apply, true},
    {"New Page", &NBWorkbenchTemplateVC::createPage, true},
    {"Set as Default", &NBWorkbenchTemplateVC::setDefault, true},
    {"New Template\u2026", &NBWorkbenchTemplateVC::newTemplate, false},
    {"Delete", &NBWorkbenchTemplateVC::deleteTemplate, true},
}};

// Null for a null page, and also when the page's notebook is not an NBNotebook.
NBNotebook *NotebookOf(NBPage *page)
{
    return page ? dynamic_cast<NBNotebook *>(page->notebook()) : nullptr;
}

// Null for a null page or for one whose parent is not a section. The raw pointer does not keep the
// section alive.
NBSection *SectionOf(NBPage *page)
{
    return page ? dynamic_cast<NBSection *>(page->parent().get()) : nullptr;
}

} // namespace

// Only stores the pointer; a pane already built lists the new library's templates at the next
// hfquilo.updateTemplates notice.
void SetTemplateLibrary(NBTemplateLibrary *library)
{
    g_templateLibrary = library;
}

NBTemplateLibrary *TemplateLibrary()
{
    return g_templateLibrary;
}

// Fills the outline before it restores the open groups, and ends with updateEnableState so that
// the flags, preview and buttons are right before the first notice arrives.
NBWorkbenchTemplateVC::NBWorkbenchTemplateVC(NBWorkbenchOwner *owner, QWidget *parent)
    : QWidget(parent), m_owner(owner), m_outline(new NBTemplateOutlineView(this)), m_preview(new NBTemplatePreview(this)),
      m_templateMenu(new QMenu(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_outline, 1);
    m_preview->setFixedHeight(kPreviewSide);
    layout->addWidget(m_preview);
    auto *buttons = new QGridLayout;
    for (size_t index = 0; index < kCommands.size(); ++index) {
        const CommandRow &row = kCommands[index];
        auto *action = new QAction(tr(row.title), this);
        // The button and the menu share this one action, so enabling or disabling it in
        // refreshCommands reaches both.
        connect(action, &QAction::triggered, this, row.run);
        m_actions[index] = action;
        auto *button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Two buttons to a row: index 3 goes to row 1, column 1, and index 4 stands alone in row
        // 2.
        buttons->addWidget(button, int(index / 2), int(index % 2));
        if (row.inMenu)
            m_templateMenu->addAction(action);
    }
    layout->addLayout(buttons);
    m_outline->setTemplateMenu(m_templateMenu);
    // Asked when the outline needs the answer, so it follows the owner's current state and not the
    // one at construction.
    m_outline->setMenusRefused([this] { return m_owner && m_owner->fileStatusShowing(); });
    // A lock may have changed since the last refresh without a notice here, so the commands are
    // validated again just before the menu opens.
    connect(m_templateMenu, &QMenu::aboutToShow, this, [this] {
        BWPopoverBaseVC::closePopovers();
        refreshCommands();
    });
    connect(m_outline, &QTreeWidget::itemSelectionChanged, this, &NBWorkbenchTemplateVC::selectionChanged);
    // Each group remembers whether it was open.
    connect(m_outline, &QTreeWidget::itemExpanded, this,
            [](QTreeWidgetItem *group) { NBPrefController::sharedInstance().setExpand(true, group->text(0)); });
    connect(m_outline, &QTreeWidget::itemCollapsed, this,
            [](QTreeWidgetItem *group) { NBPrefController::sharedInstance().setExpand(false, group->text(0)); });

    reload();
    {
        // Without the blocker each group opened here would fire itemExpanded and be written back
        // to the preferences it is being read from. A group with no stored flag stays closed.
        const QSignalBlocker quiet(m_outline);
        const QVariantMap &open = NBPrefController::sharedInstance().templateOpenFlags();
        for (int index = 0; index < m_outline->topLevelItemCount(); ++index) {
            QTreeWidgetItem *group = m_outline->topLevelItem(index);
            group->setExpanded(open.value(group->text(0)).toBool());
        }
    }
    platform::Center().addObserver(this, QStringLiteral("hfquilo.updateTemplates"), nullptr,
                                   [this](const platform::Notification &) { updateTemplates(); });
    if (m_owner) {
        platform::Center().addObserver(this, QStringLiteral("hfquilo.pageChange"), m_owner->notebookWindow(),
                                       [this](const platform::Notification &notice) {
                                           NBPage *shown = shownPage();
                                           const QString guid = notice.userInfo.value(QStringLiteral("page")).toString();
                                           // Both branches end at the page shown, since
                                           // updateEnableState replaces null with shownPage().
                                           updateEnableState(shown && shown->guid() == guid ? shown : nullptr);
                                       });
    }
    updateEnableState(nullptr);
}

// The observers capture this pane, so they must go before it does.
NBWorkbenchTemplateVC::~NBWorkbenchTemplateVC()
{
    platform::Center().removeObserver(this);
}

// Null without an owner, a page view or a page; callers check for it.
NBPage *NBWorkbenchTemplateVC::shownPage() const
{
    NBPageView *pageView = m_owner ? m_owner->pageView() : nullptr;
    return pageView ? pageView->page().get() : nullptr;
}

// Clears and refills the outline from the library. The selection is lost and its signal is
// blocked, so a caller must run selectionChanged afterwards, directly or through
// updateEnableState.
void NBWorkbenchTemplateVC::reload()
{
    const QSignalBlocker quiet(m_outline);
    m_outline->clear();
    if (!g_templateLibrary)
        return;
    for (const NBTemplateGroup &group : g_templateLibrary->pageTemplateGroups()) {
        auto *groupItem = new QTreeWidgetItem(m_outline, {group.name});
        // Without ItemIsSelectable a group's name cannot be selected by the user.
        groupItem->setFlags(Qt::ItemIsEnabled);
        for (size_t index = 0; index < group.templates.size(); ++index) {
            auto *item = new QTreeWidgetItem(groupItem, {group.templates[index].name()});
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // The index is a position in the library's vector. It goes stale once a template is
            // inserted or erased before it, until the next reload.
            item->setData(0, kIndexRole, qulonglong(index));
        }
    }
}

void NBWorkbenchTemplateVC::updateTemplates()
{
    reload();
    // Signals are live again here, so opening the first group is also recorded in the preferences.
    // selectRow needs that group open to reach the blank template.
    if (m_outline->topLevelItemCount() > 0)
        m_outline->topLevelItem(0)->setExpanded(true);
    selectionChanged();
}

// Finds the template through the item's group position and stored index. The result points into
// the library's vector, so it must not be used after that vector changes. The two output indexes
// are written only on success.
NBTemplate *NBWorkbenchTemplateVC::selectedTemplate(size_t *groupIndex, size_t *index) const
{
    const QList<QTreeWidgetItem *> selected = m_outline->selectedItems();
    QTreeWidgetItem *item = selected.isEmpty() ? nullptr : selected.front();
    if (!g_templateLibrary || !item || !item->parent())
        return nullptr;
    const auto group = size_t(m_outline->indexOfTopLevelItem(item->parent()));
    const auto position = size_t(item->data(0, kIndexRole).toULongLong());
    std::vector<NBTemplateGroup> &groups = g_templateLibrary->pageTemplateGroups();
    // The library may have shrunk since the outline was filled, so both positions are checked
    // against it as it is now.
    if (group >= groups.size() || position >= groups[group].templates.size())
        return nullptr;
    if (groupIndex)
        *groupIndex = group;
    if (index)
        *index = position;
    return &groups[group].templates[position];
}

// Gives -1 when nothing is selected, which is below kFirstTemplateRow and so counts as the blank
// template in apply.
int NBWorkbenchTemplateVC::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = m_outline->selectedItems();
    return selected.isEmpty() ? -1 : m_outline->rowOfItem(selected.front());
}

// Steps down from the first group with itemBelow, which skips the children of closed groups; row 1
// is the blank template only while the first group is open. A row that is a group's name or past
// the end leaves nothing selected.
void NBWorkbenchTemplateVC::selectRow(int row)
{
    m_outline->clearSelection();
    QTreeWidgetItem *item = m_outline->topLevelItemCount() > 0 ? m_outline->topLevelItem(0) : nullptr;
    for (int each = 0; item && each < row; ++each)
        item = m_outline->itemBelow(item);
    if (item && item->parent()) {
        item->setSelected(true);
        m_outline->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    }
}

void NBWorkbenchTemplateVC::selectionChanged()
{
    NBTemplate *selected = selectedTemplate();
    const NBNotebook *notebook = NotebookOf(shownPage());
    // A page without a notebook passes here; validateCommand refuses New Page and Set as Default
    // for it.
    m_pageTemplateSelected = selected && !(notebook && notebook->isLocked());
    // Stays null, and so clears the preview, for no selection and for the blank template.
    QImage image;
    if (selected && selectedRow() >= kFirstTemplateRow)
        image = g_templateLibrary->previewImage(*selected);
    m_preview->setImage(image);
    refreshCommands();
}

// Sets the lock flags first and calls selectionChanged last, because that revalidates the commands
// and New Template reads m_enableButtons.
void NBWorkbenchTemplateVC::updateEnableState(NBPage *page)
{
    if (!page)
        page = shownPage();
    const NBSection *section = SectionOf(page);
    const NBNotebook *notebook = NotebookOf(page);
    m_enableButtons = page && !(section && section->isLocked()) && !(notebook && notebook->isLocked());
    m_pageLocked = page && page->locked();
    selectionChanged();
}

bool NBWorkbenchTemplateVC::validateCommand(Command command) const
{
    NBPage *page = shownPage();
    const NBSection *section = SectionOf(page);
    const NBNotebook *notebook = NotebookOf(page);
    // A missing notebook counts as locked, so the commands that write to one are refused.
    const bool notebookLocked = !notebook || notebook->isLocked();
    switch (command) {
    case kApply:
        return page && !PageOrContainerLocked(*page);
    case kCreatePage:
        return m_pageTemplateSelected && section && !notebookLocked && !section->isLocked();
    case kSetDefault:
        return m_pageTemplateSelected && section && !notebookLocked;
    case kNewTemplate:
        // Uses the flag from the last updateEnableState, where the other page commands read the
        // locks now.
        return m_enableButtons;
    case kDelete: {
        const NBTemplate *selected = selectedTemplate();
        // Does not depend on the page. Domain 0 marks the application's own templates.
        return selected && selectedRow() != kBlankTemplateRow && selected->domain() != 0;
    }
    case kCommandCount:
        break;
    }
    return false;
}

void NBWorkbenchTemplateVC::refreshCommands()
{
    for (size_t index = 0; index < m_actions.size(); ++index)
        m_actions[index]->setEnabled(validateCommand(Command(index)));
}

void NBWorkbenchTemplateVC::apply()
{
    NBPage *page = shownPage();
    if (!validateCommand(kApply))
        return;
    // Apply works without a selection: rows -1 and 1 both give null, which is passed on as the
    // blank page, while row 2 and later give their template.
    NBTemplate *selected = selectedRow() >= kFirstTemplateRow ? selectedTemplate() : nullptr;
    if (selected)
        g_templateLibrary->noteRecentTemplate(*selected);
    if (g_templateLibrary)
        g_templateLibrary->applyTemplate(*page, selected);
}

void NBWorkbenchTemplateVC::createPage()
{
    NBTemplate *selected = selectedTemplate();
    if (!selected || !validateCommand(kCreatePage))
        return;
    g_templateLibrary->noteRecentTemplate(*selected);
    // validateCommand has already made sure that the page has a section, so the dereference holds.
    g_templateLibrary->makeNewPageFromTemplate(*SectionOf(shownPage()), *selected);
}

void NBWorkbenchTemplateVC::setDefault()
{
    NBTemplate *selected = selectedTemplate();
    if (!selected || !validateCommand(kSetDefault))
        return;
    NBPage *page = shownPage();
    NBSection *section = SectionOf(page);
    NBNotebook *notebook = NotebookOf(page);
    g_templateLibrary->noteRecentTemplate(*selected);
    // The undo step is registered while the section still has its old default template.
    notebook->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameDefaultTemplate, {section->guid()});
    section->setDefaultTemplateGuid(selected->guid());
    if (notebook->storage())
        notebook->storage()->saveElement(section->shared_from_this());
}

void NBWorkbenchTemplateVC::newTemplate()
{
    if (NBPage *page = shownPage(); page && g_templateLibrary && validateCommand(kNewTemplate))
        g_templateLibrary->createNewTemplate(*page);
}

// Checks the selection, deletes the template's page, then its entry in the group and in the recent
// list. The outline is rebuilt even after a refusal.
void NBWorkbenchTemplateVC::deleteTemplate()
{
    size_t groupIndex = 0;
    size_t index = 0;
    NBTemplate *selected = selectedTemplate(&groupIndex, &index);
    BW_ASSERT(selected, "Can't find template", return);
    NBTemplateGroup &group = g_templateLibrary->pageTemplateGroups()[groupIndex];
    // Copied before the erase, after which selected no longer points at this template.
    const QString guid = selected->guid();
    // A failed check returns from the lambda only, so the relisting below still runs.
    const bool deletable = [&] {
        BW_ASSERT(!(group.userTemplates && index == 0), "Trying to delete blank template", return false);
        BW_ASSERT(selected->domain() != 0, "Trying to delete template from app", return false);
        BW_ASSERT(g_templateLibrary->hasUserTemplatePage(guid), "Cen't delete template -- page not found",
                  return false);
        return true;
    }();
    if (deletable) {
        g_templateLibrary->deleteUserTemplatePage(guid);
        // Erasing index 1 of 4 moves templates 2 and 3 to 1 and 2, so the indexes kept in the
        // outline are wrong until updateTemplates.
        group.templates.erase(group.templates.begin() + ptrdiff_t(index));
        g_templateLibrary->forgetRecentTemplate(guid);
    }
    updateTemplates();
    // Comes after updateTemplates, which opens the first group that row 1 is counted in.
    selectRow(kBlankTemplateRow);
}
