#pragma once

#include <QString>

// The running program's bundle identifier, its name in reverse-domain form,
// which names the files the library keeps for it (its log and preferences
// files). It is the application's, "com.harrowfen.quilo", unless a program of
// its own (a plug-in, the print helper) sets another first thing at start.
// Any thread may read it.
QString BundleIdentifier();
void SetBundleIdentifier(const QString &identifier);

// The identifier as it starts the names of those files: every "/" made "_",
// so that no identifier ("../x", "a/b") names a file outside their folders.
QString BundleFileName(const QString &identifier);
