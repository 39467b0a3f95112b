#pragma once

#include "BWPasswordDialogs.h"

namespace platform {
struct Notification;
}

// The application's password sheet: the common one, which also gives way
// when the whole interface is normalised (a strong "hfquilo.normalize" for no
// notebook in particular), as when the application quits. A normalisation
// of one notebook, or a weak one, leaves it open.
class NBPasswordVerifyDialog : public BWPasswordVerifyDialog
{
    Q_OBJECT

public:
    // As the common sheet's verifyPassword.
    static NBPasswordVerifyDialog *verifyPassword(const QString &encrypted, const char *seed, const QString &hint,
                                                  const QString &prompt, BWPasswordCompletion completion,
                                                  QWidget *window, uint64_t context);
    ~NBPasswordVerifyDialog() override;

private:
    NBPasswordVerifyDialog(QWidget *window, const QString &encrypted, const char *seed, const QString &hint,
                           const QString &prompt, BWPasswordCompletion completion, uint64_t context);
    void normalize(const platform::Notification &notice);
};
