#pragma once
// The application context: the program folder, the dialog seam, the shared state VELMM1 and the
// windows of one running program. main() makes one; every test fixture makes its own. Nothing of
// the system lives in globals, so two contexts in one process never see each other.
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/madefiles.h"
#include "core/programfolder.h"
#include "core/velmm1.h"
#include "editing/save/wait.h"
#include "platform/dialogs/dialogs.h"
#include "platform/vb/io.h"

class VELMF;
namespace ui {
class CommandField;
}

struct AppContext {
    AppContext(QString programFolder, std::shared_ptr<ui::Dialogs> dialogs, vb::Io& io = vb::Io::disk());
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // A file beside the program ("SPTEMP", "DEZADI.INI", ...).
    QString path(const QString& name) const;

    // The run's hold on the program folder: taken first by the start (runProgram), asked by every
    // reader and writer of the folder where its files lie and whether a path lies in SPTEMP.
    core::ProgramFolder folder;
    QString programFolder;  // App.Path, as the folder was given
    std::shared_ptr<ui::Dialogs> dialogs;  // its refusesTarget refuses a file in SPTEMP (set by the constructor)
    VELMM1 m1;              // the core module's shared state
    // The Io every file of the program goes through: the one given, with the program's list of its
    // own files (in m1) kept true to what it writes (core/madefiles.h), and nothing written into
    // SPTEMP while another run holds it (ProgramFolder::holdWorkFolder).
    core::MadeIo madeIo;
    vb::Io& io;
    VELMF* mainWindow = nullptr;

    // What headless code reaches of the main window while it exists: its command channel CMDTXT
    // (writing a keyword runs the command before the write returns) and the active view, View_No of
    // the selected view tab's caption (0 without a main window or a view).
    ui::CommandField* CMDTXT = nullptr;
    std::function<int16_t()> activeViewHook;
    int16_t ActiveView() const { return activeViewHook ? activeViewHook() : 0; }
    // What follows the read of a theme's layer from the theme's own files at shpPath
    // (mapview::ThemeLayers::build, the theme in slot `slot` of view v), while the main window
    // exists: every other layer and selection of those files in every view follows what was read,
    // and the user is told once of the selections that went, the theme's own among them when the
    // build `dropped` it (mapview::ui::followRead; mapview::ui::followReadsTogether gathers them
    // for one follow at the end of a procedure that reads many). Without it the build tells of its own.
    std::function<void(AppContext& cx, int16_t v, int slot, const QString& shpPath, bool dropped)> themeFilesRead;
    // The cut-off saves that wait, told at the opening of a theme of their files during the procedure
    // under way (editing::recoverPending, their texts): a command that reads a theme's files twice (a
    // project's open puts the theme in its view, then reads its layer) tells each once. The main
    // window empties it at the end of every procedure.
    QStringList waitsTold;
    // How long the opening of a theme, a start or a save waits for another run's save of the same
    // files to end, before it tells that the files are being saved and leaves them: once a procedure,
    // however many of its sets are held (editing::SaveWait; the main window begins it anew at the end
    // of every procedure).
    editing::SaveWait saveWait;
    // The saves found and told while an editing::TellTogether lives (a project's open): their texts,
    // told in one box once the outermost ends, and whether one of them is a warning.
    int tellingTogether = 0;
    QStringList toldTogether;
    bool togetherWarns = false;
};
