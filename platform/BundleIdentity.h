#pragma once

#include <QString>

namespace platform {

// The reverse-DNS identifier of the running program, "com.harrowfen.quilo":
// the name by which its own files are found (the log file is named after it).
QString MainBundleIdentifier();

} // namespace platform
