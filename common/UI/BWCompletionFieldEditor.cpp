#include "BWCompletionFieldEditor.h"

#include "BWPopoverBaseVC.h"
#include "bwLog.h"

#include <QKeyEvent>

BWCompletionFieldEditor::BWCompletionFieldEditor(QWidget *parent)
    : QLineEdit(parent)
{
}

void BWCompletionFieldEditor::typeAhead()
{
    if (!m_delegate) {
        LogString("Calling typeAhead with an inappropriate delegate");
        return;
    }
    const QString current = text();
    if (!m_allowCompletion || current.isEmpty() || hasSelectedText() || cursorPosition() != current.size())
        return;
    int index = 0;
    const QStringList completions = m_delegate->completions(current, int(current.size()) - 1, 1, &index);
    if (completions.isEmpty())
        return;
    if (index < 0 || index >= completions.size())
        index = 0;
    const QString &completion = completions[index];
    // The completion repeats the last typed character: a single one adds nothing.
    if (completion.size() < 2)
        return;
    const QString rest = completion.mid(1);
    setText(current + rest);
    setSelection(int(current.size()), int(rest.size()));
}

void BWCompletionFieldEditor::keyPressEvent(QKeyEvent *event)
{
    BWPopoverBaseVC::closePopovers();
    if (event->key() == Qt::Key_Escape) {
        m_allowCompletion = false;
        Q_EMIT cancelOperation();
        return;
    }
    // Typed text allows completion; any other edit or movement stops it.
    const bool typed = !event->text().isEmpty() && event->text().at(0).isPrint()
                       && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    m_allowCompletion = typed;
    QLineEdit::keyPressEvent(event);
    if (typed)
        typeAhead();
}

void BWCompletionFieldEditor::inputMethodEvent(QInputMethodEvent *event)
{
    QLineEdit::inputMethodEvent(event);
    m_allowCompletion = !event->commitString().isEmpty();
    if (m_allowCompletion)
        typeAhead();
}

void BWCompletionFieldEditor::focusInEvent(QFocusEvent *event)
{
    m_allowCompletion = false;
    QLineEdit::focusInEvent(event);
}

void BWCompletionFieldEditor::focusOutEvent(QFocusEvent *event)
{
    m_allowCompletion = false;
    QLineEdit::focusOutEvent(event);
}
