#pragma once
// The run's hold on its program folder (App.Path). The folder beside the program is this run's
// alone: it keeps there its working folder SPTEMP, the list of the files it made (core/madefiles.h),
// the journal of a save in progress and the settings, and it takes every file it finds under its
// scratch names, and what a crash left there, for its own. So a run takes the folder before it reads
// or writes anything there, and a second start from the same folder, by whatever path it reaches it
// (a symbolic link to the folder, "..", a bind mount), finds it taken, says so and ends without
// touching it. The hold is a lock that the system keeps for the run and drops when the run ends,
// however it ends (vb::FolderLock: the folder itself and its lock file "VelmsLt.lock" locked): a run
// that was killed, or a machine that went down, holds nothing, whatever it left in the folder, and a
// lock file removed by hand does not let a second start in. A copy of the program folder elsewhere
// is another folder with a hold of its own.
//
// The run holds its working folder too, where that is a folder other than the program folder (a
// symbolic link SPTEMP leads to its target): the exit empties it, so two program folders whose
// SPTEMP is one folder never run at once. The lock file lies in SPTEMP as well, and the exit leaves
// it there (core::TEMPDEL). A SPTEMP made after the start (by the user, by an installer) is held
// from its first use (holdWorkFolder): every write into it and the list of the files the program
// made ask for the hold through the program's Io (core::MadeIo), and so does the exit before it
// empties it. Where another run holds it by then, this run neither writes there nor empties it.
//
// Every reader and writer of the folder asks the hold where its files lie (the working folder, the
// list, the journal, a file beside the program), and whether a path lies in the working folder.
#include <QString>

#include "core/selfiles.h"
#include "platform/vb/folderlock.h"
#include "platform/vb/io.h"

namespace core {

// The lock file of the hold, in the program folder and in SPTEMP. It carries nothing and stays when
// the run ends.
inline constexpr auto LockFileName = u"VelmsLt.lock";
// The journal of a save in progress, beside the program (editing/endedit.h).
inline constexpr auto JournalName = u"ENDEDIT.JNL";

class ProgramFolder {
public:
    // The folder as given; nothing of it is read or written until take().
    ProgramFolder(QString path, vb::Io& io);
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // Takes the folder for this run. Empty when the run holds it (also when it held it already);
    // else what the user is told, and the run must end without reading or writing in the folder:
    // another run of the program holds it or its working folder (the folder held is named), or the
    // folder cannot be held (no such folder, no permission to write in it, a file system that can
    // lock nothing there: the path and the system's cause named). The program folder is taken first,
    // then the working folder; a refusal holds neither.
    QString take();
    // Whether this run holds the folder.
    bool held() const;
    // The hold of the working folder asked before it is used: taken when SPTEMP has become a folder
    // other than the program folder since the start. Empty when the run may use it (held, nothing to
    // hold, or a program folder this object never took); else what the user is told, as by take(),
    // and nothing may be written into SPTEMP or removed from it.
    QString holdWorkFolder();

    // The folder as given.
    const QString& path() const { return path_; }
    // A file beside the program ("DEZADI.INI", "TEMPPNT.shp").
    QString file(const QString& name) const;
    // The working folder SPTEMP, the list of the files the program made, and the save's journal.
    QString workFolder() const;
    QString madeList() const;
    QString journal() const;

    // Whether the path lies in the working folder, in it or in a folder under it, by what the folder
    // is: its device and inode against each folder above the path (vb::inFolder), so that no other
    // path to it (a link, "..", another letter case, a bind mount) passes. The one answer for every
    // caller.
    bool inWorkFolder(const QString& path) const;
    // The refusal of such a path as a theme's file or as a file the user saves, saying why; empty for
    // any other path (core::WorkFolderRefusal).
    QString workFolderRefusal(const QString& path, WorkFolderUse use = WorkFolderUse::Theme) const;

private:
    // Takes the working folder into work where there is one to hold; the refusal, as take() tells it.
    QString takeWorkFolder(vb::FolderLock& work);

    QString path_;
    vb::Io& io_;
    vb::FolderLock programLock_, workLock_;
};

}  // namespace core
