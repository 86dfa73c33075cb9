// What a save may write over (agreed.h): the versions the user agreed to, compared by the save once
// it holds its set (replace.cpp).
#include "editing/save/agreed.h"

#include "editing/save/judge.h"
#include "platform/map/shapeversion.h"
#include "platform/vb/paths.h"

namespace editing {

vb::Io::Stat::Version versionOf(vb::Io& io, const QString& path) {
    const vb::Io::Stat st = io.stat(io.resolve(path));
    return st.kind == vb::Io::Kind::File ? st.version : vb::Io::Stat::Version{};
}

Agreed Agreed::of(vb::Io& io, const QString& base) {
    Agreed a;
    for (const char* ext : {".shp", ".shx", ".dbf"}) a.files << base + QLatin1String(ext);
    a = a.now(io);
    for (size_t i = 0; i < a.versions.size(); ++i)
        if (a.versions[i].known()) a.expected << a.files[qsizetype(i)];
    a.folder = vb::folderOf(base);
    if (const vb::Io::Stat st = io.stat(io.resolve(a.folder)); st.kind == vb::Io::Kind::Folder) a.place = st.version;
    a.chosen = true;
    return a;
}

Agreed Agreed::now(vb::Io& io) const {
    Agreed a = *this;
    a.versions.clear();
    for (const QString& f : files) a.versions.push_back(versionOf(io, f));
    return a;
}

QStringList Agreed::changedIn(const Agreed& other) const {
    QStringList out;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const size_t at = size_t(i);
        if (at >= other.versions.size()) {
            out << files[i];
            continue;
        }
        const vb::Io::Stat::Version& now = other.versions[at];
        const bool agreed = at < versions.size() && gis::sameVersion(versions[at], now);
        const bool asBegan = at < began.size() && began[at].known() && gis::sameVersion(began[at], now);
        if (!agreed && !asBegan) out << files[i];
    }
    return out;
}

namespace {

// What the user may do where a save cannot reach its place: a save of an edit goes on editing; a save
// under a name the user confirmed wrote nothing.
QString reachAgainText(bool chosen) {
    return QStringLiteral("媒体やネットワークの場所をつないでから、もう一度保存してください") +
           (chosen ? QStringLiteral("（何も書き込んでいません）")
                   : QStringLiteral("（編集は続きます。名前を付けて保存で別のファイルに保存できます）"));
}

}  // namespace

QString unreachedSaveText(vb::Io& io, const QStringList& files) {
    const QString away = outOfReachText(io, files, true);
    return away.isEmpty() ? away : away + u'\n' + reachAgainText(false);
}

QString awayText(vb::Io& io, const Agreed& agreed) {
    const QString then = reachAgainText(agreed.chosen);
    if (agreed.chosen) {
        // Every file that lay under the name confirmed is found there: a file gone since is no file
        // rewritten, and the place it lay in is not taken for a place new files may go.
        QStringList gone;
        for (const QString& f : agreed.expected)
            if (io.stat(io.resolve(f)).kind != vb::Io::Kind::File) gone << f;
        if (!gone.isEmpty()) {
            if (const QString away = outOfReachText(io, gone, false); !away.isEmpty()) return away + u'\n' + then;
            QStringList lines{QStringLiteral("次のファイルに届きません：")};
            for (const QString& f : gone) lines << vb::displayPath(f);
            lines << QStringLiteral("上書きを確かめた時にあったファイルが見つかりません（媒体が外されているか、"
                                    "ネットワークの場所がつながっていないか、移されたか削除されています）")
                  << then;
            return lines.join(u'\n');
        }
    } else if (!agreed.expected.isEmpty()) {
        return unreachedSaveText(io, agreed.expected);
    }
    if (!agreed.place.known()) return {};
    const vb::Io::Stat st = io.stat(io.resolve(agreed.folder));
    // Another folder under the name than the one chosen (a mount point left empty once its medium is
    // out, another medium mounted there, a bind mount gone), or the folder reached through another
    // mount: the files are not written under it. A folder not there at all is told by the save
    // itself (outOfReachText).
    if (st.kind != vb::Io::Kind::Folder || st.version.samePlace(agreed.place)) return {};
    QStringList lines{QStringLiteral("次のファイルに届きません：")};
    for (const QString& f : agreed.files) lines << vb::displayPath(f);
    lines << QStringLiteral("保存先のフォルダが、場所を選んだ時の媒体にありません（媒体が外されているか、"
                            "ネットワークの場所がつながっていません）：%1")
                 .arg(vb::displayPath(agreed.folder))
          << then;
    return lines.join(u'\n');
}

namespace {

QString writtenSinceText(const QStringList& files) {
    QStringList lines{QStringLiteral("上書きを確かめた後に、次のファイルが書き換えられています：")};
    for (const QString& f : files) lines << vb::displayPath(f);
    lines << QStringLiteral("書き換えたファイルはそのままにして、何も保存しませんでした");
    return lines.join(u'\n');
}

}  // namespace

WrittenSince::WrittenSince(const QStringList& files, std::vector<SettledSave> found)
    : vb::Error(vb::err::PathFileAccess, writtenSinceText(files)), files(files), found(std::move(found)) {}

}  // namespace editing
