#pragma once
// A console reporter that also keeps the real and processor time of one iteration of each
// benchmark, so a program can print its ratio to a reference tool's time at the end; the median
// ratio of two pieces of work timed in turn; the size a run takes, and what a run found wrong.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// ---- the size of a run
//
// By hand a benchmark runs at its full size. The test build runs each once at a small size
// (VELMS_BENCH_SMALL=1, CTest's bench_ entries): its data shrinks and is made afresh in a temporary
// folder, each comparison takes one pair and each Google Benchmark row one iteration (a row timed by
// the clock runs for the moment BENCHMARK_MIN_TIME gives). Its figures mean nothing; what it checks
// is that the benchmark still builds, runs and does the work it times.
inline bool benchSmall() {
    static const bool small = [] {
        const char* env = std::getenv("VELMS_BENCH_SMALL");
        return env && *env && std::string(env) != "0";
    }();
    return small;
}

// `full`, or `small` at the small size.
template <typename T>
T benchSize(T full, T small) {
    return benchSmall() ? small : full;
}

// The pairs a comparison runs: one at the small size; else $VELMS_BENCH_PAIRS when set, else
// `fallback`.
inline int benchPairs(int fallback) {
    if (benchSmall()) return 1;
    const char* env = std::getenv("VELMS_BENCH_PAIRS");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : fallback;
}

// The iterations of a Google Benchmark row: one at the small size.
inline int benchIterations(int full) { return benchSize(full, 1); }

// ---- what a run found wrong
//
// A benchmark checks the work it times (the rows listed, the features found, the counts against the
// reference's). What a check found is printed at once, and the program ends with status 1
// (benchStatus), so that its test fails. A goal missed is no such finding: the figures are read by
// hand, on the release build.
inline int& benchFindings() {
    static int n = 0;
    return n;
}
inline void benchFinding(const std::string& what) {
    std::printf("FAILED: %s\n", what.c_str());
    std::fflush(stdout);
    ++benchFindings();
}
// main's status: 1 when a check found its work wrong.
inline int benchStatus() { return benchFindings() > 0 ? 1 : 0; }

inline double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // In colour on a terminal only, as the library's own reporter prints.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    // By benchmark name, the median of its repetitions (one iteration's time each); the aggregate rows
    // that --benchmark_repetitions adds (mean, median, stddev, cv) are not runs and are left out.
    std::map<std::string, double> seconds;
    // The processor time as well: on a machine busy with other work the real times wait for the
    // processor as much as they work.
    std::map<std::string, double> cpuSeconds;
    // The spread of the real times: (slowest - fastest) / median, 0 for a single repetition.
    std::map<std::string, double> spread;
    // A row that ended in an error (SkipWithError) is a finding.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) benchFinding(r.benchmark_name() + ": " + r.error_message);
            if (r.error_occurred || r.iterations <= 0 || r.run_type == Run::RT_Aggregate) continue;
            const std::string name = r.benchmark_name();
            const auto n = static_cast<double>(r.iterations);
            real_[name].push_back(r.real_accumulated_time / n);
            cpu_[name].push_back(r.cpu_accumulated_time / n);
            seconds[name] = medianOf(real_[name]);
            cpuSeconds[name] = medianOf(cpu_[name]);
            const auto [lo, hi] = std::minmax_element(real_[name].begin(), real_[name].end());
            spread[name] = seconds[name] > 0 ? (*hi - *lo) / seconds[name] : 0;
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::map<std::string, std::vector<double>> real_, cpu_;
};

// The Google Benchmark rows registered, run as the command line asks (benchmark::Initialize first),
// reported as above.
inline void runRows() {
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

// Ours and the reference run in turn, each timed alone (pair k runs step k of both), which of the two
// goes first changing every other pair: the medians of their seconds and of the pairs' ratios, and the
// spread of those ratios. A change in the machine's load during the run moves these far less than the
// ratio of two runs made one after the other.
struct InTurn {
    double ours = 0, reference = 0, ratio = 0;
    // (largest ratio - smallest ratio) / median ratio over the pairs.
    double spread = 0;
    int pairs = 0;
    // What the benchmark's own check of the work found wrong (empty: nothing). Times of work that
    // did not do what it should are no figure of it: printInTurn then prints the finding instead.
    std::string failed;
};

// The first finding of a benchmark's own checks of its runs.
struct BenchCheck {
    std::string problem;
    void fail(std::string why) {
        if (problem.empty()) problem = std::move(why);
    }
};

// The seconds of one run of `work`.
inline double secondsOf(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// As inTurn below, for work that times itself (its seconds returned), so that it can leave out a
// step that has to come first, such as opening a layer afresh for a cold query.
inline InTurn inTurnTimed(const std::function<double(int)>& ours, const std::function<double(int)>& reference,
                          int pairs) {
    std::vector<double> o, f, r;
    for (int k = 0; k < pairs; ++k) {
        if ((k / 2) % 2 == 0) {
            o.push_back(ours(k));
            f.push_back(reference(k));
        } else {
            f.push_back(reference(k));
            o.push_back(ours(k));
        }
        r.push_back(f.back() > 0 ? o.back() / f.back() : 0);
    }
    InTurn i{medianOf(o), medianOf(f), medianOf(r), 0, pairs};
    if (!r.empty() && i.ratio > 0) {
        const auto [lo, hi] = std::minmax_element(r.begin(), r.end());
        i.spread = (*hi - *lo) / i.ratio;
    }
    return i;
}

inline InTurn inTurn(const std::function<void(int)>& ours, const std::function<void(int)>& reference, int pairs) {
    auto timed = [](const std::function<void(int)>& work) {
        return [&work](int k) { return secondsOf([&] { work(k); }); };
    };
    return inTurnTimed(timed(ours), timed(reference), pairs);
}

// One line of the comparison every benchmark prints: our median, the reference's median (in
// milliseconds, or in microseconds for work that short), the median ratio with its spread, and the
// goal with whether it is met (ratio at most `goal`; at the small size it is not judged).
enum class TimeUnit { Milliseconds, Microseconds };
inline void printInTurn(const char* label, const char* reference, const InTurn& i, double goal,
                        TimeUnit unit = TimeUnit::Milliseconds) {
    if (!i.failed.empty()) {
        std::printf("%-40s no figure\n", label);
        benchFinding(std::string(label) + ": " + i.failed);
        return;
    }
    const bool micro = unit == TimeUnit::Microseconds;
    auto in = [micro](double s) { return s * (micro ? 1e6 : 1e3); };
    const char* u = micro ? "\u00b5s" : "ms";
    std::printf("%-40s ours %9.2f %s, %s %9.2f %s, ratio %6.3f \u00b1%3.0f%% over %d pairs (goal <= %.2f %s)\n",
                label, in(i.ours), u, reference, in(i.reference), u, i.ratio, i.spread * 100, i.pairs, goal,
                benchSmall() ? "not judged at this size" : i.ratio <= goal ? "met" : "MISSED");
}
