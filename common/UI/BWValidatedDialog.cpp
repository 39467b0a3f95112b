#include "BWValidatedDialog.h"

#include "BWAlert.h"
#include "BWMeasureFormatter.h"
#include "BWNumberFormatter.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <optional>

namespace {

struct AllowedRange
{
    std::optional<QString> minimum;
    std::optional<QString> maximum;
};

// The limits as the formatter writes them; none for a formatter without.
AllowedRange RangeOf(const QValidator *formatter)
{
    if (const auto *measure = qobject_cast<const BWMeasureFormatter *>(formatter))
        return {measure->minimumString(), measure->maximumString()};
    AllowedRange range;
    if (const auto *number = qobject_cast<const BWNumberFormatter *>(formatter)) {
        if (number->minimum())
            range.minimum = number->stringForObjectValue(*number->minimum());
        if (number->maximum())
            range.maximum = number->stringForObjectValue(*number->maximum());
    }
    return range;
}

QString ComplaintText(const QString &text, const AllowedRange &range)
{
    const QString start = QStringLiteral("The number you entered, \"%1\", is not a valid value for this field.").arg(text);
    // Both limits are named or neither: a range with one open end has no
    // sentence that would read right.
    if (!range.minimum || !range.maximum)
        return start;
    return start +
           QStringLiteral(" It may contain non-numeric characters or be out of range.\n\n"
                          "The allowed values for this field range from %1 to %2.")
               .arg(*range.minimum, *range.maximum);
}

bool Accepts(const QValidator *formatter, const QString &text)
{
    QString checked = text;
    int position = 0;
    return formatter->validate(checked, position) == QValidator::Acceptable;
}

} // namespace

BWValidatedDialog::BWValidatedDialog(QWidget *parent) : QDialog(parent) {}

void BWValidatedDialog::watchField(QLineEdit *field)
{
    field->installEventFilter(this);
}

bool BWValidatedDialog::textShouldEndEditing(const QLineEdit *control) const
{
    const QValidator *formatter = control->validator();
    return !formatter || Accepts(formatter, control->text());
}

bool BWValidatedDialog::didFailToFormatString(QLineEdit *control, const QString &string)
{
    complain(string, control, control->validator());
    return true;
}

bool BWValidatedDialog::presentError(const QString &error)
{
    if (m_complaining)
        return false;
    for (QWidget *view = focusWidget(); view && view != this; view = view->parentWidget()) {
        auto *field = qobject_cast<QLineEdit *>(view);
        if (!field)
            continue;
        if (field->validator()) {
            complain(field->text(), field, field->validator());
            return false;
        }
        break;
    }
    BWAlert::sharedInstance().giveAlertMessage(error, QString());
    return false;
}

void BWValidatedDialog::complain(const QString &text, QLineEdit *control, const QValidator *formatter)
{
    if (m_complaining)
        return;
    m_complaining = true;
    const QPointer<QLineEdit> field = control;
    BWAlert::sharedInstance().giveAlertMessage(QStringLiteral("Invalid value."), ComplaintText(text, RangeOf(formatter)));
    raise();
    activateWindow();
    if (field)
        field->setFocus(Qt::OtherFocusReason);
    m_complaining = false;
}

bool BWValidatedDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field || m_complaining)
        return false;
    if (event->type() == QEvent::FocusOut) {
        // Another window or a menu taking the keyboard does not end the edit.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !textShouldEndEditing(field))
            complainLater(field);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !textShouldEndEditing(field)) {
            complainLater(field);
            return true;
        }
    }
    return false;
}

// The complaint runs an alert: not in the middle of the focus change or key
// press that found the text, but right after it.
void BWValidatedDialog::complainLater(QLineEdit *field)
{
    if (m_complaintPending)
        return;
    m_complaintPending = true;
    QMetaObject::invokeMethod(
        this,
        [this, field = QPointer<QLineEdit>(field), text = field->text()] {
            m_complaintPending = false;
            if (field)
                didFailToFormatString(field, text);
        },
        Qt::QueuedConnection);
}
