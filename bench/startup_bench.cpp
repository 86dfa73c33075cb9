// Start-up to the main window: the release program against a bare Qt main window with a work area,
// each started as a whole process in turn and ended by VELMS_EXIT_WHEN_SHOWN once its first frame is
// painted. Runs on the platform QT_QPA_PLATFORM names (offscreen when unset); under xvfb-run with
// QT_QPA_PLATFORM=xcb it measures a real X server. VELMS_BENCH_PAIRS sets the pairs (21 when unset,
// 15 at least; one at the small size of ratio_reporter.h); VELMS_STARTUP_PROGRAM times another build
// of the program (an older one, for a before and after).
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ratio_reporter.h"

namespace {

double childCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

int retries = 0;

// Starts the program, waits for it to end once shown and returns its processor seconds. A busy X
// server now and then refuses a connection; that start is made again (and counted).
double runToShown(const QString& program) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMS_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        const double before = childCpuSeconds();
        p.start(program, {});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return childCpuSeconds() - before;
        ++retries;
    }
    std::fprintf(stderr, "%s did not end cleanly once shown\n", qPrintable(program));
    std::exit(1);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const QString given = qEnvironmentVariable("VELMS_STARTUP_PROGRAM");
    const QString ours = given.isEmpty() ? QStringLiteral(VELMS_PROGRAM_FOR_BENCH) : given;
    const QString bare = QStringLiteral(BARE_WINDOW_FOR_BENCH);
    const int pairs = std::max(benchSize(15, 1), benchPairs(21));
    runToShown(ours);  // warm the file cache for both
    runToShown(bare);
    std::vector<double> ourCpu, bareCpu;
    const InTurn i = inTurn([&](int) { ourCpu.push_back(runToShown(ours)); },
                            [&](int) { bareCpu.push_back(runToShown(bare)); }, pairs);
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    std::printf("platform %s, program %s\n", platform.constData(), qPrintable(ours));
    printInTurn("start-up to the main window shown", "bare window", i, 1.5);
    std::printf("%-40s ours %9.2f ms, bare window %9.2f ms (processor time, medians)\n", "", medianOf(ourCpu) * 1e3,
                medianOf(bareCpu) * 1e3);
    if (retries > 0) std::printf("%d starts refused by the display were made again\n", retries);
    return benchStatus();
}
