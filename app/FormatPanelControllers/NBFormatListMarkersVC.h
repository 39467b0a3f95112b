#pragma once

#include "FormatPanelControllers/NBFormatTextBaseVC.h"

#include <QVariantMap>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QStackedWidget;
class QTableWidget;
class QToolButton;

// The marker levels of the list at the selection: one row a level, each a
// bullet, a check box or a number with its prefix, suffix and format.
// A list keeps 1 to 9 levels.
class NBFormatListMarkersVC : public NBFormatTextBaseVC
{
    Q_OBJECT

public:
    // The segments of the level control.
    enum ListSegment { kAddLevel = 0, kDeleteLevel = 1 };
    // The marker kinds, which are also the pages of the options view (page
    // 0 shows nothing).
    enum MarkerType { kNoMarkerType = 0, kBulletType = 1, kCheckboxType = 2, kNumberType = 3 };

    using NBFormatTextBaseVC::NBFormatTextBaseVC;

    void selectionChanged(const platform::Notification *notice) override;
    void domainChanged(const platform::Notification *notice) override;
    // Shows the list's levels anew and selects the first.
    void selectFirstMarker();
    // Adds a level after the selected one (after the last when none is
    // selected) or deletes the selected one, and selects the level that
    // takes its place.
    void editList(int segment);
    // The selected level takes the kind the type buttons show.
    void setType();
    void setFormat();
    // The selected level becomes a bullet of the pop-up's item.
    void setBullet(int item);

    QTableWidget *markerTable() const { return m_markerTable; }
    QToolButton *addButton() const { return m_addButton; }
    QToolButton *deleteButton() const { return m_deleteButton; }
    QButtonGroup *typeMatrix() const { return m_typeMatrix; }
    QStackedWidget *optionsView() const { return m_optionsView; }
    QComboBox *formatButton() const { return m_formatButton; }
    QComboBox *bulletButton() const { return m_bulletButton; }
    QLineEdit *prefixField() const { return m_prefixField; }
    QLineEdit *suffixField() const { return m_suffixField; }
    QLineEdit *bulletField() const { return m_bulletField; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    enum class Typed { Prefix, Suffix, Bullet };

    QVariantList markers() const;
    int selectedRow() const;
    void reloadTable();
    void selectRow(int row);
    // Shows the details of the row (none: -1).
    void showDetails(int row);
    void enableMarkerDetail(bool enable);
    void enableSegments(int levels);
    // The selected level changes to the kind and parts given, and its row
    // shows them.
    void changeMarker(int row, int32_t type, const QString &prefix, const QString &suffix, int32_t format);
    void textTyped(Typed field);

    QTableWidget *m_markerTable = nullptr;
    QToolButton *m_addButton = nullptr;
    QToolButton *m_deleteButton = nullptr;
    QButtonGroup *m_typeMatrix = nullptr;
    QStackedWidget *m_optionsView = nullptr;
    QComboBox *m_formatButton = nullptr;
    QComboBox *m_bulletButton = nullptr;
    QLineEdit *m_prefixField = nullptr;
    QLineEdit *m_suffixField = nullptr;
    QLineEdit *m_bulletField = nullptr;
};

// What a level's row shows for a marker dictionary: the bullet, a ticked
// box, or the prefix, the number 1 in the level's format and the suffix.
QString MarkerCellText(const QVariantMap &marker);
