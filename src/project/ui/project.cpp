// The project commands of the main window: new, open, save and save as of the project file, and
// the open of a project named on the command line.
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTabBar>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/overwrite.h"
#include "core/selfiles.h"
#include "core/selflags.h"
#include "core/shprec.h"
#include "core/themefiles.h"
#include "core/ui/subf5.h"
#include "core/ui/velmf.h"
#include "editing/endedit.h"
#include "mapview/ui/filefollow.h"
#include "mapview/ui/mapf.h"
#include "platform/map/shapeversion.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/screen.h"
#include "project/vpj.h"
#include "project/vpjstate.h"
#include "selection/sellayer.h"
#include "themes/ui/themeui.h"

namespace {

const QString ProjectFilter = QStringLiteral("All files(*.*)|*.*|VPJ files (*.VPJ)|*.VPJ");

// Why a project's flags cannot number the theme's files, of version `files` as they were looked at
// before this reads them; empty when they can. A project file holds no version of the files: a save
// stores flags only while they number the files on disk then, so they number files that are as the
// save found them. Not files that cannot be read now (not there, or without their index): nothing
// tells what the files put there later will hold. Not files written since the project was
// (`written`, its last write, 0 when unknown): another program's rewrite, or an edit saved after
// it, may have renumbered their records. Nor files that hold another count of records than the
// flags.
QString flagsDroppedText(vb::Io& io, const QString& shp, const gis::ShapefileVersion& files, const QString& flags,
                         int64_t written) {
    const std::optional<int64_t> records = selection::IndexedRecords(io, shp);
    if (!records || gis::shapefileFiles(shp, io).shp.isEmpty())
        return QStringLiteral("テーマのファイルが読み込めないため、選択を解除しました：\n") + vb::displayPath(shp);
    const QString rewritten =
        QStringLiteral("プロジェクトの保存後にファイルが書き換えられたため、選択を解除しました：\n") + vb::displayPath(shp);
    if (*records != flags.size()) return rewritten;
    if (written == 0) return {};
    const bool since = std::any_of(files.files.cbegin(), files.files.cend(),
                                   [&](const vb::Io::Stat::Version& v) { return v.known() && v.modifiedNs > written; });
    return since ? rewritten : QString();
}

// The smallest window a project may give: room for the frame and a map.
constexpr int MinWindowPixels = 100;

int32_t twipsX(int px) { return static_cast<int32_t>(std::lround(vb::pixelsToTwipsX(px))); }
int32_t twipsY(int px) { return static_cast<int32_t>(std::lround(vb::pixelsToTwipsY(px))); }

// A place from a file, in pixels, kept within `bounds`: a window no larger than the room it stands
// in and with its top left corner inside it, so that a project from another screen (or a crafted
// one) can neither hide a window nor make one too large to draw.
QRect fitPlace(const project::Place& p, const QRect& bounds) {
    const int maxW = std::max(bounds.width(), MinWindowPixels);
    const int maxH = std::max(bounds.height(), MinWindowPixels);
    const int w = std::clamp(vb::px(p.width), MinWindowPixels, maxW);
    const int h = std::clamp(vb::py(p.height), MinWindowPixels, maxH);
    const int x = std::clamp(vb::px(p.left), bounds.left(), std::max(bounds.left(), bounds.right() + 1 - w));
    const int y = std::clamp(vb::py(p.top), bounds.top(), std::max(bounds.top(), bounds.bottom() + 1 - h));
    return {x, y, w, h};
}

void prepareDialog(VELMF& f) {
    ui::CommonDialog& d = f.CmDlog1;
    d.Filter = ProjectFilter;
    d.FilterIndex = 2;
    d.FileName.clear();
    d.InitDir.clear();
    d.DialogTitle.clear();
    d.Flags = 0;
    d.CancelError = false;
}

// A name the tabs do not carry yet: View_No finds a view by its tab's caption, so two views of
// one name would be one view to every command.
QString distinctName(const QTabBar& tabs, int ownIndex, const QString& name) {
    auto taken = [&](const QString& n) {
        for (int i = 0; i < tabs.count(); ++i)
            if (i != ownIndex && tabs.tabText(i) == n) return true;
        return false;
    };
    QString unique = name;
    for (int n = 2; taken(unique); ++n) unique = QStringLiteral("%1(%2)").arg(name).arg(n);
    return unique;
}

}  // namespace

// Closes every view (each window deletes its own working and selection files first) and empties
// the tables. The windows go before the tables, as they find their files through the themes. The
// edits under way are asked about first, as the program's end asks: nothing is closed when the user
// keeps them (Cancel) or a save fails.
bool VELMF::clearProject() {
    VELMM1& m1 = cx.m1;
    if (!AskUnsavedEdits(0)) return false;
    const QScopedValueRollback closing(closingViews_, true);
    // A hidden strip keeps the tab of the last view closed, which belongs to no view.
    for (int i = SSTab1->count() - 1; i >= 0 && !SSTab1->isHidden(); --i) {
        const int16_t v = static_cast<int16_t>(SSTab1->tabData(i).toString().toInt() + 1);
        if (MAPF* w = themes::ui::viewWindow(*this, v)) w->close();
    }
    project::clearTables(m1);
    m1.ViewCount = 0;
    return true;
}

void VELMF::New_Proj() {
    vb::trapSilently("New_Proj", [&] {
        if (!clearProject()) return;
        cx.m1.ProjPath.clear();
        cx.m1.ProjName.clear();
        ProjLabel->clear();
        CMDTXT.setText(QStringLiteral("SUBF5"));
    });
}

void VELMF::RED_Proj() {
    prepareDialog(*this);
    if (!cx.dialogs->ShowOpen(CmDlog1)) return;  // Cancel leaves the project as it is
    openProject(CmDlog1.FileName);
}

void VELMF::openProject(const QString& path) {
    // What the views and maps were given stays when a step fails; nothing escapes the command. The
    // other layers of each file read follow the reads once, when every view is filled.
    vb::trapSilently("RED_Proj", [&] { mapview::ui::followReadsTogether(cx, [&] { openProjectFile(path); }); });
}

void VELMF::openProjectFile(const QString& path) {
    VELMM1& m1 = cx.m1;
    // The saves found beside its themes' files are told together, once the project is open.
    const editing::TellTogether together(cx);
    const int64_t written = cx.io.stat(cx.io.resolve(path)).version.modifiedNs;
    project::ReadResult r = project::read(cx.io, path);
    if (!clearProject()) return;
    // A fresh selection-layer name is never one under which a file lies in the program folder.
    std::optional<QStringList> programFiles;
    project::applyProject(r, m1, path, [&](const QString& name) {
        if (!programFiles) programFiles = cx.io.list(cx.programFolder);
        return core::FilesNamed(*programFiles, name);
    });
    if (r.reached >= project::Section::Colors) CMDTXT.setText(QStringLiteral("SUBF5"));
    if (r.reached >= project::Section::MainWindow && windowState() == Qt::WindowNoState) {
        // Room enough for the window as it stands and for the whole desktop.
        const QScreen* s = screen();
        const QRect room = (s ? s->availableVirtualGeometry() : QRect()).united(frameGeometry());
        const project::Place& p = r.project.mainWindow;
        const QRect frame = fitPlace(p, room);
        move(frame.topLeft());
        resize(std::max(MinWindowPixels, frame.width() - (frameGeometry().width() - width())),
               std::max(MinWindowPixels, frame.height() - (frameGeometry().height() - height())));
    }

    int16_t k = 0;
    QStringList refused;
    for (const project::View& view : r.project.views) {
        CMDTXT.setText(QStringLiteral("ADDDSP"));
        // The view just made is number k: it is never looked up by a caption, which another view
        // of the file may carry too.
        if (m1.ViewCount != k + 1) break;
        ++k;
        MAPF* w = m1.ViewWindows(k - 1);
        if (!w) break;
        w->Map1->setVisible(false);  // one drawing, once every theme is on the map
        if (view.stage != project::View::Stage::Begun) {
            w->setGeometry(fitPlace(view.window, MdiArea->viewport()->rect()));
            project::View named = view;
            refused << project::dropWorkFolderThemes(named, cx.folder);
            named.record.ViewName = distinctName(*SSTab1, k - 1, view.record.ViewName);
            SSTab1->setTabText(k - 1, named.record.ViewName);
            w->Load(named.record.ViewName);
            w->Tag = named.record.ViewName;
            w->Map1->setBackColor(static_cast<gis::ColorRef>(view.record.BackColor));
            project::applyView(named, k, m1);
            // SPTEMP and the folders of the themes looked at once for the view's themes.
            const core::ScratchNames inWorkFolder(m1, cx.io, cx.programFolder,
                                                  QString::fromUtf16(core::WorkFolderName));
            for (int t = 0; t < m1.ThemeCount(k); ++t) {
                core::ThemeListed(m1, cx.io, cx.programFolder, k, t, &inWorkFolder);
                ThemeRecord& theme = m1.ThemeTable(t, k);
                const QString shp = core::themeShapefile(cx.programFolder, theme);
                // The flags number the files as they are looked at here, before their records are
                // counted: a write after that is one since the flags were taken on.
                gis::ShapefileVersion files;
                if (!theme.SelFlags.isEmpty()) {
                    files = gis::ShapefileVersion::of(shp, cx.io);
                    if (const QString dropped = flagsDroppedText(cx.io, shp, files, theme.SelFlags, written);
                        !dropped.isEmpty()) {
                        const bool selected = theme.SelFlags.contains(u'1');
                        theme.SelFlags.clear();
                        if (selected) cx.dialogs->MsgBox(dropped, ui::vbOKOnly | ui::vbInformation);
                    }
                }
                core::setSelFlags(theme, theme.SelFlags, files);
            }
            SSTab1->setCurrentIndex(k - 1);
            MdiArea->setActiveSubWindow(w);
            for (int t = 0; t < m1.ThemeCount(k); ++t) {
                if (m1.ThemeTable(t, k).Shown != 1) continue;
                m1.CurTheme(k) = static_cast<int16_t>(t + 1);
                // A view whose extent the file does not give shows its first theme whole.
                LayDraw(gis::Layers::BringsExtent);
            }
            if (view.stage == project::View::Stage::Complete) {
                const project::Extent& e = view.extent;
                w->Map1->setExtent(gis::Rectangle(e.left, e.bottom, e.right, e.top));
            }
        }
        w->Map1->setVisible(true);
    }

    if (k > 0) {
        LayLstDraw();
        ViewPChg();
    }
    ProjLabel->setText(m1.ProjName);
    if (!refused.isEmpty()) cx.dialogs->MsgBox(refused.join(QStringLiteral("\n\n")), ui::vbOKOnly | ui::vbExclamation);
    if (!r.complete()) {
        cx.dialogs->MsgBox(QString::fromUtf16(project::InputErrorMessage), ui::vbOKOnly);
        return;
    }
    // A theme whose file is gone stays in its view without a layer; the user learns which.
    QStringList missing;
    for (int16_t v = 1; v <= k; ++v)
        for (int t = 0; t < m1.ThemeCount(v); ++t) {
            const QString& file = m1.ThemeTable(t, v).FilePath;
            if (!file.isEmpty() && core::File_Chk(file, cx.io) == 0 && !missing.contains(file)) missing << file;
        }
    if (!missing.isEmpty())
        cx.dialogs->MsgBox(QStringLiteral("テーマのファイルが見つかりません：\n") + missing.join(u'\n'),
                           ui::vbOKOnly | ui::vbExclamation);
}

namespace {

// A project file in SPTEMP would go at the exit: the save is refused, saying why, as the save dialog
// refuses a name there (ui::Dialogs::refusesTarget). This is for the project's own file, which
// 上書き保存 writes without a dialog.
bool refusedSaveTarget(AppContext& cx, const QString& path) {
    const QString why = cx.folder.workFolderRefusal(path, core::WorkFolderUse::Save);
    if (why.isEmpty()) return false;
    cx.m1.ReadErr = 1;
    cx.dialogs->MsgBox(why, ui::vbOKOnly | ui::vbExclamation);
    return true;
}

}  // namespace

void VELMF::REWRT_Proj() {
    VELMM1& m1 = cx.m1;
    m1.ReadErr = 0;
    if (core::File_Chk(m1.ProjPath, cx.io) == 1) {
        saveProject(m1.ProjPath);
        return;
    }
    if (!askSavePath()) return;
    saveProject(CmDlog1.FileName);
}

void VELMF::WRT_Proj() {
    VELMM1& m1 = cx.m1;
    m1.ReadErr = 0;
    if (!askSavePath()) return;
    const QString path = CmDlog1.FileName;
    if (core::File_Chk(path, cx.io) == 1 &&
        !core::AskOverwrite(cx, path, QStringLiteral("指定のVPJファイルが既に存在します、上書きしますか？"),
                            QStringLiteral("VPJファイル上書き確認"), QStringLiteral("VPJファイルの保存は中止されました")))
        return;
    saveProject(path);
}

// The save dialog, starting at the project's own file when there is one. Cancel sets ReadErr.
bool VELMF::askSavePath() {
    VELMM1& m1 = cx.m1;
    prepareDialog(*this);
    if (!m1.ProjName.isEmpty() && !m1.ProjPath.isEmpty()) {
        const QFileInfo file(m1.ProjPath);
        CmDlog1.InitDir = file.path();
        CmDlog1.FileName = file.fileName();
    }
    if (cx.dialogs->ShowSave(CmDlog1) && !CmDlog1.FileName.isEmpty()) return true;
    m1.ReadErr = 1;
    return false;
}

// Writes the project to `path` through a temporary file that replaces the old one only when it is
// whole. A text the file cannot hold is named to the user before anything is written.
void VELMF::saveProject(const QString& path) {
    VELMM1& m1 = cx.m1;
    // A save that writes nothing leaves the old file whole; the user must know the project was not
    // saved, and why.
    auto notSaved = [&](const QString& reason) {
        m1.ReadErr = 1;
        cx.dialogs->MsgBox(QStringLiteral("VPJファイルを保存できませんでした\n%1").arg(reason),
                           ui::vbOKOnly | ui::vbExclamation);
    };
    if (refusedSaveTarget(cx, path)) return;
    const project::SaveName name = project::saveName(path);
    if (name.rule == project::SaveName::Rule::NoExtension) {
        // The project's name is the file name up to its extension: without one there is none.
        notSaved(QStringLiteral("「%1」には拡張子がありません。プロジェクトファイルの名前には「.VPJ」などの拡張子が必要です")
                     .arg(vb::displayPath(path.mid(path.lastIndexOf(u'/') + 1))));
        return;
    }
    try {
        const QRect frame = frameGeometry();
        const project::Place mainPlace{twipsX(frame.x()), twipsY(frame.y()), twipsX(frame.width()),
                                       twipsY(frame.height())};
        std::vector<project::ViewWindow> tabs;
        if (!SSTab1->isHidden()) {
            for (int i = 0; i < SSTab1->count(); ++i) {
                // The tab's own view, whatever caption another tab carries.
                const int16_t v = static_cast<int16_t>(SSTab1->tabData(i).toString().toInt() + 1);
                MAPF* w = themes::ui::viewWindow(*this, v);
                if (!w) vb::raise(vb::err::ObjectRequired);
                const QRect g = w->geometry();
                const gis::Rectangle e = w->Map1->Extent();
                const gis::Point c = w->Map1->ToMapPoint(w->Map1->Width() / 2, w->Map1->Height() / 2);
                tabs.push_back({v,
                                {twipsX(g.x()), twipsY(g.y()), twipsX(g.width()), twipsY(g.height())},
                                {e.Top(), e.Bottom(), e.Left(), e.Right()},
                                c.X(),
                                c.Y()});
            }
        }
        project::Project p = project::fromState(m1, mainPlace, tabs, cx.io, cx.programFolder);
        p.ProjName = name.rule == project::SaveName::Rule::Named ? name.name : m1.ProjName;
        p.ProjPath = path;
        // While the toolbar colour dialog is open, its colours are the ones the user sees.
        if (ToolbarDialog && ToolbarDialog->isVisible())
            for (size_t i = 0; i < p.ToolbarColors.size(); ++i)
                p.ToolbarColors[i] = ToolbarDialog->swatchColor(static_cast<int>(i));
        project::write(cx.io, path, p);
        m1.ProjName = p.ProjName;
        m1.ProjPath = path;
        ProjLabel->setText(m1.ProjName);
    } catch (const project::UnwritableText& e) {
        m1.ReadErr = 1;
        cx.dialogs->MsgBox(e.item().message(), ui::vbOKOnly | ui::vbExclamation);
    } catch (const vb::Error& e) {
        notSaved(e.Description());
    }
}
