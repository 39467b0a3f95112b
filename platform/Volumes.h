#pragma once

#include <QString>

namespace platform {

// The display name of the volume mounted at "/": its label, or its mount path
// when it has none. Read once and kept for the life of the process.
QString BootVolumeName();

} // namespace platform
