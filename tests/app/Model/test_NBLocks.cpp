/*
 * Checks how a lock reason number is turned into words, both as a short text and as a full
 * description. One table holds the expected pair for each number, and a single loop asks both
 * functions for each row. For reasons 1 to 7 the description wraps the text in a sentence about
 * the notebook, while for 8 to 10 it is the text itself. Numbers outside that range, tested with
 * 0, 11 and -1, give empty strings from both functions.
 */
#include "Model/NBLocks.h"

#include <gtest/gtest.h>

TEST(LockReasons, TextsAndDescriptions)
{
    // Follows the description for reasons 1 to 3 and 5 to 7. The page and section locks, 8 to 10,
    // go without it, as does reason 4.
    const QString copyHint =
        QStringLiteral("\n\nYou can't change the notebook, but File\u2192Save As will create an editable copy.");
    // Each description is spelled out instead of being joined from the text field, so the joining
    // is checked too: reason 3 gains a full stop, reason 6 does not.
    const struct {
        int32_t reason;
        QString text;
        QString description;
    } cases[] = {
        {0, QString(), QString()},
        {1, QStringLiteral("this is a copy of a notebook backup"),
         QStringLiteral("This notebook is locked because this is a copy of a notebook backup.") + copyHint},
        {2, QStringLiteral("the file is read-only: its immutable attribute is set"),
         QStringLiteral("This notebook is locked because the file is read-only: its immutable attribute is set.") +
             copyHint},
        {3, QStringLiteral("it's the help notebook"),
         QStringLiteral("This notebook is locked because it's the help notebook.") + copyHint},
        // The user's own lock needs no way out.
        {4, QStringLiteral("the \"Locked\" option is on in the format panel"),
         QStringLiteral("This notebook is locked because the \"Locked\" option is on in the format panel.")},
        {5, QStringLiteral("one or more files used by the notebook could not be found"),
         QStringLiteral("This notebook is locked because one or more files used by the notebook could not be "
                        "found.") + copyHint},
        // The text ends with its own full stop; the sentence takes no second one.
        {6, QStringLiteral("it's password-protected and you have not entered the password."),
         QStringLiteral("This notebook is locked because it's password-protected and you have not entered the "
                        "password.") + copyHint},
        {7, QStringLiteral("you don't have permission to change the file"),
         QStringLiteral("This notebook is locked because you don't have permission to change the file.") + copyHint},
        {8, QStringLiteral("This page was locked in the format panel or with Page\u2192Lock Page."),
         QStringLiteral("This page was locked in the format panel or with Page\u2192Lock Page.")},
        {9, QStringLiteral("This section is password-protected and you have not entered the password."),
         QStringLiteral("This section is password-protected and you have not entered the password.")},
        {10, QStringLiteral("This section was locked in the format panel."),
         QStringLiteral("This section was locked in the format panel.")},
        {11, QString(), QString()},
        {-1, QString(), QString()},
    };
    for (const auto &test : cases) {
        // The reason is streamed into the message because a failed comparison would not otherwise
        // say which row it came from.
        EXPECT_EQ(LockReasonText(test.reason), test.text) << test.reason;
        EXPECT_EQ(LockReasonDescription(test.reason), test.description) << test.reason;
    }
}
