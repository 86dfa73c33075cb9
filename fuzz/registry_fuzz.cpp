// The class registry file beside the program (VelmsLt.reg), read from the disk: finding a class,
// creating an object (no library of the folder can load: the creation must fail with its error),
// and a registration rewriting the file, after which every class found before is found again.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "fuzz.h"
#include "platform/com/com.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString folder = dir.path();
    {
        QFile f(com::registryPath(folder));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    // The identifiers the file may hold: the first item of each line.
    QStringList ids{QStringLiteral("VelmGeo.Velm")};
    for (const QByteArray& line : velmsfuzz::bytesOf(data, size).split('\n')) {
        const QString id = QString::fromUtf8(line.left(line.indexOf('\t'))).trimmed();
        if (!id.isEmpty() && ids.size() < 8) ids << id;
    }
    QStringList found;
    for (const QString& id : ids) {
        if (com::findClass(folder, id)) found << id;
        velmsfuzz::expectReadOrRefuse([&] {
            (void)com::CreateObject(id, folder);
            std::abort();  // nothing in the folder can be loaded
        });
    }
    velmsfuzz::expectReadOrRefuse([&] {
        com::registerClass(folder, QStringLiteral("Fuzz.Check"), QStringLiteral("libcheck.so"), QStringLiteral("make"));
        if (!com::findClass(folder, QStringLiteral("Fuzz.Check"))) std::abort();
        for (const QString& id : found)
            if (!com::findClass(folder, id)) std::abort();
        com::unregisterClass(folder, QStringLiteral("Fuzz.Check"));
        if (com::findClass(folder, QStringLiteral("Fuzz.Check"))) std::abort();
    });
    return 0;
}
