#include "BWAlertService.h"
#include "BWPasswordDialogs.h"
#include "BWPasswordManager.h"
#include "MemoryKeychain.h"
#include "ScopedEnvironment.h"
#include "SystemBeep.h"
#include "bwEncryption.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr char kSeed[] = "_4h/.RKQZ";

// Answers the "Hint is password." question and counts it.
class HintAnswer : public BWAlertService
{
public:
    int32_t giveAlertMessage(const QString &message, const QString &, const QStringList &, bool *) override
    {
        asked.append(message);
        return pressed;
    }
    QStringList asked;
    int32_t pressed = 0;  // OK
};

class PasswordDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The keychain choice is read from preferences: never the user's.
        environment.set("HOME", folder.path());
        environment.set("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")));
        manager.emplace(keychain);
        BWAlertService::setSharedService(&alerts);
        BWPasswordManager::setSharedInstance(&*manager);
        platform::SetBeepHandler([this] { ++beeps; });
    }
    void TearDown() override
    {
        platform::SetBeepHandler(nullptr);
        BWPasswordManager::setSharedInstance(nullptr);
        BWAlertService::setSharedService(nullptr);
        // Sheets that ended are released after the current event.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    BWPasswordCompletion recorder()
    {
        return [this](QWidget *window, int code, BWPasswordResult &result) {
            endedOn = window;
            returnCode = code;
            ended = result;
        };
    }

    static QString hashOf(const QString &password) { return EncryptPassword(password, kSeed).value(); }

    QTemporaryDir folder;
    ScopedEnvironment environment;
    QWidget window;
    HintAnswer alerts;
    MemoryKeychain keychain;
    std::optional<BWPasswordManager> manager;
    int beeps = 0;
    QWidget *endedOn = nullptr;
    std::optional<int> returnCode;
    std::optional<BWPasswordResult> ended;
};

} // namespace

TEST_F(PasswordDialogTest, SettingAPassword)
{
    const struct {
        const char *title;
        QString password1, password2, hint;
        int32_t hintAnswer;
        QString error;           // empty: the sheet ends with OK
        const char *focus;       // the field that takes the focus after a refusal
        bool askedAboutHint;
    } cases[] = {
        {"five characters", "abcde", "abcde", "", 0, "Password is too short (6 minimum)", "password1", false},
        {"last character differs", "abcdef", "abcdeg", "", 0, "Passwords don't match", "password1", false},
        {"hint is the password, cancelled", "abcdef", "abcdef", "abcdef", 1, "Warning!", "hint", true},
        {"hint is the password, confirmed", "abcdef", "abcdef", "abcdef", 0, "", nullptr, true},
        {"six characters and a hint", "abcdef", "abcdef", "alphabet", 0, "", nullptr, false},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        alerts.asked.clear();
        alerts.pressed = test.hintAnswer;
        returnCode.reset();
        BWPasswordSetDialog *sheet =
            BWPasswordSetDialog::setPassword(QStringLiteral("Protect the notebook"), recorder(), &window, 42);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->errorText(), QStringLiteral("Warning!"));
        sheet->password1Field()->setText(test.password1);
        sheet->password2Field()->setText(test.password2);
        sheet->hintField()->setText(test.hint);
        sheet->useKeychainBox()->setChecked(true);
        const int beepsBefore = beeps;
        sheet->handleOK();
        EXPECT_EQ(alerts.asked.contains(QStringLiteral("Hint is password.")), test.askedAboutHint);
        if (test.error.isEmpty()) {
            ASSERT_EQ(returnCode, 1);
            EXPECT_EQ(endedOn, &window);
            EXPECT_EQ(ended->password, test.password1);
            EXPECT_EQ(ended->hint, test.hint);
            EXPECT_EQ(ended->context, 42u);
            EXPECT_TRUE(manager->useKeychain());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            continue;
        }
        EXPECT_FALSE(returnCode.has_value());
        EXPECT_EQ(sheet->errorText(), test.error);
        EXPECT_EQ(beeps - beepsBefore, test.askedAboutHint ? 0 : 1);
        const QLineEdit *focus = QLatin1String(test.focus) == QLatin1String("hint") ? sheet->hintField()
                                                                                     : sheet->password1Field();
        EXPECT_EQ(sheet->focusWidget(), focus);
        sheet->password2Field()->setText(QStringLiteral("typing"));
        EXPECT_EQ(sheet->errorText(), QStringLiteral("Warning!"));
        sheet->handleCancel();
        EXPECT_EQ(returnCode, 0);
        EXPECT_FALSE(ended->password.has_value());
        EXPECT_FALSE(ended->hint.has_value());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PasswordDialogTest, ChangingOrRemovingAPassword)
{
    const QString stored = hashOf(QStringLiteral("old secret"));
    const struct {
        const char *title;
        QString old, password1, password2, hint;
        QString error;  // empty: ends with OK
        std::optional<QString> password;
    } cases[] = {
        {"no old password", "", "new secret", "new secret", "", "Password is incorrect", {}},
        {"wrong old password", "old secreT", "new secret", "new secret", "", "Password is incorrect", {}},
        {"confirmation differs", "old secret", "new secret", "new secreT", "", "Passwords don't match", {}},
        {"confirmation missing", "old secret", "new secret", "", "", "Passwords don't match", {}},
        {"too short", "old secret", "short", "short", "", "Password is too short (6 minimum)", {}},
        {"changed", "old secret", "new secret", "new secret", "a hint", "", QStringLiteral("new secret")},
        {"removed: both new fields empty", "old secret", "", "", "", "", std::nullopt},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        returnCode.reset();
        ended.reset();
        BWPasswordChangeDialog *sheet = BWPasswordChangeDialog::changePassword(
            std::nullopt, stored, kSeed, QStringLiteral("old hint"), recorder(), &window, 7);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->hintField()->text(), QStringLiteral("old hint"));
        EXPECT_FALSE(sheet->errorShown());
        sheet->oldPasswordField()->setText(test.old);
        sheet->password1Field()->setText(test.password1);
        sheet->password2Field()->setText(test.password2);
        sheet->hintField()->setText(test.hint);
        sheet->handleOK();
        if (test.error.isEmpty()) {
            ASSERT_EQ(returnCode, 1);
            EXPECT_EQ(ended->password, test.password);
            EXPECT_EQ(ended->hint, test.hint);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            continue;
        }
        EXPECT_FALSE(returnCode.has_value());
        EXPECT_TRUE(sheet->errorShown());
        EXPECT_EQ(sheet->errorText(), test.error);
        sheet->hintField()->setText(QStringLiteral("typing"));
        EXPECT_FALSE(sheet->errorShown()) << "every change hides the error";
        sheet->handleCancel();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PasswordDialogTest, ARememberedPasswordIsFilledIn)
{
    BWPasswordChangeDialog *sheet = BWPasswordChangeDialog::changePassword(
        QStringLiteral("old secret"), hashOf(QStringLiteral("old secret")), kSeed, QString(), recorder(), &window, 0);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->oldPasswordField()->text(), QStringLiteral("old secret"));
    sheet->password1Field()->setText(QStringLiteral("short"));
    sheet->password2Field()->setText(QStringLiteral("short"));
    sheet->handleOK();
    // For a person to look at: the sheet with its error line.
    QDir().mkpath(QStringLiteral(QUILO_TEST_OUTPUT_DIR));
    sheet->grab().save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/BWPasswordChangeDialog.png"));
    sheet->handleCancel();
}

TEST_F(PasswordDialogTest, VerifyingAPassword)
{
    const QString stored = hashOf(QStringLiteral("open sesame"));
    for (const QString &entry : {QString(), QStringLiteral("open sesamE"), QStringLiteral("open sesame ")}) {
        BWPasswordVerifyDialog *sheet = BWPasswordVerifyDialog::verifyPassword(
            stored, kSeed, QStringLiteral("the cave"), QStringLiteral("Enter the password"), recorder(), &window, 3);
        ASSERT_TRUE(sheet);
        sheet->passwordField()->setText(entry);
        const int beepsBefore = beeps;
        sheet->handleOK();
        EXPECT_FALSE(returnCode.has_value()) << entry.toStdString();
        EXPECT_EQ(sheet->errorText(), QStringLiteral("Password is incorrect"));
        EXPECT_EQ(beeps - beepsBefore, 1);
        EXPECT_EQ(sheet->focusWidget(), sheet->passwordField());
        sheet->handleCancel();
        EXPECT_EQ(returnCode, 0);
        returnCode.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    BWPasswordVerifyDialog *sheet = BWPasswordVerifyDialog::verifyPassword(
        stored, kSeed, QStringLiteral("the cave"), QString(), recorder(), &window, 3);
    sheet->passwordField()->setText(QStringLiteral("open sesame"));
    sheet->useKeychainBox()->setChecked(false);
    sheet->handleOK();
    ASSERT_EQ(returnCode, 1);
    EXPECT_EQ(ended->password, QStringLiteral("open sesame"));
    EXPECT_EQ(ended->hint, QStringLiteral("the cave"));
    EXPECT_EQ(ended->context, 3u);
    EXPECT_FALSE(manager->useKeychain());
}

TEST_F(PasswordDialogTest, OneSheetAtATime)
{
    BWPasswordSetDialog *first = BWPasswordSetDialog::setPassword(QString(), recorder(), &window, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(BWPasswordVerifyDialog::verifyPassword(QString(), kSeed, QString(), QString(), recorder(), &window, 0),
              nullptr);
    first->handleCancel();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    BWPasswordVerifyDialog *next =
        BWPasswordVerifyDialog::verifyPassword(QString(), kSeed, QString(), QString(), recorder(), &window, 0);
    ASSERT_TRUE(next);
    next->handleCancel();
}
