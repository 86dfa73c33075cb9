#pragma once
// A console reporter that also keeps the real and processor time of one iteration of each
// benchmark, so a program can print its ratio to a reference tool's time at the end; and the median
// ratio of two pieces of work timed in turn.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;  // by benchmark name
    // The processor time as well: on a machine busy with other work the real times wait for the
    // processor as much as they work.
    std::map<std::string, double> cpuSeconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0) continue;
            seconds[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
            cpuSeconds[r.benchmark_name()] = r.cpu_accumulated_time / static_cast<double>(r.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Ours and the reference run in turn, each timed alone (pair k runs step k of both), which of the two
// goes first changing every other pair: the medians of their seconds and of the pairs' ratios. A
// change in the machine's load during the run moves these far less than the ratio of two runs made
// one after the other.
struct InTurn {
    double ours = 0, reference = 0, ratio = 0;
};
inline InTurn inTurn(const std::function<void(int)>& ours, const std::function<void(int)>& reference, int pairs) {
    std::vector<double> o, f, r;
    auto timed = [](const std::function<void(int)>& work, int k) {
        QElapsedTimer t;
        t.start();
        work(k);
        return static_cast<double>(t.nsecsElapsed()) / 1e9;
    };
    for (int k = 0; k < pairs; ++k) {
        if ((k / 2) % 2 == 0) {
            o.push_back(timed(ours, k));
            f.push_back(timed(reference, k));
        } else {
            f.push_back(timed(reference, k));
            o.push_back(timed(ours, k));
        }
        r.push_back(o.back() / f.back());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    return {median(o), median(f), median(r)};
}
