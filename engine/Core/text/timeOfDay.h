#pragma once

#include <QDateTime>

#include <cstdint>

// The time of day as the local clock shows it, in whole seconds after
// 00:00:00. It is read off the wall clock rather than counted from midnight,
// so that on the days the clock changes 10:30 is still 10:30.
uint32_t TimeOfDay(const QDateTime &moment);
