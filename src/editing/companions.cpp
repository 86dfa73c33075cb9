#include "editing/companions.h"

#include "platform/dbf/table.h"
#include "platform/vb/paths.h"

namespace editing {

namespace {

// The file named <base><ext>, found without regard to case; "" when there is none.
QString companionOf(vb::Io& io, const QString& base, const QString& ext) {
    if (base.isEmpty()) return {};
    return dbf::findInFolder(io, dbf::folderOf(base), dbf::fileNameOf(base) + ext);
}

// An empty companion says nothing, and the replace takes no empty file: it counts as none. A
// companion at the target that no source has is stale unless it may still belong to the table there.
void add(vb::Io& io, Companions& c, QString source, const QString& targetBase, const QString& ext,
         bool staleWithoutSource = true) {
    if (!source.isEmpty() && io.stat(io.resolve(source)).size < 1) source.clear();
    const QString target = companionOf(io, targetBase, ext);
    if (source.isEmpty()) {
        if (!target.isEmpty() && staleWithoutSource) c.stale.push_back(target);
        return;
    }
    if (!target.isEmpty() && io.resolve(source) == io.resolve(target)) return;  // its own
    c.carried.push_back({source, targetBase + ext});
}

}  // namespace

Companions companionsFor(vb::Io& io, const QString& tableBase, const QString& prjBase, const QString& targetBase) {
    Companions c;
    add(io, c, dbf::cpgBeside(io, tableBase + QStringLiteral(".dbf")), targetBase, QStringLiteral(".cpg"));
    // The memo texts of the table saved. A table copied without its memo file still names the
    // blocks of the one at the target, which stays.
    add(io, c, dbf::dbtBeside(io, tableBase + QStringLiteral(".dbf")), targetBase, QStringLiteral(".dbt"), false);
    // The shapes' own coordinate system: the target's .prj stays when the shapes are its own.
    if (!prjBase.isEmpty() && io.resolve(prjBase) == io.resolve(targetBase)) return c;
    add(io, c, companionOf(io, prjBase, QStringLiteral(".prj")), targetBase, QStringLiteral(".prj"));
    return c;
}

std::vector<ReplaceFile> withCompanions(std::vector<ReplaceFile> files, const Companions& companions) {
    files.insert(files.end(), companions.carried.begin(), companions.carried.end());
    return files;
}

void removeStale(vb::Io& io, const Companions& companions) {
    for (const QString& path : companions.stale) vb::removeFileIfExists(path, io);
}

}  // namespace editing
