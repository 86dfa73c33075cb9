#pragma once
// A table's rows as the data engine reads them: one list of values a row, in table order.
#include <QList>
#include <QString>
#include <QVariant>

#include "platform/dbf/dao.h"

namespace vtest {

inline QList<QVariantList> tableRows(const QString& dbfPath) {
    QList<QVariantList> out;
    auto rs = dbf::openTable(dbfPath);
    for (; !rs->Eof(); rs->MoveNext()) {
        QVariantList row;
        for (int i = 0; i < rs->Fields().Count(); ++i) row << rs->Fields(i).Value();
        out << row;
    }
    rs->Close();
    return out;
}

// One column of them.
inline QVariantList tableColumn(const QString& dbfPath, const QString& field) {
    QVariantList out;
    auto rs = dbf::openTable(dbfPath);
    for (; !rs->Eof(); rs->MoveNext()) out << rs->Fields(field).Value();
    rs->Close();
    return out;
}

}  // namespace vtest
