#include "core/ui/startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <clocale>

#include "core/appcontext.h"
#include "core/settings.h"
#include "core/ui/dialogwords.h"
#include "core/ui/splash.h"
#include "core/ui/toolbar_icons.h"
#include "core/ui/velmf.h"
#include "editing/endedit.h"
#include "platform/ui/exitwhenshown.h"
#include "platform/vb/screen.h"

namespace {

// Qt's Japanese translation as installed. Qt 6 asks for the words of a file dialog's type column
// (フォルダ, ドライブ, ショートカット…) under the icon provider's name; this version of the
// translation still keeps them under the file dialog's, where Qt 5 asked for them. The printer and
// colour dialogs' words it lacks or leaves in English come from the program's list
// (core/ui/dialogwords.h), before the translation's own.
class QtJapanese : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        if (context && sourceText)
            for (const core::DialogWord& word : core::dialogWords)
                if (qstrcmp(context, word.context) == 0 && qstrcmp(sourceText, word.source) == 0)
                    return QString::fromUtf8(word.japanese);
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (!text.isEmpty() || !context || !sourceText) return text;
        if (qstrcmp(context, "QAbstractFileIconProvider") == 0)
            return QTranslator::translate("QFileDialog", sourceText, nullptr, n);
        return text;
    }
};

}  // namespace

bool useJapanese(QCoreApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // The application object took the environment's locale for the C library; numbers read and
    // written through it keep "." as the decimal sign.
    std::setlocale(LC_NUMERIC, "C");
    const QString name = QStringLiteral("qtbase_ja");
    if (app.findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly)) return true;
    auto* translator = new QtJapanese(&app);
    translator->setObjectName(name);
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

// Main: the language, the hold on the program folder, the template check, the settings and the vertex buffer, the splash, the start
// values, then the main window, whose load closes the splash and builds the toolbars.
int runProgram(AppContext& context, const QStringList& arguments) {
    // Before the first message box: its buttons speak Japanese too.
    if (QCoreApplication* app = QCoreApplication::instance()) useJapanese(*app);
    // The program folder is this run's before anything there is read or written: the templates, the
    // settings, the journal of a save a crash cut off, the list of the files the program made,
    // SPTEMP. A folder another run holds is left as it is.
    if (const QString refused = context.folder.take(); !refused.isEmpty()) {
        context.dialogs->MsgBox(refused, ui::vbOKOnly | ui::vbExclamation);
        return 1;
    }
    // The program's icon on every window, the message boxes before the main window's too.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::setWindowIcon(programIcon());
    if (!core::Main_Prepare(context, arguments)) return 0;
    // A save of an edit that a crash cut off is finished or undone before any file is read.
    editing::recoverPending(context);
    auto* splash = new VelmF0(context);
    splash->show();
    vb::doEvents();
    core::Start_Values(context);
    // The dBASE engine needs no settings path here (its tables are read directly).
    VELMF window(context);
    window.Splash = splash;
    window.Main_Load();
    // Maximised: the window also covers the work area of its screen where no window manager acts on
    // the maximised state (a bare X server).
    if (QScreen* screen = window.screen()) window.setGeometry(screen->availableGeometry());
    ui::exitWhenShownIfAsked(window);
    window.showMaximized();
    // A project named on the command line opens once the window is up, as if chosen in the open
    // dialog.
    if (!context.m1.CommandLine.isEmpty()) {
        const QString file = QFileInfo(context.m1.CommandLine).absoluteFilePath();
        QTimer::singleShot(0, &window, [&window, file] { window.openProject(file); });
    }
    return QApplication::exec();
}
