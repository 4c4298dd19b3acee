// The world map's layout reader: any bytes in "ini/map/maplayer.xml" must read into locations (or
// none) without harm, and the dotted paths drawn between what was read must end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <pugixml.hpp>

#include "frontend/MapLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    pugi::xml_document doc;
    pugi::xml_node root;
    if (doc.load_buffer(data, size)) root = doc.first_child();
    std::vector<MapLayer::Location> locations;
    std::vector<MapLayer::Location> survival;
    MapLayer::readLocations(root, locations, survival);
    for (size_t i = 1; i < locations.size() && i < 64; ++i) {
        const MapLayer::Location& from = locations[i - 1];
        (void)MapLayer::buildPathDots(from.pos, from.controlA, from.controlB, locations[i].pos);
    }
    return 0;
}
