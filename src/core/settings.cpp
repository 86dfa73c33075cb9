#include "core/settings.h"

#include <unistd.h>

#include "core/appcontext.h"
#include "core/shprec.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/itemfile.h"
#include "platform/vb/text.h"

namespace core {

const TemplateFile TemplateFiles[4] = {
    {u"TEMPPNT.shp", u"フォルダに添付ファイルTEMPPNT.shpが存在しません"},
    {u"TEMPLIN.shp", u"フォルダに添付ファイルTEMPLIN.shpが存在しません：ERR"},
    {u"TEMPPOL.shp", u"フォルダに添付ファイルTEMPPOL.shpが存在しません：ERR"},
    {u"TEMPPOL2.shp", u"フォルダに添付ファイルTEMPPOL2.shpが存在しません：ERR"},
};

namespace {
const QString IniName = QStringLiteral("DEZADI.INI");

// Tooltips of the theme toolbar (row 1) and the map toolbar (row 2).
const char16_t* const Row1Tips[] = {
    u"テーマを追加", u"テーマを削除", u"テーマをコピー", u"テーマを貼り付け", u"すべてのテーマを表示",
    u"属性テーブル表示", u"図形編集", u"ゲラデーション表示", u"条件検索", u"計算機能", u"テーマによる選択",
};
const char16_t* const Row2Tips[] = {
    u"矩形でフューチャ選択", u"ラインでフューチャ選択", u"ポリゴンでフューチャ選択", u"ポイントでフューチャ選択",
    u"矩形で拡大", u"矩形で縮小", u"移動", u"選択を解除", u"拡大", u"縮小", u"読込テーマFULL表示",
    u"アクティブなテーマのFULL表示", u"選択フューチャの大きさで表示", u"すべてのフューチャを選択",
};
}  // namespace

int64_t maxVertexCapacity() {
    // Two doubles per entry; never more than a quarter of the machine's memory, and never more than
    // 100 million entries (1.6 GB) whatever the machine.
    int64_t limit = 100'000'000;
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) {
        int64_t byMemory = static_cast<int64_t>(pages) * pageSize / 4 / 16;
        limit = std::min(limit, byMemory);
    }
    return limit;
}

bool Template_Chk(AppContext& cx) {
    for (const TemplateFile& t : TemplateFiles) {
        if (File_Chk(cx.path(QString::fromUtf16(t.name)), cx.io) == 0) {
            cx.dialogs->MsgBox(cx.programFolder + QString::fromUtf16(t.message), ui::vbOKOnly);
            return false;
        }
    }
    return true;
}

void Read_Settings(AppContext& cx) {
    VELMM1& m1 = cx.m1;
    m1.VertexCapacity = DefaultVertexCapacity;
    m1.IniDrive.clear();
    m1.IniFolder.clear();
    m1.BlockFolder.clear();
    const QString path = cx.io.resolve(cx.path(IniName));
    if (File_Chk(path, cx.io) == 0) return;
    try {
        vb::ItemReader in(path, cx.io);
        m1.IniDrive = in.readString();
        m1.IniFolder = in.readString();
        m1.BlockFolder = in.readString();
        // The capacity must read as a number; a garbled item keeps the default.
        const QString capacity = in.readString().trimmed();
        bool ok = false;
        const double value = capacity.toDouble(&ok);
        if (ok) m1.VertexCapacity = vb::CLng(value);
    } catch (const vb::Error& e) {
        // A short or garbled file: what was read so far stays, the rest keeps its default.
        vb::endSilently(e, "Read_Settings");
    }
}

void Alloc_Vertex(AppContext& cx) {
    VELMM1& m1 = cx.m1;
    // A capacity of 0 names no usable buffer; it counts as unset.
    if (m1.VertexCapacity == 0) m1.VertexCapacity = DefaultVertexCapacity;
    bool fits = m1.VertexCapacity >= 1 && m1.VertexCapacity <= maxVertexCapacity();
    if (fits) {
        try {
            m1.VertexX.ReDim(0, m1.VertexCapacity);
            m1.VertexY.ReDim(0, m1.VertexCapacity);
        } catch (const vb::Error&) {
            fits = false;
        }
    }
    if (!fits) {
        m1.VertexX.Erase();
        m1.VertexY.Erase();
        cx.dialogs->MsgBox(QString::fromUtf16(MemoryMessage), ui::vbOKOnly);
        m1.VertexCapacity = DefaultVertexCapacity;
        m1.VertexX.ReDim(0, m1.VertexCapacity);
        m1.VertexY.ReDim(0, m1.VertexCapacity);
    }
    m1.VertexCount = 0;
}

void Start_Values(AppContext& cx) {
    VELMM1& m1 = cx.m1;
    m1.SelDrawMode = 1;
    m1.NewThemeNo = 1;
    m1.GlobalColors(0) = 0xFFFFFF;
    m1.GlobalColors(HiliteColorIndex) = 0xFFFF;
    m1.GlobalColors(EditColorIndex) = 255;
    m1.GlobalColors(3) = 0xFF8080;
    m1.TmpsNo = 0;
    for (int k = 0; k < int(std::size(Row1Tips)); ++k) m1.ToolTipTable(1, k) = QString::fromUtf16(Row1Tips[k]);
    for (int k = 0; k < int(std::size(Row2Tips)); ++k) m1.ToolTipTable(2, k) = QString::fromUtf16(Row2Tips[k]);
}

QString Command_File(const QStringList& arguments, vb::Io& io) {
    if (arguments.size() < 2) return {};
    const QString arg = arguments.mid(1).join(u' ');
    if (File_Chk(arg, io)) return arg;
    if (arg.size() >= 2) {
        const QString inner = arg.mid(1, arg.size() - 2);
        if (File_Chk(inner, io)) return inner;
    }
    return {};
}

bool Main_Prepare(AppContext& cx, const QStringList& arguments) {
    cx.m1.SelDrawMode = 1;
    cx.m1.CommandLine = Command_File(arguments, cx.io);
    if (!Template_Chk(cx)) return false;
    Read_Settings(cx);
    Alloc_Vertex(cx);
    cx.m1.NewThemeNo = 1;
    return true;
}

namespace {
// A folder that the settings file's code page cannot hold (or that its quoting cannot carry) would
// come back as another, non-existent folder; it is written as "" so the next run starts from the
// default instead.
QString storable(const QString& folder) {
    if (folder.contains(u'"') || vb::fromCp932(vb::toCp932(folder)) != folder) return {};
    return folder;
}
}  // namespace

void Write_Settings(AppContext& cx) {
    const VELMM1& m1 = cx.m1;
    vb::ItemWriter out(cx.io.resolve(cx.path(IniName)), cx.io);
    out.write({QVariant(storable(m1.IniDrive)), QVariant(storable(m1.IniFolder))});
    out.write({QVariant(storable(m1.BlockFolder))});
    out.write({QVariant(static_cast<int>(m1.VertexCapacity))});
    out.commit();
}

}  // namespace core
