// The settings file reader (DEZADI.INI in the program folder): a short or garbled file keeps what
// was read before the first bad item; nothing escapes.
#include <memory>

#include "core/appcontext.h"
#include "core/settings.h"
#include "fuzz.h"
#include "platform/dialogs/scripted.h"
#include "platform/vb/io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One context for every input (its shared state is large to build); reading sets every item
    // the file gives anew.
    static vb::MemoryIo io;
    static AppContext cx(QStringLiteral("/prog"), std::make_shared<ui::ScriptedDialogs>(), io);
    io.addFolder(QStringLiteral("/prog"));
    io.put(QStringLiteral("/prog/DEZADI.INI"), velmsfuzz::bytesOf(data, size));
    core::Read_Settings(cx);
    (void)core::Command_File({QStringLiteral("VelmsLt"), cx.m1.IniFolder}, io);
    return 0;
}
