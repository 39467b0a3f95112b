#pragma once

#include "document/LumaretDoc.h"

// The preferences document (g_prefDoc): the one document of kind 3 that holds
// the application's default styles, normal list and normal table properties.
// Null until FinitLumaret has run.

// The engine's part of the application's launch, after the host is installed:
// makes the preferences document (with its first pane). False when it cannot
// be made; the application then quits.
bool FinitLumaret();

// The engine's part of quitting, after the application has saved the
// preferences document: frees it and the global clip document.
void QuitLumaret();
