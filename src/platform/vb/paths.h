#pragma once
// Paths as the system uses them on Linux: joined with "/", existing names resolved without regard
// to case in their folder (SPTEMP/sptemp, .shp/.SHP), new files created with the caller's spelling,
// overwrites by rename, deletes that never follow a symbolic link.
#include <QByteArray>
#include <QString>

#include "platform/vb/io.h"

namespace vb {

QString joinPath(const QString& folder, const QString& name);

// The path with each existing component spelled as on disk. Components that match nothing keep the
// caller's spelling (so the result also names a file to be created). An exact match wins over a
// match that differs only in case.
QString resolvePath(const QString& path);

bool fileExists(const QString& path);    // resolved; a regular file
bool folderExists(const QString& path);  // resolved; a folder
qint64 fileLength(const QString& path);  // resolved; -1 when absent

// FileCopy: raises FileNotFound (53) when the source is missing, PathFileAccess (75) when the copy
// fails. The target is replaced by rename, so a failure leaves an existing target whole.
void copyFile(const QString& from, const QString& to);
// Kill: raises FileNotFound (53) when nothing matches.
void removeFile(const QString& path);
// Kill without the error: true when a file was removed.
bool removeFileIfExists(const QString& path);
// Deletes a folder tree; symbolic links are removed as links, never followed.
bool removeTree(const QString& folder);

// Replaces the file's content atomically (temporary file in the same folder, then rename).
void writeFileAtomic(const QString& path, const QByteArray& bytes, Io& io = Io::disk());

}  // namespace vb
