/*
 * Lets GoogleTest messages and printed values show QString and QStringList as text: PrintTo quotes
 * a string, and a list prints in brackets, its items split by bars.
 */
#pragma once
// QString and QStringList in GoogleTest messages.
#include <QString>
#include <QStringList>
#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
inline std::ostream& operator<<(std::ostream& os, const QStringList& l) {
    return os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l; }
