// The replay of the fuzz corpora in the test build: every file under a harness's corpus folder is
// given once to that harness (compiled here under the name velmsfuzz_<harness>). A crash, a
// sanitizer report or an escaping exception ends the program with the input's path printed first.
// No application object, as under the fuzzer.
//
//   fuzz_replay <harness> <corpus folder>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cstdio>
#include <cstring>

#include "replay_table.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_replay <harness> <corpus folder>\n");
        return 2;
    }
    const velmsfuzz::Harness* harness = nullptr;
    for (const velmsfuzz::Harness& h : velmsfuzz::kHarnesses)
        if (std::strcmp(h.name, argv[1]) == 0) harness = &h;
    if (!harness) {
        std::fprintf(stderr, "fuzz_replay: no harness %s\n", argv[1]);
        return 2;
    }
    QStringList inputs;
    QDirIterator it(QString::fromLocal8Bit(argv[2]), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) inputs << it.next();
    inputs.sort();
    if (inputs.isEmpty()) {
        std::fprintf(stderr, "fuzz_replay: no inputs under %s\n", argv[2]);
        return 1;
    }
    for (const QString& path : inputs) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "fuzz_replay: cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray bytes = f.readAll();
        std::fprintf(stderr, "%s\n", qPrintable(path));
        harness->run(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    }
    std::printf("%s: %lld inputs replayed\n", harness->name, static_cast<long long>(inputs.size()));
    return 0;
}
