#pragma once

#include "FormatPanelControllers/NBFormatTextBaseVC.h"

class NBSlider;
class QCheckBox;
class QLineEdit;

// The layout of the list at the selection: its indent and two options.
class NBFormatListLayoutVC : public NBFormatTextBaseVC
{
    Q_OBJECT

public:
    using NBFormatTextBaseVC::NBFormatTextBaseVC;

    void selectionChanged(const platform::Notification *notice) override;
    void unitsChanged(const platform::Notification &notice) override;
    // An indent given in the field or on the slider; the rulers redraw.
    void setIndent(QWidget *sender);
    void setFlush();
    void setShowAll();

    QLineEdit *indentField() const { return m_indentField; }
    NBSlider *indentSlider() const { return m_indentSlider; }
    QCheckBox *flushButton() const { return m_flushButton; }
    QCheckBox *showAllButton() const { return m_showAllButton; }

protected:
    QWidget *loadView() override;

private:
    void applyFlag(QCheckBox *box, const QString &key);

    QLineEdit *m_indentField = nullptr;
    NBSlider *m_indentSlider = nullptr;
    QCheckBox *m_flushButton = nullptr;
    QCheckBox *m_showAllButton = nullptr;
};
