#pragma once

#include "FormatPanelControllers/NBFormatTextBaseVC.h"

#include <QVariantList>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QToolButton;

// The tab stops of the selected paragraphs: a table of their types and
// positions (grey where not every paragraph has the stop), buttons to add a
// stop, delete the selected one or all, and the selected stop's type, leader
// and position.
class NBFormatParaTabsVC : public NBFormatTextBaseVC
{
    Q_OBJECT

public:
    enum ListSegment { kAddTab = 0, kDeleteTab = 1, kDeleteAllTabs = 2 };

    using NBFormatTextBaseVC::NBFormatTextBaseVC;

    void selectionChanged(const platform::Notification *notice) override;
    void unitsChanged(const platform::Notification &notice) override;
    void editList(ListSegment segment);
    // The selected stop takes the type, leader and position shown.
    void setTab();
    // Reloads the table and selects its first stop.
    void selectFirstTab();

    QTableWidget *tabTable() const { return m_tabTable; }
    QLineEdit *positionField() const { return m_positionField; }
    QButtonGroup *typeMatrix() const { return m_typeMatrix; }
    QComboBox *leaderButton() const { return m_leaderButton; }
    QToolButton *listSegment(ListSegment segment) const { return m_listControl[segment]; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    void reloadTable();
    void selectRow(int row);
    void showSelectedTab();
    void enableTabDetail(bool enable);
    void announceTabChange();
    int selectedRow() const;

    QTableWidget *m_tabTable = nullptr;
    QToolButton *m_listControl[3] = {};
    QLineEdit *m_positionField = nullptr;
    QButtonGroup *m_typeMatrix = nullptr;
    QComboBox *m_leaderButton = nullptr;
    QVariantList m_tabs;
    bool m_localChange = false;
};

// Where a new stop goes among the stops (sorted positions) after the
// selected row (none: -1): half-way to the next stop when there is room,
// else after the last at the same spacing again (the default tab width
// after a single stop); 3 inches when none is selected. The row becomes
// the new stop's.
measure NewTabPosition(const QVariantList &tabs, int *row, measure defaultTabWidth);
