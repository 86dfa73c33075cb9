#include "core/appcontext.h"

#include "platform/vb/paths.h"

AppContext::AppContext(QString folder, std::shared_ptr<ui::Dialogs> d, vb::Io& i)
    : programFolder(std::move(folder)), dialogs(std::move(d)), madeIo(m1, programFolder, i), io(madeIo) {
    dialogs->defaultTitle = QStringLiteral("VelmsLt");
}

QString AppContext::path(const QString& name) const { return vb::joinPath(programFolder, name); }
