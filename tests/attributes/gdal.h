#pragma once
// GDAL as the independent reference of the attribute tests: tables made by ogr2ogr from a CSV (in
// CP932, as the program's tables are), and GDAL's own SQL over them.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/dbf/ogr.h"

namespace attrtest {

// Writes NAME.csv (UTF-8) with its .csvt column types ("String(20)", "Integer(5)", "Real(12.3)") into
// dir, converts it with ogr2ogr into NAME.dbf in CP932 and returns the table's path. Empty cells
// become blank fields, which every reader reads as missing.
inline QString ogrTable(const QTemporaryDir& dir, const QString& name, const QStringList& header,
                        const QStringList& types, const QList<QStringList>& rows) {
    auto quoted = [](QStringList cells) {
        for (QString& c : cells) c = c.isEmpty() ? QString() : u'"' + QString(c).replace(u'"', QStringLiteral("\"\"")) + u'"';
        return cells.join(u',') + u'\n';
    };
    QString csv = quoted(header);
    for (const QStringList& row : rows) csv += quoted(row);
    QFile f(dir.filePath(name + ".csv"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(csv.toUtf8());
    f.close();
    QFile t(dir.filePath(name + ".csvt"));
    EXPECT_TRUE(t.open(QIODevice::WriteOnly));
    t.write(types.join(u',').toUtf8());
    t.close();
    const QString dbf = dir.filePath(name + ".dbf");
    ogr::run("ogr2ogr", {"-f", "ESRI Shapefile", "-lco", "ENCODING=CP932", dbf, dir.filePath(name + ".csv")});
    return dbf;
}

// The rows of a query in GDAL's SQLite dialect, the header row first.
inline QList<QStringList> sqlite(const QString& path, const QString& sql) {
    return ogr::parseCsv(QString::fromUtf8(
        ogr::run("ogr2ogr", {"-f", "CSV", "/vsistdout/", path, "-dialect", "SQLite", "-sql", sql})));
}

}  // namespace attrtest
