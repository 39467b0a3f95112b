#pragma once

#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

// Processor time in seconds by one of the CPU-time clocks: on a shared
// machine the runs compare the work done, not the time others took.
inline double CpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Ours and a peer doing the same work in every run, in turns so that neither
// always goes first; each answers its seconds. The run is timed by our side
// (manual time); the counters give the peer's mean time, the ratio over all
// runs and the best and worst run's ratio, and the label every run's ratio.
template <typename Ours, typename Peer>
void RunBesidePeer(benchmark::State &state, const QString &name, Ours ours, Peer peer)
{
    double oursTotal = 0;
    double peerTotal = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        double oursSeconds = 0;
        double peerSeconds = 0;
        if (ratios.size() % 2 == 0) {
            oursSeconds = ours();
            peerSeconds = peer();
        } else {
            peerSeconds = peer();
            oursSeconds = ours();
        }
        state.SetIterationTime(oursSeconds);
        oursTotal += oursSeconds;
        peerTotal += peerSeconds;
        ratios.push_back(oursSeconds / peerSeconds);
    }
    if (ratios.empty())
        return;
    QString label = name + QStringLiteral(", runs");
    for (const double ratio : ratios)
        label += QStringLiteral(" %1").arg(ratio, 0, 'f', 2);
    state.SetLabel(label.toStdString());
    state.counters["peer_ms"] = peerTotal * 1000 / double(ratios.size());
    state.counters["ratio"] = oursTotal / peerTotal;
    state.counters["best"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["worst"] = *std::max_element(ratios.begin(), ratios.end());
}
