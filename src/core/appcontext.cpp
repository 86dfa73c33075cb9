#include "core/appcontext.h"

#include "core/selfiles.h"
#include "platform/vb/paths.h"

AppContext::AppContext(QString folder, std::shared_ptr<ui::Dialogs> d, vb::Io& i)
    : programFolder(std::move(folder)), dialogs(std::move(d)), madeIo(m1, programFolder, i), io(madeIo) {
    dialogs->defaultTitle = QStringLiteral("VelmsLt");
    // Every file the user names in a save dialog, and the PDF file of a print, is refused in SPTEMP,
    // which the program empties at exit: one check for every door that writes a chosen file.
    dialogs->refusesTarget = [this](const QString& path) {
        return core::WorkFolderRefusal(io, programFolder, path, core::WorkFolderUse::Save);
    };
}

// The dialogs may outlive the context (a test's): they no longer ask it.
AppContext::~AppContext() { dialogs->refusesTarget = nullptr; }

QString AppContext::path(const QString& name) const { return vb::joinPath(programFolder, name); }
