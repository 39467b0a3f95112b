#pragma once

#include <QLineEdit>
#include <QStringList>

// A text field with type-ahead: while the user types at the end of the text,
// its delegate may offer completions of the last typed character, and the
// rest of the chosen one is appended, selected, so that further typing
// replaces it. Pasting, deleting or moving stops completion until the next
// typed character. Escape cancels the edit. Main thread only.
class BWCompletionFieldEditor : public QLineEdit
{
    Q_OBJECT

public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // Completions of text[start, start + length); index may be set to the
        // chosen one (one outside the list counts as 0).
        virtual QStringList completions(const QString &text, int start, int length, int *index) = 0;
    };

    explicit BWCompletionFieldEditor(QWidget *parent = nullptr);

    void setCompletionDelegate(Delegate *delegate) { m_delegate = delegate; }
    bool allowCompletion() const { return m_allowCompletion; }
    // Offers a completion; the field calls it after each typed character.
    void typeAhead();

Q_SIGNALS:
    // Escape: the host ends the edit without taking its text.
    void cancelOperation();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    Delegate *m_delegate = nullptr;
    bool m_allowCompletion = false;
};
