#include "editing/editbase.h"

#include "core/appcontext.h"
#include "core/velmm1.h"
#include "editing/endedit.h"
#include "platform/map/shapeversion.h"
#include "platform/vb/paths.h"

namespace editing {

namespace {

constexpr const char* kExts[] = {".shp", ".shx", ".dbf"};

vb::Io::Stat::Version versionOf(vb::Io& io, const QString& path) {
    const QString resolved = io.resolve(path);
    const vb::Io::Stat st = io.stat(resolved);
    return st.kind == vb::Io::Kind::File ? st.version : vb::Io::Stat::Version{};
}

bool isOwn(vb::Io& io, const ThemeRecord& t, const QString& targetBase) {
    for (const char* ext : kExts)
        if (vb::sameFile(targetBase + QLatin1String(ext), t.EditFrom.base + QLatin1String(ext), io)) return true;
    return false;
}

}  // namespace

EditBase editBaseOf(vb::Io& io, const QString& shpPath) {
    EditBase from;
    from.base = chosenBase(shpPath, QStringLiteral(".shp"));
    for (size_t i = 0; i < from.files.size(); ++i) from.files[i] = versionOf(io, from.base + QLatin1String(kExts[i]));
    return from;
}

void noteEditFrom(vb::Io& io, ThemeRecord& t, const QString& shpPath) { t.EditFrom = editBaseOf(io, shpPath); }

bool ownFilesAsEditBegan(vb::Io& io, const ThemeRecord& t) {
    if (t.EditFrom.base.isEmpty()) return false;
    for (size_t i = 0; i < t.EditFrom.files.size(); ++i)
        if (!gis::sameVersion(t.EditFrom.files[i], versionOf(io, t.EditFrom.base + QLatin1String(kExts[i])))) return false;
    return true;
}

QStringList filesAsEditBegan(vb::Io& io, const ThemeRecord& t, const QString& targetBase) {
    QStringList own;
    if (t.EditFrom.base.isEmpty() || !isOwn(io, t, targetBase)) return own;
    for (size_t i = 0; i < t.EditFrom.files.size(); ++i)
        if (t.EditFrom.files[i].known()) own << io.resolve(t.EditFrom.base + QLatin1String(kExts[i]));
    return own;
}

bool mayWriteOver(AppContext& cx, const ThemeRecord& t, const QString& targetBase) {
    if (t.EditFrom.base.isEmpty() || !isOwn(cx.io, t, targetBase)) return true;
    QStringList paths;
    for (size_t i = 0; i < t.EditFrom.files.size(); ++i) paths << cx.io.resolve(t.EditFrom.base + QLatin1String(kExts[i]));
    const QStringList own = filesAsEditBegan(cx.io, t, targetBase);
    // Files that cannot be reached now (a medium pulled, a share gone) were not written by anyone:
    // nothing is written, and the edit goes on. Only the files that were there when the edit began
    // are looked for (a theme created new may have none yet). The save looks again at the write
    // itself (replaceFiles' `expected`): the medium may go while the question below is up.
    if (const QString away = own.isEmpty() ? QString() : unreachedSaveText(cx.io, own); !away.isEmpty()) {
        cx.dialogs->MsgBox(away, ui::vbOKOnly | ui::vbExclamation);
        return false;
    }
    QStringList changed;
    for (size_t i = 0; i < t.EditFrom.files.size(); ++i)
        if (!gis::sameVersion(t.EditFrom.files[i], versionOf(cx.io, paths[i]))) changed << paths[i];
    if (changed.isEmpty()) return true;
    return cx.dialogs->MsgBox(changedSinceEditText(changed), ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2,
                              QStringLiteral("ファイル上書き確認")) == ui::vbYes;
}

void wroteOver(vb::Io& io, ThemeRecord& t, const QString& targetBase) {
    if (!t.EditFrom.base.isEmpty() && isOwn(io, t, targetBase)) noteEditFrom(io, t, t.EditFrom.base + QStringLiteral(".shp"));
}

QString changedSinceEditText(const QStringList& files) {
    QStringList lines{QStringLiteral("編集を始めた後に、次のファイルが書き換えられています：")};
    for (const QString& f : files) lines << vb::displayPath(f);
    lines << QStringLiteral("編集内容で上書きしますか？")
          << QStringLiteral("（いいえ：上書きせずに編集を続けます。名前を付けて保存で別のファイルに保存できます）");
    return lines.join(u'\n');
}

}  // namespace editing
