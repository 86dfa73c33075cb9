#include "platform/map/imagelayer.h"

#include "platform/vb/error.h"

namespace gis {

void ImageLayer::setFile(const QString& path) { vb::raise(vb::err::FileNotFound, path); }

}  // namespace gis
