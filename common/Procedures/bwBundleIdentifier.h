#pragma once

#include <QString>

// The running program's bundle identifier, its name in reverse-domain form
// ("com.harrowfen.quilo" for the application), which names the files the
// library keeps for it (its preferences file). Each program sets it first thing
// at start; it is empty until then. Any thread may read it.
QString BundleIdentifier();
void SetBundleIdentifier(const QString &identifier);
