// The project save of the main window under a failing disk: for every write operation of a full
// save in turn failing, the project file is the old one or the whole new one, and a failure that
// left the old one tells the user so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include "../faultio.h"
#include "core/appcontext.h"
#include "core/settings.h"
#include "core/ui/velmf.h"
#include "platform/dialogs/scripted.h"
#include "support/context.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

TEST(SaveMessages, AProjectSaveThatFailsLeavesTheOldFileAndSaysSo) {
    vtest::TempProgramFolder folder;
    robust::FaultIo io(vb::Io::disk());
    auto dialogs = std::make_shared<ui::ScriptedDialogs>();
    AppContext cx(folder.path(), dialogs, io);
    core::Main_Prepare(cx, {});
    core::Start_Values(cx);
    auto main = std::make_unique<VELMF>(cx);
    main->Main_Load();
    QApplication::processEvents();

    const QString target = folder.root() + QStringLiteral("/chosen/現場.VPJ");
    QDir().mkpath(folder.root() + QStringLiteral("/chosen"));
    const QByteArray old = "an old project\r\n";
    auto reset = [&] {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(old);
    };
    auto save = [&] {
        cx.m1.ProjName = QStringLiteral("現場");
        cx.m1.ProjPath = target;
        main->Mnu_File(2);  // save: the file is there, no dialog
    };
    auto folderEntries = [&] { return QDir(folder.root() + QStringLiteral("/chosen")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };

    reset();
    io.failAt(0);
    save();
    ASSERT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join(u'\n').toStdString();
    const QByteArray saved = readAll(target);
    ASSERT_NE(saved, old);
    const int operations = io.operations();
    ASSERT_GT(operations, 1);

    for (int k = 1; k <= operations; ++k) {
        SCOPED_TRACE(k);
        reset();
        dialogs->clear();
        dialogs->answerMsgBox(ui::vbOK);
        io.failAt(k);
        save();
        EXPECT_TRUE(io.failed());
        const QByteArray now = readAll(target);
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("現場.VPJ")}) << "a scratch file was left behind";
        if (now == old) {
            ASSERT_EQ(dialogs->messages().size(), 1);
            EXPECT_TRUE(dialogs->messages()[0].startsWith(QStringLiteral("VPJファイルを保存できませんでした\n")))
                << dialogs->messages()[0].toStdString();
        } else {
            EXPECT_EQ(now, saved) << "half written";
        }
    }
    dialogs->clear();
    main->Main_Unload();
    main.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
