#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class QDialogButtonBox;
class QPointF;
class QPushButton;

// A point of the page as a sheet's context: x in the low 16 bits, y in the
// high 16, each a signed 16-bit number.
uint32_t PackSheetPoint(const QPointF &point);
QPointF UnpackSheetPoint(uint32_t context);

// How an asker hears a sheet end: the dialog to read the results from, the
// success flag and the context it gave.
template <class Dialog>
using SheetFinished = std::function<void(Dialog &dialog, bool success, uint32_t context)>;

/*
 * The dialogs that ask for a value in a sheet on a notebook window and hand
 * the answer to whoever asked (the link, e-mail link, web page, table and
 * date dialogs). Each use makes a new dialog; it runs window-modal on its
 * host window (the application's current window unless said otherwise).
 * OK ends it with success, Cancel or Escape without; either way the asker
 * hears exactly once, after the sheet has closed, with the success flag and
 * the context it gave (commands pass a point of the page, x in the low 16
 * bits and y in the high 16). It reads the dialog's results then; the
 * dialog goes after the current event. An asker that went away meanwhile
 * hears nothing.
 */
class NBSheetDialog : public QDialog
{
    Q_OBJECT

public:
    // The window the sheets go on when nothing else is said: the frontmost
    // notebook window, else the scratchpad's.
    static QWidget *currentHostWindow();

    // The window the sheet runs on (null: none, then it runs on its own).
    QWidget *hostWindow() const { return m_hostWindow; }
    QPushButton *okButton() const;

    // The buttons' actions: OK checks and ends with success (a dialog may
    // refuse), Cancel ends without.
    virtual void ok() { accept(); }
    void cancel() { reject(); }

protected:
    // The help button shows the help topic of the key, titled by the name.
    NBSheetDialog(const QString &helpKey, const QString &helpName);

    // Shows the dialog on the host window; finished runs once when it ends,
    // unless a target was given and is gone by then.
    void runSheet(QWidget *host, const QObject *target, std::function<void(bool success)> finished);
    // The same, handing finished this dialog as its own kind and the context.
    template <class Dialog>
    void runSheet(QWidget *host, const QObject *target, SheetFinished<Dialog> finished, uint32_t context)
    {
        Dialog *dialog = static_cast<Dialog *>(this);
        runSheet(host, target, [dialog, finished = std::move(finished), context](bool success) {
            finished(*dialog, success, context);
        });
    }
    // The row of Help, Cancel and OK for the dialog's layout.
    QDialogButtonBox *buttonBox() const { return m_buttons; }

private:
    QString m_helpKey;
    QString m_helpName;
    QDialogButtonBox *m_buttons = nullptr;
    QPointer<QWidget> m_hostWindow;
};
