#include "editing/linkedsets.h"

#include <algorithm>

#include "core/velmm1.h"
#include "editing/endedit.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace editing {

namespace {

const char* const kSetExts[] = {".shp", ".shx", ".dbf"};

// The extension of a set that the name ends with (0 .shp, 1 .shx, 2 .dbf; compared without regard to
// case), -1 for any other name.
int setExt(const QString& path) {
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    for (int i = 0; i < 3; ++i)
        if (name.size() > 4 && name.endsWith(QLatin1String(kSetExts[i]), Qt::CaseInsensitive)) return i;
    return -1;
}


// A file of the set saved: a target, or a file of the set that the replace leaves as it is.
struct Member {
    QString path;  // as resolved
    QString canonical;
    vb::Io::Stat st;
    bool written = false;
    int64_t found = 0;  // its other names found
    // Its names not found: each may be a file of a set elsewhere.
    int64_t unseen() const {
        return st.kind == vb::Io::Kind::File ? std::max<int64_t>(0, st.names - 1 - found) : 0;
    }
};

// The set saved: <base>.shp, .shx, .dbf.
struct Set {
    QString base;
    Member members[3];
};

// Whether the set that `other` is a file of holds, after the save, files of the save alone: each file
// of it there is one file with the file of its extension in the set saved. A name that is no file of
// a set (a backup, a name of another extension) holds nothing else.
bool savedWhole(vb::Io& io, const Set& saved, const QString& other) {
    if (setExt(other) < 0) return true;
    const QString base = other.left(other.size() - 4);
    for (int y = 0; y < 3; ++y) {
        const vb::Io::Stat st = io.stat(io.resolve(base + QLatin1String(kSetExts[y])));
        if (st.kind != vb::Io::Kind::None && !st.sameFileAs(saved.members[y].st)) return false;
    }
    return true;
}

}  // namespace

QString splitSetText(const QString& target, const QString& otherName) {
    return QStringLiteral("%1 は %2 の別名（ハードリンク）で、%2 はファイル一式（.shp .shx .dbf）の一部です："
                          "その一式を揃えて保存できないため保存しません")
        .arg(vb::displayPath(target), vb::displayPath(otherName));
}

QString unseenNameText(const QString& target) {
    return QStringLiteral("%1 にはほかの場所に別名（ハードリンク）があります：その別名のファイル一式を揃えて保存できないため保存しません")
        .arg(vb::displayPath(target));
}

QStringList themeFolders(const VELMM1& m1) {
    QStringList folders;
    auto add = [&](const QString& path) {
        const QString folder = vb::folderOf(path);
        if (!folder.isEmpty() && !folders.contains(folder)) folders << folder;
    };
    const auto& table = m1.ThemeTable;
    for (int64_t view = 0; view <= table.UBound2(); ++view)
        for (int64_t slot = 0; slot <= table.UBound1(); ++slot) {
            const ThemeRecord& t = table(slot, view);
            if (t.ThemeName.isEmpty()) continue;
            add(t.FilePath);
            add(t.OrgPath);
        }
    for (const QString& seen : m1.ThemeFilesSeen) add(seen);
    return folders;
}

void refuseSplitSets(vb::Io& io, const std::vector<ReplaceFile>& files, const QStringList& lookIn) {
    std::vector<Set> sets;
    bool linked = false;
    for (const ReplaceFile& f : files) {
        const QString target = vb::saveTarget(f.target, io);
        const int x = setExt(target);
        if (x < 0) continue;
        const QString base = target.left(target.size() - 4);
        auto set = std::find_if(sets.begin(), sets.end(), [&](const Set& s) { return s.base == base; });
        if (set == sets.end()) set = sets.insert(sets.end(), Set{base, {}});
        Member& m = set->members[x];
        m.path = target;
        m.written = true;
        m.st = io.stat(target);
        if (m.st.kind == vb::Io::Kind::File && m.st.names > 1) linked = true;
    }
    // A save of files of one name each writes no file of another set.
    if (!linked) return;

    QStringList folders;
    for (Set& s : sets)
        for (int y = 0; y < 3; ++y) {
            Member& m = s.members[y];
            if (!m.written) {
                m.path = io.resolve(s.base + QLatin1String(kSetExts[y]));
                m.st = io.stat(m.path);
            }
            m.canonical = io.canonical(m.path);
            if (m.written) folders << vb::folderOf(m.canonical);
        }
    folders << lookIn;

    QStringList looked;
    for (const QString& folder : folders) {
        if (folder.isEmpty()) continue;
        const QString there = io.canonical(folder);
        if (looked.contains(there)) continue;
        looked << there;
        for (const QString& name : io.list(there)) {
            const QString path = vb::joinPath(there, name);
            const vb::Io::Stat st = io.stat(path);
            // A symbolic link is no name of the file it leads to.
            if (st.link || st.kind != vb::Io::Kind::File || st.names < 2) continue;
            for (Set& s : sets)
                for (Member& m : s.members) {
                    if (!m.st.sameFileAs(st) || path == m.canonical) continue;
                    ++m.found;
                    if (m.written && !savedWhole(io, s, path)) vb::raise(vb::err::PathFileAccess, splitSetText(m.path, path));
                }
        }
    }

    // A name not found may be a file of a set elsewhere; that set is saved whole only where each file
    // of the set saved has a name not found as well.
    for (const Set& s : sets)
        for (int x = 0; x < 3; ++x) {
            const Member& m = s.members[x];
            if (!m.written || m.unseen() == 0) continue;
            for (int y = 0; y < 3; ++y)
                if (y != x && s.members[y].unseen() < m.unseen())
                    vb::raise(vb::err::PathFileAccess, unseenNameText(m.path));
        }
}

}  // namespace editing
