#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Property lists in their standard XML form, as preference files hold them:
//     <plist version="1.0"> one value </plist>
// with the values
//     <dict> (<key> string, value)... </dict>    QVariantMap
//     <array> value... </array>                   QVariantList (a QStringList is written as one)
//     <string>                                    QString
//     <integer>                                   any integer, read as qlonglong, or as
//                                                 qulonglong above the signed 64-bit range
//     <real>                                      double or float, read as double; the
//                                                 shortest text that reads back as the same
//                                                 double ("nan", "inf" and "-inf" included)
//     <true/> <false/>                            bool
//     <data>                                      QByteArray as Base64 text
//     <date>                                      QDateTime, UTC to the second, in
//                                                 the years 1 to 9999
// Strings keep what XML can hold: the writer's one escaping rule (bwHtmlEscaping.h)
// turns control characters into spaces and writes carriage returns as
// references, so that a conforming reader does not turn them into line feeds.

// True when the value, and everything inside it, is one of the kinds above.
bool IsPropertyListValue(const QVariant &value);

// The UTF-8 text of a property list holding the value, written through
// BWXmlEncoder; none, after the assertion "Not a property list value", when
// the value holds anything else.
std::optional<QByteArray> NewPropertyListData(const QVariant &value);

// The value of a property list; none when the data is not one (not UTF-8 XML,
// an unknown or misplaced element, a value that does not read as its kind,
// nesting deeper than kPropertyListMaxDepth, anything after the root), with the
// reason in *error when error is given.
std::optional<QVariant> PropertyListFromData(const QByteArray &data, QString *error);

// Arrays and dictionaries nest at most this deep (the outermost counts as 1), in
// what is written as in what is read, so that damaged input cannot make a value
// that exhausts the stack of whatever walks or frees it.
inline constexpr int kPropertyListMaxDepth = 256;
