// The cutscene description reader: any bytes in a cutscene XML file must read into groups of
// lines (or none) without harm.
#include <cstddef>
#include <cstdint>

#include <pugixml.hpp>

#include "frontend/Cutscene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    pugi::xml_document doc;
    pugi::xml_node root;
    if (doc.load_buffer(data, size)) root = doc.first_child();
    IntrusivePtr<Cutscene> scene = makeIntrusive<Cutscene>();
    scene->loadDialogs(root);
    size_t lines = 0;
    for (const auto& group : scene->getGroups()) lines += group.size();
    (void)lines;
    return 0;
}
