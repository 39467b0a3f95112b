#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Property lists in their binary form ("bplist00"), read into the values that
// the XML form holds (bwPropertyList.h): dictionaries, arrays (sets too),
// strings, integers, reals, booleans, data and dates; a UID becomes the
// dictionary {"CF$UID": number}, as keyed archives write it in XML.
//
// The file is outside input: every offset, count and reference is checked
// against the bytes, nesting is limited as the XML reader limits it, and the
// values made are capped in number, so that objects referring to each other
// many times over cannot multiply into an endless tree.

// The most values one list may make, counting every repeat of a shared object.
inline constexpr qsizetype kMaxBinaryPlistValues = 1'000'000;

// True when the data begins with the binary form's magic.
bool IsBinaryPropertyList(const QByteArray &data);

// The root value; none with the reason in *error (when given) for anything
// damaged, a null value, a dictionary key that is no string, or a date
// outside the years 1 to 9999.
std::optional<QVariant> PropertyListFromBinary(const QByteArray &data, QString *error);
