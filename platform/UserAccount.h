#pragma once

#include <QString>

namespace platform {

// The full name of the user running the process: the name field of the
// account's comment (the text before its first comma), or the login name when
// that is empty; empty only when the account cannot be found.
QString FullUserName();

} // namespace platform
