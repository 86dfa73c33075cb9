// Path safety of a whole session in a sandbox folder: a project file with hostile names (parent
// folders, absolute paths, line breaks) opened, themes shown and drawn into working copies, the
// band and the legend chips written, the project saved where the user chose, and the exit clean-up.
// Symbolic links wait in SPTEMP and temp under the very names the program writes there and points
// outside, and a dangling one. Before and after, every file around the program folder is taken
// with its bytes: nothing outside the program folder and the paths the user chose may be written,
// created or deleted.
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>

#include "mapview/shapeinput.h"
#include "mapview/viewclose.h"
#include "mapview/ui/mapview_fixture.h"
#include "project/samples.h"
#include "project/vpj.h"

namespace {

// Every entry under root outside the program folder and the chosen paths: files with a digest of
// their bytes, links with their targets, folders by name.
QStringList snapshot(const QString& root, const QString& programFolder, const QStringList& chosen) {
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == programFolder || path.startsWith(programFolder + u'/') || chosen.contains(path)) continue;
        const QFileInfo info(path);
        if (info.isSymLink()) {
            out << path + QStringLiteral(" -> ") + info.symLinkTarget();
        } else if (info.isDir()) {
            out << path + u'/';
        } else {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            out << path + u' ' + QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
        }
    }
    out.sort();
    return out;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

void link(const QString& target, const QString& at) {
    ASSERT_TRUE(QFile::link(target, at)) << at.toStdString() << " -> " << target.toStdString();
}

class PathSafety : public mapviewtest::MapViewTest {
protected:
    QString outside(const QString& name = {}) const {
        return tc.root() + QStringLiteral("/outside") + (name.isEmpty() ? QString() : u'/' + name);
    }
};

TEST_F(PathSafety, ASessionWritesAndDeletesNothingOutsideItsFolders) {
    if (QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty()) GTEST_SKIP() << "no ogr2ogr";
    // Anything the session could reach gives no dialog the test did not foresee a way to stop it;
    // unforeseen boxes take their cancel answer, and the check is on the files.
    dialogs().onUnscripted = [](const QString&) {};
    QDir().mkpath(outside(QStringLiteral("folder")));
    QDir().mkpath(tc.root() + QStringLiteral("/chosen"));
    const QString data = tc.root() + QStringLiteral("/data");
    QDir().mkpath(data);
    const QString roads = shapefile(QStringLiteral("roads"), {"LINESTRING (0 0,100 100)", "LINESTRING (0 100,100 0)"}, data);
    const QString parcels = shapefile(QStringLiteral("parcels"), {"POLYGON ((10 10,90 10,90 90,10 10))"}, data);

    // Victims: beside the program folder, further out, and a folder of them.
    QStringList victims;
    for (const QString& v : {tc.root() + QStringLiteral("/victim"), outside(QStringLiteral("victim")),
                             outside(QStringLiteral("folder/inner"))})
        for (const char* ext : {"", ".shp", ".shx", ".dbf", ".gen", ".bmp"}) {
            writeBytes(v + QLatin1String(ext), "keep");
            victims << v + QLatin1String(ext);
        }

    // Links where the program writes and deletes: the band's and the working copies' files and their
    // scratch names, the legend chips and theirs, a link to a folder and a dangling link.
    const QString sptemp = tc.file(QStringLiteral("SPTEMP")), temp = tc.file(QStringLiteral("temp"));
    int n = 0;
    auto plant = [&](const QString& at) { link(victims[n++ % victims.size()], at); };
    for (const QString& base : {QStringLiteral("DRAWLIN"), QStringLiteral("roads"), QStringLiteral("parcels")})
        for (const char* ext : {".gen", ".gen.new", ".shp", ".shx", ".dbf"}) plant(sptemp + u'/' + base + QLatin1String(ext));
    for (int k = 0; k <= 3; ++k) {
        plant(temp + QStringLiteral("/COL%1.bmp").arg(k));
        plant(temp + QStringLiteral("/COL%1.bmp.tmp").arg(k));
    }
    link(outside(QStringLiteral("folder")), sptemp + QStringLiteral("/folder"));
    link(outside(QStringLiteral("folder")), temp + QStringLiteral("/folder"));
    link(outside(QStringLiteral("made-by-a-dangling-link")), sptemp + QStringLiteral("/dangling.gen"));
    link(outside(QStringLiteral("made-by-a-dangling-link2")), temp + QStringLiteral("/COL9.bmp"));

    // A project whose names lead elsewhere.
    project::Project p;
    p.ProjName = QStringLiteral("敵対");
    p.ProjPath = tc.root() + QStringLiteral("/victim");
    p.mainWindow = {0, 0, 9000, 12000};
    p.GlobalColors = {0xFFFFFF, 0xFFFF, 255, 0xFF8080};
    project::View& view = p.views.emplace_back();
    view.window = {0, 0, 4500, 3600};
    view.record = {QStringLiteral("ビュー"), 0xFFFFFF, 0};
    view.extent = {120, -20, -20, 120};
    const QString hostile[] = {QStringLiteral("../../victim"), outside(QStringLiteral("victim")), QStringLiteral("..")};
    for (const QString& name : hostile) {
        ThemeRecord t = projtest::theme(1, name, name, roads);
        t.SelLayer = name;
        t.Shown = 1;
        view.themes.push_back(t);
    }
    QByteArray bytes = project::encode(p);
    const QString hostileFile = outside(QStringLiteral("hostile.VPJ"));
    writeBytes(hostileFile, bytes);
    // Line breaks inside the names: a hand-edited file, as no save writes one.
    QByteArray broken = bytes;
    broken.replace("\"../../victim\"", "\"../\r\n../victim\"");
    const QString brokenFile = outside(QStringLiteral("broken.VPJ"));
    writeBytes(brokenFile, broken);

    const QString savedProject = tc.root() + QStringLiteral("/chosen/saved.VPJ");
    const QStringList chosen{savedProject};
    const QStringList before = snapshot(tc.root(), tc.path(), chosen);

    for (const QString& file : {hostileFile, brokenFile}) {
        SCOPED_TRACE(file.toStdString());
        dialogs().answerFile(file);
        main->Mnu_File(1);
        for (int16_t v = 1; v <= m1().ViewCount; ++v) {
            for (int t = 0; t < m1().ThemeCount(v); ++t) {
                const ThemeRecord& theme = m1().ThemeTable(t, v);
                for (const QString& name : {theme.WorkName, theme.SelLayer})
                    EXPECT_TRUE(mapview::PlainFileName(name) && name != u".." && !name.contains(u'\n'))
                        << name.toStdString();
            }
        }
        // Clicks drop selection files; then new closes every view.
        if (m1().ViewCount > 0) vtest::clickOnMap(window(1), QPoint(20, 20));
        main->New_Proj();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Themes shown, drawn into working copies, the band, the legend chips.
    MAPF& w = addView();
    ThemeRecord& line = showTheme(1, 0, QStringLiteral("roads"), roads, 1);
    mapview::AppendRing(m1(), {{1, 1}, {50, 60}, {90, 10}});
    w.Line_Draw();
    showTheme(1, 1, QStringLiteral("parcels"), parcels, 2);
    m1().VertexCount = 0;
    mapview::AppendRing(m1(), {{10, 10}, {60, 10}, {60, 60}, {10, 10}});
    w.Poly_Draw();
    m1().SegX(0) = 0;
    m1().SegY(0) = 0;
    m1().SegX(1) = 30;
    m1().SegY(1) = 40;
    w.Line_DrawX(2);
    line.GradField = QStringLiteral("NAME");
    line.GradCount = 2;
    m1().ClassBreakTable(0, 1, 0).BreakValue = 1;
    m1().ClassBreakTable(0, 1, 1).BreakValue = 2;
    main->Class_DSP(0, 1);

    // The project saved where the user chose, then the exit clean-up.
    dialogs().answerFile(savedProject);
    main->Mnu_File(3);
    EXPECT_TRUE(QFileInfo::exists(savedProject));
    main->Main_Unload();
    main.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(snapshot(tc.root(), tc.path(), chosen), before);
    for (const QString& v : victims) {
        QFile f(v);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << v.toStdString();
        EXPECT_EQ(f.readAll(), "keep") << v.toStdString();
    }
    // The clean-up emptied SPTEMP of its links, and went into none of them.
    EXPECT_EQ(QDir(sptemp).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}

}  // namespace
