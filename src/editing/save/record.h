#pragma once
// A save's record: the program's word for one set of files, and only while no run is writing it.
//
// Where it lies: beside the set's first file (<folder>/<base>.~vlj), its files named by their names
// alone, so that whichever run opens the set settles a save that a crash cut off, wherever the
// medium is mounted; and in the program folder (ENDEDIT.JNL, or a name set aside beside it), with
// the files' whole paths and where the record beside the set lies, so that the next start knows of
// the save while the set is out of reach.
//
// What it speaks for, checked once, at reading: a record beside a set names the files of its own
// base with a shapefile's extensions (.shp, .shx, .dbf, .cpg, .dbt, .prj), in its own folder, by
// their names alone, each once; the program's journal names files with those extensions, each once,
// and no record beside a set but its first file's. Any other name, a line of the earlier version's
// form in a record of this one or the other way round, a record beside a set of the earlier version
// (which wrote none), or a stage, size or digest not as written, makes the record unreadable: it is
// set aside under a free name (<stem><n>.BAD), told, and nothing of it is acted on. No file is read
// for its digest but the set's own.
//
// Its hold: a save holds its set for its whole time, from before its record is first written until
// after it is gone, with a lock the system keeps for the process (vb::Io::hold on the lock file
// <folder>/<base>.~vlk beside the set: a kill, a crash or a power cut lets it go). A run settles a
// record, or its own journal of a set, only while it holds that set itself: a set another run holds
// is a save running, and nothing of it is touched, its temporary files neither.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "editing/endedit.h"
#include "editing/save/bytes.h"
#include "platform/vb/io.h"

namespace editing {

// How far a replace came: its targets named and their old bytes known (Begin: no target touched
// yet), its new files complete beside them (Ready: the swap may have begun), or its new files all in
// place (Commit).
enum class SaveStage { Begin, Ready, Commit };

}  // namespace editing

namespace editing::save {

// One file of a save.
struct Entry {
    QString target;  // resolved
    bool existed = false;
    // A file of more than one name (a hard link in another folder): its bytes are replaced in place,
    // so that every name holds the save.
    bool inPlace = false;
    // Of a record of the earlier version of the program (it names no save id): its digests are of the
    // whole content in one run (bytesOf).
    bool wholeDigests = false;
    // The bytes of the target before the save (an existing one) and the save's new bytes.
    Bytes old, fresh;
    QString newPath() const;  // <target>.~vln: the new file beside its target until it takes its place
    QString backup() const;   // <target>.~vlb: the old file kept until the save is over
    QString copying() const;  // <target>.~vlc: the backup of an in-place file until it is complete
};

// The record beside the set whose first file is `file` (<base>.~vlj), and the lock file of that
// set's hold (<base>.~vlk).
QString recordOf(const QString& file);
QString holdFileOf(const QString& record);
// The record beside the set of a theme's file as a save of it writes it: where the file's name is a
// symbolic link, beside the file it leads to.
QString setRecordOf(vb::Io& io, const QString& file);

struct Record {
    QString path;         // where it lies
    bool beside = false;  // beside its set; else the program's journal
    SaveStage stage = SaveStage::Begin;
    QByteArray id;        // of this version's saves; empty for the earlier version's journal
    QString record;       // of the program's journal: where the record beside the set lies
    std::vector<Entry> entries;

    // The record beside the set that this one stands for: itself, or the one the journal names.
    QString setRecord() const;
    // Whether a record beside the set can name every file of the save: all in the folder of the
    // first, under its base (in the case the folder's file system tells apart). A save whose files
    // lie in several folders keeps its record in the program's journal alone.
    bool speaksBeside(vb::Io& io) const;
    // The record's text: the mark, the stage, the save's id ("I"), where the record beside the set
    // lies ("R", the program's journal only), then one line per file ("B", then 0 for a file new at
    // the target, 1 for one replaced by a rename, 2 for one written in place; the old file's and the
    // new file's size and digest, -1 and "-" for none; the digests of the new bytes' whole chunks,
    // "-" for none; the path as its bytes on the disk, percent-encoded, a name alone beside the set),
    // and "end".
    QByteArray text(bool besideSet) const;
};

// The record at `path`, or the program's journal there (beside: false), read and checked; nothing
// where it cannot be read as one (see above). Only a file that is the program's (ownRecord) is read.
std::optional<Record> readRecord(vb::Io& io, const QString& path, bool beside);

// A record is the program's by what it is: a file (not a symbolic link) that begins with the
// record's mark. Any other file under a record's name is the user's, and is never read as one,
// written over or removed.
bool ownRecord(vb::Io& io, const QString& path);

// What a process killed while it wrote a record leaves: its temporary file beside it
// (.<name>.<tag>.tmp), the record's text or the first part of it. The record it was to become was
// never in place, so it says nothing: one that begins with the mark, or an empty one, goes; any
// other file of that name stays. Only while the set's hold is held, for a record beside a set.
void removeTemporaries(vb::Io& io, const QString& record);

// The journals set aside beside the program's journal that are still to be settled
// (<stem><n><ext>), by number.
QStringList asideJournals(vb::Io& io, const QString& journal);
// The name a save writes the program's journal under: the journal's own, or, where a file that the
// program did not write lies there (the user's), the first set-aside name under which nothing lies.
QString journalFor(vb::Io& io, const QString& journal);
// Sets a record aside under the first name under which nothing lies (<stem><n><ext>, or
// <stem><n>.BAD for one that cannot be read, which nothing reads again; a record beside a set that
// cannot be read as <name>.BAD, then <name><n>.BAD): never over a file that lies there. The name
// it lies under now; one that cannot be moved stays where it is.
QString setAside(vb::Io& io, const QString& path, bool readable);

// Removes what a settled or finished save kept of its records, in turn, each name's removal made to
// last; one that cannot go keeps those after it, for a later run to settle the save again. Empty
// when all went; else the system's cause.
QString dropRecords(vb::Io& io, const QStringList& records);

// A run's hold on a set, while it saves or settles it.
class SetHold {
public:
    enum class Outcome { Held, Saving, Failed };
    // Takes the hold of the set of `record` (its lock file beside it), trying again while another run
    // holds it, as long as `wait` gives (SaveWait): Saving where it still does then; Failed, with the
    // system's cause, where it cannot be taken (a folder not writable, with no lock file in it: no
    // save runs there). Where the lock file's name holds anything but a plain file (a folder, a
    // symbolic link, a FIFO, a socket, a device), which no run holds a set by, and which stays as it
    // is: Failed, notAFile(), and the cause names it and says what to do.
    static SetHold take(vb::Io& io, const QString& record, const SaveWait& wait);
    Outcome outcome() const { return outcome_; }
    bool held() const { return outcome_ == Outcome::Held; }
    const QString& cause() const { return cause_; }
    int error() const { return error_; }  // the system's error of a hold that failed
    bool notAFile() const { return notAFile_; }
    // Raises a failed hold as a save's error (PathFileAccess with the cause, or the system's error).
    [[noreturn]] void raiseFailure() const;
    // Lets the set go before the object goes.
    void release() { hold_.reset(); }

private:
    Outcome outcome_ = Outcome::Failed;
    QString cause_;
    int error_ = 0;
    bool notAFile_ = false;
    std::unique_ptr<vb::Io::Hold> hold_;
};

// The files of the set of `file` that lie there (.shp, .shx, .dbf, .cpg, .dbt, .prj of its base, in
// that order): what the user is told of a set whose save's own record is not known.
QStringList setFilesOf(vb::Io& io, const QString& file);

// What the user is told of a set that another run is saving now.
QString savingText(const QStringList& files);
// The same, where a save of the set of `record` is refused for it: and what to do, naming the lock
// file that is held (by another run, or by a program that is none).
QString heldText(const QStringList& files, const QString& record);

// What a command's wait (SaveWait) knows the set of `record` by, however its path is spelled.
QString waitKey(vb::Io& io, const QString& record);

}  // namespace editing::save
