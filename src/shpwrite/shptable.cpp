/*
 * Creates and fills the dBASE attribute table beside a shapefile through the database engine.
 * CreateTabl defines the columns, taken from a field-list definition file or from the fixed plain,
 * memo or relief sets, and appends the table definition. AddData fills a new table with numbered
 * or blank rows, and AddData2 tops up a kept table to a row count. While the field list is in use,
 * both take their rows from its value file through addListedRows. OpenTable pairs a database with
 * its recordset so that every exit closes both; only on the normal path do close errors pass on.
 */
#include "shpwrite/shptable.h"

#include <algorithm>
#include <optional>

#include "core/shprec.h"
#include "platform/dbf/dao.h"
#include "platform/dbf/table.h"
#include "platform/vb/itemfile.h"

namespace shpwrite {
namespace {

// The table's folder, its file name (the table definition's name) and its recordset name
// ("THEME1.dbf" gives "THEME1#dbf").
struct TableName {
    QString folder, file, recordset;
};

TableName splitTablePath(const QString& dbfPath) {
    TableName t{dbf::folderOf(dbfPath), dbf::fileNameOf(dbfPath), {}};
    // Only the last "." counts: "a.b.dbf" gives recordset "a.b#dbf", and a name without "." is its
    // own recordset name.
    const qsizetype dot = t.file.lastIndexOf(u'.');
    t.recordset = dot < 0 ? t.file : t.file.left(dot) + u'#' + t.file.mid(dot + 1);
    return t;
}

void setMemo(dbf::Recordset& rs, const MemoValues& m) {
    // Fields 1..3 take the texts and 4..6 the numbers, relying on the memo columns following ID
    // (field 0) in CreateTabl's order.
    for (int i = 0; i < 3; ++i) rs.Fields(1 + i).setValue(m.text[static_cast<size_t>(i)]);
    for (int i = 0; i < 3; ++i) rs.Fields(4 + i).setValue(m.num[static_cast<size_t>(i)]);
}

QString kindWord(GenKind kind) {
    switch (kind) {
    case GenKind::Point: return QStringLiteral("Point");
    case GenKind::Line: return QStringLiteral("PolyLine");
    case GenKind::Polygon: return QStringLiteral("Polygon");
    }
    return {};
}

// The field list's rows, appended until its value file ends; returns how many.
int64_t addListedRows(vb::Io& io, dbf::Recordset& rs, const FieldList& list) {
    const int fields = rs.Fields().Count();
    // The listed count is used only when it lies between 1 and the table's field count: with 5
    // fields, a count of 3 fills 3 values a row, and 0 or 7 fill all 5.
    const int perRow = list.defCount && *list.defCount >= 1 && *list.defCount <= fields ? *list.defCount : fields;
    // Called only inside catch handlers, so the bare throw rethrows the caught vb::Error after the
    // message.
    auto readError = [&]() {
        if (list.tell) list.tell(QStringLiteral("属性ファイル作成用ワークが異常です"));
        throw;
    };
    std::optional<vb::ItemReader> values;
    try {
        values.emplace(list.valPath, io);
    } catch (const vb::Error&) {
        readError();
    }
    int64_t added = 0;
    // The end of the value file is tested only before each row, so a row is started whenever any
    // value remains.
    while (!values->atEnd()) {
        rs.AddNew();
        for (int i = 0; i < perRow; ++i) {
            QString value;
            try {
                value = values->readString();
            } catch (const vb::Error&) {
                readError();
            }
            rs.Fields(i).setValue(value);
        }
        rs.Update();
        ++added;
    }
    return added;
}

}  // namespace

bool FieldList::inUse(vb::Io& io) const { return core::File_Chk(defPath, io) == 1; }

OpenTable::OpenTable(vb::Io& io, const QString& dbfPath) {
    const TableName t = splitTablePath(dbfPath);
    db_ = dbf::DBEngine::OpenDatabase(io, t.folder);
    try {
        // A recordset that fails to open leaves rs_ empty; closeAfterError then closes just the
        // database before the error passes on.
        rs_ = db_->OpenRecordset(t.recordset);
    } catch (...) {
        closeAfterError();
        throw;
    }
}

OpenTable::~OpenTable() {
    // close() moves db_ out, so the destructor closes only tables left open by an exception.
    if (db_) closeAfterError();
}

void OpenTable::close() {
    try {
        rs_->Close();
    } catch (...) {
        closeAfterError();
        throw;
    }
    // Moving db_ out before its Close means a failing database close passes on without the
    // destructor trying again.
    auto db = std::move(db_);
    db->Close();
}

void OpenTable::closeAfterError() noexcept {
    try {
        if (rs_) rs_->Close();
    } catch (const vb::Error&) {  // the error being handled already says the table failed
    }
    try {
        db_->Close();
    } catch (const vb::Error&) {
    }
    db_.reset();
}

void CreateTabl(vb::Io& io, const QString& dbfPath, Columns columns, const FieldList& list) {
    const TableName t = splitTablePath(dbfPath);
    auto db = dbf::DBEngine::OpenDatabase(io, t.folder);
    dbf::TableDef tdf = db->CreateTableDef();
    tdf.Name = t.file;
    // Reset first, so the count holds only the columns read here and stays 0 with the fixed
    // columns.
    if (list.defCount) *list.defCount = 0;
    auto add = [&](const QString& name, int type, int size = 0) { tdf.Fields.append(tdf.CreateField(name, type, size)); };
    try {
        if (list.inUse(io)) {
            vb::ItemReader defs(list.defPath, io);
            while (!defs.atEnd()) {
                const QString name = defs.readString();
                const auto type = static_cast<int>(defs.readNumber());
                // Each definition is read as name, type code, size, in that order.
                add(name, type, static_cast<int>(defs.readNumber()));
                if (list.defCount) ++*list.defCount;
            }
        } else {
            add(QStringLiteral("ID"), dbf::dbInteger);
            if (columns == Columns::Memo) {
                for (const char* name : {"MEMO1", "MEMO2", "MEMO3"}) add(QLatin1String(name), dbf::dbText, 128);
                for (const char* name : {"SMEMO1", "SMEMO2", "SMEMO3"}) add(QLatin1String(name), dbf::dbLong);
            } else if (columns == Columns::Relief) {
                for (const char* name : {"ELEV", "ANGXX", "ANGYY", "ANGXY1", "ANGXY2"})
                    add(QLatin1String(name), dbf::dbInteger);
                for (const char* name : {"MESH1", "MESH2", "MESH3"}) add(QLatin1String(name), dbf::dbText, 8);
                add(QStringLiteral("統計１"), dbf::dbInteger);
                add(QStringLiteral("統計２"), dbf::dbInteger);
            }
        }
        // Until here the columns only gather in tdf; the table reaches the database with this
        // append.
        db->TableDefs().Append(tdf);
    } catch (...) {
        db->Close();
        throw;
    }
    db->Close();
}

void AddData(vb::Io& io, const QString& dbfPath, int64_t rows, const MemoAsker& memo, bool blank,
             const FieldList& list) {
    OpenTable table(io, dbfPath);
    dbf::Recordset& rs = table.rs();
    if (list.inUse(io)) {
        addListedRows(io, rs, list);
        table.close();
        return;
    }
    const int fields = rs.Fields().Count();
    // IDs run 1 .. rows, so each ID equals its row number; rows of 0 or less add nothing.
    for (int64_t k = 1; k <= rows; ++k) {
        rs.AddNew();
        if (blank) {
            for (int i = 0; i < fields; ++i) {
                dbf::Field f = rs.Fields(i);
                if (f.Type() == dbf::dbText || f.Type() == dbf::dbMemo) f.setValue(QStringLiteral(" "));
                else f.setValue(0);
            }
        } else {
            rs.Fields(0).setValue(static_cast<qlonglong>(k));
            // The memo dialog is asked once per row, in ID order, before the row is stored.
            if (memo) setMemo(rs, memo(static_cast<int32_t>(k)));
        }
        rs.Update();
    }
    table.close();
}

int64_t AddData2(vb::Io& io, const QString& dbfPath, int64_t rows, GenKind kind, const MemoAsker& memo,
                 const FieldList& list) {
    OpenTable table(io, dbfPath);
    dbf::Recordset& rs = table.rs();
    if (list.inUse(io)) {
        const int64_t added = addListedRows(io, rs, list);
        table.close();
        return added;
    }
    // The IDs go on from the rows already there: with 4 kept and rows 7, IDs 5..7 are added and 3
    // returned; with rows 3 none are added and max gives 0.
    const int64_t base = rs.RecordCount();
    const int fields = rs.Fields().Count();
    for (int64_t id = base + 1; id <= rows; ++id) {
        rs.AddNew();
        if (memo) {
            rs.Fields(0).setValue(static_cast<qlonglong>(id));
            setMemo(rs, memo(static_cast<int32_t>(id)));
        } else {
            for (int i = 0; i < fields; ++i) {
                dbf::Field f = rs.Fields(i);
                // Upper-cased so that SHAPE and ID match in any case.
                const QString name = f.Name().toUpper();
                if (f.Type() == dbf::dbText || f.Type() == dbf::dbMemo)
                    f.setValue(name == u"SHAPE" ? kindWord(kind) : QStringLiteral(" "));
                else
                    f.setValue(name == u"ID" ? static_cast<qlonglong>(id) : 0);
            }
        }
        rs.Update();
    }
    table.close();
    return std::max<int64_t>(0, rows - base);
}

}  // namespace shpwrite
