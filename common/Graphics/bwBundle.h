#pragma once

#include <QString>

// The application's name as the desktop shows it (its display name, which is
// its plain name unless the application set one).
QString appName();
