/*
 * Keeps four print margins and a text field for each in step. A setter stores its margin and
 * rewrites its field, and a field whose editing ends sends its parsed text back through the same
 * setter. The margins start from the preferences and stay in the dialog until storeMargins() is
 * called, which accept() does not do itself. One formatter validates, parses and writes the text
 * of the four fields, so they share one range and one unit.
 */
#include "DialogControllers/NBMarginViewController.h"

#include "BWAlertService.h"
#include "BWMeasureFormatter.h"
#include "Controllers/NBPrefController.h"
#include "NotificationCenter.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

NBMarginViewController::NBMarginViewController(const NBPrintInfo &paper, QWidget *parent)
    : BWValidatedDialog(parent), m_paper(paper), m_formatter(new BWMeasureFormatter(this))
{
    setWindowTitle(title());
    setObjectName(QStringLiteral("Margins"));
    m_formatter->setMinimum(0);
    m_formatter->setMaximum(kLargestMargin);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    const NBPrefController &preferences = NBPrefController::sharedInstance();
    // The fields must exist before the setters below run: show() skips a null field, so a margin
    // set earlier would be held but not displayed.
    m_topField = addField(QStringLiteral("Top:"), "top", &NBMarginViewController::setTop);
    m_bottomField = addField(QStringLiteral("Bottom:"), "bottom", &NBMarginViewController::setBottom);
    m_leftField = addField(QStringLiteral("Left:"), "left", &NBMarginViewController::setLeft);
    m_rightField = addField(QStringLiteral("Right:"), "right", &NBMarginViewController::setRight);
    for (QLineEdit *field : {m_topField, m_bottomField, m_leftField, m_rightField})
        form->addRow(field->accessibleName(), field);
    setLeft(preferences.marginLeft());
    setRight(preferences.marginRight());
    setTop(preferences.marginTop());
    setBottom(preferences.marginBottom());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &NBMarginViewController::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    platform::Center().addObserver(this, QStringLiteral("lmb.unitChange"), nullptr,
                                   [this](const auto &) { unitsChanged(); });
}

NBMarginViewController::~NBMarginViewController()
{
    // The observer's callback captures this dialog's pointer, so it must not outlive the dialog.
    platform::Center().removeObserver(this);
}

QLineEdit *NBMarginViewController::addField(const QString &label, const char *name,
                                            void (NBMarginViewController::*set)(measure))
{
    auto *field = new QLineEdit;
    field->setObjectName(QString::fromLatin1(name));
    field->setAccessibleName(label);
    field->setValidator(m_formatter);
    watchField(field);
    connect(field, &QLineEdit::editingFinished, this, [this, field, set] {
        QVariant value;
        // Text the formatter cannot parse leaves the margin at its last value.
        if (m_formatter->getObjectValue(&value, field->text(), nullptr))
            (this->*set)(value.value<measure>());
    });
    return field;
}

void NBMarginViewController::show(QLineEdit *field, measure margin)
{
    if (!field)
        return;
    // Without the blocker, setText() would emit textChanged for text the dialog writes itself.
    const QSignalBlocker quiet(field);
    field->setText(m_formatter->stringForObjectValue(QVariant::fromValue(margin)).value_or(QString()));
}

void NBMarginViewController::setTop(measure margin)
{
    m_top = margin;
    show(m_topField, margin);
}

void NBMarginViewController::setBottom(measure margin)
{
    m_bottom = margin;
    show(m_bottomField, margin);
}

void NBMarginViewController::setLeft(measure margin)
{
    m_left = margin;
    show(m_leftField, margin);
}

void NBMarginViewController::setRight(measure margin)
{
    m_right = margin;
    show(m_rightField, margin);
}

void NBMarginViewController::storeMargins() const
{
    NBPrefController &preferences = NBPrefController::sharedInstance();
    preferences.setMarginLeft(m_left);
    preferences.setMarginRight(m_right);
    preferences.setMarginTop(m_top);
    preferences.setMarginBottom(m_bottom);
}

// Text typed but not yet committed is overwritten here by the margin last set.
void NBMarginViewController::unitsChanged()
{
    // Each margin is set anew, so that its field writes it in the new unit.
    setTop(m_top);
    setBottom(m_bottom);
    setLeft(m_left);
    setRight(m_right);
}

void NBMarginViewController::accept()
{
    for (QLineEdit *field : {m_topField, m_bottomField, m_leftField, m_rightField}) {
        if (!textShouldEndEditing(field)) {
            complain(field->text(), field, m_formatter);
            return;
        }
        // Emitted by hand so that text still being edited reaches its margin through addField()'s
        // handler before the room is measured. The check above has to come first, because a direct
        // emit bypasses the line edit's own validator test.
        Q_EMIT field->editingFinished();
    }
    // The margins are tried on a local copy of the print preferences, so a refusal leaves the
    // stored ones as they were.
    NBPrintPreferences margins = CurrentPrintPreferences();
    margins.marginLeft = m_left;
    margins.marginRight = m_right;
    margins.marginTop = m_top;
    margins.marginBottom = m_bottom;
    const QSizeF printable = PageSizeForPrint(m_paper, margins);
    // Margins within the limit can still be too large together: left and right may take 3 inches
    // each, 6 in all, which is more than a narrow sheet has. A width or height of exactly zero is
    // refused too.
    if (!(printable.width() > 0 && printable.height() > 0)) {
        GiveAlert(QStringLiteral("The margins leave no room to print."),
                  QStringLiteral("On this paper the margins leave no width or height to print on. Make them "
                                 "smaller."));
        return;
    }
    BWValidatedDialog::accept();
}
