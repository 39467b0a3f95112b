#pragma once

#include <QString>

#include <optional>

// Percent escapes over UTF-8: "%" and two upper-case hexadecimal digits per byte.

// Escapes every character except ASCII letters and digits, "-", "~", "_", the
// full stop (unless periods) and the line feed (unless returns).
QString encodeIncludingPeriods(const QString &self, bool periods, bool returns);

// Reverses the escapes; nothing when an escape is malformed or the bytes are
// not valid UTF-8.
std::optional<QString> decode(const QString &self);
