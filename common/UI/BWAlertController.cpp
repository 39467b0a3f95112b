#include "BWAlertController.h"

#include "bwCharacters.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

BWAlertController::BWAlertController(const QString &message, const QString &moreInfo,
                                     const QStringList &buttonStrings, bool *suppressFutureAlerts,
                                     QWidget *parent)
    : QDialog(parent), m_suppressPtr(suppressFutureAlerts), m_message(message), m_moreInfo(moreInfo),
      m_buttonStrings(buttonStrings)
{
    buildWindow();
    fitToTexts();
}

BWAlertController::~BWAlertController() = default;

std::optional<int32_t> BWAlertController::runModal()
{
    m_answer.reset();
    exec();
    return m_answer;
}

void BWAlertController::beginSheetModalForWindow(QWidget *window,
                                                 std::function<void(int32_t)> completionHandler)
{
    m_hostWindow = window;
    setParent(window, windowFlags());
    connect(this, &QDialog::finished, this, [this, handler = std::move(completionHandler)] {
        handler(m_answer.value_or(answerOfFailedRun(m_buttonStrings.size())));
    });
    open();
}

void BWAlertController::closeAlert(QPushButton *button)
{
    m_answer = tagOf(button);
    if (m_suppressPtr)
        *m_suppressPtr = m_suppressionButton->isChecked();
    done(*m_answer);
}

void BWAlertController::reject()
{
    closeAlert(m_button2);
}

void BWAlertController::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

namespace {

// The character a key event types, also when Ctrl turns its text into a
// control character: then the key's own character (Latin-1 keys only).
char16_t TypedCharacter(const QKeyEvent *event)
{
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F)
        return text.at(0).unicode();
    const int key = event->key();
    return key >= 0x20 && key <= 0xFF ? char16_t(key) : 0;
}

} // namespace

void BWAlertController::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        closeAlert(m_button1);
        return;
    case Qt::Key_Escape:
        closeAlert(m_button2);
        return;
    default:
        break;
    }
    if (!m_button3->isHidden() && event->modifiers().testFlag(Qt::ControlModifier)) {
        const char16_t typed = TypedCharacter(event);
        const QString title = m_buttonStrings.value(2);
        if (typed && !title.isEmpty() && LowerCaseChar(typed) == LowerCaseChar(title.at(0).unicode())) {
            closeAlert(m_button3);
            return;
        }
    }
    event->ignore();
}

int32_t BWAlertController::tagOf(const QPushButton *button) const
{
    if (button == m_button3)
        return kThirdButtonTag;
    if (button == m_button2)
        return kSecondButtonTag;
    return kFirstButtonTag;
}
