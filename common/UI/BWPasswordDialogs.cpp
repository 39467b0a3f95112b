#include "BWPasswordDialogs.h"

#include "BWPasswordManager.h"
#include "SystemBeep.h"
#include "bwEncryption.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kMinimumPasswordLength = 6;

const QString kTooShort = QStringLiteral("Password is too short (6 minimum)");
const QString kNoMatch = QStringLiteral("Passwords don't match");
const QString kIncorrect = QStringLiteral("Password is incorrect");

// The sheet open now; another is not opened while it is.
QPointer<BWPasswordDialog> g_openSheet;

bool MatchesHash(const QString &password, const char *seed, const QString &hash)
{
    const std::optional<QString> entered = EncryptPassword(password, seed);
    return entered && !hash.isEmpty() && *entered == hash;
}

} // namespace

BWPasswordDialog::BWPasswordDialog(QWidget *window, const QString &prompt, BWPasswordCompletion completion,
                                   uint64_t context)
    : QDialog(window), m_window(window), m_completion(std::move(completion))
{
    m_result.context = context;
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    if (!prompt.isEmpty()) {
        auto *promptLabel = new QLabel(prompt, this);
        promptLabel->setWordWrap(true);
        layout->addWidget(promptLabel);
    }
    m_form = new QFormLayout;
    layout->addLayout(m_form);
    m_error = new QLabel(this);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    m_error->hide();
    layout->addWidget(m_error);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &BWPasswordDialog::handleOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &BWPasswordDialog::handleCancel);
    layout->addWidget(buttons);
}

BWPasswordDialog::~BWPasswordDialog() = default;

QLineEdit *BWPasswordDialog::addTextField(const QString &label)
{
    auto *field = new QLineEdit(this);
    m_form->addRow(label, field);
    connect(field, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
    return field;
}

QLineEdit *BWPasswordDialog::addPasswordField(const QString &label)
{
    QLineEdit *field = addTextField(label);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

void BWPasswordDialog::addRow(QWidget *widget)
{
    m_form->addRow(widget);
}

void BWPasswordDialog::addKeychainChoice()
{
    m_useKeychain = new QCheckBox(tr("Remember password in the password manager"), this);
    m_useKeychain->setChecked(BWPasswordManager::sharedInstance().useKeychain());
    m_form->addRow(m_useKeychain);
}

void BWPasswordDialog::setError(const std::optional<QString> &text)
{
    m_error->setText(text.value_or(QString()));
    m_error->setVisible(text.has_value());
}

QString BWPasswordDialog::errorText() const
{
    return m_error->text();
}

bool BWPasswordDialog::errorShown() const
{
    return !m_error->isHidden();
}

void BWPasswordDialog::controlTextDidChange()
{
    setError(std::nullopt);
}

void BWPasswordDialog::refuse(const QString &error, QLineEdit *field)
{
    platform::SystemBeep();
    setError(error);
    field->setFocus();
}

void BWPasswordDialog::handleOK()
{
    checkAndAccept();
}

void BWPasswordDialog::handleCancel()
{
    m_result.password.reset();
    m_result.hint.reset();
    finish(0);
}

void BWPasswordDialog::finish(int returnCode)
{
    if (m_finished)
        return;
    m_finished = true;
    if (g_openSheet == this)
        g_openSheet = nullptr;
    if (returnCode == 1 && m_useKeychain)
        BWPasswordManager::sharedInstance().setUseKeychain(m_useKeychain->isChecked());
    hide();
    if (m_completion)
        m_completion(m_window, returnCode, m_result);
    // Released after the current event, which may still be the button's.
    deleteLater();
}

bool BWPasswordDialog::present(BWPasswordDialog *dialog)
{
    if (g_openSheet && g_openSheet != dialog) {
        delete dialog;
        return false;
    }
    g_openSheet = dialog;
    dialog->open();
    return true;
}

// ---------------------------------------------------------------------------

BWPasswordSetDialog::BWPasswordSetDialog(QWidget *window, const QString &prompt, BWPasswordCompletion completion,
                                         uint64_t context)
    : BWPasswordDialog(window, prompt, std::move(completion), context)
{
    m_password1 = addPasswordField(tr("Password:"));
    m_password2 = addPasswordField(tr("Confirm:"));
    m_hint = addTextField(tr("Hint:"));
    addKeychainChoice();
    setError(QStringLiteral("Warning!"));
}

BWPasswordSetDialog *BWPasswordSetDialog::setPassword(const QString &prompt, BWPasswordCompletion completion,
                                                      QWidget *window, uint64_t context)
{
    auto *dialog = new BWPasswordSetDialog(window, prompt, std::move(completion), context);
    return present(dialog) ? dialog : nullptr;
}

void BWPasswordSetDialog::controlTextDidChange()
{
    setError(QStringLiteral("Warning!"));
}

void BWPasswordSetDialog::checkAndAccept()
{
    const QString password = m_password1->text();
    if (password.size() < kMinimumPasswordLength)
        return refuse(kTooShort, m_password1);
    if (password != m_password2->text())
        return refuse(kNoMatch, m_password1);
    if (m_hint->text() == password && !BWPasswordManager::confirmBadHint()) {
        m_hint->setFocus();
        return;
    }
    m_result.password = password;
    m_result.hint = m_hint->text();
    finish(1);
}

// ---------------------------------------------------------------------------

BWPasswordChangeDialog::BWPasswordChangeDialog(QWidget *window, const QString &encrypted, const char *seed,
                                               BWPasswordCompletion completion, uint64_t context)
    : BWPasswordDialog(window, QString(), std::move(completion), context), m_encryptedPassword(encrypted), m_seed(seed)
{
    m_oldPassword = addPasswordField(tr("Old password:"));
    m_password1 = addPasswordField(tr("New password:"));
    m_password2 = addPasswordField(tr("Confirm:"));
    m_hint = addTextField(tr("Hint:"));
    addKeychainChoice();
}

BWPasswordChangeDialog *BWPasswordChangeDialog::changePassword(const std::optional<QString> &oldPassword,
                                                               const QString &encrypted, const char *seed,
                                                               const QString &hint, BWPasswordCompletion completion,
                                                               QWidget *window, uint64_t context)
{
    auto *dialog = new BWPasswordChangeDialog(window, encrypted, seed, std::move(completion), context);
    dialog->m_oldPassword->setText(oldPassword.value_or(QString()));
    dialog->m_hint->setText(hint);
    dialog->setError(std::nullopt);
    if (!present(dialog))
        return nullptr;
    // The remembered password is in: the user starts with the new one.
    if (oldPassword && !oldPassword->isEmpty())
        QTimer::singleShot(20, dialog, [dialog] { dialog->m_password1->setFocus(); });
    return dialog;
}

void BWPasswordChangeDialog::checkAndAccept()
{
    const QString old = m_oldPassword->text();
    if (old.isEmpty() || !MatchesHash(old, m_seed, m_encryptedPassword))
        return refuse(kIncorrect, m_oldPassword);
    const QString password = m_password1->text();
    if (password.size() != m_password2->text().size() || (!password.isEmpty() && password != m_password2->text()))
        return refuse(kNoMatch, m_password1);
    if (!password.isEmpty() && password.size() < kMinimumPasswordLength)
        return refuse(kTooShort, m_password1);
    if (!password.isEmpty() && password == m_hint->text() && !BWPasswordManager::confirmBadHint()) {
        m_hint->setFocus();
        return;
    }
    // No new password: the protection is to be removed.
    m_result.password = password.isEmpty() ? std::nullopt : std::optional<QString>(password);
    m_result.hint = m_hint->text();
    finish(1);
}

// ---------------------------------------------------------------------------

BWPasswordVerifyDialog::BWPasswordVerifyDialog(QWidget *window, const QString &encrypted, const char *seed,
                                               const QString &hint, const QString &prompt,
                                               BWPasswordCompletion completion, uint64_t context)
    : BWPasswordDialog(window, prompt, std::move(completion), context),
      m_encryptedPassword(encrypted),
      m_seed(seed),
      m_hint(hint)
{
    m_password = addPasswordField(tr("Password:"));
    if (!hint.isEmpty()) {
        auto *hintLabel = new QLabel(tr("Hint: %1").arg(hint), this);
        hintLabel->setWordWrap(true);
        addRow(hintLabel);
    }
    addKeychainChoice();
}

BWPasswordVerifyDialog *BWPasswordVerifyDialog::verifyPassword(const QString &encrypted, const char *seed,
                                                               const QString &hint, const QString &prompt,
                                                               BWPasswordCompletion completion, QWidget *window,
                                                               uint64_t context)
{
    auto *dialog = new BWPasswordVerifyDialog(window, encrypted, seed, hint, prompt, std::move(completion), context);
    return present(dialog) ? dialog : nullptr;
}

void BWPasswordVerifyDialog::checkAndAccept()
{
    const QString entry = m_password->text();
    if (entry.isEmpty() || !MatchesHash(entry, m_seed, m_encryptedPassword))
        return refuse(kIncorrect, m_password);
    m_result.password = entry;
    m_result.hint = m_hint;
    finish(1);
}
