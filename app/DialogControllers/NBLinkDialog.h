#pragma once

#include "DialogControllers/NBSheetDialog.h"

class QLabel;
class QLineEdit;

// The link sheet: a web, file or internal link with the name it shows. A
// link of the notebooks' own scheme is shown by its readable path and keeps
// its address; only its name may change. After OK, address() is the final
// link (relative below the home folder, "www." made a web address) and
// name() is never empty.
class NBLinkDialog : public NBSheetDialog
{
    Q_OBJECT

public:
    using Finished = SheetFinished<NBLinkDialog>;

    // Opens the sheet on the current window; finished hears how it ended.
    static NBLinkDialog *editLink(const QString &address, const QString &name, const QObject *target,
                                  Finished finished, uint32_t context);

    NBLinkDialog(const QString &address, const QString &name);

    QString address() const { return m_address; }
    // Shows the address; one of the own scheme is shown readable and locked.
    void setAddress(const QString &address);
    QString name() const { return m_name; }
    void setName(const QString &name);
    bool isFileLink() const { return m_fileLink; }
    bool isInternalLink() const { return m_internalLink; }

    QLineEdit *addressField() const { return m_addressField; }
    QLineEdit *nameField() const { return m_nameField; }

    // Opens the file panel on the sheet; fileChosen takes its answer.
    void chooseFile();
    // A chosen file or folder: its address, and its name without extension.
    void fileChosen(const QString &path);
    void ok() override;

protected:
    NBLinkDialog(const QString &address, const QString &name, const QString &helpKey, const QString &helpName);
    // The typed address changed: OK needs one.
    void controlTextDidChange();

    QLabel *m_addressLabel;
    QLabel *m_exampleField;
    QPushButton *m_fileButton;
    QString m_address;
    QString m_name;

private:
    QLineEdit *m_nameField;
    QLineEdit *m_addressField;
    QString m_originalAddress;
    bool m_internalLink = false;
    bool m_fileLink = false;
};

// The same sheet for a link to one e-mail message by its message
// identifier: it shows the bare identifier and answers the link as
// "message://%3c" identifier "%3e" (none when empty), named "Message"
// unless named.
class NBEmailLinkDialog : public NBLinkDialog
{
    Q_OBJECT

public:
    static NBEmailLinkDialog *editLink(const QString &address, const QString &name, const QObject *target,
                                       Finished finished, uint32_t context);

    NBEmailLinkDialog(const QString &address, const QString &name);

    void ok() override;
};
