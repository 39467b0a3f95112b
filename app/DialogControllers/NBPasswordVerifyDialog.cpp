/*
 * Adds to the common password sheet an observer that cancels it on an application-wide
 * normalisation. The observer lasts from construction until that cancel or the destructor,
 * whichever comes first.
 */
#include "DialogControllers/NBPasswordVerifyDialog.h"

#include "NotificationCenter.h"

NBPasswordVerifyDialog *NBPasswordVerifyDialog::verifyPassword(const QString &encrypted, const char *seed,
                                                               const QString &hint, const QString &prompt,
                                                               BWPasswordCompletion completion, QWidget *window,
                                                               uint64_t context)
{
    auto *dialog = new NBPasswordVerifyDialog(window, encrypted, seed, hint, prompt, std::move(completion), context);
    // Null means present() did not accept the dialog, so callers must check before using the
    // result.
    return present(dialog) ? dialog : nullptr;
}

NBPasswordVerifyDialog::NBPasswordVerifyDialog(QWidget *window, const QString &encrypted, const char *seed,
                                               const QString &hint, const QString &prompt,
                                               BWPasswordCompletion completion, uint64_t context)
    : BWPasswordVerifyDialog(window, encrypted, seed, hint, prompt, std::move(completion), context)
{
    platform::Center().addObserver(this, QStringLiteral("hfquilo.normalize"), nullptr,
                                   [this](const platform::Notification &notice) { normalize(notice); });
}

NBPasswordVerifyDialog::~NBPasswordVerifyDialog()
{
    platform::Center().removeObserver(this);
}

void NBPasswordVerifyDialog::normalize(const platform::Notification &notice)
{
    // A notice without "strong" counts as weak, since a missing value reads as false. For "guid"
    // the key's presence alone is enough, whatever its value.
    if (!notice.userInfo.value(QStringLiteral("strong")).toBool() || notice.userInfo.contains(QStringLiteral("guid")))
        return;
    // Removed before cancelling, so that another notice posted meanwhile cannot cancel the sheet a
    // second time.
    platform::Center().removeObserver(this);
    handleCancel();
}
