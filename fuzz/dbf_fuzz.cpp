// The dBASE engine's table reader: a .dbf (and a .dbt memo file) opened as a recordset, every value
// of every row read, then opened for writing, one row changed and one appended, and closed (which
// packs and rewrites the table). Input: the table, the separator (fuzz.h), the memo file.
#include "fuzz.h"
#include "platform/dbf/dao.h"
#include "platform/vb/io.h"

namespace {

void readAll(dbf::Recordset& rs) {
    (void)rs.Damage();
    const int fields = rs.Fields().Count();
    for (int f = 0; f < fields; ++f) {
        dbf::Field field = rs.Fields(f);
        (void)field.Name();
        (void)field.Type();
        (void)field.Size();
    }
    int rows = 0;
    if (rs.RecordCount() > 0) rs.MoveFirst();
    while (!rs.Eof() && rows++ < 500) {
        for (int f = 0; f < fields; ++f) (void)rs.Fields(f).Value();
        rs.MoveNext();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<QByteArray> files = velmsfuzz::splitParts(data, size, 2);
    vb::MemoryIo io;
    io.addFolder(QStringLiteral("/f"));
    io.put(QStringLiteral("/f/T.dbf"), files[0]);
    if (!files[1].isEmpty()) io.put(QStringLiteral("/f/T.dbt"), files[1]);
    velmsfuzz::expectReadOrRefuse([&] {
        auto rs = dbf::openTable(io, QStringLiteral("/f/T.dbf"));
        readAll(*rs);
        rs->Close();
    });
    velmsfuzz::expectReadOrRefuse([&] {
        auto db = dbf::DBEngine::OpenDatabase(io, QStringLiteral("/f"));
        auto rs = db->OpenRecordset(QStringLiteral("T#dbf"), dbf::dbOpenTable);
        if (rs->Updatable() && rs->Fields().Count() > 0) {
            if (rs->RecordCount() > 0) {
                rs->MoveFirst();
                rs->Edit();
                rs->Fields(0).setValue(rs->Fields(0).Type() == 10 ? QVariant(QStringLiteral("x")) : QVariant(1));
                rs->Update();
            }
            rs->AddNew();
            rs->Update();
            if (rs->RecordCount() > 1) {
                rs->MoveLast();
                rs->Delete();
            }
        }
        readAll(*rs);
        rs->Close();
        db->Close();
    });
    return 0;
}
