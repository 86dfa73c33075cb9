/*
 * Turns grid-square code tables into drawings and joins. gridSquares reads each row's code, builds
 * its square in the shared vertex buffer of cx.m1, hands the buffer to the polygon writer and
 * renames the result onto the table's own .shp and .shx. joinStatistics first reads the statistics
 * table into two arrays indexed by cell number, and only then edits the relief table. Each table
 * is opened through shpwrite::OpenTable and closed before the next step, and every refusal goes
 * through refuse as a vb::Error carrying the error number.
 */
#include "relief/gridstats.h"

#include <QVariant>
#include <cerrno>
#include <cmath>
#include <vector>

#include "core/appcontext.h"
#include "core/geom.h"
#include "core/names.h"
#include "core/velmm1.h"
#include "platform/dbf/table.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/text.h"
#include "shpwrite/rewrite.h"
#include "shpwrite/shptable.h"

namespace relief {
namespace {

[[noreturn]] void refuse(int number, const QString& what) { throw vb::Error(number, what); }

// A value of the code column as text: a text trimmed, a number as its digits; Null gives no code.
QString codeText(const QVariant& v, int row) {
    // An invalid value and a null one are refused alike; row is the 1-based row number and is used
    // only in the message.
    if (!v.isValid() || v.isNull())
        refuse(vb::err::InvalidProcedureCall, QStringLiteral("%1 行目にメッシュコードがありません。").arg(row));
    // A numeric code comes back as its digits through numToText, so a code stored as a number
    // gives the same text as the same code stored as a string.
    if (v.typeId() == QMetaType::Double) return vb::numToText(v.toDouble());
    return v.toString().trimmed();
}

// The cell number of a code: its characters 5 to 8 as a whole number.
int cellNumber(const QString& code, int row, const QString& table) {
    bool ok = false;
    // Characters 5 to 8 are the cell: "53394611" gives mid(4, 4) = "4611", which is cell 4611. A
    // code shorter than five characters gives an empty string, which toInt refuses, and a negative
    // number is refused too.
    const int cell = code.mid(4, 4).trimmed().toInt(&ok);
    if (!ok || cell < 0)
        refuse(vb::err::TypeMismatch,
               QStringLiteral("%1 の %2 行目：コード「%3」はメッシュのセルを表していません。").arg(table).arg(row).arg(code));
    return cell;
}

}  // namespace

GridSquaresResult gridSquares(AppContext& cx, const QString& dbfPath, bool replaceExisting) {
    vb::Io& io = cx.io;
    const QString folder = dbf::folderOf(dbfPath);
    QString table = dbf::fileNameOf(dbfPath);
    // Only a dot after the first character cuts the extension, so "grid.dbf" gives "grid" while
    // ".dbf" stays as it is.
    const qsizetype dot = table.lastIndexOf(u'.');
    if (dot > 0) table.truncate(dot);
    const QString shp = vb::joinPath(folder, table + QStringLiteral(".shp"));
    const QString shx = vb::joinPath(folder, table + QStringLiteral(".shx"));
    auto exists = [&](const QString& p) { return io.stat(io.resolve(p)).kind != vb::Io::Kind::None; };
    // The check runs before the buffer is cleared or the table opened, so a refused call leaves
    // everything as it was.
    if (!replaceExisting && (exists(shp) || exists(shx)))
        refuse(vb::err::FileAlreadyExists, QStringLiteral("シェープファイル %1 は既にあります。").arg(shp));

    // The squares, one ring and a feature mark a row, then one more feature mark: the writer gives
    // each of the two marks after the last square an empty record of its own.
    VELMM1& m1 = cx.m1;
    core::Buf_Clear(m1);
    int64_t rows = 0;
    {
        shpwrite::OpenTable t(io, dbfPath);
        dbf::Recordset& rs = t.rs();
        if (rs.RecordCount() > 0) {
            for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
                ++rows;
                const QString code = codeText(rs.Fields(0).Value(), static_cast<int>(rows));
                // Each row adds six entries, five corners and a feature mark. The test refuses
                // once VertexCount plus those six would pass VertexCapacity, before any of this
                // row's entries is put.
                if (int64_t(m1.VertexCount) + 6 + 1 > int64_t(m1.VertexCapacity) + 1)
                    refuse(vb::err::SubscriptOutOfRange,
                           QStringLiteral("テーブルのメッシュが多すぎて頂点バッファに入りきりません。"));
                core::Mesh_Rect(m1, code);
                // The ring is the five corner values that Mesh_Rect leaves in MeshLon and MeshLat
                // at 1 to 5.
                for (int k = 1; k <= 5; ++k) core::Buf_Put(m1, m1.MeshLon(k), m1.MeshLat(k));
                core::Buf_Put(m1, FeatureMarkX, 0);
            }
        }
        t.close();
    }
    // Rows are counted in the loop, so this is the only test for an empty table; it runs before
    // drawNew, so an empty table writes nothing.
    if (rows == 0) refuse(vb::err::InvalidProcedureCall, QStringLiteral("テーブル %1 に行がありません。").arg(dbfPath));
    core::Buf_Put(m1, FeatureMarkX, 0);

    // The writer builds under the name <T>x, so its files stay apart from <T>.shp and <T>.shx,
    // which only the renames below replace.
    const QString built = table + QStringLiteral("x");
    const shpwrite::Converted done = shpwrite::drawNew(cx, shpwrite::GenKind::Polygon, folder, built, m1.VertexCount);
    const std::pair<QString, QString> moves[] = {{done.shpPath, shp}, {done.shxPath, shx}};
    for (const auto& [from, to] : moves) {
        // errno is cleared before each rename so that osCauseText reports this rename's cause and
        // not an older one.
        errno = 0;
        if (!io.rename(from, vb::writeTarget(to, io)))
            refuse(vb::err::PathFileAccess,
                   QStringLiteral("%1 を %2 に移せません：%3").arg(from, to, vb::osCauseText(errno)));
    }
    return {shp, rows};
}

int64_t joinStatistics(AppContext& cx, const QString& reliefDbf, const QString& statsDbf, const QString& firstLevel,
                       int column1, int column2) {
    vb::Io& io = cx.io;
    // Cells 0 to 10000 are indexed directly; a cell that no statistics row names keeps 0.0, and
    // the join writes that 0.
    constexpr int kCells = 10001;
    std::vector<double> value1(kCells, 0.0), value2(kCells, 0.0);
    {
        shpwrite::OpenTable t(io, statsDbf);
        dbf::Recordset& rs = t.rs();
        const int columns = rs.Fields().Count();
        for (int c : {column1, column2})
            if (c < 1 || c > columns)
                refuse(vb::err::SubscriptOutOfRange,
                       QStringLiteral("%2 にカラム %1 はありません（1～%3）。").arg(c).arg(statsDbf).arg(columns));
        int row = 0;
        if (rs.RecordCount() > 0) {
            for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
                ++row;
                const QVariant first = rs.Fields(0).Value();
                // Only a value that is not valid at all is passed over here; a valid but null one
                // still reaches codeText and raises.
                if (!first.isValid()) continue;  // a row without a code belongs to no square
                const QString code = codeText(first, row);
                // With firstLevel "5339", "53394611" is taken as cell 4611 and "53404611" is
                // passed over.
                if (code.left(4).compare(firstLevel, Qt::CaseInsensitive) != 0) continue;
                const int cell = cellNumber(code, row, statsDbf);
                if (cell >= kCells)
                    refuse(vb::err::SubscriptOutOfRange,
                           QStringLiteral("%1 の %2 行目：コード「%3」はメッシュのセルを表していません。").arg(statsDbf).arg(row).arg(code));
                double v[2] = {0, 0};
                for (int n = 0; n < 2; ++n) {
                    const int c = n == 0 ? column1 : column2;
                    const QVariant raw = rs.Fields(c - 1).Value();
                    // Text values are trimmed before parsing, so " 12.5 " reads as 12.5; an
                    // invalid value counts as no number.
                    bool ok = raw.isValid();
                    const double d = ok ? (raw.typeId() == QMetaType::QString ? raw.toString().trimmed().toDouble(&ok)
                                                                               : raw.toDouble(&ok))
                                        : 0.0;
                    if (!ok || !std::isfinite(d))
                        refuse(vb::err::TypeMismatch,
                               QStringLiteral("%1 の %2 行目 カラム %3：値が数値ではありません。").arg(statsDbf).arg(row).arg(c));
                    // The range is tested on the value rounded as it will be written, so 32767.4
                    // passes and 32767.6, which rounds to 32768, is refused.
                    if (std::nearbyint(d) < -32768 || std::nearbyint(d) > 32767)
                        refuse(vb::err::Overflow,
                               QStringLiteral("%1 の %2 行目 カラム %3：%4 は統計の項目（-32768～32767）に入りません。")
                                   .arg(statsDbf)
                                   .arg(row)
                                   .arg(c)
                                   .arg(vb::numToText(d)));
                    v[n] = d;
                }
                // Both values are stored only after both have passed, so a later row of the same
                // cell replaces the earlier pair whole.
                value1[static_cast<size_t>(cell)] = v[0];
                value2[static_cast<size_t>(cell)] = v[1];
            }
        }
        t.close();
    }

    shpwrite::OpenTable t(io, reliefDbf);
    dbf::Recordset& rs = t.rs();
    // Every relief row's cell first, so that a bad row stops the join before any row changes.
    std::vector<int> cells;
    if (rs.RecordCount() > 0) {
        int row = 0;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            ++row;
            // An empty MESH3 gives an empty code, which cellNumber refuses as TypeMismatch.
            const QVariant mesh = rs.Fields(QStringLiteral("MESH3")).Value();
            const QString code = mesh.isValid() ? mesh.toString().trimmed() : QString();
            const int cell = cellNumber(code, row, reliefDbf);
            if (cell >= kCells)
                refuse(vb::err::SubscriptOutOfRange,
                       QStringLiteral("%1 の %2 行目：コード「%3」はメッシュのセルを表していません。").arg(reliefDbf).arg(row).arg(code));
            cells.push_back(cell);
        }
        // The column lookup also comes before any Edit, so a table without 統計１ or 統計２ is left
        // unchanged.
        const int f1 = rs.Fields().indexOf(QStringLiteral("統計１"));
        const int f2 = rs.Fields().indexOf(QStringLiteral("統計２"));
        if (f1 < 0 || f2 < 0)
            refuse(vb::err::DbItemNotFound, QStringLiteral("%1 に統計の項目（統計１、統計２）がありません。").arg(reliefDbf));
        size_t n = 0;
        // The second pass visits the rows in the same order as the first, so cells[n] is the cell
        // of the nth row; n advances with each MoveNext.
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++n) {
            rs.Edit();
            // nearbyint here is the same rounding the range check used, so the written value is
            // the one that was checked.
            rs.Fields(f1).setValue(std::nearbyint(value1[static_cast<size_t>(cells[n])]));
            rs.Fields(f2).setValue(std::nearbyint(value2[static_cast<size_t>(cells[n])]));
            rs.Update();
        }
    }
    t.close();
    // A table without rows skips both passes and returns 0.
    return static_cast<int64_t>(cells.size());
}

}  // namespace relief
