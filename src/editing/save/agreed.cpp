// What a save may write over (endedit.h): the versions the user agreed to, compared by the save once
// it holds its set (replace.cpp).
#include "editing/endedit.h"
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
    return a.now(io);
}

Agreed Agreed::now(vb::Io& io) const {
    Agreed a = *this;
    a.versions.clear();
    for (const QString& f : files) a.versions.push_back(versionOf(io, f));
    return a;
}

QStringList Agreed::changedIn(const Agreed& other) const {
    QStringList out;
    for (qsizetype i = 0; i < files.size(); ++i)
        if (size_t(i) >= versions.size() || size_t(i) >= other.versions.size() ||
            !gis::sameVersion(versions[size_t(i)], other.versions[size_t(i)]))
            out << files[i];
    return out;
}

QString awayText(vb::Io& io, const Agreed& agreed) {
    if (!agreed.expected.isEmpty()) return unreachedSaveText(io, agreed.expected);
    if (agreed.device == 0) return {};
    const vb::Io::Stat st = io.stat(io.resolve(agreed.folder));
    // A folder on another device than the one it was chosen on is a mount point left empty, or
    // another medium mounted there: the files are not written under it. A folder not there at all is
    // told by the save itself (outOfReachText).
    if (st.kind != vb::Io::Kind::Folder || st.version.device == agreed.device) return {};
    QStringList lines{QStringLiteral("次のファイルに届きません：")};
    for (const QString& f : agreed.files) lines << vb::displayPath(f);
    lines << QStringLiteral("保存先のフォルダが、場所を選んだ時の媒体にありません（媒体が外されているか、"
                            "ネットワークの場所がつながっていません）：%1")
                 .arg(vb::displayPath(agreed.folder))
          << QStringLiteral("媒体やネットワークの場所をつないでから、もう一度保存してください"
                            "（編集は続きます。名前を付けて保存で別のファイルに保存できます）");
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
