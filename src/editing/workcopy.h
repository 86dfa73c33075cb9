#pragma once
// The working copy of a theme under shape edit: SPTEMP/<core::WorkCopyName>.shp, .shx and .dbf in the
// program folder. Starting an edit by file copy, the switch of a theme onto its working copy, the
// checks that keep a stale or partial working copy from ever replacing a theme's own files, and the
// export of a selection layer under a chosen name.
#include <QString>
#include <cstdint>
#include <optional>

#include "core/themehold.h"
#include "editing/endedit.h"
#include "platform/vb/io.h"

struct AppContext;
struct EditBase;
struct KnownShapefile;
struct ThemeRecord;
struct VELMM1;

namespace editing {

// SPTEMP/<core::WorkCopyName> in the program folder, without extension.
QString workBase(const AppContext& cx, const ThemeRecord& t);

// Whether a theme record other than (view v, slot) is under edit (EditState not 0) on a working copy
// of the same name (compared without regard to case, as the files are found): the two would share
// one working copy, so an edit of this record must not start.
bool workCopyTaken(const VELMM1& m1, int16_t v, int slot);

// The check that every edit, of shapes or of a table, passes where it begins, before anything is
// written into SPTEMP: true, with the refusal told (ProgramFolder::holdWorkFolder: the SPTEMP made
// after the start is another run's), when the run may not use its working folder; the caller then
// starts nothing.
bool refusesHeldWorkFolder(AppContext& cx);

// The check that every shape edit passes where it begins (each command of the edit toolbar, the
// theme menu's paste, each press of an edit tool on the map), before anything of the theme is
// loaded or written. A theme in table edit takes no shape edit: its working copy's table is the
// table edit's working table, which the shape edit's writers would replace. Nor does a theme whose
// shapefile (its working copy under edit) the rewrites cannot write back as it is: every rewrite
// writes the theme's kind, X and Y only, so only a file without records, or one of the point, line or
// polygon type of the theme's kind whose records are all of that type or without shape, comes back
// unchanged. A file with Z or M values would lose them, a multipoint file would be scrambled into
// points, records of another type than the header's would be rewritten as the header's; the working
// copy, saved at the end of the edit, would carry that over the theme's own files. Nor does a file
// with a coordinate that is no number or infinite: no writer writes it. A working copy that the
// program's writer has just put in place (m1.WorkCopyKnown) is taken as it wrote it. Nor does a
// theme whose table (its working copy's under edit) the engine cannot read, or cannot write (cut
// short: its header counts more rows than it holds), or whose table has other rows than its
// shapefile has records: every rewrite writes the rows again, row k beside record k. Nor does a
// theme whose working copy's name, with what a write adds to it, would be longer than a file name
// may be: the refusal names the theme's own file, not the working copy it could not write. Nor does
// any theme while another run holds SPTEMP (refusesHeldWorkFolder).
// True, with the message told (why the edit is refused, nothing else: nothing was written), for
// such a theme; the caller then starts nothing, and the delete list and the paste queue are
// emptied.
bool refusesShapeEdit(AppContext& cx, const ThemeRecord& t);

// The working-copy switch of a theme whose EditState is 0: OrgPath := FilePath, FilePath := the
// working copy's .shp, EditState := 1, the theme's flags numbering the working copy from then on
// (core::selFlagsWritten), and `from` as the edit's start (editbase.h): the version of its own files
// that the caller took (editBaseOf) before it read them to write the working copy. A theme in edit
// (1) or in table edit (2) keeps its paths.
void switchToWorkCopy(const AppContext& cx, ThemeRecord& t, const EditBase& from);

// Starts a shape edit by copying the theme's .shp, .shx and .dbf (FilePath less its last ".") into
// its working copy, the table's memo file and .cpg with them (dbf::copyTable). Nothing when
// EditState is 1. The three copies are made first; OrgPath, FilePath and EditState change only once
// all three are there, and the copy holds the file's records one for one (OwnRecordsKept: the
// records its index counts), which the theme's flags number from then on (core::selFlagsWritten);
// the version of the files copied is noted as the edit's start (editbase.h). A failure raises (missing source, SPTEMP, no room). Refuses
// (PermissionDenied) when another theme under edit holds the working copy's name.
void startByCopy(AppContext& cx, int16_t v, int slot);

// The number of vertex-buffer entries that the "JYO" rebuild of every record leaves for the theme's
// shapefile: for points one entry per point record, for lines and polygons the points of each record
// with a PartMark between its parts and a FeatureMark between records (none after the last); a null
// record is the one PartMark that keeps its place. Nothing when the file cannot be walked whole, or
// when its record count is not `rows` (the table's rows, which the rebuild takes as the records).
std::optional<int64_t> loadedEntries(vb::Io& io, const QString& shpPath, int16_t shapeKind, int32_t rows);

// Whether the buffer's data ends with a vertex, so that a line or polygon drawn next needs a
// FeatureMark before it. Only an entry that is a mark (X of a FeatureMark or a PartMark with Y 0)
// needs none: a last vertex that lies on Y = 0 still gets its mark, and so does a last record
// without shape (a PartMark alone).
bool needsClosingMark(const VELMM1& m1);

// The selection layer's files (<program folder>/<SelLayer>.shp, .shx, .dbf) saved as <base>.shp,
// .shx and .dbf, replacing any there as one step, with the selection table's .cpg and the .prj of
// the theme's own shapefile (companions.h), over what the user agreed to (saveAsAgreed). Returns the
// earlier saves that the replace found unfinished; nothing where the user, asked again, declined.
std::optional<std::vector<SettledSave>> exportSelLayer(AppContext& cx, const ThemeRecord& t, const QString& targetBase,
                                                       const Agreed& agreed);

// Whether any of <base>.shp, .shx, .dbf is there (File_Chk).
bool anyOfTriple(vb::Io& io, const QString& base);

// The working copy that an end of the shape edit saves (its base, as workBase). A theme created new
// (no OrgPath) on which nothing was drawn has none yet: it gets an empty one of its kind first, with
// the table that its first shape would have started (ID, and the memo columns for the memo theme),
// so that its edit ends as every other does, with the theme on the file it was created for.
QString workCopyToSave(AppContext& cx, const ThemeRecord& t);

}  // namespace editing

namespace editing {

// The rows a table's header counts; none where its header cannot be read.
std::optional<int64_t> tableRows(vb::Io& io, const QString& dbfPath);

// Whether the working copy at <base> holds exactly `features` shape records (walked by their
// content lengths) and as many table rows: a rewrite that did not complete, or that lost or gained
// features, gives false.
bool workCopyHolds(vb::Io& io, const QString& base, int64_t features);
// The same, with what is known of the .shp: while it is the version that `known` names, its record
// count is taken from there and the file is not walked; a file walked here is noted in `known`. A
// file changed since by anything (another program, a writer that noted nothing) is walked again.
bool workCopyHolds(vb::Io& io, const QString& base, int64_t features, KnownShapefile& known);

// What a write of a theme's working copy does to the records it held.
enum class Records {
    InPlace,  // each stays where it was, changed perhaps (a point or vertex moved, a hole cut)
    Changed,  // records added, deleted or put in another order
};

// One write of the working copy of the current theme of view v, from its start to its files in place.
// While it runs nothing of the working copy is known (m1.WorkCopyKnown emptied) and the theme holds
// none of its own file's records one for one (OwnRecordsKept -1): a write that fails part-way may
// leave the vertex buffer holding other features than the working copy, and a later write from it
// must not pass the selection on. written() notes the new .shp in WorkCopyKnown and gives the theme
// its mark back only for a write that kept the records in place, as many as it held: a write that
// begins the edit (the theme still on its own file) writes the file's own records, one that follows
// must find the mark and write as many records as it names. The flags of a theme under edit, which the
// write leaves as they are, number the new files from then on (core::selFlagsWritten): the program's
// own write is no change by another program, and a command whose write renumbers the records (a
// delete) drops the flags itself. A write that begins the edit leaves them numbering the theme's own
// files until the theme goes onto its working copy.
class WorkCopyWrite {
public:
    WorkCopyWrite(VELMM1& m1, int16_t v);
    void written(vb::Io& io, const QString& shpPath, int64_t records, Records what);

private:
    VELMM1& m1_;
    core::ThemeHold theme_;
    bool fromOwnFile_ = false;
    int64_t ownRecords_ = -1;
};

// Notes in `known` the .shp that the program's writer has just put in place with `records` records,
// as the file is now (written: refusesShapeEdit need not walk it); nothing is known when its version
// cannot be told.
void noteWritten(vb::Io& io, const QString& shpPath, int64_t records, KnownShapefile& known);

// Whether the working copy at <base> is the one that a writer has just put in place for `features`
// features: `known` (emptied before the write, noted by a write that completed) names its .shp as
// the file is now, with that record count, and the .shx and the table hold as many. The files that
// a failed write leaves (an earlier edit's, discarded perhaps) do not pass, however many features
// they hold; nor does a file that anything changed since it was noted.
bool workCopyWritten(vb::Io& io, const QString& base, int64_t features, const KnownShapefile& known);

}  // namespace editing
