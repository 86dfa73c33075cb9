#include "platform/ui/windowfit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMdiSubWindow>
#include <QStyle>
#include <algorithm>

namespace ui {

namespace {

constexpr double MinimumTitlePoints = 11;

// The title bar's font as the frames draw it: bold, and no smaller than the 11 points that the
// common desktops give their title bars (the program cannot ask the window manager for its font).
QFont titleFont() {
    QFont f = QApplication::font("QMdiSubWindowTitleBar");
    f.setBold(true);
    if (f.pointSizeF() > 0 && f.pointSizeF() < MinimumTitlePoints) f.setPointSizeF(MinimumTitlePoints);
    return f;
}

bool isSubWindow(const QWidget& window) { return qobject_cast<const QMdiSubWindow*>(&window) != nullptr; }

// Whether the window places its controls itself (no layout does it for it).
bool placesItsControls(const QWidget& window) { return !isSubWindow(window) && !window.layout(); }

bool hiddenOnPurpose(const QWidget& w) { return w.isHidden() && w.testAttribute(Qt::WA_WState_ExplicitShowHide); }

const char* const FittedProperty = "velmsWindowFitted";
const QLatin1String FitterName("FitWindowsWhenShown");

class FitWhenShown : public QObject {
public:
    explicit FitWhenShown(QObject* owner) : QObject(owner) { setObjectName(FitterName); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The show event arrives before the window reaches the screen: the size set here is the
        // first one the user sees.
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        const bool dialog = w->isWindow() && qobject_cast<QDialog*>(w);
        if (!dialog && !isSubWindow(*w)) return false;
        if (w->property(FittedProperty).toBool()) return false;
        w->setProperty(FittedProperty, true);
        fitWindow(*w);
        return false;
    }
};

}  // namespace

int captionWidth(const QWidget& window) {
    const QFontMetrics fm(titleFont());
    const QStyle* style = window.style();
    // A frame button is as wide as the title bar is high.
    const int bar = std::max(style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), fm.height() + 8);
    const int frame = std::max(style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window), 4);
    const QString title = QString(window.windowTitle()).remove(QStringLiteral("[*]"));
    return fm.horizontalAdvance(title) + 4 * bar + 2 * frame + 2 * fm.averageCharWidth();
}

QSize contentsSize(const QWidget& window) {
    if (!placesItsControls(window)) return {};
    QRect used;
    for (const QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow()) continue;
        // Hidden on purpose (not merely not shown yet because the window is not).
        if (hiddenOnPurpose(*child)) continue;
        used |= child->geometry();
    }
    if (used.isEmpty()) return {};
    return QSize(used.right() + 1 + std::max(0, used.left()), used.bottom() + 1 + std::max(0, used.top()));
}

void widenCutLabels(QWidget& window) {
    if (!placesItsControls(window)) return;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->isWindow() || hiddenOnPurpose(*label) || label->wordWrap() || label->text().isEmpty()) continue;
        const int need = label->sizeHint().width();
        if (need <= label->width()) continue;
        QWidget* parent = label->parentWidget();
        const QRect grown(label->pos(), QSize(need, label->height()));
        // Inside its frame; the window itself grows with it.
        if (parent != &window && !parent->rect().contains(grown)) continue;
        // Into free room only: a control beside it stays whole (one the label already lies on, such
        // as a panel behind it, does not count).
        const auto children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        const bool blocked = std::any_of(children.begin(), children.end(), [&](const QWidget* other) {
            return other != label && !other->isWindow() && !hiddenOnPurpose(*other) &&
                   other->geometry().intersects(grown) && !other->geometry().intersects(label->geometry());
        });
        if (!blocked) label->resize(grown.size());
    }
}

void fitWindow(QWidget& window) {
    widenCutLabels(window);
    const QSize now = window.size();
    const QSize want = now.expandedTo(QSize(captionWidth(window), 0)).expandedTo(contentsSize(window));
    if (want == now) return;
    const bool fixedWidth = window.minimumWidth() == window.maximumWidth();
    const bool fixedHeight = window.minimumHeight() == window.maximumHeight();
    if (fixedWidth) window.setFixedWidth(want.width());
    if (fixedHeight) window.setFixedHeight(want.height());
    window.setMaximumSize(window.maximumSize().expandedTo(want));
    // A dialog keeps its centre (they all open centred on the screen or over their owner); a
    // sub-window keeps its place in the work area.
    const QSize grown = want - now;
    if (window.isWindow()) window.move(window.pos() - QPoint(grown.width(), grown.height()) / 2);
    window.resize(want);
}

void fitWindowsWhenShown(QObject& owner) {
    if (owner.findChild<QObject*>(FitterName, Qt::FindDirectChildrenOnly)) return;
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(new FitWhenShown(&owner));
}

}  // namespace ui
