// XML property lists as the file utilities read them (dictionaries, arrays, every scalar), with
// every value read back as each type.
#include <cstddef>
#include <cstdint>

#include "base/FileUtils.h"
#include "base/Value.h"
#include "fuzz/support/FuzzEngine.h"

namespace {

// Declared ahead of its body because the map and vector overloads call it for each element, while
// it calls them back for a nested container.
void readAll(const cocos2d::Value& value, int depth);

void readAll(const cocos2d::ValueMap& map, int depth) {
    for (const auto& pair : map) readAll(pair.second, depth + 1);
}

void readAll(const cocos2d::ValueVector& vector, int depth) {
    for (const auto& value : vector) readAll(value, depth + 1);
}

void readAll(const cocos2d::Value& value, int depth) {
    (void)value.asInt();
    (void)value.asFloat();
    (void)value.asDouble();
    (void)value.asBool();
    (void)value.asString();
    // Only the map and vector overloads add to the depth, so the root's elements are at depth 1. A
    // container at depth 65 still gets the scalar reads above, but is not opened, which bounds the
    // recursion.
    if (depth > 64) return;
    if (value.getType() == cocos2d::Value::Type::MAP) readAll(value.asValueMap(), depth);
    if (value.getType() == cocos2d::Value::Type::VECTOR) readAll(value.asValueVector(), depth);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzEngine engine;
    engine.addResource("data.plist", std::string(reinterpret_cast<const char*>(data), size));
    auto* files = cocos2d::FileUtils::getInstance();
    // One input is tried with both kinds of root, dictionary here and array next.
    readAll(files->getValueMapFromFile("data.plist"), 0);
    readAll(files->getValueVectorFromFile("data.plist"), 0);
    return 0;
}
