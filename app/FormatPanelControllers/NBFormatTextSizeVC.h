#pragma once

#include "FormatPanelControllers/NBFormatTextBaseVC.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

// The spacing of the selected characters, their baseline offset and whether
// their lines ignore the font's leading.
class NBFormatTextSizeVC : public NBFormatTextBaseVC
{
    Q_OBJECT

public:
    using NBFormatTextBaseVC::NBFormatTextBaseVC;

    void selectionChanged(const platform::Notification *notice) override;
    void unitsChanged(const platform::Notification &notice) override;
    // The sender is the field or its stepper.
    void setExpand(QWidget *sender);
    void setSubscript(QWidget *sender);
    void toggleLeading();

    QLineEdit *expandField() const { return m_expand.field; }
    QSpinBox *expandStepper() const { return m_expand.stepper; }
    QLineEdit *subscriptField() const { return m_subscript.field; }
    QCheckBox *ignoreLeadingButton() const { return m_ignoreLeadingButton; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    struct Pair
    {
        const char *key;
        QLineEdit *field;
        QSpinBox *stepper;
    };
    void applyPair(const Pair &pair, QWidget *sender);
    static void showPair(const Pair &pair, measure value);

    Pair m_expand{"expand", nullptr, nullptr};
    Pair m_subscript{"subscript", nullptr, nullptr};
    QCheckBox *m_ignoreLeadingButton = nullptr;
};
