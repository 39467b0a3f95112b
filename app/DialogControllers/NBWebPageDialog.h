#pragma once

#include "DialogControllers/NBSheetDialog.h"

class QLineEdit;

// The sheet that asks for the address of a new web page note: typed, or an
// HTML file chosen. After OK, address() is the final address (relative below
// the home folder, "www." made a web address).
class NBWebPageDialog : public NBSheetDialog
{
    Q_OBJECT

public:
    using Finished = SheetFinished<NBWebPageDialog>;

    // Opens the sheet on the window; finished hears how it ended.
    static NBWebPageDialog *getWebPageLink(QWidget *window, const QObject *target, Finished finished,
                                           uint32_t context);

    NBWebPageDialog();

    QString address() const { return m_address; }
    void setAddress(const QString &address);
    QLineEdit *addressField() const { return m_addressField; }

    // Opens the file panel (HTML files only) on the sheet.
    void chooseFile();
    void fileChosen(const QString &path);
    void ok() override;

private:
    QLineEdit *m_addressField;
    QString m_address;
};
