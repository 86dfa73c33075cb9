#pragma once
// The names the program writes in its folders, in one place: the working copies and the sketch
// layers' files in SPTEMP, the scratch files and the attribute windows' table copies in the program
// folder, and the selection layer of each theme (its files in the program folder and its layer on the
// map, both named by the theme's SelLayer). The program writes, deletes and removes by these names;
// none of them is ever a file that a theme reads, nor one beside the program that the program did not
// make (core/madefiles.h). A fixed name the program keeps for itself moves (is numbered) off such a
// file, never the other way round, and a theme never bears one as its name.
//
// A selection layer's files are one set: the selected records (.shp, .shx) and their rows (the table's
// .dbf, with the .dbt and .cpg it takes from the theme's table). They are written together and removed
// together, so that no file of a selection that is gone describes records the flags no longer name.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

#include "platform/vb/io.h"

struct ThemeRecord;
struct VELMM1;

namespace core {

class ScratchNames;

// The names of the temporary layers the program puts on a map and removes again by name: the edited
// line and its vertices, the rubber band, the all-points layer, the markers and the scratch layers of
// the save commands.
inline constexpr std::array<const char16_t*, 9> TemporaryLayerNames{
    u"LTEMP", u"PPTEMP", u"DRAWLIN", u"DRWALL", u"MEJIRUSI", u"0MARK", u"PNTTEMP", u"LINTEMP", u"POLTEMP"};

// The program's working folder in the program folder. It is emptied at every exit, so no file in it
// is ever taken as a theme's (WorkFolderRefusal).
inline constexpr auto WorkFolderName = u"SPTEMP";
QString WorkFolder(const QString& programFolder);

// The files the program writes into SPTEMP under fixed names besides the working copies: the sketch
// layers of the edits (the edited line, its vertex markers, the rubber band, the markers) and the
// relief. A working copy is never named so.
inline constexpr std::array<const char16_t*, 6> WorkFolderScratchNames{u"DRAWLIN", u"PPTEMP", u"LTEMP",
                                                                       u"MEJIRUSI", u"0MARK", u"THREED"};
// <programFolder>/SPTEMP/<name>, without extension, for one of WorkFolderScratchNames.
QString WorkFolderScratch(const QString& programFolder, const QString& name);

// The program folder's scratch names, each handed out by ScratchName and noted as the program's
// before it is written (core/madefiles.h): the all-points layer, the attribute window's table copy
// (the first window's; further windows take the numbered names, "DBTEMP_2" and on), the condition
// search's copy and the flags' scratch copy (TEMPTXT.TXT). So are the save commands' generate text
// (PNTTEMP, LINTEMP, POLTEMP with ".gen") and, in the folder "temp", the legend chips (COL<k>.bmp).
inline constexpr auto AllPointsName = u"DRWALL";
inline constexpr auto AttributeCopyName = u"DBTEMP";
inline constexpr auto SearchCopyName = u"DBTEMP2";
inline constexpr auto FlagsCopyName = u"TEMPTXT";

// Whether a path lies in SPTEMP, in it or in a folder under it, by what the folder is (vb::inFolder:
// names compared without regard to case, "." and ".." taken as they lead, a symbolic link on the
// way to either followed).
bool InWorkFolder(vb::Io& io, const QString& programFolder, const QString& path);
// The refusal of such a path as a theme's file (Theme), or as a file the user saves (Save), saying
// why; empty for any other path.
enum class WorkFolderUse { Theme, Save };
QString WorkFolderRefusal(vb::Io& io, const QString& programFolder, const QString& path,
                          WorkFolderUse use = WorkFolderUse::Theme);

// The base name of a theme's working copy in SPTEMP: WorkCopy when the program moved it, else
// WorkName.
QString WorkCopyName(const ThemeRecord& t);

// What the program notes of the theme of slot `slot` of view v when it is listed, and again when it
// is put onto another file of its own: its own files go into the run's ThemeFilesSeen, and its
// working copy gets its name (a theme under edit keeps the one its edit uses). The name is WorkName,
// or WorkName followed by "_" and the first number from 2 that makes it none of these: a name the
// program writes into SPTEMP itself (WorkFolderScratchNames), another listed theme's working copy,
// the base name of a file a theme reads there (ThemeFilesIn SPTEMP), or the base name of a file
// there that the program did not make (SPTEMP a link to a folder of the user's). Compared without
// regard to case, as the files are found. `inWorkFolder`, when given, is SPTEMP's ScratchNames read
// for a procedure that lists many themes at once (the themes of a view opened), so that SPTEMP and
// the folders of the themes are looked at once for them all rather than once for each.
void ThemeListed(VELMM1& m1, vb::Io& io, const QString& programFolder, int16_t v, int slot,
                 const ScratchNames* inWorkFolder = nullptr);

// The names under which the program writes scratch files in its folder (sub empty) or in a folder of
// it ("temp", "SPTEMP"), the folder read once: `name` itself, or `name` followed by "_" and the first number
// from 2 that is free: no file lies there under it (the name followed by "." and anything) that the
// program did not make (core/madefiles.h), no theme's own file lies there under it (ThemeFilesIn,
// the run's themes included), and `taken` does not say so.
class ScratchNames {
public:
    ScratchNames(VELMM1& m1, vb::Io& io, const QString& programFolder, const QString& sub = {});
    QString operator()(const QString& name, const std::function<bool(const QString&)>& taken = {}) const;
    // Whether a theme's own file or a file the program did not make lies there under the name.
    bool isTaken(const QString& name) const;

private:
    QStringList read_;     // ThemeFilesIn the folder
    QStringList foreign_;  // the folder's entries that the program did not make
};
// One such name in the program folder.
QString ScratchName(VELMM1& m1, vb::Io& io, const QString& programFolder, const QString& name,
                    const std::function<bool(const QString&)>& taken = {});

// Whether a name read from a theme record names a file in its folder: not empty, no "/", not "."
// or "..". Working copies and selection layers are written and deleted by such names only.
bool PlainFileName(const QString& name);

// Whether the program names a layer of its own so, without regard to case (the main window removes
// layers by name so): a temporary layer, or a selection layer as the program names them ("TMPS"
// and a number). With m1, also the selection layer of any theme.
bool ProgramLayerName(const QString& name);
bool ProgramLayerName(const VELMM1& m1, const QString& name);

// A theme name numbered: the name followed by n, or by "_" and n where the digits would make it a
// selection layer's name (TMPS1 and 2 give TMPS1_2, never TMPS12).
QString NumberedThemeName(const QString& name, int n);

// The refusal of a name that the program keeps for its own layers (ProgramLayerName with m1) as a
// theme's name; empty when the name may be a theme's.
QString ReservedThemeName(const VELMM1& m1, const QString& name);

// The files of the selection layer `selLayer`, as paths relative to the program folder.
QStringList SelLayerFiles(const QString& selLayer);

// The base names (no folder, no extension) of the themes' own files (FilePath, and OrgPath while
// under edit) that lie in `folder`, and of those that a theme listed earlier in the run had there
// (ThemeFilesSeen). A theme's folder is `folder` when it is the same folder (vb::sameFile: reached
// through a symbolic link, spelled in another case); the names are compared without regard to case.
QStringList ThemeFilesIn(const VELMM1& m1, vb::Io& io, const QString& folder);

// Whether the selection layer `name` cannot be a theme's: its files would be a theme's own file
// (ThemeFilesIn the program folder), a theme bears it as its ThemeName or WorkName (its layer and
// the theme's would be one name on the map), or a file that the program did not make lies in the
// program folder under it.
bool SelLayerClash(VELMM1& m1, vb::Io& io, const QString& programFolder, const QString& name);

// "TMPS" and the first number above TmpsNo for which `taken` is false; TmpsNo takes that number.
// Raises Overflow (6) when the numbers are used up.
QString NextSelLayer(int32_t& TmpsNo, const std::function<bool(const QString&)>& taken);

// Whether a file of that base name (the name followed by "." and anything) is among the entries of
// a folder: a file the program did not make as this selection layer, or one it made and no longer
// knows.
bool FilesNamed(const QStringList& entries, const QString& name);

// A new selection-layer name for a theme of m1 (NextSelLayer): one that no theme holds as its
// SelLayer, that clashes with no theme (SelLayerClash) and under which no file lies in the program
// folder, the program's own included. The folder is read once, and only when a number gets that far.
QString NewSelLayer(VELMM1& m1, vb::Io& io, const QString& programFolder);

// Notes the selection layer's files (SelLayerFiles and its ".gen") as the program's before they are
// written (core::NoteMade: raises when a file the program did not make lies under one of them).
void NoteSelLayer(VELMM1& m1, vb::Io& io, const QString& programFolder, const QString& selLayer);

// Deletes the selection layer's files (SelLayerFiles) that lie in the program folder and that the
// program made (core/madefiles.h), each found without regard to case. A name that is not a plain
// file name, or whose files are a theme's own (ThemeFilesIn), deletes nothing. Reads the folder once.
void DeleteSelLayerFiles(VELMM1& m1, vb::Io& io, const QString& programFolder, const QString& selLayer);

}  // namespace core
