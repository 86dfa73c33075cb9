#pragma once
// Shared set-up of the map widget tests: one QApplication for the process, a map of a known size
// and layers that need no file.
#include <QApplication>
#include <QTest>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/map/maplayer.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/vb/screen.h"

namespace maptest {

inline void ensureApp() {
    static int argc = 1;
    static char name[] = "map_widget_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// A vector layer without a file: draws nothing, but is a layer in every other way.
inline std::shared_ptr<gis::MapLayer> namedLayer(const QString& name) {
    auto l = std::make_shared<gis::MapLayer>();
    l->setName(name);
    return l;
}

// A mouse move as the window system sends it (with the buttons held).
inline void moveTo(QWidget* w, QPoint p, Qt::MouseButtons held = Qt::NoButton) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Runs the step from inside the event loop of a track call that is about to start.
inline void soon(std::function<void()> step) { QTimer::singleShot(0, std::move(step)); }

class MapWidgetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApp(); }
    void SetUp() override {
        map = std::make_unique<gis::MapControl>();
        map->resize(400, 200);
        QObject::connect(map.get(), &gis::MapControl::AfterLayerDraw,
                         [this](int index, bool) { events.push_back(index); });
    }
    std::unique_ptr<gis::MapControl> map;
    std::vector<int> events;
};

}  // namespace maptest
