#pragma once
// A table's files together. A table is its .dbf with the files beside it that belong to it: its memo
// texts (.dbt), whose blocks its memo fields name, and its code page (.cpg). Every copy, rename and
// removal of a table takes them along, so that a copy reads as its source does (its memo columns
// show their texts and take new ones) and no file of a table that is gone describes the one there.
//
// Only a table with memo fields has a use for a memo file. One beside a table without them (left by an
// earlier table of that name) is not carried, and where such a table takes the place of another the
// memo file there goes with the table it belonged to. A table with memo fields but without a memo
// file of its own leaves the one at the target where it is: the table may be a copy of the very
// table there, made without its memo file, whose blocks its fields still name.
//
// The memo file of dBASE IV names its table in its header (bytes 8-15, table.h); a memo file copied
// or written under another name is given the name of the table it lies beside.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

#include "platform/vb/io.h"

namespace dbf {

// The extensions of a table's files: the table, its memo texts, its code page.
inline constexpr std::array<const char*, 3> kTableFiles{".dbf", ".dbt", ".cpg"};
// The names of the table's files: base (a path or a name without extension) with each of kTableFiles.
inline QStringList tableFiles(const QString& base) {
    QStringList files;
    for (const char* ext : kTableFiles) files << base + QLatin1String(ext);
    return files;
}

// What becomes of the memo files when the table at sourceDbf takes the place of the one at targetDbf.
struct MemoMove {
    QString source;  // the memo file beside sourceDbf, to be copied to `target` ("" when none goes)
    QString target;  // the memo file's place beside targetDbf (an existing one keeps its spelling)
    QString stale;   // the memo file beside targetDbf that goes ("" when none)
};
// An empty file is no memo file. Nothing moves when the source is the target's own table or its memo
// file the target's own.
MemoMove memoMoveFor(vb::Io& io, const QString& sourceDbf, const QString& targetDbf);

// The name the header of a dBASE IV memo file gives the table at dbfPath: the base name of its file in
// CP932, cut to 8 bytes and padded with blanks.
QByteArray memoHeaderName(const QString& dbfPath);

// Gives the dBASE IV memo file at dbtPath the name of the table at dbfPath. A memo file whose header
// gives no block size (dBASE III's names no table) is left as it is. The name is a label that no
// reader needs to find a text (the memo fields give the blocks): a file that cannot be written keeps
// its texts whole and its old name, and the copy or save it belongs to has gone through all the
// same. False then.
bool nameMemoFile(vb::Io& io, const QString& dbtPath, const QString& dbfPath);

// The memo file and the .cpg of the table at sourceDbf brought beside targetDbf, where a copy of that
// table (or of its rows, byte for byte) now lies; the ones there that the source does not bring go as
// the header says. Raises the copy's error.
void carryCompanions(vb::Io& io, const QString& sourceDbf, const QString& targetDbf);

// FileCopy of a table: the memo file first (so that a failure part-way leaves the table there naming
// blocks that are still where they were: a table copied back over its own source has the earlier
// blocks unchanged), then the table, then the .cpg and the stale files. Raises the copy's error; a
// table that the engine cannot read raises its error naming the source before anything is copied
// (requireReadable, table.h).
void copyTable(vb::Io& io, const QString& sourceDbf, const QString& targetDbf);

// What a copy of the table at dbfPath would read: a digest of its .dbf and of its memo file, equal for
// two moments exactly when nothing of the table changed between them (its rows, its fields, its memo
// texts). Empty when the table cannot be read.
QByteArray tableDigest(vb::Io& io, const QString& dbfPath);

// Removes the table at dbfPath with its memo file and .cpg (each found without regard to case; a
// symbolic link is removed itself, a folder is left alone). True when none of them is left as a file.
bool removeTable(vb::Io& io, const QString& dbfPath);

}  // namespace dbf
