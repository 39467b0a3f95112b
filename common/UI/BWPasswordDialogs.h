#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;

// The password sheets: set a new password and hint, change or remove one
// after proving the old one, and enter one to unlock. They never see how a
// password is stored: they compare EncryptPassword(entry, setting) with the
// stored hash, the setting being the caller's.
//
// Each sheet is window-modal on the caller's window and returns at once; when
// it ends, the completion receives the window, 1 for OK or 0 for Cancel, and
// the result (no password or hint after Cancel). Only one sheet is open at a
// time: while one is, another is not opened. The sheet deletes itself after
// its completion ran.

struct BWPasswordResult {
    std::optional<QString> password;
    std::optional<QString> hint;
    uint64_t context = 0;  // the caller's
};

using BWPasswordCompletion = std::function<void(QWidget *window, int returnCode, BWPasswordResult &result)>;

// What the three sheets share: the prompt, the error line, the keychain
// choice, and the ending.
class BWPasswordDialog : public QDialog
{
    Q_OBJECT

public:
    ~BWPasswordDialog() override;

    // Shows the text in the error line, in red bold centred type; none hides
    // the line (in the set sheet, none shows "Warning!").
    void setError(const std::optional<QString> &text);
    QString errorText() const;
    bool errorShown() const;

    void handleOK();
    void handleCancel();

    QCheckBox *useKeychainBox() const { return m_useKeychain; }

protected:
    BWPasswordDialog(QWidget *window, const QString &prompt, BWPasswordCompletion completion, uint64_t context);
    // Checks the entries; calls finish(1) when they are right.
    virtual void checkAndAccept() = 0;
    // A text changed: the error line follows the sheet's rule.
    virtual void controlTextDidChange();
    QLineEdit *addPasswordField(const QString &label);
    QLineEdit *addTextField(const QString &label);
    void addKeychainChoice();
    void addRow(QWidget *widget);
    // Beeps, shows the error and puts the focus into the field.
    void refuse(const QString &error, QLineEdit *field);
    void finish(int returnCode);
    // Opens the sheet, unless another one is open; false then.
    static bool present(BWPasswordDialog *dialog);

    BWPasswordResult m_result;

private:
    QWidget *m_window;
    BWPasswordCompletion m_completion;
    QFormLayout *m_form = nullptr;
    QLabel *m_error = nullptr;
    QCheckBox *m_useKeychain = nullptr;
    bool m_finished = false;
};

class BWPasswordSetDialog : public BWPasswordDialog
{
    Q_OBJECT

public:
    // Asks for a new password (twice) and a hint; null when another sheet is open.
    static BWPasswordSetDialog *setPassword(const QString &prompt, BWPasswordCompletion completion,
                                            QWidget *window, uint64_t context);

    QLineEdit *password1Field() const { return m_password1; }
    QLineEdit *password2Field() const { return m_password2; }
    QLineEdit *hintField() const { return m_hint; }

protected:
    void checkAndAccept() override;
    void controlTextDidChange() override;

private:
    BWPasswordSetDialog(QWidget *window, const QString &prompt, BWPasswordCompletion completion, uint64_t context);

    QLineEdit *m_password1;
    QLineEdit *m_password2;
    QLineEdit *m_hint;
};

class BWPasswordChangeDialog : public BWPasswordDialog
{
    Q_OBJECT

public:
    // Asks for the old password (prefilled with the remembered one, if any),
    // the new one twice (both empty: remove the password) and the hint.
    static BWPasswordChangeDialog *changePassword(const std::optional<QString> &oldPassword, const QString &encrypted,
                                                  const char *seed, const QString &hint,
                                                  BWPasswordCompletion completion, QWidget *window,
                                                  uint64_t context);

    QLineEdit *oldPasswordField() const { return m_oldPassword; }
    QLineEdit *password1Field() const { return m_password1; }
    QLineEdit *password2Field() const { return m_password2; }
    QLineEdit *hintField() const { return m_hint; }

protected:
    void checkAndAccept() override;

private:
    BWPasswordChangeDialog(QWidget *window, const QString &encrypted, const char *seed,
                           BWPasswordCompletion completion, uint64_t context);

    QString m_encryptedPassword;
    const char *m_seed;
    QLineEdit *m_oldPassword;
    QLineEdit *m_password1;
    QLineEdit *m_password2;
    QLineEdit *m_hint;
};

class BWPasswordVerifyDialog : public BWPasswordDialog
{
    Q_OBJECT

public:
    // Asks for the password that hashes to the stored one; the result also
    // carries the hint given.
    static BWPasswordVerifyDialog *verifyPassword(const QString &encrypted, const char *seed, const QString &hint,
                                                  const QString &prompt, BWPasswordCompletion completion,
                                                  QWidget *window, uint64_t context);

    QLineEdit *passwordField() const { return m_password; }

protected:
    BWPasswordVerifyDialog(QWidget *window, const QString &encrypted, const char *seed, const QString &hint,
                           const QString &prompt, BWPasswordCompletion completion, uint64_t context);
    void checkAndAccept() override;

private:
    QString m_encryptedPassword;
    const char *m_seed;
    QString m_hint;
    QLineEdit *m_password;
};
