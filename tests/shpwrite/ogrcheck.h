#pragma once
// GDAL's ogrinfo as the independent reader of the files the writer produces.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/vb/paths.h"

namespace shpwtest {

inline bool haveOgr() {
    return !QStandardPaths::findExecutable("ogrinfo").isEmpty() && !QStandardPaths::findExecutable("ogr2ogr").isEmpty();
}

struct Run {
    QString out, err;
    int code = -1;
};

inline Run run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return r;
    }
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// "Feature Count: N" of an ogrinfo summary; -1 when absent.
inline int featureCount(const QString& info) {
    auto m = QRegularExpression(QStringLiteral("Feature Count: (\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// ogrinfo -al of the shapefile: it must read it without a word on standard error, with `shapes`
// features and as many rows in the table. Returns the listing.
inline QString readsClean(const QString& shpPath, int shapes) {
    Run all = run("ogrinfo", {"-al", shpPath});
    EXPECT_EQ(all.code, 0) << all.err.toStdString();
    EXPECT_TRUE(all.err.isEmpty()) << shpPath.toStdString() << ": " << all.err.toStdString();
    EXPECT_EQ(featureCount(all.out), shapes) << all.out.toStdString();
    const QString dbf = vb::resolvePath(shpPath.left(shpPath.size() - 4) + QStringLiteral(".dbf"));
    Run table = run("ogrinfo", {"-al", "-so", dbf});
    EXPECT_TRUE(table.err.isEmpty()) << dbf.toStdString() << ": " << table.err.toStdString();
    EXPECT_EQ(featureCount(table.out), shapes) << "table rows of " << dbf.toStdString();
    return all.out;
}

// The geometry lines of an ogrinfo -al listing ("  POLYGON ((...))", one a feature).
inline QStringList geometries(const QString& listing) {
    QStringList out;
    static const QRegularExpression geom(QStringLiteral("^  (POINT|LINESTRING|MULTILINESTRING|POLYGON|MULTIPOLYGON)"));
    for (const QString& line : listing.split(u'\n'))
        if (geom.match(line).hasMatch()) out << line.trimmed();
    return out;
}

// The geometry of each feature of an ogrinfo -al listing, in feature order: its WKT, or "" for a
// feature without geometry (a null record).
inline QStringList featureGeometries(const QString& listing) {
    QStringList out;
    static const QRegularExpression geom(
        QStringLiteral("^  (POINT|MULTIPOINT|LINESTRING|MULTILINESTRING|POLYGON|MULTIPOLYGON)"));
    for (const QString& line : listing.split(u'\n')) {
        if (line.startsWith(QStringLiteral("OGRFeature("))) out << QString();
        else if (!out.isEmpty() && geom.match(line).hasMatch()) out.last() = line.trimmed();
    }
    return out;
}

// The numbers of a WKT text (a geometry line of a listing), in order.
inline std::vector<double> numbers(const QString& wkt) {
    std::vector<double> out;
    static const QRegularExpression num(QStringLiteral("-?\\d+(\\.\\d+)?([eE][-+]?\\d+)?"));
    for (auto it = num.globalMatch(wkt); it.hasNext();) out.push_back(it.next().captured(0).toDouble());
    return out;
}

// The numbers of each geometry of an ogrinfo -al listing, feature by feature.
inline std::vector<std::vector<double>> coordinates(const QString& listing) {
    std::vector<std::vector<double>> out;
    for (const QString& g : geometries(listing)) out.push_back(numbers(g.mid(g.indexOf(u'('))));
    return out;
}

// The values of one field of an ogrinfo -al listing, feature by feature ("(null)" for none).
inline QStringList fieldValues(const QString& listing, const QString& field) {
    QStringList out;
    const QRegularExpression value(QStringLiteral("^  %1 \\([^)]*\\) = (.*)$").arg(QRegularExpression::escape(field)));
    for (const QString& line : listing.split(u'\n'))
        if (const auto m = value.match(line); m.hasMatch()) out << m.captured(1);
    return out;
}

// ST_IsValid of every feature, through GDAL's SQLite dialect.
inline QStringList validity(const QString& shpPath, const QString& layer) {
    Run r = run("ogrinfo", {"-q", "-dialect", "SQLite", "-sql",
                            QStringLiteral("SELECT ST_IsValid(geometry) AS v FROM \"%1\"").arg(layer), shpPath});
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    QStringList out;
    static const QRegularExpression v(QStringLiteral("v \\(Integer\\) = (\\S+)"));
    for (auto it = v.globalMatch(r.out); it.hasNext();) out << it.next().captured(1);
    return out;
}

}  // namespace shpwtest
