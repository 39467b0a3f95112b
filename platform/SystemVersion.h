#pragma once

#include <QString>

namespace platform {

// The running system's version as dotted text: the kernel release ("6.1.0-18-amd64").
// Its leading numbers are what the library encodes as the system version; the
// distribution's own version often has a single part and would not encode.
// Empty when it cannot be read.
QString SystemVersionString();

} // namespace platform
