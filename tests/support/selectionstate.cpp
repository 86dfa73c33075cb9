#include "support/selectionstate.h"

#include <QString>

#include <QApplication>
#include <QEvent>
#include <QMetaEnum>
#include <QTabBar>
#include <gtest/gtest.h>

#include "core/appcontext.h"
#include "core/names.h"
#include "core/ui/velmf.h"
#include "mapview/ui/mapf.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/vb/screen.h"
#include "selection/sellayer.h"
#include "support/context.h"

namespace vtest {

namespace {

bool anyTrack() {
    for (AppContext* cx : liveContexts()) {
        const VbArray<MAPF*>& windows = cx->m1.ViewWindows;
        if (!windows.allocated()) continue;
        for (int64_t i = windows.LBound(); i <= windows.UBound(); ++i)
            if (windows(i) && windows(i)->Map1->isTracking()) return true;
    }
    return false;
}

int64_t flagged(const QString& flags) { return flags.count(u'1'); }

// The active view as the program looks it up (VELMF::ActiveView), but without the lookup's step of
// the theme menu: the check sees the program as it is and changes nothing of it.
int16_t activeView(AppContext& cx) {
    const VELMF& w = *cx.mainWindow;
    if (w.SSTab1->currentIndex() < 0 || cx.m1.ViewCount == 0) return 0;
    return core::View_No(cx.m1, w.ViewTabs(), w.ActiveViewName());
}

// What is wrong with the selection of the current theme of view v, or "".
QString breachOf(AppContext& cx, int16_t v, const MAPF& w) {
    VELMM1& m1 = cx.m1;
    const int slot = m1.CurTheme(v) - 1;
    if (slot < 0) return {};
    const ThemeRecord& t = m1.ThemeTable(slot, v);
    if (t.ThemeName.isEmpty()) return {};
    const QString theme = QStringLiteral("view %1, theme %2 (%3 flagged): ").arg(v).arg(t.ThemeName).arg(flagged(t.SelFlags));
    const gis::Layers& layers = w.Map1->Layers();
    if (w.Map1->Visible() && selection::HighlightOf(layers, t) == selection::Highlight::Stale) {
        const int themeAt = layers.indexOf(t.ThemeName), selAt = layers.indexOf(t.SelLayer);
        return theme + QStringLiteral("the highlight does not show the flags (theme layer at %1, selection layer %2 at %3%4)")
                           .arg(themeAt)
                           .arg(t.SelLayer)
                           .arg(selAt)
                           .arg(selAt >= 0 && layers.Item(selAt)->Tag().value(1) != t.SelFlags
                                    ? QStringLiteral(", drawn from other flags")
                                    : QString());
    }
    if (cx.mainWindow && activeView(cx) == v) {
        // Empty lists are no other theme's selection.
        const bool own = cx.mainWindow->SelListTheme.holds(t) || (m1.SelCount == 0 && m1.JyoCount == 0);
        const bool follow = selection::ListsFollowFlags(m1, t.SelFlags);
        // Flags that the lists cannot hold leave them empty.
        const bool tooMany = flagged(t.SelFlags) > m1.SelList.size() && m1.SelCount == 0 && m1.JyoCount == 0;
        if (!tooMany && (!own || !follow))
            return theme + QStringLiteral("the lists (%1 selected, %2 listed%3) do not follow the flags")
                               .arg(m1.SelCount)
                               .arg(m1.JyoCount)
                               .arg(own ? QString() : QStringLiteral(", of another theme"));
    }
    return {};
}

}  // namespace

bool selectionStateHolds(QString* why) {
    for (AppContext* cx : liveContexts()) {
        const VbArray<MAPF*>& windows = cx->m1.ViewWindows;
        if (!windows.allocated()) continue;
        for (int64_t i = windows.LBound(); i <= windows.UBound(); ++i) {
            if (!windows(i)) continue;
            const QString breach = breachOf(*cx, static_cast<int16_t>(i + 1), *windows(i));
            if (breach.isEmpty()) continue;
            if (why) *why = breach;
            return false;
        }
    }
    return true;
}

void checkSelectionStateAfter(const QObject* receiver, int eventType) {
    static bool checking = false;
    if (checking || vb::yielding() || QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
        anyTrack())
        return;
    if (selectionStateHolds(nullptr)) return;
    // What the event loop does next (a draw the change of the layers asked for) comes first: the user
    // sees the state once it is done.
    checking = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    checking = false;
    QString why;
    if (selectionStateHolds(&why)) return;
    const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(eventType);
    ADD_FAILURE() << "selection state after " << (type ? type : "an event") << " to "
                  << (receiver ? receiver->metaObject()->className() : "?") << " "
                  << (receiver ? receiver->objectName().toStdString() : std::string()) << ": " << why.toStdString();
}

}  // namespace vtest
