#pragma once
// The program as the user runs it, for the benchmarks of the map window: a program folder laid out
// in a temporary folder from the built one (the templates, the cursors, the geodesy library
// registered), the main window on it, views added with the project toolbar's button and themes
// shown as the map window shows them. A benchmark that includes this builds after the program
// folder and the geodesy library (its <name>.cmake, as map_redraw_bench.cmake).
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "core/settings.h"
#include "core/ui/velmf.h"
#include "mapview/ui/mapf.h"
#include "platform/com/com.h"
#include "platform/dialogs/scripted.h"

namespace mapbench {

class Program {
public:
    // The program's files are reached through io (a benchmark's counter of the calls, say); it must
    // outlive the program.
    explicit Program(vb::Io& io = vb::Io::disk()) {
        const QString built = QStringLiteral(VELMS_PROGRAM_DIR_FOR_BENCH);
        folder_ = dir_.filePath(QStringLiteral("VelmsLt"));
        QDir root(dir_.path());
        root.mkpath(QStringLiteral("VelmsLt/SPTEMP"));
        root.mkpath(QStringLiteral("VelmsLt/temp"));
        root.mkpath(QStringLiteral("VelmsLt/cur"));
        const QDir b(built);
        for (const QString& f : b.entryList({"*.shp", "*.shx", "*.dbf"}, QDir::Files))
            QFile::copy(b.filePath(f), folder_ + u'/' + f);
        for (const QString& f : QDir(b.filePath("cur")).entryList(QDir::Files))
            QFile::copy(b.filePath("cur/" + f), folder_ + "/cur/" + f);
        // The latitude and longitude readout converts through the geodesy library.
        if (const auto reg = com::findClass(built, QStringLiteral("VelmGeo.Velm"))) {
            QFile::copy(b.filePath(reg->libraryFile), folder_ + u'/' + reg->libraryFile);
            com::registerClass(folder_, reg->progId, reg->libraryFile, reg->factorySymbol);
            geodesy_ = true;
        }
        cx = std::make_unique<AppContext>(folder_, std::make_shared<ui::ScriptedDialogs>(), io);
        if (!core::Main_Prepare(*cx, {})) fail("the program folder lacks its templates");
        core::Start_Values(*cx);
        main = std::make_unique<VELMF>(*cx);
        main->Main_Load();
        main->resize(1900, 1300);
        main->show();
        QApplication::processEvents();
    }
    ~Program() {
        if (main) main->Main_Unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void fail(const char* what) {
        std::fprintf(stderr, "benchmark setup failed: %s\n", what);
        std::exit(1);
    }

    VELMM1& m1() { return cx->m1; }
    bool geodesy() const { return geodesy_; }
    const QString& folder() const { return folder_; }

    // Adds a view with the project toolbar's button; its window, sized so that its map is w x h
    // pixels.
    MAPF& addView(int w, int h) {
        main->ProjTool_Click(4);
        MAPF* window = m1().ViewWindows(m1().ViewCount - 1);
        if (!window) fail("no window for the new view");
        // The window's map keeps a margin of 400 twips across and 800 down (MAPF::sizeControls).
        window->resize(w + 27, h + 54);
        QApplication::processEvents();
        if (window->Map1->size() != QSize(w, h)) window->Map1->resize(w, h);
        QApplication::processEvents();
        return *window;
    }

    // Puts a theme into slot `slot` of view v (the theme count and the current theme follow) and
    // shows it on the view's map as the map window shows a theme.
    ThemeRecord& showTheme(int v, int slot, const QString& name, const QString& shp, int16_t kind = 2) {
        ThemeRecord& t = m1().ThemeTable(slot, v);
        t.ThemeName = name;
        t.WorkName = name;
        t.FilePath = shp;
        t.ShapeKind = kind;
        t.SelLayer = QStringLiteral("TMPS%1").arg(++m1().TmpsNo);
        m1().ThemeCount(v) = std::max<int16_t>(m1().ThemeCount(v), static_cast<int16_t>(slot + 1));
        m1().CurTheme(v) = static_cast<int16_t>(slot + 1);
        window(v).LayDraw();
        return t;
    }

    MAPF& window(int v) {
        MAPF* w = m1().ViewWindows(v - 1);
        if (!w) fail("no window for the view");
        return *w;
    }

    // A rectangle selection on the view's current theme with the relation of SELCMB's third entry
    // (the features the rectangle meets), from where the selection tool's press leaves it: no key
    // held, so the new result replaces the selection; the search, whose redraw hands the result to
    // the highlight, the lists, the flags and the selection layer.
    void selectRectangle(int v, const gis::Rectangle& r) {
        MAPF& w = window(v);
        main->SELCMB->setCurrentIndex(2);
        VELMM1& m = m1();
        m.SelList.fill(0);
        m.SelCount = 0;
        m.JyoList.Erase();
        m.JyoCount = 0;
        w.SelShape = r;
        w.ShapeRecs.reset();
        w.Sel_Search();
        m.SelFirst = m.SelList(0);
        QApplication::processEvents();
    }

    std::unique_ptr<AppContext> cx;
    std::unique_ptr<VELMF> main;

private:
    QTemporaryDir dir_;
    QString folder_;
    bool geodesy_ = false;
};

}  // namespace mapbench
