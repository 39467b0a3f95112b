#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <optional>

// Checks of property-list files against an independent reader and writer:
// Python's plistlib, run as a separate process.

// A typed form of a value in which two values are equal exactly when they hold
// the same kinds and the same contents: ["kind", contents], reals by their
// 64-bit pattern, integers and data as text.
QJsonValue CanonicalValue(const QVariant &value);

// What plistlib reads from the file, in the same typed form; none (with the
// failure added to the test) when it refuses the file.
std::optional<QJsonValue> PythonReadsPropertyList(const QString &path);

// Runs plistlib.dump on the value that the Python expression builds (the
// module datetime is imported), writing the file; false when that fails.
bool PythonWritesPropertyList(const QString &expression, const QString &path);
