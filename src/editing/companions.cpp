#include "editing/companions.h"

#include "platform/dbf/table.h"
#include "platform/dbf/tablefiles.h"
#include "platform/vb/paths.h"

namespace editing {

namespace {

// The file named <base><ext>, found without regard to case; "" when there is none.
QString companionOf(vb::Io& io, const QString& base, const QString& ext) {
    if (base.isEmpty()) return {};
    return dbf::findInFolder(io, dbf::folderOf(base), dbf::fileNameOf(base) + ext);
}

// An empty companion says nothing, and the replace takes no empty file: it counts as none. A
// companion at the target that no source has is stale.
void add(vb::Io& io, Companions& c, QString source, const QString& targetBase, const QString& ext) {
    if (!source.isEmpty() && io.stat(io.resolve(source)).size < 1) source.clear();
    const QString target = companionOf(io, targetBase, ext);
    if (source.isEmpty()) {
        if (!target.isEmpty()) c.stale.push_back(target);
        return;
    }
    if (!target.isEmpty() && vb::sameFile(source, target, io)) return;  // its own
    c.carried.push_back({source, targetBase + ext});
}

}  // namespace

Companions companionsFor(vb::Io& io, const QString& tableBase, const QString& prjBase, const QString& targetBase) {
    Companions c;
    add(io, c, dbf::cpgBeside(io, tableBase + QStringLiteral(".dbf")), targetBase, QStringLiteral(".cpg"));
    // The memo texts of the table saved, as a table's memo file goes with it wherever it is copied.
    const QString table = targetBase + QStringLiteral(".dbf");
    const dbf::MemoMove memo = dbf::memoMoveFor(io, tableBase + QStringLiteral(".dbf"), table);
    if (!memo.source.isEmpty()) {
        c.carried.push_back({memo.source, memo.target});
        c.memoTable = table;
    }
    if (!memo.stale.isEmpty()) c.stale.push_back(memo.stale);
    // The shapes' own coordinate system: the target's .prj stays when the shapes are its own.
    if (!prjBase.isEmpty() && vb::sameFile(prjBase, targetBase, io)) return c;
    add(io, c, companionOf(io, prjBase, QStringLiteral(".prj")), targetBase, QStringLiteral(".prj"));
    return c;
}

std::vector<ReplaceFile> withCompanions(std::vector<ReplaceFile> files, const Companions& companions) {
    files.insert(files.end(), companions.carried.begin(), companions.carried.end());
    return files;
}

void afterReplace(vb::Io& io, const Companions& companions) {
    for (const QString& path : companions.stale) vb::removeFileIfExists(path, io);
    if (!companions.memoTable.isEmpty())
        dbf::nameMemoFile(io, dbf::dbtBeside(io, companions.memoTable), companions.memoTable);
}

}  // namespace editing
