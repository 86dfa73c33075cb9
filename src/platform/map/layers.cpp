#include "platform/map/layers.h"

#include "platform/vb/error.h"

namespace gis {

void Layers::Add(LayerPtr layer) {
    if (!layer) vb::raise(vb::err::ObjectRequired);
    const bool wasEmpty = layers_.empty();
    layers_.insert(layers_.begin(), std::move(layer));
    ++generation_;
    if (wasEmpty && addedToEmpty_) addedToEmpty_(*layers_.front());
    if (changed_) changed_();
}

void Layers::MoveTo(int from, int to) {
    if (from < 0 || from >= Count() || to < 0) vb::raise(vb::err::SubscriptOutOfRange);
    if (to >= Count()) to = Count() - 1;
    if (from == to) return;
    LayerPtr l = layers_[from];
    layers_.erase(layers_.begin() + from);
    layers_.insert(layers_.begin() + to, std::move(l));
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

int Layers::indexOf(const QString& name, Qt::CaseSensitivity cs) const {
    for (int i = 0; i < Count(); ++i)
        if (layers_[i]->Name().compare(name, cs) == 0) return i;
    return -1;
}

}  // namespace gis
