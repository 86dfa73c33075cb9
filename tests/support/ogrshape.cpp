/*
 * Writes the CSV text into a scratch folder, then runs ogr2ogr on it to build the shapefile. Each
 * step in turn (folder, CSV write, process start, finish, exit) turns its failure into an
 * AssertionFailure that carries the command or path and the reason.
 */
#include "support/ogrshape.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace vtest {

::testing::AssertionResult ogrShapefile(const QString& shp, const QByteArray& csv, const QStringList& extra) {
    // The scratch folder and its CSV go away when the function returns, after ogr2ogr has finished
    // reading them.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return ::testing::AssertionFailure() << "no scratch folder for the CSV of " << shp.toStdString() << ": "
                                             << scratch.errorString().toStdString();
    const QString csvPath = scratch.filePath(QStringLiteral("rows.csv"));
    QFile f(csvPath);
    if (!f.open(QIODevice::WriteOnly) || f.write(csv) != csv.size() || !f.flush())
        return ::testing::AssertionFailure() << "cannot write " << csvPath.toStdString() << ": "
                                             << f.errorString().toStdString();
    f.close();

    const QStringList args = QStringList{QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), shp, csvPath,
                                         QStringLiteral("-oo"), QStringLiteral("GEOM_POSSIBLE_NAMES=WKT"),
                                         QStringLiteral("-oo"), QStringLiteral("KEEP_GEOM_COLUMNS=NO")} +
                             extra;
    // Only for the failure messages; QProcess gets the arguments as a list.
    const std::string command = "ogr2ogr " + args.join(u' ').toStdString();
    QProcess p;
    p.start(QStringLiteral("ogr2ogr"), args);
    if (!p.waitForStarted(30000))
        return ::testing::AssertionFailure() << command << ": does not start: " << p.errorString().toStdString();
    // On a timeout the process is killed and waited for briefly, so it does not outlive the test.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        return ::testing::AssertionFailure() << command << ": did not finish within a minute";
    }
    // Read after the process ends, so both the crash and exit-code messages carry it.
    const std::string err = QString::fromUtf8(p.readAllStandardError()).trimmed().toStdString();
    if (p.exitStatus() != QProcess::NormalExit)
        return ::testing::AssertionFailure() << command << ": crashed: " << err;
    if (p.exitCode() != 0)
        return ::testing::AssertionFailure() << command << ": exit code " << p.exitCode() << ": " << err;
    return ::testing::AssertionSuccess();
}

}  // namespace vtest
