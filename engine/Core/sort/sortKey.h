#pragma once

#include <QChar>
#include <QString>

#include <optional>

// The keys that sorting compares: the cleaned text of an item's key paragraph,
// or a number key when the text reads as a number.

// The most units of visible text collected for a key, and the most a key keeps.
inline constexpr int32_t kSortTextLimit = 255;
inline constexpr int32_t kSortKeyLimit = 100;

// The key of collected text: control characters and quotation marks become
// spaces; with useStopList the stop words (letters only) go with the white
// space after them; white space is cleaned up and the key cut to 100 units;
// numerically, text that reads as a number becomes its number key.
QString SortKeyFromText(const QString &text, bool useStopList, bool numerically);

// The number key of a text, none when it does not read as a number: "-" or
// "(" makes it negative, the separator starts the fraction, other punctuation
// and symbols are passed over. Up to 20 integer digits, and the first 10
// fraction digits count. A positive number is "0", its integer digits in 20
// places and its fraction digits in 10; a negative one "-" and the nines'
// complement of those 30 digits, so that keys compare as their values do.
std::optional<QString> NumberSortKey(const QString &text, QChar decimalSeparator);

// The number key of zero, the key of an empty divider paragraph in a numeric sort.
QString ZeroSortKey();

// The first character of the locale's decimal separator ("." when it has none),
// looked up once.
QChar SortDecimalSeparator();

// Whether key a must come after key b: compared without regard to case, a
// greater one ascending, a smaller one descending.
bool SortKeysOutOfOrder(const QString &a, const QString &b, bool descending);
