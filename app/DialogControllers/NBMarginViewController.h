#pragma once

#include "BWValidatedDialog.h"
#include "Model/NBPageLayout.h"
#include "bwMeasure.h"

class BWMeasureFormatter;
class QLineEdit;

// The four print margins, shown with the system's page-layout panel. They
// are taken from the preferences and written back only when the dialog ends
// with OK (storeMargins); a margin is at most three inches, and margins that
// leave no room to print on the paper are refused. A change of the
// measurement unit shows the margins again in the new unit.
class NBMarginViewController : public BWValidatedDialog
{
    Q_OBJECT

public:
    // The largest margin: three inches.
    static constexpr measure kLargestMargin = 2743200;

    // The margins of the preferences, for the paper given.
    explicit NBMarginViewController(const NBPrintInfo &paper, QWidget *parent = nullptr);
    ~NBMarginViewController() override;

    measure top() const { return m_top; }
    void setTop(measure margin);
    measure bottom() const { return m_bottom; }
    void setBottom(measure margin);
    measure left() const { return m_left; }
    void setLeft(measure margin);
    measure right() const { return m_right; }
    void setRight(measure margin);

    // Writes the four margins to the preferences.
    void storeMargins() const;
    // The fields show the margins in the new unit; the margins stay.
    void unitsChanged();
    static QString title() { return QStringLiteral("Margins"); }

    // OK: ends the dialog only when every field holds a margin and the
    // margins leave room to print.
    void accept() override;

private:
    QLineEdit *addField(const QString &label, const char *name, void (NBMarginViewController::*set)(measure));
    void show(QLineEdit *field, measure margin);

    NBPrintInfo m_paper;
    BWMeasureFormatter *m_formatter;
    measure m_top = 0;
    measure m_bottom = 0;
    measure m_left = 0;
    measure m_right = 0;
    QLineEdit *m_topField = nullptr;
    QLineEdit *m_bottomField = nullptr;
    QLineEdit *m_leftField = nullptr;
    QLineEdit *m_rightField = nullptr;
};
