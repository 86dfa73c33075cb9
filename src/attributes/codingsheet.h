#pragma once
// The coding sheet of the attribute window without the printer: which fields it prints and how the
// records fall onto pages. Every record gets one row; a page holds 52 rows and is ended when the
// 53rd record comes or the records run out, so a multiple of 52 records ends with a page that holds
// the ruling but no record (an empty table prints nothing).
#include <QStringList>

namespace attributes {

inline constexpr int CodingRowsPerPage = 52;

struct CodingFields {
    int page = -1;  // the last field named exactly "PAGE", "page" or "Page"; -1 none
    int id = -1;    // the last field named exactly "ID", "id" or "Id"; -1 none
};
CodingFields codingFields(const QStringList& fieldNames);

// The number of pages the sheet of `records` records prints.
int codingPages(int records);

}  // namespace attributes
