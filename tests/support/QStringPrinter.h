#pragma once

#include <QString>

#include <ostream>

// Lets GoogleTest show a QString in a failure message as quoted text, with
// units outside printable ASCII written as \uXXXX.
inline void PrintTo(const QString &string, std::ostream *stream)
{
    *stream << '"';
    for (const QChar character : string) {
        const char16_t unit = character.unicode();
        if (unit >= 0x20 && unit < 0x7F) {
            *stream << char(unit);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            *stream << "\\u" << kHex[unit >> 12] << kHex[(unit >> 8) & 15] << kHex[(unit >> 4) & 15]
                    << kHex[unit & 15];
        }
    }
    *stream << '"';
}
