/*
 * Finds where SPTEMP lies, which names the user's files and themes hold, and the next free scratch
 * or selection-layer name. ScratchNames reads a folder once: the theme files that lie there and
 * the entries the made list does not claim. firstFree then tries "_2", "_3" and so on until a name
 * is free. ThemeListed uses this to pick a theme's working-copy name. The TMPS functions number
 * layers past TmpsNo, note their files before they are written and delete only files that IsMade
 * confirms.
 */
#include "core/selfiles.h"

#include <QHash>
#include <QRegularExpression>
#include <climits>
#include <optional>

#include "core/madefiles.h"
#include "core/names.h"
#include "core/velmm1.h"
#include "platform/dbf/tablefiles.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace core {
namespace {

// Names are compared without regard to case, just as the files are found.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Every listed theme of every view (a slot with a ThemeName); f returns true to stop.
template <class F>
bool anyTheme(const VELMM1& m1, F&& f) {
    const auto& table = m1.ThemeTable;
    // Views run in the outer loop and slots in the inner loop; the scan stops at the first theme
    // for which f returns true.
    for (int64_t view = 0; view <= table.UBound2(); ++view)
        for (int64_t slot = 0; slot <= table.UBound1(); ++slot) {
            const ThemeRecord& t = table(slot, view);
            if (!t.ThemeName.isEmpty() && f(t)) return true;
        }
    return false;
}

}  // namespace

QString WorkFolder(const QString& programFolder) {
    return vb::joinPath(programFolder, QString::fromUtf16(WorkFolderName));
}

QString WorkFolderScratch(const QString& programFolder, const QString& name) {
    return vb::joinPath(WorkFolder(programFolder), name);
}

bool InWorkFolder(vb::Io& io, const QString& programFolder, const QString& path) {
    return vb::inFolder(WorkFolder(programFolder), path, io);
}

QString WorkFolderRefusal(vb::Io& io, const QString& programFolder, const QString& path, WorkFolderUse use) {
    if (!InWorkFolder(io, programFolder, path)) return {};
    const QString why = QStringLiteral("%1 フォルダはプログラムの作業用フォルダで、中のファイルはプログラムの終了時にすべて削除されます。")
                            .arg(QString::fromUtf16(WorkFolderName));
    if (use == WorkFolderUse::Save)
        return QStringLiteral("%1 には保存できません。\n").arg(vb::displayPath(path)) + why +
               QStringLiteral("別のフォルダを指定してください。");
    return QStringLiteral("%1 はテーマにできません。\n").arg(vb::displayPath(path)) + why +
           QStringLiteral("ファイルを別のフォルダにコピーしてからお使いください。");
}

// An empty WorkCopy means the theme's WorkName was free and serves as the copy's name.
QString WorkCopyName(const ThemeRecord& t) { return t.WorkCopy.isEmpty() ? t.WorkName : t.WorkCopy; }

namespace {

// The theme's own files, without extension, noted as the run's.
void noteThemeFiles(VELMM1& m1, const ThemeRecord& t) {
    // Both the current and the original path are kept without extension, so each base covers all
    // of a layer's sibling files. They stay in ThemeFilesSeen after the theme leaves the table.
    for (const QString* path : {&t.FilePath, &t.OrgPath}) {
        const QString base = File_Base(*path);
        if (!base.isEmpty() && !m1.ThemeFilesSeen.contains(base, Qt::CaseInsensitive)) m1.ThemeFilesSeen << base;
    }
}

// The first of `name`, then `name` followed by "_" and a number from 2, that `taken` leaves free.
QString firstFree(const QString& name, const std::function<bool(const QString&)>& taken) {
    // The loop has no bound; it ends only at a name that taken leaves free. For example, if
    // "DBTEMP" and "DBTEMP_2" are taken, the result is "DBTEMP_3".
    if (!taken(name)) return name;
    for (int n = 2;; ++n)
        if (const QString numbered = name + u'_' + QString::number(n); !taken(numbered)) return numbered;
}

}  // namespace

void ThemeListed(VELMM1& m1, vb::Io& io, const QString& programFolder, int16_t v, int slot,
                 const ScratchNames* inWorkFolder) {
    ThemeRecord& own = m1.ThemeTable(slot, v);
    noteThemeFiles(m1, own);
    // Under edit the working copy is in use under its name.
    if (own.EditState != 0 || own.WorkName.isEmpty()) return;
    // Cleared first, so the theme's own previous copy name does not count against it.
    own.WorkCopy.clear();
    std::optional<ScratchNames> read;
    // A caller listing many themes can pass one reading of SPTEMP; otherwise the folder is read
    // here and kept in read.
    const ScratchNames& scratch =
        inWorkFolder ? *inWorkFolder : read.emplace(m1, io, programFolder, QString::fromUtf16(WorkFolderName));
    const QString name = firstFree(own.WorkName, [&](const QString& candidate) {
        for (const char16_t* fixed : WorkFolderScratchNames)
            if (sameName(candidate, QString::fromUtf16(fixed))) return true;
        return scratch.isTaken(candidate) ||
               anyTheme(m1, [&](const ThemeRecord& t) { return &t != &own && sameName(WorkCopyName(t), candidate); });
    });
    if (name != own.WorkName) own.WorkCopy = name;
}

ScratchNames::ScratchNames(VELMM1& m1, vb::Io& io, const QString& programFolder, const QString& sub) {
    const QString folder = sub.isEmpty() ? programFolder : vb::joinPath(programFolder, sub);
    read_ = ThemeFilesIn(m1, io, folder);
    const QString list = MadeListPath(programFolder);
    // The resolved folder is listed, but each entry is made relative to the program folder so
    // IsMade can check it. The made list's own file is left out even though it is not listed.
    for (const QString& entry : io.list(io.resolve(folder))) {
        const QString name = sub.isEmpty() ? entry : sub + u'/' + entry;
        if (!IsMade(m1, io, programFolder, name) && vb::joinPath(programFolder, name).compare(list, Qt::CaseInsensitive) != 0)
            foreign_ << entry;
    }
}

bool ScratchNames::isTaken(const QString& name) const {
    // read_ holds base names and is matched whole; foreign_ holds full entries and is matched by
    // prefix through FilesNamed.
    return read_.contains(name, Qt::CaseInsensitive) || FilesNamed(foreign_, name);
}

QString ScratchNames::operator()(const QString& name, const std::function<bool(const QString&)>& taken) const {
    // A null taken function is skipped.
    return firstFree(name, [&](const QString& candidate) { return isTaken(candidate) || (taken && taken(candidate)); });
}

QString ScratchName(VELMM1& m1, vb::Io& io, const QString& programFolder, const QString& name,
                    const std::function<bool(const QString&)>& taken) {
    // The program folder is read afresh on each call.
    return ScratchNames(m1, io, programFolder)(name, taken);
}

bool PlainFileName(const QString& name) {
    // Accepts exactly one path component.
    return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") && name != QLatin1String("..");
}

bool ProgramLayerName(const QString& name) {
    // "TMPS7" and "tmps12" match; "TMPS" and "TMPS7a" do not.
    static const QRegularExpression selectionLayer(QStringLiteral("^TMPS[0-9]+$"), QRegularExpression::CaseInsensitiveOption);
    for (const char16_t* fixed : TemporaryLayerNames)
        if (sameName(name, QString::fromUtf16(fixed))) return true;
    return selectionLayer.match(name).hasMatch();
}

bool ProgramLayerName(const VELMM1& m1, const QString& name) {
    return ProgramLayerName(name) || anyTheme(m1, [&](const ThemeRecord& t) { return sameName(t.SelLayer, name); });
}

QString NumberedThemeName(const QString& name, int n) {
    const QString plain = name + QString::number(n);
    // For "TMPS" with n 3, the plain "TMPS3" is a program layer name, so "TMPS_3" is returned.
    return ProgramLayerName(plain) ? name + u'_' + QString::number(n) : plain;
}

QString ReservedThemeName(const VELMM1& m1, const QString& name) {
    if (!ProgramLayerName(m1, name)) return {};
    return QStringLiteral("その名前はプログラムが使用するため、テーマ名にできません。");
}

QStringList SelLayerFiles(const QString& selLayer) {
    return QStringList{selLayer + QStringLiteral(".shp"), selLayer + QStringLiteral(".shx")} << dbf::tableFiles(selLayer);
}

QStringList ThemeFilesIn(const VELMM1& m1, vb::Io& io, const QString& folder) {
    QStringList names;
    // Whether a folder is `folder`, asked once for each spelling of it.
    QHash<QString, bool> isFolder;
    auto add = [&](const QString& base) {
        const qsizetype slash = base.lastIndexOf(u'/');
        if (slash < 0) return;
        const QString there = base.left(slash);
        auto known = isFolder.constFind(there);
        if (known == isFolder.constEnd())
            known = isFolder.insert(there, vb::sameFile(there.isEmpty() ? QStringLiteral("/") : there, folder, io));
        if (!*known) return;
        const QString name = base.mid(slash + 1);
        if (!names.contains(name, Qt::CaseInsensitive)) names << name;
    };
    anyTheme(m1, [&](const ThemeRecord& t) {
        add(File_Base(t.FilePath));
        add(File_Base(t.OrgPath));
        return false;
    });
    // ThemeFilesSeen adds the files of themes that are no longer listed.
    for (const QString& seen : m1.ThemeFilesSeen) add(seen);
    return names;
}

namespace {

// A theme bears the name as its ThemeName or WorkName.
bool themeNamed(const VELMM1& m1, const QString& name) {
    return anyTheme(m1, [&](const ThemeRecord& t) { return sameName(t.ThemeName, name) || sameName(t.WorkName, name); });
}

}  // namespace

bool SelLayerClash(VELMM1& m1, vb::Io& io, const QString& programFolder, const QString& name) {
    return themeNamed(m1, name) || ScratchNames(m1, io, programFolder).isTaken(name);
}

QString NextSelLayer(int32_t& TmpsNo, const std::function<bool(const QString&)>& taken) {
    // Counting in 64 bits makes a run past INT32_MAX raise Overflow instead of wrapping; TmpsNo
    // changes only when a name is returned.
    for (int64_t n = int64_t(TmpsNo) + 1;; ++n) {
        if (n > INT32_MAX) vb::raise(vb::err::Overflow);
        const QString name = QStringLiteral("TMPS") + QString::number(n);
        if (taken(name)) continue;
        TmpsNo = static_cast<int32_t>(n);
        return name;
    }
}

bool FilesNamed(const QStringList& entries, const QString& name) {
    // The trailing "." keeps "TMPS30.shp" from counting as a file of "TMPS3".
    const QString prefix = name + u'.';
    for (const QString& entry : entries)
        if (entry.startsWith(prefix, Qt::CaseInsensitive)) return true;
    return false;
}

QString NewSelLayer(VELMM1& m1, vb::Io& io, const QString& programFolder) {
    // The folder is listed only when a candidate passes the cheaper checks, and that listing is
    // reused for later candidates.
    std::optional<QStringList> entries;
    const QStringList read = ThemeFilesIn(m1, io, programFolder);
    return NextSelLayer(m1.TmpsNo, [&](const QString& name) {
        if (anyTheme(m1, [&](const ThemeRecord& t) { return sameName(t.SelLayer, name); })) return true;
        if (themeNamed(m1, name) || read.contains(name, Qt::CaseInsensitive)) return true;
        if (!entries) entries = io.list(programFolder);
        return FilesNamed(*entries, name);
    });
}

void NoteSelLayer(VELMM1& m1, vb::Io& io, const QString& programFolder, const QString& selLayer) {
    // The ".gen" text is noted together with the layer's files; NoteMade raises and notes nothing
    // if any of them is the user's.
    NoteMade(m1, io, programFolder, SelLayerFiles(selLayer) << selLayer + QStringLiteral(".gen"));
}

void DeleteSelLayerFiles(VELMM1& m1, vb::Io& io, const QString& programFolder, const QString& selLayer) {
    // A name with a "/" in it, or one used by a theme's own files, deletes nothing; otherwise only
    // entries of the layer's set that IsMade confirms are removed.
    if (!PlainFileName(selLayer) || ThemeFilesIn(m1, io, programFolder).contains(selLayer, Qt::CaseInsensitive)) return;
    const QStringList set = SelLayerFiles(selLayer);
    for (const QString& entry : io.list(programFolder))
        if (set.contains(entry, Qt::CaseInsensitive) && IsMade(m1, io, programFolder, entry))
            io.remove(vb::joinPath(programFolder, entry));
}

}  // namespace core
