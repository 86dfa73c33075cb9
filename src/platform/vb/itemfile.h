#pragma once
// Item-wise text files as the system writes them (Write #) and reads them (Input #, Line Input #):
// items separated by commas, strings in double quotes, numbers with ".", one statement a line,
// CR LF line ends, text in CP932. Readers accept LF alone too.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <vector>

#include "platform/vb/io.h"

namespace vb {

// One statement's items: QString items are written quoted (as they are: a quote inside cannot be
// written), doubles by numToText, integers in decimal, bools as #TRUE#/#FALSE#, an invalid QVariant
// (Empty) as nothing between its commas.
using Items = std::vector<QVariant>;

class ItemWriter {
public:
    // Collects the statements in memory; commit() writes them to a temporary file beside the target
    // and renames it over the target, so a failure half-way leaves the old file whole. Without
    // commit() nothing is written.
    explicit ItemWriter(QString path, Io& io = Io::disk());
    ~ItemWriter();
    void write(const Items& items);       // Write #n, a, b, c
    void printLine(const QString& line);  // Print #n, line (no quoting)
    // Writes the file (writeFileAtomic); raises the runtime error when it cannot be written. May be
    // called again after a failure.
    void commit();

private:
    QString path_;
    Io& io_;
    QByteArray data_;
};

class ItemReader {
public:
    // Reads the whole file (name resolved through io); raises FileNotFound (53) when it cannot be
    // opened.
    explicit ItemReader(const QString& path, Io& io = Io::disk());
    static ItemReader fromBytes(const QByteArray& bytes);

    bool atEnd() const;                   // EOF(n)
    QString readString();                 // Input #n, s$   (raises InputPastEnd (62) past the end)
    double readNumber();                  // Input #n, x    (Val of the item; #TRUE# -1, #FALSE# 0)
    QString lineInput();                  // Line Input #n, s$

private:
    ItemReader() = default;
    QString nextItem(bool* quoted);
    QByteArray bytes_;
    qsizetype pos_ = 0;
};

}  // namespace vb
