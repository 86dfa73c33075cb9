/*
 * Keeps the map's layers top first in a vector of shared pointers. Every change bumps generation_
 * and then calls the changed handler, so a listener sees the list already changed. Add and MoveTo
 * end with keepRidersAbove, so a rider never stays below its base; Remove and Clear do not
 * reorder. Lookups by position or name raise SubscriptOutOfRange, while indexOf returns -1.
 */
#include "platform/map/layers.h"

#include "platform/vb/error.h"

namespace gis {

void Layers::Add(LayerPtr layer, ExtentRule rule) {
    if (!layer) vb::raise(vb::err::ObjectRequired);
    const bool wasEmpty = layers_.empty();
    // Taken before the move below empties `layer`; it stays valid because the vector now owns the
    // object.
    const Layer& added = *layer;
    layers_.insert(layers_.begin(), std::move(layer));
    // A rider comes to lie directly above its base.
    if (const int base = baseOf(added); base > 1) {
        LayerPtr l = layers_.front();
        layers_.erase(layers_.begin());
        layers_.insert(layers_.begin() + base - 1, std::move(l));
    }
    keepRidersAbove();
    ++generation_;
    // The list was empty, so the front layer is the one just added; the extent handler runs before
    // changed_.
    if (wasEmpty && rule == BringsExtent && addedToEmpty_) addedToEmpty_(*layers_.front());
    if (changed_) changed_();
}

void Layers::MoveTo(int from, int to) {
    if (from < 0 || from >= Count() || to < 0) vb::raise(vb::err::SubscriptOutOfRange);
    if (to >= Count()) to = Count() - 1;
    if (from == to) return;
    LayerPtr l = layers_[from];
    layers_.erase(layers_.begin() + from);
    layers_.insert(layers_.begin() + to, std::move(l));
    // A base moved above its rider pulls it along: [R,B] with B moved to 0 gives [B,R], then
    // [R,B].
    keepRidersAbove();
    ++generation_;
    if (changed_) changed_();
}

void Layers::Remove(int index) {
    if (index < 0 || index >= Count()) vb::raise(vb::err::SubscriptOutOfRange);
    layers_.erase(layers_.begin() + index);
    ++generation_;
    if (changed_) changed_();
}

void Layers::Clear() {
    if (layers_.empty()) return;
    layers_.clear();
    ++generation_;
    if (changed_) changed_();
}

LayerPtr Layers::Item(int index) const {
    if (index < 0 || index >= Count()) vb::raise(vb::err::SubscriptOutOfRange);
    return layers_[index];
}

LayerPtr Layers::Item(const QString& name) const {
    const int i = indexOf(name);
    if (i < 0) vb::raise(vb::err::SubscriptOutOfRange);
    return layers_[i];
}

int Layers::indexOf(const Layer* layer) const {
    for (int i = 0; i < Count(); ++i)
        if (layers_[i].get() == layer) return i;
    return -1;
}

int Layers::baseOf(const Layer& rider) const {
    // A RidesOn of 0 means no base, which is why serials start at 1.
    if (rider.RidesOn() == 0) return -1;
    for (int i = 0; i < Count(); ++i)
        if (layers_[i]->Serial() == rider.RidesOn()) return i;
    return -1;
}

void Layers::keepRidersAbove() {
    for (int r = 0; r < Count(); ++r) {
        const int base = baseOf(*layers_[r]);
        if (base < 0 || base > r) continue;
        // Below its base: it goes directly above it; the layers between move down one place.
        LayerPtr l = layers_[r];
        layers_.erase(layers_.begin() + r);
        // The base lies above r, so erasing at r leaves its index unchanged; later positions were
        // already checked.
        layers_.insert(layers_.begin() + base, std::move(l));
    }
}

int Layers::indexOf(const QString& name, Qt::CaseSensitivity cs) const {
    for (int i = 0; i < Count(); ++i)
        if (layers_[i]->Name().compare(name, cs) == 0) return i;
    return -1;
}

}  // namespace gis
