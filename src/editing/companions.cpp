#include "editing/companions.h"

#include <QFileInfo>
#include <optional>

#include "editing/workcopy.h"
#include "platform/dbf/table.h"
#include "platform/dbf/tablefiles.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "selection/sellayer.h"

namespace editing {

namespace {

// The file named <base><ext>, found without regard to case; "" when there is none.
QString companionOf(vb::Io& io, const QString& base, const QString& ext) {
    if (base.isEmpty()) return {};
    return dbf::findInFolder(io, dbf::folderOf(base), dbf::fileNameOf(base) + ext);
}

// The base of the file that the data file <targetBase><dataExt> is: targetBase itself unless that
// name is a symbolic link, else the base of the file it leads to (when that bears the extension too).
QString dataBase(vb::Io& io, const QString& targetBase, const QString& dataExt) {
    const QString named = io.resolve(targetBase + dataExt);
    const QString data = vb::writeTarget(named, io);
    if (data == named || !data.endsWith(dataExt, Qt::CaseInsensitive)) return targetBase;
    return data.left(data.size() - dataExt.size());
}

// The companion <ext> of the data file at dataBase, for a save onto targetBase. An empty companion
// says nothing, and the replace takes no empty file: it counts as none. The companions a reader of
// the saved data takes are the one under the chosen name (a symbolic link there is written where it
// leads) and the one beside the data where the chosen name is a link to it; without either, the
// companion goes beside the data. One that no source has is stale, in both places.
void add(vb::Io& io, Companions& c, QString source, const QString& targetBase, const QString& dataBase,
         const QString& ext) {
    if (!source.isEmpty() && io.stat(io.resolve(source)).size < 1) source.clear();
    const QString named = companionOf(io, targetBase, ext);
    const QString beside = dataBase == targetBase ? QString() : companionOf(io, dataBase, ext);
    if (source.isEmpty()) {
        for (const QString& stale : {named, beside})
            if (!stale.isEmpty()) c.stale.push_back(stale);
        return;
    }
    QStringList targets;
    if (!named.isEmpty()) targets << named;
    if (!beside.isEmpty() && (named.isEmpty() || !vb::sameFile(named, beside, io))) targets << beside;
    if (targets.isEmpty()) targets << dataBase + ext;
    for (const QString& target : targets)
        if (!vb::sameFile(source, target, io)) c.carried.push_back({source, target});  // else its own
}

}  // namespace

void requireTableFitsShapes(vb::Io& io, const QString& tableDbf, const QString& setBase) {
    const QString shp = setBase + QStringLiteral(".shp");
    const std::optional<int64_t> shapes = selection::IndexedRecords(io, shp);
    if (!shapes || tableRows(io, setBase + QStringLiteral(".dbf")) != shapes) return;
    const std::optional<int64_t> rows = tableRows(io, tableDbf);
    if (!rows || rows == shapes) return;
    vb::raise(vb::err::PathFileAccess,
              QStringLiteral("属性テーブルの行数 %1 がシェープファイルの図形数 %2 と一致しないため、保存できません"
                             "（編集を始めた後に、別のプログラムが図形を書き換えています）：%3")
                  .arg(*rows)
                  .arg(*shapes)
                  .arg(QFileInfo(shp).fileName()));
}

Companions companionsFor(vb::Io& io, const QString& tableBase, const QString& prjBase, const QString& targetBase) {
    Companions c;
    const QString tableData = dataBase(io, targetBase, QStringLiteral(".dbf"));
    add(io, c, dbf::cpgBeside(io, tableBase + QStringLiteral(".dbf")), targetBase, tableData, QStringLiteral(".cpg"));
    // The memo texts of the table saved, as a table's memo file goes with it wherever it is copied.
    const QString table = tableData + QStringLiteral(".dbf");
    const dbf::MemoMove memo = dbf::memoMoveFor(io, tableBase + QStringLiteral(".dbf"), table);
    if (!memo.source.isEmpty()) {
        c.carried.push_back({memo.source, memo.target});
        c.memoTable = table;
    }
    if (!memo.stale.isEmpty()) c.stale.push_back(memo.stale);
    // The shapes' own coordinate system: the target's .prj stays when the shapes are its own.
    if (!prjBase.isEmpty() && vb::sameFile(prjBase, targetBase, io)) return c;
    add(io, c, companionOf(io, prjBase, QStringLiteral(".prj")), targetBase, dataBase(io, targetBase, QStringLiteral(".shp")),
        QStringLiteral(".prj"));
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

std::vector<SettledSave> replaceTable(vb::Io& io, const QString& journal, const QString& tableDbf,
                                      const QString& targetBase, const Agreed& agreed, SaveWait wait) {
    requireTableFitsShapes(io, tableDbf, targetBase);
    const QString tableBase = chosenBase(tableDbf, QStringLiteral(".dbf"));
    const Companions companions = companionsFor(io, tableBase, targetBase, targetBase);
    std::vector<SettledSave> unfinished = replaceFiles(
        io, journal, withCompanions({{tableBase + QStringLiteral(".dbf"), targetBase + QStringLiteral(".dbf")}}, companions),
        {}, agreed, wait);
    afterReplace(io, companions);
    return unfinished;
}

}  // namespace editing
