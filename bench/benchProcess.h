#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

// Runs a command-line peer once per iteration; its figures include starting
// a process, which running /bin/true the same way measures. Such benchmarks,
// and those compared with them, use the wall clock (UseRealTime): the CPU
// time of this process, which only waits, is no figure of the peer's work.
inline void RunProcess(benchmark::State &state, const QString &program, const QStringList &arguments)
{
    for (auto _ : state) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("the tool failed");
            return;
        }
    }
}
