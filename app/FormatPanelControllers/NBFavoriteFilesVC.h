#pragma once

#include "FormatPanelControllers/NBFormatBaseVC.h"

class QListWidget;
class QPushButton;

// The favourite notebooks of the workbench's favourites pane: the user adds
// the notebook of the window, removes a favourite or opens it (also with a
// double click). The list is the application's; it follows every window's
// changes through "hfquilo.favorites".
class NBFavoriteFilesVC : public NBFormatBaseVC
{
    Q_OBJECT

public:
    enum Segment { kAdd = 0, kRemove = 1, kOpen = 2 };

    using NBFormatBaseVC::NBFormatBaseVC;

    // The pane follows no selection.
    void selectionChanged(const platform::Notification *) override {}
    void domainChanged(const platform::Notification *notice) override;
    void editFile(Segment segment);
    void updateList();

    QListWidget *fileTable() const { return m_fileTable; }
    QPushButton *segmentButton(Segment segment) const;

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    void updateSegments();

    QListWidget *m_fileTable = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_openButton = nullptr;
};
