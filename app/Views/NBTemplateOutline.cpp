/*
 * Builds the two-level outline and restores which groups are open. Filling discards the old rows
 * and their expansion, so ApplyTemplateOpenFlags belongs after FillTemplateOutline.
 */
#include "Views/NBTemplateOutline.h"

#include <QSignalBlocker>
#include <QTreeWidget>

void FillTemplateOutline(QTreeWidget &outline, std::vector<NBTemplateGroup> groups)
{
    // Keeps the widget's listeners from taking the rebuilding for the user's own selection
    // changes.
    const QSignalBlocker quiet(outline);
    outline.clear();
    for (NBTemplateGroup &group : groups) {
        auto *groupItem = new QTreeWidgetItem(&outline, {group.name});
        // Leaving out Qt::ItemIsSelectable is what keeps a group from being chosen.
        groupItem->setFlags(Qt::ItemIsEnabled);
        for (NBTemplate &pageTemplate : group.templates) {
            auto *item = new QTreeWidgetItem(groupItem, {pageTemplate.name()});
            item->setData(0, kTemplateDomainRole, pageTemplate.domain());
            item->setData(0, kTemplateGuidRole, pageTemplate.guid());
        }
    }
}

void ApplyTemplateOpenFlags(QTreeWidget &outline, const QVariantMap &openFlags)
{
    const QSignalBlocker quiet(outline);
    for (int group = 0; group < outline.topLevelItemCount(); ++group) {
        QTreeWidgetItem *item = outline.topLevelItem(group);
        // Flags are looked up by the group's displayed name; a group without an entry is closed.
        item->setExpanded(openFlags.value(item->text(0)).toBool());
    }
}
