#pragma once

#include "BWError.h"

#include <QString>

// The text that says why an operation failed: the error's failure reason, or its
// description when that is empty, or the empty string; typographic quotes are
// made straight (so that the text can be quoted again in a message).
QString reason(const BWError &error);
