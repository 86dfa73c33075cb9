#pragma once
// The map's layer list. Position 0 is the top layer, drawn last; Add puts a new layer there.
// Layers are shared objects: the caller that added a layer keeps it and may change it later, and
// the map draws what it then holds.
//
// A layer that rides on another (Layer::RidesOn, a theme's highlight on the theme's layer itself,
// whatever that is named) is never left below it: a rider added while its base is on the map goes
// directly above the base, and an add or a move that would put a base above its rider takes the
// rider along, directly above the base. So a caller that adds or moves a layer finds it by the layer
// (indexOf), not at the place it asked for.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/map/maplayer.h"

namespace gis {

using LayerPtr = std::shared_ptr<gis::Layer>;

class Layers {
public:
    int Count() const { return static_cast<int>(layers_.size()); }
    // What a layer added does to the map's extent. The map shows what the user last asked it to
    // show: a layer that replaces or puts back another (a rewrite, an edit's start or end, a sketch,
    // a theme that its scale range puts back) keeps the extent. The one exception is a layer that
    // the user puts onto an empty map by a command of its own (a theme shown or added): it brings
    // its extent, as the map control does.
    enum ExtentRule { KeepsExtent, BringsExtent };
    // The new layer goes to position 0, the top (a rider: directly above its base when that is on
    // the map). A null layer raises ObjectRequired (424).
    void Add(LayerPtr layer, ExtentRule rule = KeepsExtent);
    // Takes the layer at `from` out and puts it at `to`; a `to` past the end puts it at the
    // bottom. A `from` outside the list or a negative `to` raises SubscriptOutOfRange (9).
    void MoveTo(int from, int to);
    // Raises SubscriptOutOfRange (9) for a position outside the list.
    void Remove(int index);
    void Clear();
    // By position (SubscriptOutOfRange (9) outside the list) or by name: the first layer from the
    // top whose name equals it with exact case (SubscriptOutOfRange (9) when none has it).
    LayerPtr Item(int index) const;
    LayerPtr Item(const QString& name) const;
    // The position of the first layer of that name from the top, -1 when none has it.
    int indexOf(const QString& name, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    // The position of that very layer, -1 when it is not on the map.
    int indexOf(const gis::Layer* layer) const;

    // Changes with every change of the list.
    uint64_t generation() const { return generation_; }
    // Told when a layer that brings its extent is added to an empty list (the map takes its extent
    // then).
    void setAddedToEmptyHandler(std::function<void(const gis::Layer&)> handler) {
        addedToEmpty_ = std::move(handler);
    }

    // Top to bottom.
    const std::vector<LayerPtr>& items() const { return layers_; }
    // Told after every change of the list (the map widget draws a changed list at the next turn
    // of the event loop unless it is refreshed before).
    void setChangedHandler(std::function<void()> handler) { changed_ = std::move(handler); }

    auto begin() const { return layers_.begin(); }
    auto end() const { return layers_.end(); }

private:
    // The position of the layer that the rider rides on, -1 when it rides on none or its base is
    // not on the map.
    int baseOf(const gis::Layer& rider) const;
    // Puts every rider that lies below its base directly above it.
    void keepRidersAbove();

    std::vector<LayerPtr> layers_;
    uint64_t generation_ = 0;
    std::function<void(const gis::Layer&)> addedToEmpty_;
    std::function<void()> changed_;
};

}  // namespace gis
