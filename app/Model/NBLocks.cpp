/*
 * Turns a lock reason into the words the user reads. A table gives the bare text, and the
 * description wraps notebook reasons in a full sentence while page and section reasons pass
 * through unchanged.
 */
#include "Model/NBLocks.h"

namespace {

struct LockReasonRow {
    int32_t reason;
    const char16_t *text;
};

// A new reason needs a row here, otherwise its text is empty. Rows for notebook reasons must read
// on after "because"; the others stand as whole sentences.
constexpr LockReasonRow kLockReasonRows[] = {
    {kLockReasonBackupCopy, u"this is a copy of a notebook backup"},
    {kLockReasonFileLocked, u"the file is read-only: its immutable attribute is set"},
    {kLockReasonHelpNotebook, u"it's the help notebook"},
    {kLockReasonUserLocked, u"the \"Locked\" option is on in the format panel"},
    {kLockReasonMissingFiles, u"one or more files used by the notebook could not be found"},
    {kLockReasonPassword, u"it's password-protected and you have not entered the password."},
    {kLockReasonNoPermission, u"you don't have permission to change the file"},
    {kLockReasonPageLocked, u"This page was locked in the format panel or with Page\u2192Lock Page."},
    {kLockReasonSectionPassword, u"This section is password-protected and you have not entered the password."},
    {kLockReasonSectionLocked, u"This section was locked in the format panel."},
};

} // namespace

QString LockReasonText(int32_t reason)
{
    for (const LockReasonRow &row : kLockReasonRows)
        if (row.reason == reason)
            return QString::fromUtf16(row.text);
    return QString();
}

QString LockReasonDescription(int32_t reason)
{
    const QString text = LockReasonText(reason);
    // Relies on the notebook reasons being the unbroken range 1 to 7: reason 8 returns its own
    // sentence, and 0 or an unknown number returns an empty text.
    if (reason < kLockReasonBackupCopy || reason > kLockReasonNoPermission)
        return text;
    // Reason 6 ends with its own full stop: the sentence takes no second one.
    QString description = QStringLiteral("This notebook is locked because %1").arg(text);
    if (!description.endsWith(QLatin1Char('.')))
        description += QLatin1Char('.');
    // Reason 3 gets the advice about Save As; reason 4 ends after its first sentence.
    if (reason != kLockReasonUserLocked)
        description += QStringLiteral("\n\nYou can't change the notebook, but File\u2192Save As will create an "
                                      "editable copy.");
    return description;
}
