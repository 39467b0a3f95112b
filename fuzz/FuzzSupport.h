#pragma once

#include "bwLog.h"

#include <cstdlib>

// What every fuzz target shares.

// A broken promise is a finding: stop so that libFuzzer keeps the input.
inline void Check(bool condition)
{
    if (!condition)
        abort();
}

// Log records and assertions raised by odd input are not findings; keep them
// out of the output. Call at the start of every run (only the first one acts).
inline void QuietLog()
{
    static const bool quiet = [] {
        SetLogRecordWriter([](const QString &) {});
        return true;
    }();
    (void)quiet;
}
