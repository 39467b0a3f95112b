#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

class QTreeWidget;
class QTreeWidgetItem;

// The page template that new pages of the section of the page shown take.
// The first template of the first group, the blank page, means none.
class NBFormatSectionTemplateVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;

    // Shows the section's template selected; one that no longer exists shows
    // the blank page.
    void selectionChanged(const platform::Notification *notice) override;
    void templateSelectionChanged();

    QTreeWidget *outline() const { return m_outline; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    QTreeWidgetItem *itemOfTemplate(const QString &guid) const;

    QString m_sectionGuid;
    bool m_openedGroups = false;
    QTreeWidget *m_outline = nullptr;
};
