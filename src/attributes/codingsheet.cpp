/*
 * Locates the page and ID columns by name and counts the pages a given number of records fills.
 */
#include "attributes/codingsheet.h"

namespace attributes {

CodingFields codingFields(const QStringList& fieldNames) {
    CodingFields f;
    for (int i = 0; i < fieldNames.size(); ++i) {
        const QString& n = fieldNames[i];
        if (n == QLatin1String("PAGE") || n == QLatin1String("page") || n == QLatin1String("Page")) f.page = i;
        if (n == QLatin1String("ID") || n == QLatin1String("id") || n == QLatin1String("Id")) f.id = i;
    }
    return f;
}

// 51 records give 51 / 52 + 1 = 1 page; 104 give 3.
int codingPages(int records) { return records <= 0 ? 0 : records / CodingRowsPerPage + 1; }

}  // namespace attributes
