#pragma once
// The files the program made beside itself and in its working folder SPTEMP. The program folder and
// its folder "temp" hold the user's files as well as the program's scratch files, under names that
// may be the same, and SPTEMP may be a symbolic link to a folder of the user's; so the program knows
// its own files by one list, never by their names. Each entry of the list is a name and what the file
// under it was when the program last wrote it: its device, inode, size and time of last write. A file
// under a listed name that is not that file (another file, another version of it, or any file while
// the program recorded none) is the user's: the program never writes over it and never deletes it,
// and its scratch name moves off it (ScratchName). The list is a file in SPTEMP, written again each
// time what the program wrote there changes; so the files of a run that ended by a crash are known,
// and go at the next exit, and a file the run only meant to write is no file of the program's.
//
// Who writes it: every writer of a scratch file beside the program notes the file's names before it
// writes (NoteMade); the Io the program works through (MadeIo, AppContext::io) records what each file
// of a noted name is once the program has written it (its file closed, or a file renamed onto the
// name), and forgets it when the program removes or renames it away. A file the program writes into
// SPTEMP (a working copy, a sketch layer, the relief) is noted by that Io itself as it is written.
// The save's journal is no entry: it is the program's by its own mark (editing/endedit.h), so that a
// kill between the two writes, or a list that cannot be written, never leaves it unknown.
//
// The names that can be listed, relative to the program folder (extensions compared without regard
// to case), numbered names ("_2", "_3" ...) of ScratchName included; a line of the list naming any
// other is no entry:
//   TMPS<n> .shp .shx .dbf .dbt .cpg .gen   a theme's selection layer
//   DBTEMP, DBTEMP_<n> .dbf .dbt .cpg       the attribute windows' table copies
//   DBTEMP2 .dbf .dbt .cpg                  the condition search's table copy
//   DRWALL .gen .shp .shx .dbf .dbt .cpg    the all-points layer
//   PNTTEMP, LINTEMP, POLTEMP .gen          the save commands' generate text
//   GENSHP, GENSHP3 .gen .shp .shx .dbf .dbt .cpg   the map window's fixed sketches
//   TEMPTXT.TXT                             the selection flags' scratch copy
//   DXFTEMP.DXF                             the DXF conversion's copy with CR LF line ends
//   temp/COL<k>.bmp, temp/COL<k>.bmp.tmp    the gradation legend's chips
//   SPTEMP/<name>                           any file in SPTEMP but the list itself and names
//                                           beginning with "." (a writer's temporary files)
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/vb/io.h"

struct VELMM1;

namespace core {

class ProgramFolder;

// The list's file in SPTEMP: MadeListHeader, then one line for each file: the name, a tab, and the
// file's device, inode, size in bytes and time of last write (nanoseconds since 1970) in decimal,
// separated by blanks. A file under the name that does not begin with the header is not the
// program's (SPTEMP may be a link to a folder of the user's): it is never read, written over or
// removed, and the run then keeps its list to itself.
inline constexpr auto MadeListName = u"MADE.LST";
inline constexpr char MadeListHeader[] = "VelmsLt:MADE.LST\r\n";
QString MadeListPath(const QString& programFolder);

// Notes the files (names relative to the program folder: "DBTEMP.dbf", "temp/COL1.bmp") as the
// program's, before they are written. Raises BadFileNameOrNumber (52) for a name that cannot be
// listed, and FileAlreadyExists (58) when a file that is not the program's (IsMade) lies under a name
// (the user's: the writer takes another name, ScratchName); nothing is noted then, and the caller
// writes nothing.
void NoteMade(VELMM1& m1, vb::Io& io, const QString& programFolder, const QStringList& names);

// Whether the file under the name (relative to the program folder, found as the files are found,
// without regard to case) is one the program made: the list holds the name, found without regard to
// case, and the file is what the program last wrote there. The list is read once in a run.
bool IsMade(VELMM1& m1, vb::Io& io, const QString& programFolder, const QString& name);

// Removes those of the files (relative names) that the program made (IsMade); the names leave the
// list, and any other file of those names stays.
void RemoveMade(VELMM1& m1, vb::Io& io, const QString& programFolder, const QStringList& names);

// Deletes every file the program made (IsMade) that the list holds, but those that `spared` names
// (relative name; a theme's own file, which the list then forgets: it is the user's now). The list
// keeps only the files that could not be deleted, and goes when none is left. False when one could
// not be deleted.
bool DeleteMade(VELMM1& m1, vb::Io& io, const QString& programFolder, const std::function<bool(const QString&)>& spared);

// The Io the program works through: every call goes to the Io given, and what the program writes
// under a listed name is recorded on the list as it is written. A file closed after it was opened
// for writing, or a file renamed onto the name, is recorded as it then is (a rename's file before the
// rename, so that the list knows it from the moment it bears the name); a file the program removes
// or renames away is forgotten, its name staying noted for the run. What it writes into SPTEMP it
// notes itself. It refuses (EEXIST) to write over a file that the program did not make in SPTEMP
// where SPTEMP is not a folder of the program folder's own but a symbolic link to another.
//
// Given the run's hold on the program folder, it asks for the hold of SPTEMP
// (ProgramFolder::holdWorkFolder) before it writes or renames a file into it, and before the list is
// read or written: where another run holds SPTEMP (one made after the start, that a second program
// folder's SPTEMP leads to), the write is refused (EBUSY) and the run keeps its list to itself.
class MadeIo : public vb::ForwardingIo {
public:
    MadeIo(VELMM1& m1, QString programFolder, vb::Io& inner, ProgramFolder* hold = nullptr);

    // The MadeIo the Io is, nullptr for any other.
    static MadeIo* of(vb::Io& io);

    std::unique_ptr<vb::IoFile> open(const QString& path, const char* mode) override;
    bool remove(const QString& path) override;
    bool rename(const QString& from, const QString& to) override;
    bool flushesConcurrently() const override { return inner_.flushesConcurrently(); }

    // The Io given: the list's own reads and writes go there.
    vb::Io& inner() { return inner_; }

    // What lies at the path once the program wrote it there: recorded under its name.
    void written(const QString& name, const QString& path);

private:
    enum class Write { Untracked, Tracked, Refused };
    // The name on the list (or, in SPTEMP, that may be listed) of a path in the program folder;
    // empty for any other path.
    QString nameOf(const QString& path) const;
    // Whether a write under the name may go on, and whether it is noted; a refusal leaves its cause in
    // errno (EEXIST: a file not the program's in a SPTEMP that is not its own; EBUSY: a SPTEMP that
    // another run holds).
    Write admit(const QString& name, const QString& path);

    VELMM1& m1_;
    QString folder_;
};

}  // namespace core
