// The run's hold on its program folder: a second start from a folder that a run holds ends without
// touching anything there, by whatever path it reaches the folder; a run that was killed does not
// stop the next start; a copy of the program folder is another folder, and runs beside it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

#include "core/programfolder.h"
#include "core/ui/startup.h"
#include "editing/endedit.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "support/context.h"
#include "support/journal.h"

namespace {

// Every entry under the folder, links and hidden files included, with what it is.
std::map<QString, QString> snapshot(const QString& folder) {
    std::map<QString, QString> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QString what = info.isSymLink() ? "link " + info.symLinkTarget() : info.isDir() ? "folder" : "file ";
        if (info.isFile() && !info.isSymLink()) {
            QFile f(info.filePath());
            if (f.open(QIODevice::ReadOnly)) what += QString::fromLatin1(f.readAll().toHex());
            what += ' ' + QString::number(info.lastModified().toMSecsSinceEpoch());
        }
        out[info.filePath()] = what;
    }
    return out;
}

// Puts the test program's language back as it was (the program's start makes it Japanese).
struct RestoreLanguage {
    QLocale locale;
    ~RestoreLanguage() {
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) delete t;
        QLocale::setDefault(locale);
    }
};

// A second start from the folder of a run, by its own path, through a symbolic link to it and through
// "..", is told that the program runs there already, and ends: the first run's working copy, its list
// of its files, the journal of its save and its settings stay byte for byte, and nothing is added.
TEST(ProgramFolder, ASecondStartFromTheSameFolderEndsAndTouchesNothing) {
    RestoreLanguage restore;
    vtest::TestContext first;
    ASSERT_EQ(first.context().folder.take(), "");
    EXPECT_TRUE(first.context().folder.held());
    EXPECT_EQ(first.context().folder.take(), "");  // held already
    first.writeFile("SPTEMP/pts.shp", "the first run's edit");
    first.writeFile("DEZADI.INI", "\"/\",\"/maps\"\r\n\"\"\r\n1000\r\n");
    const QString data = first.root() + "/data";
    QDir().mkpath(data);
    QFile::copy(first.file("TEMPPNT.shp"), data + "/pts.shp");
    QFile::copy(first.file("TEMPPNT.shp"), data + "/pts.shp.~vlb");
    vb::writeOwnFileAtomic(editing::journalPath(first.path()),
                           vtest::journalText("ready", {{data + "/pts.shp", vb::Io::disk().stat(data + "/pts.shp.~vlb").version,
                                                         vb::Io::disk().stat(data + "/pts.shp").version}}),
                           first.context().io);
    ASSERT_TRUE(QFile::link(first.path(), first.root() + "/link"));
    const std::map<QString, QString> before = snapshot(first.root());

    for (const QString& path : {first.path(), first.root() + "/link", first.path() + "/SPTEMP/.."}) {
        SCOPED_TRACE(path.toStdString());
        auto dialogs = std::make_shared<ui::ScriptedDialogs>();
        {
            AppContext second(path, dialogs);
            dialogs->answerMsgBox(ui::vbOK);
            EXPECT_EQ(runProgram(second, {QStringLiteral("VelmsLt")}), 1);
            EXPECT_FALSE(second.folder.held());
        }
        EXPECT_EQ(dialogs->messages(),
                  QStringList{"このフォルダの VelmsLt は既に実行中です：\n" + path + "\n実行中の VelmsLt をお使いください。"});
        EXPECT_EQ(snapshot(first.root()), before);
    }
}

// The lock of a run that was killed (a process that took the folder and ended without a word) is
// taken over by the next start; a copy of the program folder is held by its own run beside the first.
TEST(ProgramFolder, AKilledRunDoesNotStopTheNextStartAndACopyRunsBeside) {
    vtest::TestContext killed;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        core::ProgramFolder folder(killed.path(), vb::Io::disk());
        _exit(folder.take().isEmpty() ? 0 : 1);  // no clean-up runs: the lock file stays
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(killed.file("VelmsLt.lock")));
    EXPECT_EQ(killed.context().folder.take(), "");

    vtest::TestContext copy;
    EXPECT_EQ(copy.context().folder.take(), "");
    EXPECT_TRUE(killed.context().folder.held());
    EXPECT_TRUE(copy.context().folder.held());
}

// A folder where no lock can be made is told, with the cause.
TEST(ProgramFolder, AFolderThatCannotBeTakenIsTold) {
    vtest::TestContext tc;
    core::ProgramFolder missing(tc.root() + "/gone", vb::Io::disk());
    EXPECT_EQ(missing.take(), "VelmsLt のフォルダを使えません：" + tc.root() + "/gone\n" + vb::osCauseText(ENOENT));
    EXPECT_FALSE(missing.held());
}

}  // namespace
