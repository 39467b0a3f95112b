/*
 * Opens a password sheet for each case, posts the notice hfquilo.normalize and checks that the
 * sheet ends with code 0 only if "strong" is true and no "guid" limits the notice to one notebook.
 * Each sheet is deleted before the next case, so one notice reaches one sheet.
 */
#include "DialogControllers/NBPasswordVerifyDialog.h"

#include "NotificationCenter.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace NBPasswordVerifyDialogTests {

TEST(NBPasswordVerifyDialogTest, OnlyAStrongNormalisationOfEverythingCancelsTheSheet)
{
    const struct {
        const char *what;
        QVariantMap userInfo;
        bool cancels;
    } cases[] = {
        {"strong, for every notebook", {{QStringLiteral("strong"), true}}, true},
        {"strong, for one notebook",
         {{QStringLiteral("strong"), true}, {QStringLiteral("guid"), QStringLiteral("0B00C000-0000-4000-8000-000000000001")}},
         false},
        {"weak", {{QStringLiteral("strong"), false}}, false},
    };
    QWidget window;
    for (const auto &test : cases) {
        std::optional<int> returnCode;
        NBPasswordVerifyDialog *sheet = NBPasswordVerifyDialog::verifyPassword(
            QStringLiteral("stored"), "ab", QString(), QStringLiteral("Enter the password"),
            [&returnCode](QWidget *, int code, BWPasswordResult &) { returnCode = code; }, &window, 0);
        ASSERT_TRUE(sheet) << test.what;
        platform::Center().postNotification(QStringLiteral("hfquilo.normalize"), nullptr, test.userInfo);
        QCoreApplication::processEvents();
        // An empty optional never equals 0, so this alone cannot tell an open sheet from another
        // code; the check below does.
        EXPECT_EQ(returnCode == 0, test.cancels) << test.what;
        if (!test.cancels) {
            EXPECT_FALSE(returnCode.has_value()) << test.what;
            sheet->handleCancel();
        }
        // processEvents() leaves deferred deletions alone, so they are run here, before the
        // returnCode that the callback refers to goes out of scope.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The sheets are gone; a notice must not reach them any more.
    platform::Center().postNotification(QStringLiteral("hfquilo.normalize"), nullptr,
                                        {{QStringLiteral("strong"), true}});
}

} // namespace NBPasswordVerifyDialogTests
