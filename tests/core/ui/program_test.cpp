// The whole start and end of the program: Main on a temporary program folder, the splash, the
// maximised main window, and the clean-up when the window closes. scripts/screenshot.sh runs these
// tests on a virtual X display and leaves pictures of the window and the splash.
// The start takes the program folder first: a second start from a folder that a run holds ends
// without touching anything there.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLocale>
#include <QMenuBar>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtCore/qtestsupport_core.h>
#include <clocale>
#include <cstring>
#include <map>
#include <optional>
#include <csignal>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/cleanup.h"
#include "core/madefiles.h"
#include "core/programfolder.h"
#include "core/ui/splash.h"
#include "core/ui/startup.h"
#include "core/ui/velmf.h"
#include "editing/endedit.h"
#include "editing/workcopy.h"
#include "platform/ui/qtdialogs.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "support/context.h"
#include "support/journal.h"

using vtest::TestContext;

namespace {

// Watches every widget's events: whether the splash window painted, and whether it did so before the
// main window was first shown.
class StartWatcher : public QObject {
public:
    bool splashPainted = false, mainShown = false, splashBeforeMain = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->objectName() == QLatin1String("VelmF0") && !splashPainted) {
            splashPainted = true;
            splashBeforeMain = !mainShown;
        }
        if (e->type() == QEvent::Show && qobject_cast<VELMF*>(o)) mainShown = true;
        return false;
    }
};

// Puts the test program's language back as it was (the program's start makes it Japanese).
struct RestoreLanguage {
    QLocale locale;
    ~RestoreLanguage() {
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) delete t;
        QLocale::setDefault(locale);
    }
};

bool qtSpeaksJapanese() { return QCoreApplication::translate("QPlatformTheme", "Cancel") == "キャンセル"; }

TEST(Program, StartsMaximisedAndCleansUpWhenClosed) {
    RestoreLanguage restore;
    ASSERT_FALSE(qtSpeaksJapanese());
    TestContext tc;
    core::NoteMade(tc.m1(), tc.context().io, tc.path(), {"TMPS2.shp"});
    tc.writeFile("TMPS2.shp", "x");
    tc.writeFile("SPTEMP/DRWALL.gen", "x");
    tc.writeFile("DEZADI.INI", "\"/\",\"/maps\"\r\n\"\"\r\n1000\r\n");
    bool sawWindow = false, maximised = false, splashOpen = true;
    QSize windowSize, workArea;
    StartWatcher watcher;
    qApp->installEventFilter(&watcher);
    QStringList menus;
    // Once the event loop runs with the main window shown, look at it and close it.
    QTimer probe;
    int ticks = 0;
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        VELMF* w = tc.context().mainWindow;
        if (!w || !w->isVisible()) {
            if (++ticks > 200) QApplication::quit();  // never came up
            return;
        }
        probe.stop();
        sawWindow = true;
        maximised = w->windowState().testFlag(Qt::WindowMaximized);
        windowSize = w->frameGeometry().size();
        workArea = w->screen()->availableGeometry().size();
        splashOpen = w->Splash && w->Splash->isVisible();
        for (QAction* a : w->menuBar()->actions())
            if (a->isVisible()) menus << a->text();
        // Under a display: xvfb-run env QT_QPA_PLATFORM=xcb VELMS_SCREENSHOT=/tmp/v.png test_core_ui
        const QString shot = QString::fromLocal8Bit(qgetenv("VELMS_SCREENSHOT"));
        if (!shot.isEmpty()) w->grab().save(QString(shot).replace(".png", "-program.png"));
        w->close();
    });
    probe.start();
    EXPECT_EQ(runProgram(tc.context(), {"VelmsLt"}), 0);
    qApp->removeEventFilter(&watcher);
    EXPECT_TRUE(sawWindow);
    EXPECT_TRUE(maximised);
    // The window fills the work area also where no window manager acts on the maximised state (it
    // may be wider when the screen is narrower than the window's layout).
    EXPECT_GE(windowSize.width(), workArea.width());
    EXPECT_GE(windowSize.height(), workArea.height());
    // The splash is drawn before the slower start-up steps and the main window.
    EXPECT_TRUE(watcher.splashPainted);
    EXPECT_TRUE(watcher.splashBeforeMain);
    EXPECT_FALSE(splashOpen);
    EXPECT_EQ(menus, (QStringList{"ファイル(&F)", "編集(&E)", "ビュー(&V)", "テーマ(&T)", "ヘルプ(&H)"}));
    EXPECT_EQ(tc.m1().VertexCapacity, 1000);
    EXPECT_EQ(tc.m1().ToolTipTable(1, 7), "ゲラデーション表示");
    EXPECT_FALSE(tc.exists("TMPS2.shp"));
    EXPECT_FALSE(tc.exists("SPTEMP/DRWALL.gen"));
    EXPECT_EQ(tc.readFile("DEZADI.INI"), QByteArray("\"/\",\"/maps\"\r\n\"\"\r\n1000\r\n"));
    EXPECT_TRUE(tc.dialogs().shown().empty());
    EXPECT_TRUE(qtSpeaksJapanese());
    EXPECT_EQ(QLocale().language(), QLocale::Japanese);
}

TEST(Program, QtDialogsSpeakJapanese) {
    RestoreLanguage restore;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));  // whatever LANG says
    ASSERT_TRUE(useJapanese(*qApp));
    EXPECT_TRUE(useJapanese(*qApp));
    EXPECT_EQ(qApp->findChildren<QTranslator*>().size(), 1);  // installed once
    EXPECT_EQ(QLocale().language(), QLocale::Japanese);
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    QColorDialog colour;
    auto* buttons = colour.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "キャンセル");
    QStringList labels;
    for (QWidget* child : colour.findChildren<QWidget*>())
        if (auto* label = qobject_cast<QLabel*>(child)) labels << label->text();
    EXPECT_TRUE(labels.join('|').contains("基本カラー")) << labels.join('|').toStdString();
}

// The file dialogs' type column: the words Qt gives for what is not a file of a known kind are
// Japanese too, though Qt's translation keeps them under the file dialog's name of an older version.
TEST(Program, FileDialogTypesSpeakJapanese) {
    RestoreLanguage restore;
    ASSERT_TRUE(useJapanese(*qApp));
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("roads"));
    ASSERT_TRUE(QFile::link(dir.filePath("gone"), dir.filePath("link")));
    const struct {
        QString path;
        QString type;
    } cases[] = {
        {"/", "ドライブ"},
        {dir.filePath("roads"), "フォルダ"},
        {dir.filePath("link"), "ショートカット"},  // a link to nothing
    };
    QFileIconProvider provider;
    for (const auto& c : cases) EXPECT_EQ(provider.type(QFileInfo(c.path)), c.type) << c.path.toStdString();
    // As the user sees it: the folder's row of a file dialog.
    ui::CommonDialog cd;
    cd.InitDir = dir.path();
    auto fd = ui::buildFileDialog(ui::CommonDialogKind::Open, cd);
    fd->show();
    auto* view = fd->findChild<QAbstractItemView*>("treeView");
    ASSERT_NE(view, nullptr);
    QString type;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            if (view->model()->index(r, 0, root).data().toString() == "roads")
                type = view->model()->index(r, 2, root).data().toString();
        return !type.isEmpty();
    }, 3000));
    EXPECT_EQ(type, "フォルダ");
}

// A text left in English: nothing but ASCII, with a word of letters in it. "OK" is the Japanese
// system's own caption.
bool inEnglish(QString text) {
    text.remove('&');
    if (text == "OK") return false;
    for (const QChar c : text)
        if (c.unicode() > 0x7f) return false;
    return text.contains(QRegularExpression("[A-Za-z]{2,}"));
}

// A paper's name left in English: a word of Latin letters other than the sizes' own designations
// (A4, JIS B5, ANSI C, PRC 16K, DL 封筒) and the inch after a number (7 × 9in).
bool paperInEnglish(QString name) {
    name.remove(QRegularExpression("\\b(JIS|ANSI|PRC|DL)\\b|(?<=\\d)in\\b"));
    return name.contains(QRegularExpression("[A-Za-z]{2,}"));
}

// Every text the widgets of a window show or may show: captions, titles, tab names, tips and list
// entries, each after the name of its widget. The printers keep their own names (the system's).
QStringList textsOf(const QWidget& window) {
    QStringList texts;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const QString name = w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName();
        auto add = [&](const QString& text) {
            if (!text.isEmpty()) texts << name + ": " + text;
        };
        add(w->windowTitle());
        add(w->toolTip());
        add(w->whatsThis());
        if (auto* button = qobject_cast<QAbstractButton*>(w)) add(button->text());
        if (auto* label = qobject_cast<QLabel*>(w)) add(label->text());
        if (auto* group = qobject_cast<QGroupBox*>(w)) add(group->title());
        if (auto* line = qobject_cast<QLineEdit*>(w)) add(line->placeholderText());
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i));
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && name != "printers")
            for (int i = 0; i < combo->count(); ++i) add(combo->itemText(i));
    }
    return texts;
}

// The texts of a window left in English, each after the name of its widget; paper names by their
// own rule.
QStringList englishIn(const QWidget& window) {
    QStringList english;
    for (const QString& text : textsOf(window)) {
        const QString shown = text.section(": ", 1);
        if (text.startsWith("pageSizeCombo: ") ? paperInEnglish(shown) : inEnglish(shown)) english << text;
    }
    return english;
}

// The colour dialog, its colour code's label among its words, which Qt's Japanese translation leaves
// in English.
TEST(Program, ColourDialogSpeaksJapanese) {
    RestoreLanguage restore;
    ASSERT_TRUE(useJapanese(*qApp));
    QColorDialog colour;
    const QStringList english = englishIn(colour);
    EXPECT_TRUE(english.isEmpty()) << english.join('\n').toStdString();
    QStringList labels;
    for (auto* label : colour.findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains("カラーコード(&H):")) << labels.join('|').toStdString();
}

// The names of every paper Qt knows, in the printer dialog's page setup as in a printer's list of
// sizes: Japanese, each size's designation kept.
TEST(Program, PaperNamesSpeakJapanese) {
    RestoreLanguage restore;
    ASSERT_TRUE(useJapanese(*qApp));
    QStringList english;
    for (int id = 0; id <= QPageSize::LastPageSize; ++id)
        if (const QString name = QPageSize::name(QPageSize::PageSizeId(id)); paperInEnglish(name)) english << name;
    EXPECT_TRUE(english.isEmpty()) << english.join('|').toStdString();
    // Qt's own Japanese names where it has them, the program's where Qt's are English.
    EXPECT_EQ(QPageSize::name(QPageSize::Letter), "レター / ANSI A");
    EXPECT_EQ(QPageSize::name(QPageSize::A3Extra), "A3 エクストラ");
    EXPECT_EQ(QPageSize::name(QPageSize::Envelope10), "米国封筒 #10");
}

// The printer dialog as the program's 印刷 opens it, with its options open and its printer's
// properties once shown: no text is left in English, though Qt's Japanese translation of this
// version lacks the entries of the dialog's newer parts (the page list, double-sided printing, the
// advanced properties) and leaves paper names in English; nor are the messages its checks may give.
TEST(Program, PrintDialogSpeaksJapanese) {
    RestoreLanguage restore;
    ASSERT_TRUE(useJapanese(*qApp));
    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFileName(dir.filePath("sheet.pdf"));  // the PDF file, whatever printers there are
    auto built = ui::buildPrintDialog(printer);
    QPrintDialog& dialog = *built;
    dialog.show();
    QPushButton* options = nullptr;
    for (auto* button : dialog.findChildren<QPushButton*>())
        if (button->text().startsWith("オプション")) options = button;
    ASSERT_NE(options, nullptr);
    options->click();
    auto* properties = dialog.findChild<QPushButton*>("properties");
    ASSERT_NE(properties, nullptr);
    // The properties open modally and stay the dialog's, closed.
    QTimer::singleShot(0, &dialog, [&dialog] {
        for (auto* shown : dialog.findChildren<QDialog*>())
            if (shown->isVisible()) shown->reject();
    });
    properties->click();

    // What the options and the properties showed in English.
    const struct {
        const char* widget;
        QString (*shown)(QWidget*);
        const char* english;
    } known[] = {
        {"pagesRadioButton", [](QWidget* w) { return qobject_cast<QAbstractButton*>(w)->text(); }, "Pages"},
        {"pagesLineEdit", [](QWidget* w) { return w->toolTip(); }, "Specify pages or ranges separated by commas."},
        {"duplex", [](QWidget* w) { return qobject_cast<QGroupBox*>(w)->title(); }, "Double Sided Printing"},
        {"noDuplex", [](QWidget* w) { return qobject_cast<QAbstractButton*>(w)->text(); }, "Off"},
        {"duplexLong", [](QWidget* w) { return qobject_cast<QAbstractButton*>(w)->text(); }, "Long side binding"},
        {"duplexShort", [](QWidget* w) { return qobject_cast<QAbstractButton*>(w)->text(); }, "Short side binding"},
        {"conflictsLabel", [](QWidget* w) { return qobject_cast<QLabel*>(w)->text(); }, "There are conflicts"},
    };
    for (const auto& k : known) {
        auto* w = dialog.findChild<QWidget*>(k.widget);
        ASSERT_NE(w, nullptr) << k.widget;
        const QString text = k.shown(w);
        EXPECT_FALSE(text.isEmpty()) << k.widget;
        EXPECT_FALSE(text.startsWith(k.english) || inEnglish(text)) << k.widget << ": " << text.toStdString();
    }
    QStringList tabs;
    for (auto* tabWidget : dialog.findChildren<QTabWidget*>())
        for (int i = 0; i < tabWidget->count(); ++i) tabs << tabWidget->tabText(i);
    EXPECT_FALSE(tabs.contains("Advanced")) << tabs.join('|').toStdString();

    // And the general walk, through everything the dialog holds, the paper sizes of the properties
    // among them.
    auto* paper = dialog.findChild<QComboBox*>("pageSizeCombo");
    ASSERT_NE(paper, nullptr);
    EXPECT_GT(paper->count(), 100);
    const QStringList english = englishIn(dialog);
    EXPECT_TRUE(english.isEmpty()) << english.join('\n').toStdString();

    // Qt's own texts of the messages on a wrong page list and on conflicting settings.
    const struct {
        const char* context;
        const char* source;
    } messages[] = {
        {"QPrintDialog", "Invalid Pages Definition"},
        {"QPrintDialog", "%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, "
                         "'-' to define ranges and make sure ranges do not intersect with each other."},
        {"QPrintDialog", "Duplex Settings Conflicts"},
        {"QPrintDialog", "There are conflicts in duplex settings. Do you want to fix them?"},
        {"QPrintPropertiesDialog", "Page Setup Conflicts"},
        {"QPrintPropertiesDialog", "There are conflicts in page setup options. Do you want to fix them?"},
        {"QPrintPropertiesDialog", "Advanced Option Conflicts"},
        {"QPrintPropertiesDialog", "There are conflicts in some advanced options. Do you want to fix them?"},
    };
    for (const auto& m : messages) {
        const QString text = QCoreApplication::translate(m.context, m.source);
        EXPECT_FALSE(inEnglish(text)) << m.context << ": " << text.toStdString();
    }
    // The words given in place of the missing entries keep the number in its place.
    EXPECT_TRUE(QCoreApplication::translate("QPrintDialog", messages[1].source).contains("%1"));
}

TEST(Program, MissingTemplateEndsBeforeAnyWindow) {
    RestoreLanguage restore;
    TestContext tc;
    ASSERT_TRUE(QFile::remove(tc.file("TEMPPOL.shp")));
    tc.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_EQ(runProgram(tc.context(), {"VelmsLt"}), 0);
    EXPECT_EQ(tc.context().mainWindow, nullptr);
    EXPECT_EQ(tc.dialogs().messages(), QStringList{tc.path() + "フォルダに添付ファイルTEMPPOL.shpが存在しません：ERR"});
    EXPECT_FALSE(tc.exists("DEZADI.INI"));
}

// ---- the run's hold on its program folder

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
                           vtest::journalText("ready", {{data + "/pts.shp", vb::readFile(data + "/pts.shp.~vlb", 1 << 20),
                                                         vb::readFile(data + "/pts.shp", 1 << 20)}}),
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

// A run in a process of its own that takes the program folder and holds it until it is killed
// (SIGKILL): nothing of its exit runs, whatever it made stays as it was. A run that is refused ends
// there, and its refusal is kept. The run of another account is, where the test runs as root, that
// of the account "nobody", which may not write the files the test made.
class HoldingRun {
public:
    explicit HoldingRun(const QString& folder, bool anotherAccount = false) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            constexpr uid_t nobody = 65534;
            if (anotherAccount && ::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
                _exit(1);
            core::ProgramFolder hold(folder, vb::Io::disk());
            const QByteArray refused = hold.take().toUtf8();
            const char took = refused.isEmpty() ? 'y' : 'n';
            if (::write(ready[1], &took, 1) != 1) _exit(1);
            for (qsizetype at = 0; at < refused.size();) {
                const ssize_t n = ::write(ready[1], refused.constData() + at, refused.size() - at);
                if (n <= 0) _exit(1);
                at += n;
            }
            if (!refused.isEmpty()) _exit(0);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char took = 0;
        holds_ = pid_ > 0 && ::read(ready[0], &took, 1) == 1 && took == 'y';
        if (took == 'n') {
            QByteArray refused;
            char buffer[256];
            for (ssize_t n; (n = ::read(ready[0], buffer, sizeof buffer)) > 0;) refused.append(buffer, n);
            refusal_ = QString::fromUtf8(refused);
        }
        ::close(ready[0]);
    }
    ~HoldingRun() { kill(); }
    HoldingRun(const HoldingRun&) = delete;
    HoldingRun& operator=(const HoldingRun&) = delete;

    bool holds() const { return holds_; }
    // What the run was told when it was refused.
    const QString& refusal() const { return refusal_; }
    // True when the run ended by the kill.
    bool kill() {
        if (pid_ <= 0) return false;
        ::kill(pid_, SIGKILL);
        int status = 0;
        const bool killed = waitpid(pid_, &status, 0) == pid_ && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        pid_ = -1;
        return killed;
    }

private:
    pid_t pid_ = -1;
    bool holds_ = false;
    QString refusal_;
};

// The lock files of the hold in the program folder and in its SPTEMP.
QStringList lockFiles(const QString& programFolder) {
    QStringList out;
    for (const QString& folder : {programFolder, programFolder + "/SPTEMP"})
        for (const QString& name : QDir(folder).entryList({"VelmsLt*.lock"}, QDir::Files | QDir::Hidden))
            out << folder + '/' + name;
    return out;
}

QString heldText(const QString& folder) {
    return "このフォルダの VelmsLt は既に実行中です：\n" + folder + "\n実行中の VelmsLt をお使いください。";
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
    const QStringList left = lockFiles(killed.path());
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(killed.context().folder.take(), "");

    // A copy of the folder made while the first run holds it, its lock files and all.
    vtest::TestContext copy;
    for (const QString& lock : left) ASSERT_TRUE(QFile::copy(lock, QString(lock).replace(killed.path(), copy.path())));
    EXPECT_EQ(copy.context().folder.take(), "");
    EXPECT_TRUE(killed.context().folder.held());
    EXPECT_TRUE(copy.context().folder.held());
}

// Whatever a run killed while it held the folder left in its lock files, the next start takes the
// folder: the hold ended with the process, and the files' content is never judged, be it empty,
// garbage, the run of another machine (a disk used there, the run killed or the power lost) or the
// starting process's own number (a run started as the first process of a sandbox, killed, and
// started again the same way).
TEST(ProgramFolder, WhatAKilledRunLeftInItsLockDoesNotStopTheNextStart) {
    // As a lock file names a process: its number, the name of its program, host and machine.
    const QByteArray self = QByteArray::number(::getpid()) + '\n' +
                            QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLocal8Bit() +
                            '\n' + QSysInfo::machineHostName().toLocal8Bit() + '\n' + QSysInfo::machineUniqueId() + '\n';
    const struct {
        const char* what;
        std::optional<QByteArray> content;  // written over each lock file after the kill
    } cases[] = {
        {"as the run left it", std::nullopt},
        {"empty", QByteArray()},
        {"garbage", QByteArray("\xff\x00garbage\n\n-7", 14)},
        {"another machine's run", "12345\nVelmsLt\notherhost\n0123456789abcdef0123456789abcdef\n"},
        {"the starting process's own number", self},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vtest::TestContext tc;
        {
            HoldingRun run(tc.path());
            ASSERT_TRUE(run.holds());
            EXPECT_EQ(core::ProgramFolder(tc.path(), vb::Io::disk()).take(), heldText(tc.path()));
            ASSERT_TRUE(run.kill());
        }
        ASSERT_FALSE(lockFiles(tc.path()).empty());
        if (c.content)
            for (const QString& lock : lockFiles(tc.path())) {
                QFile f(lock);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                ASSERT_EQ(f.write(*c.content), c.content->size());
            }
        EXPECT_EQ(tc.context().folder.take(), "");
        EXPECT_TRUE(tc.context().folder.held());
    }
}

// The lock files removed by hand while a run holds the folder: a second start is still refused, and
// the next start after the run ends takes the folder.
TEST(ProgramFolder, ALockFileRemovedByHandLetsNoSecondStartIn) {
    vtest::TestContext tc;
    HoldingRun run(tc.path());
    ASSERT_TRUE(run.holds());
    const QStringList locks = lockFiles(tc.path());
    ASSERT_FALSE(locks.empty());
    for (const QString& lock : locks) ASSERT_TRUE(QFile::remove(lock));
    EXPECT_EQ(tc.context().folder.take(), heldText(tc.path()));
    EXPECT_FALSE(tc.context().folder.held());
    ASSERT_TRUE(run.kill());
    EXPECT_EQ(tc.context().folder.take(), "");
}

// Two program folders whose SPTEMP is one folder (a symbolic link kept when the folder was copied)
// never run at once: the second start is refused, naming its working folder, and holds nothing of
// its own folder then. The first run's exit empties SPTEMP and leaves its lock file, so the second
// is refused still.
TEST(ProgramFolder, TwoProgramFoldersWithOneWorkFolderNeverRunAtOnce) {
    vtest::TestContext first, second;
    ASSERT_TRUE(QDir(second.file("SPTEMP")).removeRecursively());
    ASSERT_TRUE(QFile::link(first.file("SPTEMP"), second.file("SPTEMP")));
    ASSERT_EQ(first.context().folder.take(), "");
    const QString refused = heldText(second.file("SPTEMP"));
    EXPECT_EQ(second.context().folder.take(), refused);
    EXPECT_FALSE(second.context().folder.held());
    // Another start from the second folder finds it free, and the working folder held.
    EXPECT_EQ(core::ProgramFolder(second.path(), vb::Io::disk()).take(), refused);

    const QStringList locks = lockFiles(first.path());
    ASSERT_TRUE(locks.contains(first.file("SPTEMP/") + QString::fromUtf16(core::LockFileName)));
    std::map<QString, vb::Io::Stat::Version> kept;
    for (const QString& lock : locks) kept[lock] = vb::Io::disk().stat(lock).version;
    first.writeFile("SPTEMP/edit.shp", "the first run's working copy");
    EXPECT_TRUE(core::Main_Unload_Files(first.context()));
    EXPECT_FALSE(first.exists("SPTEMP/edit.shp"));
    for (const auto& [lock, version] : kept) EXPECT_TRUE(vb::Io::disk().stat(lock).version.same(version)) << lock.toStdString();
    EXPECT_EQ(second.context().folder.take(), refused);
}

// A lock file that the account may not write (left by another account in a program folder that two
// accounts use in turn, the file the other's and only readable to others) does not stop the start:
// the run holds the folder all the same, and a second start beside it is told that the program runs
// there. The lock files stay as they were.
TEST(ProgramFolder, ALockFileTheAccountMayNotWriteDoesNotStopTheStart) {
    vtest::TestContext tc;
    // The lock files made by a run of the test's account that ended, the other account let read them.
    ASSERT_EQ(core::ProgramFolder(tc.path(), vb::Io::disk()).take(), "");
    const QStringList locks = lockFiles(tc.path());
    ASSERT_EQ(locks.size(), 2);
    for (const QString& folder : {tc.root(), tc.path(), tc.file("SPTEMP")})
        ASSERT_EQ(::chmod(folder.toLocal8Bit().constData(), 0755), 0);
    for (const QString& lock : locks) ASSERT_EQ(::chmod(lock.toLocal8Bit().constData(), 0444), 0);
    const std::map<QString, QString> before = snapshot(tc.path());

    HoldingRun run(tc.path(), true);
    EXPECT_TRUE(run.holds()) << run.refusal().toStdString();
    HoldingRun beside(tc.path(), true);
    EXPECT_FALSE(beside.holds());
    EXPECT_EQ(beside.refusal(), heldText(tc.path()));
    EXPECT_EQ(tc.context().folder.take(), heldText(tc.path()));
    EXPECT_EQ(snapshot(tc.path()), before);
}

// The program folder and another whose SPTEMP is a symbolic link to the first's, with no SPTEMP
// when the first starts; the first run holds its folder. Its SPTEMP is made after.
struct LateWorkFolder {
    vtest::TestContext first, second;
    LateWorkFolder() {
        EXPECT_TRUE(QDir(first.file("SPTEMP")).removeRecursively());
        EXPECT_TRUE(QDir(second.file("SPTEMP")).removeRecursively());
        EXPECT_TRUE(QFile::link(first.file("SPTEMP"), second.file("SPTEMP")));
        EXPECT_EQ(first.context().folder.take(), "");
        EXPECT_TRUE(QDir().mkdir(first.file("SPTEMP")));
    }
};

// A SPTEMP made after the start is held from the run's first use of it, whichever use comes first:
// a second program folder whose SPTEMP leads to it is refused then, as at the start.
TEST(ProgramFolder, AWorkFolderMadeAfterTheStartIsHeldFromItsFirstUse) {
    const struct {
        const char* what;
        std::function<void(vtest::TestContext&)> use;
    } cases[] = {
        {"a working copy written", [](vtest::TestContext& tc) { tc.writeFile("SPTEMP/roads.shp", "a working copy"); }},
        {"a file renamed into it",
         [](vtest::TestContext& tc) {
             tc.writeFile("roads.part", "a working copy");
             EXPECT_TRUE(tc.context().io.rename(tc.file("roads.part"), tc.file("SPTEMP/roads.shp")));
         }},
        {"the list of the files the program made",
         [](vtest::TestContext& tc) { core::NoteMade(tc.m1(), tc.context().io, tc.path(), {"DBTEMP.dbf"}); }},
        {"the exit", [](vtest::TestContext& tc) { EXPECT_TRUE(core::Main_Unload_Files(tc.context())); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LateWorkFolder late;
        c.use(late.first);
        EXPECT_EQ(core::ProgramFolder(late.second.path(), vb::Io::disk()).take(), heldText(late.second.file("SPTEMP")));
    }
}

// A SPTEMP made after the start that another run took first (its program folder's SPTEMP a link to
// it) is that run's: this run writes nothing there and keeps its list of its files to itself, its
// shape edit is refused with the reason told, and its exit removes its own files and leaves the
// folder as the other run has it.
TEST(ProgramFolder, ARunThatCouldNotHoldALateWorkFolderNeitherWritesThereNorEmptiesIt) {
    LateWorkFolder late;
    vtest::TestContext& first = late.first;
    ASSERT_EQ(late.second.context().folder.take(), "");
    late.second.writeFile("SPTEMP/edit.shp", "the second run's working copy");
    const std::map<QString, QString> before = snapshot(first.file("SPTEMP"));
    ASSERT_TRUE(before.count(first.file("SPTEMP/") + QString::fromUtf16(core::MadeListName)));

    errno = 0;
    EXPECT_EQ(first.context().io.open(first.file("SPTEMP/roads.shp"), "wb"), nullptr);
    EXPECT_EQ(errno, EBUSY);
    core::NoteMade(first.m1(), first.context().io, first.path(), {"DBTEMP.dbf"});
    first.writeFile("DBTEMP.dbf", "the first run's table copy");
    first.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_TRUE(editing::refusesShapeEdit(first.context(), ThemeRecord{}));
    EXPECT_EQ(first.dialogs().messages(), QStringList{heldText(first.file("SPTEMP"))});

    EXPECT_TRUE(core::Main_Unload_Files(first.context()));
    EXPECT_FALSE(first.exists("DBTEMP.dbf"));
    EXPECT_EQ(snapshot(first.file("SPTEMP")), before);
}

// A folder that cannot be held is told, with the path and the cause the system gives; nothing is
// held then.
TEST(ProgramFolder, AFolderThatCannotBeTakenIsTold) {
    {
        vtest::TestContext tc;
        core::ProgramFolder missing(tc.root() + "/gone", vb::Io::disk());
        EXPECT_EQ(missing.take(), "VelmsLt のフォルダを使えません：" + tc.root() + "/gone\n" + vb::osCauseText(ENOENT));
        EXPECT_FALSE(missing.held());
    }

    const QString lockName = QString::fromUtf16(core::LockFileName);
    const struct {
        const char* what;
        QString lock;      // made a folder, or a link, under the lock file's name
        bool link;
        const char* cause;
    } cases[] = {
        {"the lock file's name a folder", lockName, false, "ファイルではなくフォルダです"},
        {"SPTEMP's lock file's name a folder", "SPTEMP/" + lockName, false, "ファイルではなくフォルダです"},
        {"the lock file's name a link", lockName, true, "シンボリックリンクをたどれません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vtest::TestContext tc;
        if (c.link) ASSERT_TRUE(QFile::link(tc.root() + "/elsewhere.lock", tc.file(c.lock)));
        else ASSERT_TRUE(QDir().mkpath(tc.file(c.lock)));
        EXPECT_EQ(tc.context().folder.take(), "VelmsLt のフォルダを使えません：" + tc.file(c.lock) + '\n' + QString::fromUtf8(c.cause));
        EXPECT_FALSE(tc.context().folder.held());
        EXPECT_FALSE(QFileInfo::exists(tc.root() + "/elsewhere.lock"));
        // Nothing of the folder is held after the refusal: the start refused again for the same cause.
        EXPECT_EQ(core::ProgramFolder(tc.path(), vb::Io::disk()).take(), tc.context().folder.take());
    }
}

}  // namespace
