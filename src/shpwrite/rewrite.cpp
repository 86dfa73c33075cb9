#include "shpwrite/rewrite.h"

#include <QRandomGenerator>
#include <algorithm>
#include <utility>

#include "core/appcontext.h"
#include "core/madefiles.h"
#include "core/selfiles.h"
#include "core/shprec.h"
#include "core/velmm1.h"
#include "platform/dbf/dao.h"
#include "platform/dbf/table.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "shpwrite/outfile.h"
#include "shpwrite/sketch.h"

namespace shpwrite {
namespace {

// A generate file printed under a temporary name beside its target, for the converter to put in
// place with the new files (convertGen's genTarget); removed when that did not happen.
class ScratchGen {
public:
    ScratchGen(vb::Io& io, const QString& target) : io_(io), target_(io.resolve(target)) {
        const QString folder = dbf::folderOf(target_);
        const QString name = dbf::fileNameOf(target_);
        do {
            const QString tag = QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            temp_ = vb::joinPath(folder, u'.' + name + u'.' + tag);
        } while (io.stat(temp_).kind != vb::Io::Kind::None);
    }
    ~ScratchGen() { io_.remove(temp_); }
    ScratchGen(const ScratchGen&) = delete;
    ScratchGen& operator=(const ScratchGen&) = delete;

    const QString& path() const { return temp_; }
    const QString& target() const { return target_; }

private:
    vb::Io& io_;
    QString target_, temp_;
};

PrintedGen buffer(const VELMM1& m1, GenKind kind) {
    return PrintedGen(kind, m1.VertexX.data(), m1.VertexY.data(), sketchEntries(m1, kind));
}

// The buffer into the working copy at base, with the table the step gives.
Converted writeWorkingCopy(vb::Io& io, const VELMM1& m1, GenKind kind, Window window, const QString& base,
                           const TableStep& table) {
    ScratchGen gen(io, base + QStringLiteral(".gen"));
    PrintedGen printed = buffer(m1, kind);
    printed.print(io, gen.path(), 1);
    return convertGen(io, printed, gen.path(), base, table, window, {}, gen.target());
}

// The rows of the deleted features go (positions counted as they were before the walk, so the
// order of the numbers does not matter), then blank rows are added for the pasted ones.
void keepRows(vb::Io& io, const QString& dbfPath, std::vector<int32_t> deleted, int32_t blankRows) {
    std::sort(deleted.begin(), deleted.end());
    dbf::RecordsetPtr rs = dbf::openTable(io, dbfPath, dbf::dbOpenTable, false);
    try {
        // A table without rows has nothing to walk; its blank rows are added all the same.
        if (!deleted.empty() && rs->RecordCount() > 0) {
            rs->MoveFirst();
            for (int32_t position = 1; !rs->Eof(); ++position) {
                if (std::binary_search(deleted.begin(), deleted.end(), position)) rs->Delete();
                rs->MoveNext();
            }
        }
        for (int32_t k = 0; k < blankRows; ++k) {
            rs->AddNew();
            rs->Update();
        }
    } catch (...) {
        try {
            rs->Close();
        } catch (const vb::Error&) {  // the error in hand already says the table failed
        }
        throw;
    }
    rs->Close();
}

}  // namespace

TableStep copiedTable(const QString& source, const std::vector<int32_t>& deleted, int32_t blankRows) {
    TableStep step;
    step.kind = TableStep::CopyFrom;
    step.source = source;
    if (!deleted.empty() || blankRows > 0)
        step.keepRows = [deleted, blankRows](vb::Io& io, const QString& dbfPath) {
            keepRows(io, dbfPath, deleted, blankRows);
        };
    return step;
}

// ---- save as

QString saveAsBase(const QString& chosen) {
    const qsizetype slash = chosen.lastIndexOf(u'/');
    const qsizetype dot = chosen.lastIndexOf(u'.');
    return dot > slash + 1 ? chosen.left(dot) : chosen;
}

QString saveAsScratch(GenKind kind) {
    switch (kind) {
    case GenKind::Point: return QStringLiteral("PNTTEMP");
    case GenKind::Line: return QStringLiteral("LINTEMP");
    case GenKind::Polygon: return QStringLiteral("POLTEMP");
    }
    return {};
}

Converted saveAs(vb::Io& io, VELMM1& m1, GenKind kind, Window window, const QString& programFolder,
                 const QString& chosen, bool keepGen) {
    const QString base = saveAsBase(chosen);
    if (base.isEmpty() || base.endsWith(u'/'))
        vb::raise(vb::err::BadFileNameOrNumber, QStringLiteral("ファイル名がありません：%1").arg(vb::displayPath(chosen)));
    const QString genName = core::ScratchName(m1, io, programFolder, saveAsScratch(kind)) + QStringLiteral(".gen");
    core::NoteMade(m1, io, programFolder, {genName});
    const QString gen = vb::joinPath(programFolder, genName);
    struct RemoveGen {
        vb::Io& io;
        const QString& path;
        bool keep;
        ~RemoveGen() {
            if (!keep) vb::removeFileIfExists(path, io);
        }
    } removeGen{io, gen, keepGen};
    // A generate file that goes again is never read: the converter takes the buffer as the file
    // would give it back, unless a number's text does not read back as a number. Either file
    // replaces the one there by rewriting it, which no sync makes safe.
    PrintedGen printed = buffer(m1, kind);
    printed.print(io, keepGen ? gen : QString(), 0, false);
    if (!printed.readsBack() && !keepGen) printed.print(io, gen, 0, false);
    // The table is the one the converter writes for these shapes: one numbered row per shape.
    return convertGen(io, printed, gen, base, TableStep{}, window, {}, {}, true);
}

// ---- working copies

Converted rewriteWhole(vb::Io& io, const VELMM1& m1, const ThemeRecord& theme, const WholeRewrite& how) {
    const QString base = vb::joinPath(how.folder, core::WorkCopyName(theme));
    TableStep table = how.converterTable;
    if (theme.EditState == 1 || theme.EditState == 0) {
        QString source = theme.EditState == 1 ? base + QStringLiteral(".dbf") : tableBeside(theme.FilePath);
        if (source.isEmpty())
            vb::raise(vb::err::FileNotFound,
                      QStringLiteral("%1 の属性テーブルがありません").arg(vb::displayPath(theme.FilePath)));
        table = copiedTable(io.resolve(source), how.deleted, how.pasteRows);
    }
    return writeWorkingCopy(io, m1, how.kind, how.window, base, table);
}

Converted rewriteAfterEdit(vb::Io& io, const VELMM1& m1, const ThemeRecord& theme, GenKind kind,
                           const QString& folder, const TableStep& converterTable) {
    const QString base = vb::joinPath(folder, core::WorkCopyName(theme));
    QString source = tableBeside(theme.EditState == 1 ? theme.OrgPath : theme.FilePath);
    // The table beside OrgPath still holds the rows of features deleted earlier in this edit: after
    // such a delete its rows would no longer follow the features.
    if (theme.EditState == 1 && core::File_Chk(base + QStringLiteral(".dbf"), io) == 1)
        source = base + QStringLiteral(".dbf");
    TableStep table = converterTable;
    if (!source.isEmpty() && core::File_Chk(source, io) == 1) table = copiedTable(io.resolve(source));
    return writeWorkingCopy(io, m1, kind, Window::Map, base, table);
}

Converted drawNew(AppContext& cx, GenKind kind, const QString& folder, const QString& name, int64_t count) {
    const QString base = vb::joinPath(folder, name);
    ScratchGen gen(cx.io, base + QStringLiteral(".gen"));
    if (count >= 0 && (count > static_cast<int64_t>(cx.m1.VertexCapacity) + 1 || count > cx.m1.VertexX.UBound() + 1 ||
                       count > cx.m1.VertexY.UBound() + 1))
        vb::raise(vb::err::SubscriptOutOfRange);
    PrintedGen printed =
        count < 0 ? buffer(cx.m1, kind) : PrintedGen(kind, std::as_const(cx.m1.VertexX).data(), std::as_const(cx.m1.VertexY).data(), count);
    printed.print(cx.io, gen.path(), 1);
    ConvertHooks hooks;
    hooks.printed = &printed;
    hooks.reliefColumns = cx.m1.Elev_Fld_Flag == 1;
    hooks.genTarget = gen.target();
    return convertGen(cx, Window::Main, kind, gen.path(), base, hooks);
}

}  // namespace shpwrite
