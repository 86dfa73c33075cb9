#pragma once
// VELMM1: the core module's shared state, read and written by every window.
struct VELMM1 {
};
