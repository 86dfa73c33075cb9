#pragma once
// The whole program in one session: the main window on a temporary program folder, a data folder
// beside it holding copies of the Natural Earth countries and a small line and point theme, the
// themes added through the add-theme dialog as the user adds them, the mouse driven on a view's map
// by synthetic events, and GDAL's view of every shapefile at the end.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QtEndian>

#include <random>

#include "mapview/ui/mapview_fixture.h"
#include "platform/ui/filelists.h"
#include "platform/ui/listview.h"
#include "support/scenario.h"
#include "themes/ui/subf1.h"

namespace sessiontest {

// One step of a synthetic mouse on a map: a press, a move (with the buttons held), a release or
// the second press of a double-click.
struct MouseStep {
    enum Kind { Press, Move, Release, DoubleClick } kind;
    QPoint at;
    Qt::MouseButton button = Qt::LeftButton;
    Qt::KeyboardModifiers mods = {};
};

// Plays mouse steps on a map. A press (or the second press of a double-click) may start a track
// call that waits in its own event loop for the rest: the steps after it are fed from inside that
// loop. A track call still waiting when the steps run out is ended with Esc, as the user ends it.
inline void playMouse(QPointer<MAPF> w, const std::vector<MouseStep>& steps, size_t from = 0) {
    Qt::MouseButtons held;
    for (size_t i = 0; i < from; ++i) {
        if (steps[i].kind == MouseStep::Press || steps[i].kind == MouseStep::DoubleClick) held |= steps[i].button;
        if (steps[i].kind == MouseStep::Release) held &= ~steps[i].button;
    }
    for (size_t i = from; i < steps.size(); ++i) {
        if (!w) return;
        const MouseStep& s = steps[i];
        QWidget* map = w->Map1;
        const QPointF local(s.at), global(map->mapToGlobal(QPointF(s.at)));
        if (s.kind == MouseStep::Press || s.kind == MouseStep::DoubleClick) {
            QTimer feed;
            feed.setSingleShot(true);
            QObject::connect(&feed, &QTimer::timeout, [w, &steps, i] { playMouse(w, steps, i + 1); });
            feed.start(0);
            held |= s.button;
            QMouseEvent e(s.kind == MouseStep::Press ? QEvent::MouseButtonPress : QEvent::MouseButtonDblClick, local,
                          global, s.button, held, s.mods);
            QApplication::sendEvent(map, &e);
            // No track call took the press: the rest follows it here.
            if (feed.isActive()) {
                feed.stop();
                playMouse(w, steps, i + 1);
            }
            return;
        }
        if (s.kind == MouseStep::Release) held &= ~s.button;
        QMouseEvent e(s.kind == MouseStep::Move ? QEvent::MouseMove : QEvent::MouseButtonRelease, local, global,
                      s.kind == MouseStep::Move ? Qt::NoButton : s.button, held, s.mods);
        QApplication::sendEvent(map, &e);
    }
    if (w && w->Map1->isTracking()) QTest::keyClick(w->Map1, Qt::Key_Escape);
}

// The dialog seam of a session: what a test scripted is answered as scripted; every other dialog
// gets an answer drawn at random that fits it (a button of the box, a text, a file of the kind the
// dialog asks for, a colour, a font, a PDF for the printer, or Cancel). Each dialog and its answer
// go to `log`.
class SessionDialogs : public ui::ScriptedDialogs {
public:
    SessionDialogs(std::mt19937& rng, QString dataFolder) : rng_(rng), data_(std::move(dataFolder)) {}

    int msgBox(const ui::MessageBox& box) override {
        if (allAnswered()) {
            std::vector<int> fit;
            for (int a : {ui::vbOK, ui::vbCancel, ui::vbYes, ui::vbNo})
                if (fitsButtons(box.style, a)) fit.push_back(a);
            answerMsgBox(fit.empty() ? cancelAnswer(box.style) : fit[pick(fit.size())]);
        }
        note(QStringLiteral("message \"%1\"").arg(box.text.left(80)));
        return ScriptedDialogs::msgBox(box);
    }
    QString inputBox(const ui::InputBox& box) override {
        if (allAnswered()) {
            static const char* const texts[] = {"", "0", "1", "3", "10", "-5", "2.5", "1e9", "abc", "テスト", "999999999", "*"};
            const size_t k = pick(std::size(texts) + 1);
            answerInput(k == std::size(texts) ? box.defaultText : QString::fromUtf8(texts[k]));
        }
        note(QStringLiteral("input \"%1\"").arg(box.prompt.left(80)));
        return ScriptedDialogs::inputBox(box);
    }
    bool show(ui::CommonDialogKind kind, ui::CommonDialog& dialog) override {
        if (allAnswered()) answerCommon(randomAnswer(kind, dialog));
        note(QStringLiteral("common dialog %1 \"%2\" (%3)")
                 .arg(static_cast<int>(kind))
                 .arg(dialog.DialogTitle, dialog.Filter.left(60)));
        return ScriptedDialogs::show(kind, dialog);
    }

    std::function<void(const QString&)> log;
    // Files the save dialogs chose, for later opens.
    QStringList saved;

private:
    size_t pick(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
    bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }
    void note(const QString& what) {
        if (log) log(what);
    }
    // The extension a save dialog's selected filter asks for ("*.VPJ" -> ".VPJ"), ".dat" for "*.*".
    static QString extensionOf(const ui::CommonDialog& dialog) {
        for (const QString& p : dialog.selectedPatterns())
            if (p.startsWith(QStringLiteral("*.")) && p.indexOf(u'*', 1) < 0 && !p.contains(u'?')) return p.mid(1);
        return QStringLiteral(".dat");
    }
    ScriptedDialogs::CommonAnswer randomAnswer(ui::CommonDialogKind kind, const ui::CommonDialog& dialog) {
        CommonAnswer a;
        if (chance(20)) {
            a.cancel = true;
            return a;
        }
        switch (kind) {
        case ui::CommonDialogKind::Open: {
            // Files of the data folder the dialog's filter takes, now and then one it does not take
            // or one that is not there.
            QStringList fit, all;
            QDirIterator it(data_, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString f = it.next();
                all << f;
                if (dialog.matchesSelectedFilter(f)) fit << f;
            }
            fit.sort();
            all.sort();
            if (!fit.isEmpty() && !chance(15)) a.FileName = fit[static_cast<int>(pick(fit.size()))];
            else if (!all.isEmpty() && chance(50)) a.FileName = all[static_cast<int>(pick(all.size()))];
            else a.FileName = data_ + QStringLiteral("/not-there") + extensionOf(dialog);
            break;
        }
        case ui::CommonDialogKind::Save: {
            const QString ext = extensionOf(dialog);
            QStringList same;
            for (const QString& s : saved)
                if (s.endsWith(ext, Qt::CaseInsensitive)) same << s;
            if (!same.isEmpty() && chance(30)) {
                a.FileName = same[static_cast<int>(pick(same.size()))];
            } else {
                a.FileName = QStringLiteral("%1/saved/s%2%3").arg(data_).arg(saved.size() + 1).arg(ext);
                QDir().mkpath(data_ + QStringLiteral("/saved"));
                saved << a.FileName;
            }
            break;
        }
        case ui::CommonDialogKind::Color:
            a.Color = QColor(static_cast<int>(pick(256)), static_cast<int>(pick(256)), static_cast<int>(pick(256)));
            break;
        case ui::CommonDialogKind::Font: {
            static const char* const fonts[] = {"ＭＳ ゴシック", "ＭＳ 明朝", "Sans", "Serif"};
            a.FontName = QString::fromUtf8(fonts[pick(std::size(fonts))]);
            a.FontSize = 6 + static_cast<double>(pick(20));
            a.FontBold = chance(50);
            a.FontItalic = chance(30);
            break;
        }
        case ui::CommonDialogKind::Printer:
            QDir().mkpath(data_ + QStringLiteral("/printed"));
            a.FileName = QStringLiteral("%1/printed/p%2.pdf").arg(data_).arg(pick(1000));
            a.Orientation = 1 + static_cast<int>(pick(2));
            break;
        }
        return a;
    }

    std::mt19937& rng_;
    QString data_;
};

// What GDAL says of a shapefile, and whether its three files agree on the number of shapes.
struct ShapefileCheck {
    bool ok = false;
    QString report;
};

inline ShapefileCheck checkShapefile(const QString& shp) {
    ShapefileCheck c;
    QProcess p;
    p.start("ogrinfo", {"-al", "-q", shp});
    if (!p.waitForFinished(60000)) {
        c.report = QStringLiteral("ogrinfo did not finish");
        return c;
    }
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    const QString base = shp.left(shp.size() - 4);
    auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray shx = bytesOf(base + QStringLiteral(".shx"));
    QByteArray dbf = bytesOf(base + QStringLiteral(".dbf"));
    if (dbf.isEmpty()) dbf = bytesOf(base + QStringLiteral(".DBF"));
    const qint64 shapes = shx.size() >= 100 ? (shx.size() - 100) / 8 : -1;
    const qint64 rows = dbf.size() >= 8 ? qFromLittleEndian<quint32>(dbf.constData() + 4) : -1;
    c.ok = p.exitCode() == 0 && err.isEmpty() && shapes >= 0 && shapes == rows;
    c.report = QStringLiteral("%1: ogrinfo exit %2, %3 shapes, %4 rows%5")
                   .arg(shp)
                   .arg(p.exitCode())
                   .arg(shapes)
                   .arg(rows)
                   .arg(err.isEmpty() ? QString() : QStringLiteral(", stderr: ") + err.left(400));
    return c;
}

class SessionTest : public mapviewtest::MapViewTest {
protected:
    SessionTest() {
        folder = tc.root() + QStringLiteral("/データ");
        QDir().mkpath(folder);
    }

    // The three themes in the data folder: the countries copied, a line and a point theme made small.
    void makeThemes() {
        const QString source = QStringLiteral(VELMS_SOURCE_DIR "/tests/data/natural-earth/countries");
        for (const char* ext : {".shp", ".shx", ".dbf"}) {
            const QString to = folder + QStringLiteral("/countries") + QLatin1String(ext);
            ASSERT_TRUE(QFile::copy(source + QLatin1String(ext), to));
            QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        shapefile(QStringLiteral("道路"),
                  {"LINESTRING (-120 40,-100 35,-80 38)", "LINESTRING (0 45,15 50,30 48)",
                   "LINESTRING (100 30,120 32,140 35)", "LINESTRING (20 -10,25 -20)"},
                  folder);
        shapefile(QStringLiteral("駅"),
                  {"POINT (-100 50)", "POINT (30 -25)", "POINT (139.7 35.7)", "POINT (2.35 48.85)",
                   "POINT (-58 -34)"},
                  folder);
    }
    QStringList themeFiles() const {
        return {folder + QStringLiteral("/countries.shp"), folder + QStringLiteral("/道路.shp"),
                folder + QStringLiteral("/駅.shp")};
    }

    // Adds themes to the active view through the add-theme dialog: opened from the theme toolbar,
    // moved to the data folder, the named files selected, OK.
    void addThemesThroughDialog(const QStringList& names, const QString& shot = {}) {
        main->ThemeTool_Click(0);
        SUBF1* d = main->AddThemeDialog;
        ASSERT_NE(d, nullptr);
        d->Dir1->setPath(folder);
        auto items = d->LView->ListItems();
        int chosen = 0;
        for (int i = 1; i <= items.Count(); ++i)
            if (names.contains(items(i).Text())) {
                items(i).setSelected(true);
                ++chosen;
            }
        ASSERT_EQ(chosen, names.size());
        if (!shot.isEmpty()) vtest::scenarioShot(*d, shot);
        d->Command1->click();
        settle();
    }

    static void settle() {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A point of the map at the fraction (fx, fy) of its width and height.
    static QPoint px(MAPF& w, double fx, double fy) {
        return {static_cast<int>(w.Map1->width() * fx), static_cast<int>(w.Map1->height() * fy)};
    }

    QString folder;
};

}  // namespace sessiontest
