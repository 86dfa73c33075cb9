#pragma once
// Symbols of libVelmGeo that other programs may use; everything else stays inside the library.
#define VELMGEO_API __attribute__((visibility("default")))
