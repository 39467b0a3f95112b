#pragma once

#include "FormatPanelControllers/NBFormatTextBaseVC.h"

class NBColorWell;
class QButtonGroup;

// The colour of the selected cells, and which cells a colour reaches (the
// application mode, which the document keeps and the process remembers for
// every new panel).
class NBFormatTableCellVC : public NBFormatTextBaseVC
{
    Q_OBJECT

public:
    using NBFormatTextBaseVC::NBFormatTextBaseVC;

    void selectionChanged(const platform::Notification *notice) override;
    void setColorApplication(int mode);

    NBColorWell *backgroundColorSwatch() const { return m_backgroundColorSwatch; }
    QButtonGroup *applyOption() const { return m_applyOption; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    NBColorWell *m_backgroundColorSwatch = nullptr;
    QButtonGroup *m_applyOption = nullptr;
};

// The table's border: shown or not, its line colour and its background.
class NBFormatTableBorderVC : public NBFormatTextBaseVC
{
    Q_OBJECT

public:
    using NBFormatTextBaseVC::NBFormatTextBaseVC;

    void selectionChanged(const platform::Notification *notice) override;
    void setShowBorder();

    NBColorWell *borderColorSwatch() const { return m_borderColorSwatch; }
    NBColorWell *backgroundColorSwatch() const { return m_backgroundColorSwatch; }
    QCheckBox *showBorderButton() const { return m_showBorderButton; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    void applyBorder(const QString &key, const QVariant &value);

    NBColorWell *m_borderColorSwatch = nullptr;
    NBColorWell *m_backgroundColorSwatch = nullptr;
    QCheckBox *m_showBorderButton = nullptr;
};
