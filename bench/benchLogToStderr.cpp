// Linked into every benchmark program: the library's log records go to
// standard error from the start, so that an assertion during a run shows
// beside the figures it spoils (scripts/check-bench-order.sh looks for them).
#include "bwLog.h"

#include <cstdio>

namespace BenchLogToStderrBench {

namespace {

void WriteToStandardError(const QString &record)
{
    std::fprintf(stderr, "%s\n", record.toUtf8().constData());
}

[[maybe_unused]] const bool g_installed = [] {
    SetLogRecordWriter(WriteToStandardError);
    return true;
}();

} // namespace

} // namespace BenchLogToStderrBench
