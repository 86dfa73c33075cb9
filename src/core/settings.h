#pragma once
// Start-up of the program before any window exists, and the settings file DEZADI.INI.
//
// DEZADI.INI, in the program folder, CP932 text, three statements written item by item:
//   1  "IniDrive","IniFolder"   the drive and folder the add-theme dialog showed last
//   2  "BlockFolder"            a folder kept from run to run
//   3  VertexCapacity           the upper index of the vertex buffer (360000 by default)
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/vb/io.h"

struct AppContext;

namespace core {

// The four template shapefiles, in the order they are checked, and the message of each (shown after
// the program folder path, with no separator).
struct TemplateFile {
    const char16_t* name;
    const char16_t* message;
};
extern const TemplateFile TemplateFiles[4];

inline constexpr const char16_t* MemoryMessage = u"使用機械のメモリ許容量を越える数値が設定されました:初期状態に戻します";

// The largest vertex-buffer capacity start-up accepts: beyond it (or beyond a quarter of the
// machine's memory) the capacity counts as one the machine cannot hold.
int64_t maxVertexCapacity();

// True when every template is present with data; otherwise shows the message of the first one
// missing (OK only, default title) and returns false.
bool Template_Chk(AppContext& cx);

// Reads DEZADI.INI into IniDrive, IniFolder, BlockFolder and VertexCapacity. A missing or empty
// file gives "", "", "" and 360000; a short or garbled file keeps what was read before the first
// bad item. No message.
void Read_Settings(AppContext& cx);

// Allocates VertexX/VertexY with indexes 0..VertexCapacity, zero-filled. A capacity the machine
// cannot hold (or a negative one) shows the memory message and falls back to 360000; a capacity of
// 0 counts as unset and gives 360000 without a message.
void Alloc_Vertex(AppContext& cx);

// The start values: SelDrawMode, NewThemeNo, GlobalColors, TmpsNo and tooltip rows 1 and 2.
void Start_Values(AppContext& cx);

// The command line's file: kept when it names an existing file of at least one byte, as given or
// without its surrounding quotes; otherwise "".
QString Command_File(const QStringList& arguments, vb::Io& io);

// The headless part of Main in its order: SelDrawMode, the template check, the settings, the vertex
// buffer, NewThemeNo. False when a template is missing (the program then ends).
bool Main_Prepare(AppContext& cx, const QStringList& arguments);

// Writes DEZADI.INI anew through a temporary file renamed over the old one, so a failure leaves the
// old settings whole. Raises the runtime error when the file cannot be written.
void Write_Settings(AppContext& cx);

}  // namespace core
