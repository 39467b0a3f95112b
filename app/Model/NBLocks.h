#pragma once

#include <QString>

#include <cstdint>

// The lock vocabulary of the model.

// The password lock status of a container: which password applies and
// whether it has been entered. Pages, and sections without a password of
// their own, answer their parent's.
enum NBLockStatus : int32_t {
    kLockStatusNone = 0,
    kLockStatusNotebookLocked = 1,
    kLockStatusNotebookUnlocked = 2,
    kLockStatusSectionLocked = 3,
    kLockStatusSectionUnlocked = 4,
};

// Why an element is read-only; 0 is not locked. 1 to 7 belong to the
// notebook, 8 to pages, 9 and 10 to sections. A notebook keeps the largest
// reason it was given.
enum NBLockReason : int32_t {
    kLockReasonNone = 0,
    kLockReasonBackupCopy = 1,
    kLockReasonFileLocked = 2,
    kLockReasonHelpNotebook = 3,
    kLockReasonUserLocked = 4,
    kLockReasonMissingFiles = 5,
    kLockReasonPassword = 6,
    kLockReasonNoPermission = 7,
    kLockReasonPageLocked = 8,
    kLockReasonSectionPassword = 9,
    kLockReasonSectionLocked = 10,
};

// The text of a reason as the user reads it; empty for 0 and unknown reasons.
QString LockReasonText(int32_t reason);
// What the user is told of a lock: a notebook reason inside "This notebook is
// locked because %@." (with how to get an editable copy, except when the user
// locked it), a page or section reason as it stands.
QString LockReasonDescription(int32_t reason);
