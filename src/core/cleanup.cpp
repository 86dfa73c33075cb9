#include "core/cleanup.h"

#include <QFile>
#include <QRegularExpression>
#include <filesystem>
#include <system_error>

#include "core/appcontext.h"
#include "core/settings.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace fs = std::filesystem;

namespace core {
namespace {

fs::path native(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

QString fromNative(const fs::path& p) { return QFile::decodeName(QByteArray::fromStdString(p.string())); }

// A real folder, not a link to one.
bool isRealFolder(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() == fs::file_type::directory;
}

// Removes one entry without following it: a file or a link is unlinked, a real folder is removed
// with its tree (links inside it are removed as links).
bool removeEntry(const fs::path& p) {
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(p, ec).type();
    if (ec) return false;
    if (type == fs::file_type::directory) return vb::removeTree(fromNative(p));
    return fs::remove(p, ec) && !ec;
}

// Deletes the entries of a real folder whose names match the pattern (without regard to case).
bool removeMatching(const QString& folder, const QRegularExpression& pattern) {
    const fs::path dir = native(vb::resolvePath(folder));
    if (!isRealFolder(dir)) return true;
    bool ok = true;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const QString name = fromNative(it->path().filename());
        if (!pattern.match(name).hasMatch()) continue;
        if (isRealFolder(it->path())) continue;  // only files carry these names
        ok = removeEntry(it->path()) && ok;
    }
    return ok && !ec;
}

bool removeFileNamed(AppContext& cx, const QString& name) {
    const fs::path p = native(vb::resolvePath(cx.path(name)));
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(p, ec))) return true;
    if (isRealFolder(p)) return true;
    return removeEntry(p);
}

}  // namespace

bool Delete_SelFiles(AppContext& cx) {
    static const QRegularExpression tmps(QStringLiteral("^TMPS[0-9]+\\.(shp|shx|dbf|gen)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression chip(QStringLiteral("^COL[0-9]+\\.bmp$"), QRegularExpression::CaseInsensitiveOption);
    bool ok = removeMatching(cx.programFolder, tmps);
    ok = removeMatching(cx.path(QStringLiteral("temp")), chip) && ok;
    return ok;
}

bool TEMPDEL(AppContext& cx) {
    bool ok = true;
    const fs::path sptemp = native(vb::resolvePath(cx.path(QStringLiteral("SPTEMP"))));
    if (isRealFolder(sptemp)) {
        std::error_code ec;
        std::vector<fs::path> entries;
        for (auto it = fs::directory_iterator(sptemp, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            entries.push_back(it->path());
        if (ec) ok = false;
        for (const fs::path& p : entries) ok = removeEntry(p) && ok;
    }
    ok = removeFileNamed(cx, QStringLiteral("DBTEMP.dbf")) && ok;
    ok = removeFileNamed(cx, QStringLiteral("TEMPTXT.TXT")) && ok;
    return ok;
}

bool Main_Unload_Files(AppContext& cx) {
    bool ok = true;
    try {
        ok = Delete_SelFiles(cx) && ok;
        ok = TEMPDEL(cx) && ok;
    } catch (const std::exception&) {
        ok = false;
    }
    try {
        Write_Settings(cx);
    } catch (const vb::Error&) {
        ok = false;
    }
    return ok;
}

}  // namespace core
