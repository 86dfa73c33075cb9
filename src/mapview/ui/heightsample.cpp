// Height samples: map tool 55 records the press point and the height of the top layer's feature
// nearest to it.
#include "mapview/ui/mapf.h"

#include "platform/map/layers.h"
#include "platform/map/maplayer.h"
#include "platform/vb/error.h"

void MAPF::Height_Sample(const gis::Point& p) {
    VELMM1& m1 = cx.m1;
    const int32_t i = m1.HeightSampleCount;
    // The sample arrays end at 1000: further presses take no sample instead of writing past them.
    if (i < 0 || i > m1.HeightSampleX.UBound()) return;
    m1.HeightSampleX(i) = p.X();
    m1.HeightSampleY(i) = p.Y();
    double x = p.X(), y = p.Y();
    THREED_HEIGHT(x, y);
    m1.HeightSampleCount = i + 1;
}

void MAPF::THREED_HEIGHT(double& x, double& y) {
    VELMM1& m1 = cx.m1;
    const int32_t i = m1.HeightSampleCount;
    vb::trapSilently("THREED_HEIGHT", [&] {
        const int16_t v = cx.ActiveView();
        if (v < 1 || v > m1.ViewWindows.UBound() + 1 || !m1.ViewWindows(v - 1)) return;
        MAPF& view = *m1.ViewWindows(v - 1);
        // An image on top has no features: no height there.
        const auto layer = std::dynamic_pointer_cast<gis::MapLayer>(view.Map1->Layers().Item(0));
        if (!layer) return;
        const gis::Point point(x, y);
        gis::IdentifyResult r;
        // The search widens by ten units at a time up to 500 until a feature is found.
        for (int w = 10; w <= 500 && r.Count() == 0; w += 10) r = layer->Identify(point, view.Map1->ToMapDistance(w));
        if (r.Count() == 0) return;
        bool numeric = false;
        const double z = r.Item(3).toString().trimmed().toDouble(&numeric);
        if (!numeric) vb::raise(vb::err::TypeMismatch);
        m1.HeightSampleZ(i) = z;
        m1.HeightSampleTop(i) = z + 10;
    });
}
