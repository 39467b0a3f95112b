#pragma once

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The alert window: a message, an optional informative text, one to three
// buttons and an optional do-not-show-again check box. Each button answers its
// tag, the first 0. The window keeps the keyboard to itself: Return and Enter
// press the first button, Escape (and closing the window) the second, also when
// only the first is shown, and Ctrl with the first letter of the third button's
// title the third.
class BWAlertController : public QDialog
{
    Q_OBJECT

public:
    static constexpr int32_t kFirstButtonTag = 0;
    static constexpr int32_t kSecondButtonTag = 1;
    static constexpr int32_t kThirdButtonTag = 2;

    // Lays the window out for the texts and titles (at most three; none shows
    // the first button with its own title "OK"). With a suppression flag the
    // check box is shown, and the flag receives its state when a button closes
    // the alert; the flag must outlive the alert.
    BWAlertController(const QString &message, const QString &moreInfo, const QStringList &buttonStrings,
                      bool *suppressFutureAlerts, QWidget *parent = nullptr);
    ~BWAlertController() override;

    QPushButton *button1() const { return m_button1; }
    QPushButton *button2() const { return m_button2; }
    QPushButton *button3() const { return m_button3; }
    QCheckBox *suppressionButton() const { return m_suppressionButton; }
    QPlainTextEdit *messageField() const { return m_messageField; }
    QLabel *infoField() const { return m_infoField; }
    // The window a sheet is attached to; none for a modal alert.
    QWidget *hostWindow() const { return m_hostWindow; }

    // What an alert answers when its run fails, pressing no button: a question
    // (two or more titles) its second button, so that a failure never reads as
    // consent; a plain notice its only button.
    static int32_t answerOfFailedRun(qsizetype buttonCount)
    {
        return buttonCount >= 2 ? kSecondButtonTag : kFirstButtonTag;
    }

    // Runs the alert application-modal: the tag of the button pressed, or none
    // when the run ended without one.
    std::optional<int32_t> runModal();
    // Shows the alert window-modal on the window and returns at once; when a
    // button ends it, the window is hidden and the handler gets the answer.
    void beginSheetModalForWindow(QWidget *window, std::function<void(int32_t answer)> completionHandler);

    // The action of the three buttons: ends the alert with the button's tag.
    void closeAlert(QPushButton *button);

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The window as designed, before its texts are known.
    void buildWindow();
    // Grows or shrinks it below the informative text by what the texts need.
    void fitToTexts();
    void placeButtons();
    int32_t tagOf(const QPushButton *button) const;

    QPushButton *m_button1 = nullptr;
    QPushButton *m_button2 = nullptr;
    QPushButton *m_button3 = nullptr;
    QCheckBox *m_suppressionButton = nullptr;
    QPlainTextEdit *m_messageField = nullptr;
    QLabel *m_infoField = nullptr;
    QLabel *m_iconView = nullptr;
    QWidget *m_hostWindow = nullptr;
    bool *m_suppressPtr;
    QString m_message;
    QString m_moreInfo;
    QStringList m_buttonStrings;
    std::optional<int32_t> m_answer;
};
