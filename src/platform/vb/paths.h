#pragma once
// Paths as the system uses them on Linux: joined with "/", existing names resolved without regard
// to case in their folder (SPTEMP/sptemp, .shp/.SHP), new files created with the caller's spelling,
// overwrites by rename, deletes that never follow a symbolic link.
#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/vb/io.h"

namespace vb {

QString joinPath(const QString& folder, const QString& name);
// The folder of a path: all before its last "/" ("/" for a name in the root), empty for a bare name.
QString folderOf(const QString& path);

// File names as the system's calls take them. A name on Linux is bytes; one that is not valid UTF-8
// (a CP932 name unpacked from an archive made on Japanese Windows) keeps each byte that UTF-8 cannot
// read as the code point U+DC00 + byte, so the path comes back to the same bytes on its way to the
// system (QFile::encodeName/decodeName turn such bytes into U+FFFD and lose the file). Every call
// that hands a path to the system (the disk Io, GDAL) goes through nativeName.
QByteArray nativeName(const QString& path);
QString fromNativeName(const QByteArray& bytes);
// The path as a person reads it: each name that holds bytes kept as above is read as CP932 (one that
// is no CP932 either stays as it is). Such a path resolves back to the same file.
QString displayPath(const QString& path);

// The path with each existing component spelled as on disk. Components that match nothing keep the
// caller's spelling (so the result also names a file to be created). An exact match wins over a
// match that differs only in case; when no name matches so, a name that is not valid UTF-8 is read
// as CP932 and compared the same way (the result then holds that name's bytes, see nativeName).
QString resolvePath(const QString& path);

// What a file is, for every question whether two paths are one file or a path lies in a folder:
// two existing files are one when they are one inode of one device (a symbolic link, a hard link, a
// folder reached through a link, a name spelled in another case all lead there); a path to a file
// that does not exist is compared by its canonical path (Io::canonical), without regard to case as
// names are found.
bool sameFile(const QString& a, const QString& b, Io& io = Io::disk());
// Whether the path lies in the folder or in a folder under it: by what the folder is (its device and
// inode) against each existing folder above the path's canonical path, so that every path to the
// folder, a bind mount of it included, is the folder; by the canonical paths' text where the folder
// is not there or the Io cannot tell what it is.
bool inFolder(const QString& folder, const QString& path, Io& io = Io::disk());
// The name a write that replaces the file (a new file renamed over it) must replace: what a symbolic
// link under the name leads to, so that a file reached through a link is written and the link stays
// a link; the resolved path itself for any other name.
QString writeTarget(const QString& path, Io& io = Io::disk());
// writeTarget for a file the user saves under a name of their choosing: a symbolic link under the
// name that leads nowhere, or into a loop, is told (PathFileAccess, 75, naming the link and why),
// never replaced by a file.
QString saveTarget(const QString& path, Io& io = Io::disk());

// The tests and deletes below resolve the path through io first and go through it, so tests can
// run them on an in-memory file system.
bool fileExists(const QString& path, Io& io = Io::disk());    // a regular file (or a link to one)
bool folderExists(const QString& path, Io& io = Io::disk());  // a folder (or a link to one)
qint64 fileLength(const QString& path, Io& io = Io::disk());  // -1 when not a file
// The bytes of a file of at most maxBytes; nothing when it is missing, longer or cannot be read.
std::optional<QByteArray> readFile(const QString& path, qint64 maxBytes, Io& io = Io::disk());

// FileCopy: raises FileNotFound (53) when the source is missing, PathNotFound (76) when the target's
// folder is missing, PermissionDenied (70), DiskFull (61) or PathFileAccess (75) when the copy fails.
// The copy goes to a temporary file beside the target and is renamed over it, so a failure leaves an
// existing target whole. An existing target is found without regard to case and keeps its spelling.
void copyFile(const QString& from, const QString& to, Io& io = Io::disk());
// Kill: raises FileNotFound (53) when nothing matches (a folder is not a file); a symbolic link is
// removed itself.
void removeFile(const QString& path, Io& io = Io::disk());
// Kill without the error: true when a file was removed.
bool removeFileIfExists(const QString& path, Io& io = Io::disk());
// Deletes a folder tree; symbolic links are removed as links, never followed, and other mounted file
// systems are not entered. True when nothing of it remains (also when it did not exist).
bool removeTree(const QString& folder, Io& io = Io::disk());

// Replaces the file's content atomically (temporary file in the same folder, then rename); the
// target is resolved through io, and a symbolic link under its name is written through (saveTarget). Raises PathFileAccess (75) (or the disk's own reason: 70, 76) when
// the temporary file cannot be created, DiskFull (61) when the bytes cannot all be written; the old
// content then stays.
void writeFileAtomic(const QString& path, const QByteArray& bytes, Io& io = Io::disk());
// The same for a file of the program's own under a name of its own (a journal it keeps): a symbolic
// link under the name is replaced, never followed.
void writeOwnFileAtomic(const QString& path, const QByteArray& bytes, Io& io = Io::disk());

// Raises the runtime error for a file operation on path that failed with errnoValue: the number of
// fileErrorNumber (error.h) and the description "path：cause" (the path as displayPath shows it, the
// cause from osCauseText); without a path the cause alone.
[[noreturn]] void raiseFileError(int errnoValue, int fallback, const QString& path = {});

}  // namespace vb
