#pragma once
// GDAL's command-line tools as the independent reader of our tables.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace ogr {

inline bool available() {
    return !QStandardPaths::findExecutable("ogrinfo").isEmpty() && !QStandardPaths::findExecutable("ogr2ogr").isEmpty();
}

// The program's standard output; a non-zero exit is a test failure.
inline QByteArray run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) return {};
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// GDAL's CSV text, one row a list of cells (quotes taken off).
inline QList<QStringList> parseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << cell;
            cell.clear();
        } else if (c == u'\n') {
            row << cell;
            cell.clear();
            rows << row;
            row.clear();
        } else if (c != u'\r') {
            cell += c;
        }
    }
    if (!cell.isEmpty() || !row.isEmpty()) rows << (row << cell);
    return rows;
}

// The table as GDAL reads it: the field names, then one list of cells per row. A table cut short
// gives the rows that GDAL reads before the cut. options go before the file (e.g. "-oo",
// "ENCODING=CP932").
inline QList<QStringList> rows(const QString& path, const QStringList& options = {}) {
    return parseCsv(QString::fromUtf8(
        run("ogr2ogr", QStringList{"-skipfailures", "-f", "CSV", "/vsistdout/"} + options + QStringList{path})));
}

}  // namespace ogr
