#pragma once
// Small helpers of the engine's tests: a file's bytes, a table's header count, a table of IDs.
#include <QByteArray>
#include <QFile>
#include <QString>

#include "platform/dbf/dao.h"

namespace tables {

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The record count in a table's header.
inline int headerCount(const QByteArray& b) {
    const auto* p = reinterpret_cast<const uchar*>(b.constData());
    return static_cast<int>(p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<uint32_t>(p[7]) << 24));
}

// Creates the table name with one field ID N(6) and the rows 1..rows, and closes it.
inline void makeIdTable(dbf::Database& db, const QString& name, int rows) {
    db.TableDefs().Append(dbf::TableDef{name, {{"ID", dbf::dbInteger, 0}}});
    auto rs = db.OpenRecordset(name);
    for (int i = 1; i <= rows; ++i) {
        rs->AddNew();
        rs->Fields(0).setValue(i);
        rs->Update();
    }
    rs->Close();
}

}  // namespace tables
