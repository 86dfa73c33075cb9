#pragma once
// The tools of the map toolbar: the view's tool mode that each of its tool buttons chooses.
#include <cstdint>

namespace mapview {

// Buttons 0 to 3 select by rectangle, line, polygon and point (modes 140 to 143); 4 to 6 zoom box
// in, zoom box out and pan (1 to 3). The other buttons are commands and choose no tool: 0.
constexpr int16_t toolModeOf(int16_t button) {
    if (button >= 0 && button <= 3) return static_cast<int16_t>(140 + button);
    if (button >= 4 && button <= 6) return static_cast<int16_t>(button - 3);
    return 0;
}

// The picture of the pointer of the zoom box in, zoom out and pan tools (modes 1 to 3), in the
// program folder; none for the other tools, whose pointer is the arrow.
constexpr const char* toolCursor(int16_t mode) {
    switch (mode) {
    case 1: return "cur/ZOOMIN.cur";
    case 2: return "cur/ZOOMOUT.cur";
    case 3: return "cur/HANDS.cur";
    default: return nullptr;
    }
}

}  // namespace mapview
