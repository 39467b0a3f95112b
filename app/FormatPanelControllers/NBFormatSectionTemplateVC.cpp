/*
 * Shows the template groups as a two-level tree and writes the row chosen there to the section as
 * its default template. selectionChanged refills the tree and selects the stored template with
 * signals blocked; templateSelectionChanged takes the user's choice back to the section as an undo
 * step and saves it. Which groups stand open is kept in the preferences under the group's title,
 * apart from any section.
 */
#include "FormatPanelControllers/NBFormatSectionTemplateVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBUndo.h"
#include "Views/NBTemplateOutline.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

QWidget *NBFormatSectionTemplateVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_outline = new QTreeWidget(view);
    m_outline->setHeaderHidden(true);
    m_outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outline->setMinimumHeight(140);
    AddPanelRow(*grid, QString(), m_outline);
    FinishPanelView(*view, QStringLiteral("Default Template"));
    return view;
}

void NBFormatSectionTemplateVC::awakeFromNib()
{
    NBFormatModelVC::awakeFromNib();
    connect(m_outline, &QTreeWidget::itemSelectionChanged, this, &NBFormatSectionTemplateVC::templateSelectionChanged);
    const auto remember = [](QTreeWidgetItem *item, bool expanded) {
        NBPrefController::sharedInstance().setExpand(expanded, item->text(0));
    };
    connect(m_outline, &QTreeWidget::itemExpanded, this, [remember](QTreeWidgetItem *item) { remember(item, true); });
    connect(m_outline, &QTreeWidget::itemCollapsed, this, [remember](QTreeWidgetItem *item) { remember(item, false); });
}

// The last of equal templates wins, as where new pages are made.
QTreeWidgetItem *NBFormatSectionTemplateVC::itemOfTemplate(const QString &guid) const
{
    // An empty guid has to stop here, since a row without a stored guid also reads as an empty
    // string and would match.
    if (guid.isEmpty())
        return nullptr;
    for (int group = m_outline->topLevelItemCount() - 1; group >= 0; --group) {
        QTreeWidgetItem *groupItem = m_outline->topLevelItem(group);
        for (int child = groupItem->childCount() - 1; child >= 0; --child) {
            if (groupItem->child(child)->data(0, kTemplateGuidRole).toString() == guid)
                return groupItem->child(child);
        }
    }
    return nullptr;
}

void NBFormatSectionTemplateVC::selectionChanged(const platform::Notification *notice)
{
    const std::shared_ptr<NBSection> shown = section();
    if (!shown || isForeignNotice(notice) || shown->guid() == m_sectionGuid)
        return;
    m_sectionGuid = shown->guid();
    // Filling the tree and setting its current item would otherwise run templateSelectionChanged.
    // When the stored template is missing, the fallback to the first row would then overwrite the
    // section's guid just by being shown.
    const QSignalBlocker quiet(m_outline);
    NBPrefController &preferences = NBPrefController::sharedInstance();
    FillTemplateOutline(*m_outline, NBPrefController::templateGroups());
    // The stored flags are applied to the first fill of this panel only.
    if (!m_openedGroups) {
        m_openedGroups = true;
        ApplyTemplateOpenFlags(*m_outline, preferences.templateOpenFlags());
    }
    QTreeWidgetItem *found = itemOfTemplate(shown->defaultTemplateGuid().value_or(QString()));
    if (!found) {
        QTreeWidgetItem *first = m_outline->topLevelItemCount() ? m_outline->topLevelItem(0) : nullptr;
        found = first && first->childCount() ? first->child(0) : nullptr;
    }
    if (!found)
        return;
    found->parent()->setExpanded(true);
    // The expansion above is silent while signals are blocked, so the flag that itemExpanded would
    // have recorded is entered by hand.
    preferences.templateOpenFlags().insert(found->parent()->text(0), true);
    m_outline->setCurrentItem(found);
    m_outline->scrollToItem(found, QAbstractItemView::PositionAtCenter);
}

void NBFormatSectionTemplateVC::templateSelectionChanged()
{
    const std::shared_ptr<NBSection> shown = section();
    QTreeWidgetItem *item = m_outline->currentItem();
    // Group rows have no parent and are not templates, so selecting one changes nothing.
    if (!shown || !item || !item->parent())
        return;
    // The blank page is known by its place, first child of the first group, and is stored as an
    // empty guid whatever guid the row carries.
    const bool blank = m_outline->indexOfTopLevelItem(item->parent()) == 0 && item->parent()->indexOfChild(item) == 0;
    const QString chosen = blank ? QString() : item->data(0, kTemplateGuidRole).toString();
    // No stored guid and an empty one count as equal, so choosing the blank page for a section
    // without a template adds no undo step.
    if (chosen == shown->defaultTemplateGuid().value_or(QString()))
        return;
    recordNewStep(kUndoElement, kUndoNameDefaultTemplate, {shown->guid()});
    shown->setDefaultTemplateGuid(chosen);
    saveElement(shown);
}
