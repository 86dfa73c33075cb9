#pragma once
// What a save may write over, and how it compares it: the versions of the files the user agreed to,
// handed by every door to the save (replaceFiles, endedit.h), which compares them with what lies there
// once it holds its set (replace.cpp), and the place the files were agreed to be written in.
#include <QString>
#include <QStringList>
#include <vector>

#include "editing/endedit.h"
#include "platform/vb/error.h"
#include "platform/vb/io.h"

namespace editing {

// What the user agreed a save may write over: the version of each of the shapefile's files under the
// names the save writes (none where no file lay there) as they were when the user was asked, or, where
// nobody was asked, as the edit began. Once the save holds its set it compares them with what lies
// there: files another run or program wrote since are not written over (WrittenSince), and the door
// asks the user again (editing::saveAsAgreed, ask.h). An Agreed of nothing (Agreed{}) compares and
// expects nothing.
struct Agreed {
    QStringList files;
    std::vector<vb::Io::Stat::Version> versions;
    // The files expected within reach at the write: of a theme that had files, those there when its
    // edit began, one of which the save must find (a medium pulled leaves its mount point empty); of
    // a name the user confirmed (`chosen`), those that lay there then, every one of which it must
    // find.
    QStringList expected;
    // The folder the files are written in, as it was when their place was chosen (a new theme's, or a
    // name the user confirmed): its device, inode and mount (unknown: not noted). A save that finds
    // another folder under its name (a medium pulled, its mount point left empty; a bind mount gone)
    // or the folder on another mount writes nothing.
    QString folder;
    vb::Io::Stat::Version place;
    // The place was confirmed by the user, under a name chosen for the save.
    bool chosen = false;
    // The files are the edit's own: asked of again as changed since the edit began.
    bool sinceEdit = false;
    // Of the edit's own files, their versions as the edit began: a file back at that version (a
    // cut-off save put back on the save's way) is no file written since either.
    std::vector<vb::Io::Stat::Version> began;

    // The shapefile's three files at `base` as they are now, their folder, and those of them that lie
    // there: a name the user confirms, agreed where it was confirmed.
    static Agreed of(vb::Io& io, const QString& base);
    // The same files, as they are now.
    Agreed now(vb::Io& io) const;
    // The files whose version in `other` is neither this one's nor the one the edit began from.
    QStringList changedIn(const Agreed& other) const;
};

// The version of the file under `path` (through a symbolic link), unknown where no file lies there.
vb::Io::Stat::Version versionOf(vb::Io& io, const QString& path);

// Empty where the save may reach its place as agreed; else what the user is told: the files, why, and
// what the user may do (unreachedSaveText, or a new theme's folder now on another device).
QString awayText(vb::Io& io, const Agreed& agreed);

// outOfReachText (judge.h) for a save onto the files of a theme that had them (setExpected), and what
// the user may do: empty when they can be reached.
QString unreachedSaveText(vb::Io& io, const QStringList& files);

// A save that found, once it held its set, files written since the user agreed (their paths): nothing
// was written. What it found of earlier saves on the way, for the user to be told.
class WrittenSince : public vb::Error {
public:
    WrittenSince(const QStringList& files, std::vector<SettledSave> found);
    QStringList files;
    std::vector<SettledSave> found;
};

}  // namespace editing
