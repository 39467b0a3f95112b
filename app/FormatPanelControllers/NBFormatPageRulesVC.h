#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

class QButtonGroup;

// The page's rule lines or grid: one choice of nine, each button's id the
// page's rule kind.
class NBFormatPageRulesVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;

    // Shows a page once: the rules change only here or through the window's
    // menu, whose notice selects the kind again.
    void selectionChanged(const platform::Notification *notice) override;
    void changeRule();

    QButtonGroup *ruleOptions() const { return m_ruleOptions; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    void showRule();

    QString m_pageGuid;
    uint32_t m_ruleUndoID = kStartUndoID;
    QButtonGroup *m_ruleOptions = nullptr;
};
