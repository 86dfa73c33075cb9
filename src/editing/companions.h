#pragma once
// The files that go with a shapefile's three without being one of them: the code page of its table
// (<base>.cpg, which GDAL and the other readers take before the table's language-driver byte), the
// memo texts of its table (<base>.dbt) and its coordinate system (<base>.prj). A shapefile saved under
// a name takes them along: the .cpg and .dbt that belong to the table saved, and the .prj of the
// shapefile the edit started from. A .cpg or .prj at the target that no source has would describe
// files that are no longer there, and goes; so does a .dbt there, as a table's memo file goes with it
// (dbf::memoMoveFor). They go where the data goes: where the target's .dbf (for the .cpg and .dbt)
// or .shp (for the .prj) is a symbolic link, beside the file it leads to, unless the target's name
// has the companion itself (a link there leads the save where it leads); a stale one goes in both
// places.
#include <QString>
#include <vector>

#include "editing/endedit.h"
#include "platform/vb/io.h"

namespace editing {

struct Companions {
    std::vector<ReplaceFile> carried;  // replaced together with the three files
    std::vector<QString> stale;        // removed once the three files are in place
    QString memoTable;                 // the table saved, whose name the memo file carried takes
};

// The companions of a save onto targetBase: the .cpg and .dbt beside tableBase's .dbf (the table
// saved) and the .prj of prjBase ("" when the shapes have none to give, as a new theme has none). A
// companion whose source is the target's own file is left as it is.
Companions companionsFor(vb::Io& io, const QString& tableBase, const QString& prjBase, const QString& targetBase);

// The three files of the save followed by the companions to carry.
std::vector<ReplaceFile> withCompanions(std::vector<ReplaceFile> files, const Companions& companions);

// Once the files are in place: the stale companions removed, and the memo file carried given the
// name of the table it now lies beside. A file that cannot be removed or named stays as it is: the
// save itself has gone through, and it is no reason to report it failed.
void afterReplace(vb::Io& io, const Companions& companions);

// Raises, naming the rows and the shapes, when a table saved with the shapes of the set at setBase
// would not fit them: the set's own table holds as many rows as its index holds shapes and the table
// at tableDbf holds another number (another run or program rewrote the shapes since the table's edit
// began). A set whose table did not fit its shapes already is saved as before.
void requireTableFitsShapes(vb::Io& io, const QString& tableDbf, const QString& setBase);

// The table at tableDbf saved over the table of the shapefile at targetBase (<targetBase>.dbf) with
// its code page and memo file, as one step (replaceFiles, then afterReplace; the target's .prj stays,
// the shapes being its own): a table edit's write-back. `agreed` and `wait` as replaceFiles takes
// them. Returns what replaceFiles returns. A table that does not fit the set's shapes is refused
// (requireTableFitsShapes), nothing written.
std::vector<SettledSave> replaceTable(vb::Io& io, const QString& journal, const QString& tableDbf,
                                      const QString& targetBase, const Agreed& agreed, SaveWait wait = kSaveWait);

}  // namespace editing
