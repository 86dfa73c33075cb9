#pragma once
// Small tables for the attribute tests, written by the engine into a temporary folder.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QVariant>

#include "platform/dbf/dao.h"

namespace attrtest {

// Writes NAME.dbf with the given fields and rows into dir and opens it as the dialogs open their
// copies: a recordset in natural order.
inline dbf::RecordsetPtr makeTable(const QTemporaryDir& dir, const QString& name, const QList<dbf::FieldDef>& fields,
                                   const QList<QVariantList>& rows) {
    auto db = dbf::DBEngine::OpenDatabase(dir.path());
    db->TableDefs().Append(dbf::TableDef{name + ".dbf", fields});
    auto rs = db->OpenRecordset(name);
    for (const QVariantList& row : rows) {
        rs->AddNew();
        for (int i = 0; i < row.size(); ++i) rs->Fields(i).setValue(row[i]);
        rs->Update();
    }
    rs->Close();
    db->Close();
    return dbf::openTable(dir.filePath(name + ".dbf"));
}

// Writes NAME.dbf byte by byte with one numeric field VAL N(width, 0) holding the given texts (an
// empty text is a blank field), for numbers wider than the engine's own fields, and opens it.
inline dbf::RecordsetPtr rawNumberTable(const QTemporaryDir& dir, const QString& name, int width,
                                        const QList<QByteArray>& values) {
    QByteArray b(32, '\0');
    b[0] = 0x03;
    const int count = static_cast<int>(values.size());
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
    const int headerLength = 32 + 32 + 1, recordLength = 1 + width;
    b[8] = static_cast<char>(headerLength & 0xFF);
    b[9] = static_cast<char>(headerLength >> 8);
    b[10] = static_cast<char>(recordLength & 0xFF);
    b[11] = static_cast<char>(recordLength >> 8);
    b[29] = 0x13;  // Japanese
    QByteArray field(32, '\0');
    field.replace(0, 3, "VAL");
    field[11] = 'N';
    field[16] = static_cast<char>(width);
    b += field;
    b += '\x0D';
    for (const QByteArray& v : values) b += ' ' + QByteArray(width - v.size(), ' ') + v;
    b += '\x1A';
    QFile f(dir.filePath(name + ".dbf"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
    f.close();
    return dbf::openTable(dir.filePath(name + ".dbf"));
}

}  // namespace attrtest
