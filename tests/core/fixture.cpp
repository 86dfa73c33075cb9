/*
 * Sets up a temporary program folder with its own context, and answers common dialogs from a queue
 * while recording each kind shown.
 */
#include "fixture.h"

#include "platform/vb/error.h"
#include "support/app.h"

namespace coretest {

// Each call takes the next queued answer, so an empty queue means Cancel.
bool RecordingDialogs::show(ui::CommonDialogKind kind, ui::CommonDialog& dialog) {
    commonShown.push_back(kind);
    bool ok = false;
    if (!commonAnswers.empty()) {
        ok = commonAnswers.front();
        commonAnswers.pop_front();
    }
    // Orientation and colour are written into the dialog only on OK.
    if (ok && kind == ui::CommonDialogKind::Printer) dialog.Orientation = orientation;
    if (ok && kind == ui::CommonDialogKind::Color) dialog.Color = color;
    // Cancel on a dialog with CancelError set raises CommonDialogCancel.
    if (!ok && dialog.CancelError) vb::raise(vb::err::CommonDialogCancel);
    return ok;
}

TestProgram::TestProgram(const QString& folderName, bool templates) : name(folderName) {
    vtest::ensureApp();
    QDir(root.path()).mkpath(folderName + QStringLiteral("/SPTEMP"));
    QDir(root.path()).mkpath(folderName + QStringLiteral("/temp"));
    // The folders must exist before the 100-zero-byte templates are written, because writeFile
    // silently skips a failed open.
    if (templates)
        for (const char* t : {"TEMPPNT.shp", "TEMPLIN.shp", "TEMPPOL.shp", "TEMPPOL2.shp"})
            writeFile(QString::fromLatin1(t), QByteArray(100, '\0'));
    dialogs = std::make_shared<RecordingDialogs>();
    cx = std::make_unique<AppContext>(folder(), dialogs);
}

void TestProgram::writeFile(const QString& relative, const QByteArray& bytes) const {
    QFile f(folder() + u'/' + relative);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

QByteArray TestProgram::readFile(const QString& relative) const {
    QFile f(folder() + u'/' + relative);
    // A missing file reads as an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace coretest
