#pragma once

#include <QString>

// Caret codes: how the find and replace fields show special characters, as a
// caret and one letter ("^p" a paragraph mark, "^t" a tab, "^^" a caret ...).

// Replaces each special character by its code, in place.
void SubstituteCodes(QString *string);

// Replaces each code by its character, in place. The codes of the control
// characters U+0001 to U+0005 are turned only when single is set and the string
// is exactly that code, and are removed otherwise; unknown codes stay.
void TranslateCodes(QString *string, bool single);
