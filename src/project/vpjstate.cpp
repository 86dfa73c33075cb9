#include "project/vpjstate.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <optional>

#include "core/selfiles.h"
#include "core/selflags.h"
#include "editing/editbase.h"

namespace project {
namespace {

// The largest selection-layer number a restored name may carry: far more than a run can use up,
// and low enough that counting on from it never overflows TmpsNo.
constexpr int32_t MaxTmpsNumber = 999999999;

// A name that stays inside the folder it is joined to.
bool plainName(const QString& name) {
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral(".."))) return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// The number of a "TMPS" name (any letter case). A larger number than a run could reach is left
// out: no name the run gives can meet it.
std::optional<int32_t> tmpsNumber(const QString& name) {
    if (!name.startsWith(QStringLiteral("TMPS"), Qt::CaseInsensitive) || name.size() == 4) return std::nullopt;
    int64_t n = 0;
    for (qsizetype i = 4; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        n = n * 10 + (c - u'0');
        if (n > MaxTmpsNumber) return std::nullopt;
    }
    return static_cast<int32_t>(n);
}

// The shapefile's name without its folder and its last extension, as a theme's WorkName is made.
QString baseName(const QString& path) {
    const QString file = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    return dot < 0 ? file : file.left(dot);
}

// A theme name that an earlier theme of the view bears (in any letter case), or that the program
// keeps for a layer of its own (`reserved`), followed by the first number from 2 that no theme of the
// view bears, as a theme added beside it is numbered.
void numberDuplicateNames(View& view, const std::function<bool(const QString&)>& reserved) {
    QSet<QString> all, seen;
    for (const ThemeRecord& theme : view.themes) all.insert(theme.ThemeName.toCaseFolded());
    for (ThemeRecord& theme : view.themes) {
        QString key = theme.ThemeName.toCaseFolded();
        if ((seen.contains(key) || reserved(theme.ThemeName)) && !theme.ThemeName.isEmpty()) {
            for (int n = 2;; ++n) {
                const QString candidate = core::NumberedThemeName(theme.ThemeName, n);
                if (all.contains(candidate.toCaseFolded()) || reserved(candidate)) continue;
                theme.ThemeName = candidate;
                key = candidate.toCaseFolded();
                all.insert(key);
                break;
            }
        }
        seen.insert(key);
    }
}

}  // namespace

Project fromState(const VELMM1& m1, const Place& mainWindow, const std::vector<ViewWindow>& tabs, vb::Io& io,
                  const QString& programFolder) {
    Project p;
    p.ProjName = m1.ProjName;
    p.ProjPath = m1.ProjPath;
    p.mainWindow = mainWindow;
    for (size_t i = 0; i < p.GlobalColors.size(); ++i) p.GlobalColors[i] = m1.GlobalColors(static_cast<int64_t>(i));
    for (size_t i = 0; i < p.ToolbarColors.size(); ++i) p.ToolbarColors[i] = m1.ToolbarColors(static_cast<int64_t>(i));
    for (const ViewWindow& tab : tabs) {
        View& view = p.views.emplace_back();
        view.window = tab.window;
        view.record = m1.ViewTable(tab.viewNo);
        view.extent = tab.extent;
        view.centerX = tab.centerX;
        view.centerY = tab.centerY;
        const int count = std::min<int>(m1.ThemeCount(tab.viewNo), MaxThemes);
        for (int t = 0; t < count; ++t) {
            ThemeRecord theme = m1.ThemeTable(t, tab.viewNo);
            if (theme.ThemeName.isEmpty()) break;
            if (!core::selFlagsOnDisk(io, programFolder, theme)) theme.SelFlags.clear();
            if (theme.EditState == 1) {
                // The working copy's record k is record k of the own file only while the edit kept
                // the records one for one and nobody else wrote the own file since the edit began.
                if (theme.OwnRecordsKept < 0 || !editing::ownFilesAsEditBegan(io, theme)) theme.SelFlags.clear();
                if (!theme.OrgPath.isEmpty()) theme.FilePath = theme.OrgPath;
            }
            theme.EditState = 0;
            view.themes.push_back(std::move(theme));
        }
    }
    return p;
}

void clearTables(VELMM1& m1) {
    m1.ThemeTable.Erase();
    m1.ThemeCount.Erase();
    m1.MapToolMode.Erase();
    m1.MapEditMode.Erase();
    m1.ViewTable.Erase();
    m1.CurTheme.Erase();
}

void adoptNames(Project& p, int32_t& TmpsNo, const std::function<bool(const QString&)>& filesNamed) {
    QSet<QString> selLayers;  // as stored, upper case
    for (const View& view : p.views)
        for (const ThemeRecord& theme : view.themes) {
            selLayers.insert(theme.SelLayer.toUpper());
            if (plainName(theme.SelLayer))
                if (const auto n = tmpsNumber(theme.SelLayer)) TmpsNo = std::max(TmpsNo, *n);
        }
    // Whether a theme of the project bears the name as its ThemeName or WorkName.
    auto themeNamed = [&](const QString& name) {
        for (const View& view : p.views)
            for (const ThemeRecord& theme : view.themes)
                if (theme.ThemeName.compare(name, Qt::CaseInsensitive) == 0 ||
                    theme.WorkName.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
        return false;
    };
    QSet<QString> taken;  // selection layers in use, upper case
    auto fresh = [&] {
        return core::NextSelLayer(TmpsNo, [&](const QString& name) {
            return selLayers.contains(name.toUpper()) || taken.contains(name.toUpper()) || themeNamed(name) ||
                   (filesNamed && filesNamed(name));
        });
    };
    auto reserved = [&](const QString& name) {
        return core::ProgramLayerName(name) || selLayers.contains(name.toUpper());
    };
    for (View& view : p.views) {
        numberDuplicateNames(view, reserved);
        for (ThemeRecord& theme : view.themes) {
            if (!plainName(theme.WorkName)) {
                const QString base = baseName(theme.FilePath);
                theme.WorkName = plainName(base) ? base : fresh();
            }
            if (theme.SelLayer.isEmpty()) continue;  // an image theme has no selection layer
            if (!plainName(theme.SelLayer) || taken.contains(theme.SelLayer.toUpper()) || themeNamed(theme.SelLayer))
                theme.SelLayer = fresh();
            taken.insert(theme.SelLayer.toUpper());
        }
    }
}

void applyProject(ReadResult& r, VELMM1& m1, const QString& openedPath,
                  const std::function<bool(const QString&)>& filesNamed) {
    adoptNames(r.project, m1.TmpsNo, filesNamed);
    if (r.reached >= Section::Colors) {
        for (size_t i = 0; i < r.project.GlobalColors.size(); ++i)
            m1.GlobalColors(static_cast<int64_t>(i)) = r.project.GlobalColors[i];
        for (size_t i = 0; i < r.project.ToolbarColors.size(); ++i)
            m1.ToolbarColors(static_cast<int64_t>(i)) = r.project.ToolbarColors[i];
    }
    m1.ProjName = r.complete() ? r.project.ProjName : QString();
    m1.ProjPath = r.complete() ? openedPath : QString();
}

QStringList dropWorkFolderThemes(View& view, const core::ProgramFolder& folder) {
    // A theme written while under edit names its working copy, which went at that run's exit: it opens
    // on its own file, out of edit, with nothing selected (its flags numbered the copy's records).
    for (ThemeRecord& theme : view.themes)
        if (!theme.OrgPath.isEmpty() && folder.inWorkFolder(theme.FilePath) && !folder.inWorkFolder(theme.OrgPath)) {
            theme.FilePath = theme.OrgPath;
            theme.SelFlags.clear();
        }
    QStringList refusals;
    std::erase_if(view.themes, [&](const ThemeRecord& theme) {
        const QString why = folder.workFolderRefusal(theme.FilePath);
        if (!why.isEmpty()) refusals << why;
        return !why.isEmpty();
    });
    return refusals;
}

void applyView(const View& view, int16_t v, VELMM1& m1) {
    m1.ViewTable(v) = view.record;
    int16_t current = 0;
    for (int t = 0; t < MaxThemes; ++t) {
        ThemeRecord& slot = m1.ThemeTable(t, v);
        if (t < static_cast<int>(view.themes.size())) {
            slot = view.themes[static_cast<size_t>(t)];
            slot.EditState = 0;
            if (slot.Shown == 1) current = static_cast<int16_t>(t + 1);
        } else {
            slot = ThemeRecord();
        }
    }
    m1.ThemeCount(v) = static_cast<int16_t>(std::min<size_t>(view.themes.size(), MaxThemes));
    m1.CurTheme(v) = current;
}

SaveName saveName(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return {SaveName::Rule::Unchanged, {}};
    const qsizetype dot = path.indexOf(u'.', slash + 1);
    if (dot < 0) return {SaveName::Rule::NoExtension, {}};
    return {SaveName::Rule::Named, path.mid(slash + 1, dot - slash - 1)};
}

void toState(ReadResult& r, VELMM1& m1, const QString& openedPath) {
    clearTables(m1);
    applyProject(r, m1, openedPath);
    int16_t v = 0;
    for (const View& view : r.project.views) applyView(view, ++v, m1);
    m1.ViewCount = v;
}

}  // namespace project
