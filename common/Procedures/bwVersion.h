#pragma once

#include <QString>

#include <cstdint>

// The running system's version as encoded by EncodeDottedVersionNumber, and as
// text; 0 and empty until the library kernel sets them.
extern uint32_t g_systemVersion;
extern QString g_systemVersionString;

// The version used when the system's own cannot be read: 10.10.0, "Unknown".
inline constexpr uint32_t kUnknownSystemVersion = 0x0A0A00;

// "a.b.c" -> a * 65536 + b * 256 + c. The parts are added, not masked, so a
// part above 255 spills into the next field; fewer than two parts give 0.
uint32_t EncodeDottedVersionNumber(const QString &version);

// Sets both globals from the system's version text. Text that does not encode
// asserts "Can't get system version" and sets the unknown version instead.
void SetSystemVersion(const QString &version);
