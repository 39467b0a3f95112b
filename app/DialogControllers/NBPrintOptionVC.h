#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class NBPrefController;
class QButtonGroup;
class QCheckBox;
class QLabel;

// The print options shown with the system's print panel: what to print (the
// current page, its section or the whole notebook), whether the page is
// scaled down to one sheet, and whether the page footer is printed. Every
// choice goes into the preferences at once, so that the next print starts
// with the last choices; a section or the notebook is never scaled.
class NBPrintOptionVC : public QDialog
{
    Q_OBJECT

public:
    // The choices of the preferences.
    explicit NBPrintOptionVC(QWidget *parent = nullptr);

    int32_t printScope() const { return m_printScope; }
    void setPrintScope(int32_t scope);
    bool scaleToFit() const { return m_scaleToFit; }
    void setScaleToFit(bool scale);
    bool pageFooter() const { return m_pageFooter; }
    void setPageFooter(bool footer);

    // The dialog's title: the application's name.
    static QString title();
    // The choices summed up, each a name and a description.
    std::vector<std::pair<QString, QString>> localizedSummaryItems() const;

Q_SIGNALS:
    // A choice changed, and with it the summary.
    void summaryChanged();

private:
    // The controls and the summary show the choices.
    void showChoices();

    NBPrefController &m_preferences;
    int32_t m_printScope = 0;
    bool m_scaleToFit = false;
    bool m_pageFooter = false;
    QButtonGroup *m_scopes;
    QCheckBox *m_scaleBox;
    QCheckBox *m_footerBox;
    QLabel *m_summary;
};
