#include "core/appcontext.h"

#include "editing/endedit.h"

AppContext::AppContext(QString programPath, std::shared_ptr<ui::Dialogs> d, vb::Io& i)
    : folder(std::move(programPath), i), programFolder(folder.path()), dialogs(std::move(d)), madeIo(m1, programFolder, i, &folder), io(madeIo),
      saveWait(editing::kSaveWait) {
    dialogs->defaultTitle = QStringLiteral("VelmsLt");
    // Every file the user names in a save dialog, and the PDF file of a print, is refused in SPTEMP,
    // which the program empties at exit: one check for every door that writes a chosen file.
    dialogs->refusesTarget = [this](const QString& path) {
        return folder.workFolderRefusal(path, core::WorkFolderUse::Save);
    };
}

// The dialogs may outlive the context (a test's): they no longer ask it.
AppContext::~AppContext() { dialogs->refusesTarget = nullptr; }

QString AppContext::path(const QString& name) const { return folder.file(name); }
