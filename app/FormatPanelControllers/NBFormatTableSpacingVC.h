#pragma once

#include "FormatPanelControllers/NBFormatTextBaseVC.h"

#include <vector>

class NBSlider;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLineEdit;

// A table panel of measures, each a field beside a slider of points, applied
// to the table at the selection under its key.
class NBFormatTablePairsVC : public NBFormatTextBaseVC
{
    Q_OBJECT

public:
    struct PairRow
    {
        const char *key;
        const char *title;
        int sliderMinimum;  // points
        int sliderMaximum;
        bool fieldLimitedBySlider;
    };

    NBFormatTablePairsVC(const QString &nibName, std::shared_ptr<NBPage> page, NBLumaretDocument *document,
                         std::vector<PairRow> rows);

    void unitsChanged(const platform::Notification &notice) override;
    // A value given in the field or slider of the row of the key.
    void setMeasureFromControl(const QString &key, QWidget *sender);
    QLineEdit *field(const QString &key) const;
    NBSlider *slider(const QString &key) const;

protected:
    struct Pair
    {
        PairRow row;
        QLineEdit *field = nullptr;
        NBSlider *slider = nullptr;
    };
    // Lays out the rows in the grid; the panel's other controls follow.
    QGridLayout *loadPairs(QWidget *view);
    void awakeFromNib() override;
    // The table properties of the selection; none when it is in no table.
    std::optional<QVariantMap> showPairs(const platform::Notification *notice);
    // The value stored for the one given; the base stores it as it is.
    virtual measure storedValue(const Pair &, measure value) { return value; }
    virtual void didApply(const Pair &) {}
    Pair *pairOf(const QString &key);
    static void show(const Pair &pair, measure value);

    std::vector<Pair> m_pairs;
};

// The table's indents, its row height and the space before and after it.
// Indents that leave less than half an inch for text are reset and reported.
class NBFormatTableSpacingVC : public NBFormatTablePairsVC
{
    Q_OBJECT

public:
    NBFormatTableSpacingVC(const QString &nibName, std::shared_ptr<NBPage> page, NBLumaretDocument *document);

    void selectionChanged(const platform::Notification *notice) override;
    void setHeightMode(int mode);
    // The queued check that the indents leave room for text.
    void enforceLimits(const QString &key);
    QButtonGroup *rowHeightOption() const { return m_rowHeightOption; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;
    measure storedValue(const Pair &pair, measure value) override;
    void didApply(const Pair &pair) override;

private:
    QButtonGroup *m_rowHeightOption = nullptr;
};

// The padding of the table's cells, and whether it applies between cells only.
class NBFormatTableCellSpacingVC : public NBFormatTablePairsVC
{
    Q_OBJECT

public:
    NBFormatTableCellSpacingVC(const QString &nibName, std::shared_ptr<NBPage> page, NBLumaretDocument *document);

    void selectionChanged(const platform::Notification *notice) override;
    QCheckBox *interiorButton() const { return m_interiorButton; }

protected:
    QWidget *loadView() override;

private:
    void setInterior();

    QCheckBox *m_interiorButton = nullptr;
};
