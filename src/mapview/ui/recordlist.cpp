// The record-list redraw: the current theme's selection rebuilt from the record list of the last
// search once the map is drawn.
#include "mapview/ui/mapf.h"

#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "platform/dbf/table.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"

// The window's own view and its current theme: a window drawn behind the active one must not take
// the active view's theme onto its map. JyoMode 1 rebuilds from JyoList, 2 from every record; any
// other value does nothing. The data control is bound to the theme's table while the builder of the
// theme's kind runs.
void MAPF::recordListRedraw() {
    VELMM1& m1 = cx.m1;
    const int16_t mode = m1.JyoMode;
    if (mode != 1 && mode != 2) return;
    // The record list is the builders' to read, and the layer theirs to make.
    const ThemeRecord& theme = m1.ThemeTable(currentSlot(), ViewNo);
    // The table beside the file the builders walk.
    const QString table = core::themeTable(cx.programFolder, theme);
    const QString folder = dbf::folderOf(table);
    const int16_t kind = theme.ShapeKind;
    auto build = [&] {
        switch (kind) {
        case 0: Detl_Make3Jyo(); break;
        case 1: Detl_Make2Jyo(); break;
        case 2: Detl_MakeJyo(); break;
        default: return false;
        }
        return true;
    };

    Layer_Del2(theme.SelLayer);
    if (mode == 1) {
        Data1.setDatabaseName(folder);
        Data1.setRecordSource(dbf::fileNameOf(table));
        Data1.setConnect(QStringLiteral("dBase IV;"));
        Data1.setReadOnly(true);
        Data1.Refresh();
        Data1.Recordset()->MoveLast();
        Data1.release();
        if (build() && kind == 2) vb::doEvents();
        m1.JyoMode = 0;
        return;
    }
    const gis::Rectangle extent = Map1->Extent();
    Data1.setDatabaseName(folder);
    Data1.setRecordSource(dbf::fileNameOf(table));
    Data1.Refresh();
    Data1.Recordset()->MoveLast();
    if (build()) vb::doEvents();
    Data1.setDatabaseName(QString());
    Data1.setRecordSource(QString());
    Data1.Refresh();
    m1.JyoMode = 0;
    vb::doEvents();
    Map1->setExtent(extent);
}

void MAPF::Map1_AfterLayerDraw99(int, intptr_t) {
    try {
        recordListRedraw();
    } catch (const vb::Error& e) {
        vb::endSilently(e, "Map1_AfterLayerDraw99");
        if (cx.mainWindow) cx.mainWindow->setStatusPanel(4, QString());
        setMousePointer(gis::PointerArrow);
    }
}

void MAPF::AfterMapDraw() {
    try {
        recordListRedraw();
    } catch (const vb::Error& e) {
        vb::endSilently(e, "AfterMapDraw");
    }
    Text1.setText(QString());
}
