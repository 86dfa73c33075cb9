#pragma once
// View lookup, path names, edit checks and the vertex-buffer copy of the core module.
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

struct VELMM1;
namespace vb {
class Io;
}

namespace core {

// One tab of the main window's view tab strip: its caption (the view name) and its tag (the view
// number less one, as text).
struct ViewTab {
    QString caption;
    QString tag;
};

// The view number of a view name: the tag + 1 of the last tab whose caption equals the name exactly;
// 0 when none does. When the found view has a current theme, themeMenuEnabled receives whether the
// theme menu's "編集終了" and "名前を付けて保存" are enabled (its theme is under shape edit); otherwise
// it is left empty and the menu keeps its state. Never fails.
int16_t View_No(const VELMM1& m1, const QList<ViewTab>& tabs, const QString& name,
                std::optional<bool>* themeMenuEnabled = nullptr);

// Path names, split on "/": the base name (between the last "/" and the first "." after it; the
// whole last component when it has no "."; "" without any "/"), the extension after the last "."
// ("" without one) and the path before the last "." ("" without one).
QString File_Name(const QString& path);
QString File_Ext(const QString& path);
QString File_Base(const QString& path);

// Edit checks over every theme record of every view. Theme_Dup_Chk: False when another record holds
// the file of the active view's current theme: their own files (core::ownFile: a theme under shape
// edit by the file it goes back to) are one file (vb::sameFile: through a symbolic link, a hard link,
// another spelling), asked through io (raises the subscript error when the view has no current
// theme). Edit_None_Chk: False when any record is under edit. Edit_Other_Chk: False when a record
// other than the active view's current theme is under edit.
bool Theme_Dup_Chk(const VELMM1& m1, int16_t activeView, vb::Io& io);
// The same for the theme of slot `slot` of view v (the attribute window's own theme, current or not).
bool Theme_Dup_Chk(const VELMM1& m1, int16_t v, int slot, vb::Io& io);
bool Edit_None_Chk(const VELMM1& m1);
bool Edit_Other_Chk(const VELMM1& m1, int16_t activeView);

// The vertex buffer: emptied (every entry 0 to VertexCapacity zero; a buffer of that size already
// has only the entries used since zeroed, VbArray::ReDim); an entry appended at VertexCount (a full
// buffer raises SubscriptOutOfRange (9) through the array); copied into the backup with the kind of
// the active view's current theme; the backup appended again. Buf_Paste checks the room first and
// raises the subscript error without writing anything when the backup does not fit.
void Buf_Clear(VELMM1& m1);
void Buf_Put(VELMM1& m1, double x, double y);
void Buf_Copy(VELMM1& m1, int16_t activeView);
void Buf_Paste(VELMM1& m1);

}  // namespace core
