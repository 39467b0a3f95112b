#pragma once

#include <QString>

#include <cstdint>

// The running system's version as encoded by EncodeDottedVersionNumber; 0 until
// the library kernel sets it.
extern uint32_t g_systemVersion;

// "a.b.c" -> a * 65536 + b * 256 + c. The parts are added, not masked, so a
// part above 255 spills into the next field; fewer than two parts give 0.
uint32_t EncodeDottedVersionNumber(const QString &version);
