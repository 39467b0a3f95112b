#pragma once

#include <QString>

#include <cstdint>

// The library's 4-byte block of the calling thread, zeroed when first asked for
// and kept as long as the thread lives. Byte 0 is the image-focus flag.
inline constexpr int kBWThreadStorageSize = 4;
uint8_t *GetBWThreadStorage();

// Names the calling thread (assertion records show the name whole); a null
// name leaves the name as it is.
void SetThreadName(const QString &name);
