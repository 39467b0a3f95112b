#pragma once

#include <QString>

// The order of section and page names when the user sorts them: letters
// compared without regard to case, and each run of digits by its value, so
// that "Page 9" comes before "Page 10". Negative, zero or positive as a is
// before, equal to or after b.
int CompareElementNames(const QString &a, const QString &b);
