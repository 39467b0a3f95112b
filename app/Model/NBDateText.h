#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

class BWPreferences;

// The choices of the insert-date dialog: which of weekday, date and time the
// inserted text holds and in which of the engine's formats. They are stored
// in the preferences; only the dialog changes them.
struct DateTextOptions {
    bool insertDay = false;
    int32_t dayFormat = 0;  // 0 long weekday names, any other value short ones
    bool insertDate = true;
    int32_t dateFormat = 0;  // the engine's date format code
    bool shortYear = false;
    bool insertTime = true;
    int32_t timeFormat = 0;  // the engine's time format code
    bool upperTime = false;  // "AM"/"PM" rather than "am"/"pm"

    static DateTextOptions stored(const BWPreferences &preferences);
    void store(BWPreferences &preferences) const;
};

// The text to insert for the moment: the weekday, one space, the date, two
// spaces, the time, each when chosen; none when nothing is chosen.
std::optional<QString> DateText(const DateTextOptions &options, const QDateTime &moment);
// The text for now by the choices of the model's settings: what the
// insert-date command types, and what dated new text notes start with.
std::optional<QString> CurrentDateText();

// Seconds since 1970 as the user's locale writes a medium date and a short
// time: what the panels and file details show of a stored time.
QString MediumDateShortTimeText(uint64_t seconds);
