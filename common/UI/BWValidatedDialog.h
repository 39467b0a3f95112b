#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QValidator;

// The base of dialogs whose fields take numbers and lengths through
// formatters (validators): when the user leaves such a field (another field,
// Return or Enter) with text its formatter refuses, the dialog explains the
// allowed range in the alert "Invalid value." and puts the user back into the
// field.
class BWValidatedDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BWValidatedDialog(QWidget *parent = nullptr);

    // Makes the dialog check the field when the user leaves it.
    void watchField(QLineEdit *field);

    // Whether editing may end: a field without a formatter always, any other
    // when its formatter accepts the text.
    bool textShouldEndEditing(const QLineEdit *control) const;
    // A field's text was refused: complains, and lets editing end (the
    // complaint puts the focus back).
    bool didFailToFormatString(QLineEdit *control, const QString &string);
    // An error from committing the dialog's values: when the focus is in a
    // field with a formatter (or inside one), a complaint about its text;
    // otherwise the error is shown as it is. False: nothing was recovered.
    bool presentError(const QString &error);
    // Shows the alert about the refused text, naming the formatter's limits,
    // and puts the focus back into the control. Ignored while a complaint is
    // already being shown.
    void complain(const QString &text, QLineEdit *control, const QValidator *formatter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void complainLater(QLineEdit *field);

    bool m_complaining = false;
    bool m_complaintPending = false;
};
