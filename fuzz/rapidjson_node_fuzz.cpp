// JSON documents through RapidJsonNode: load, every getter on every member, handles by key, index
// and position, writing back and reading the written text again.
#include <cstddef>
#include <cstdint>

#include "framework/services/RapidJsonNode.h"
#include "fuzz/support/FuzzEngine.h"

namespace {

void readAll(const cocos2d::RapidJsonNode& node, int depth) {
    (void)node.isNull();
    (void)node.isObject();
    (void)node.isArray();
    const rapidjson::Value* value = node.getValue();
    if (!value || depth > 32) return;
    if (value->IsObject()) {
        for (auto it = value->MemberBegin(); it != value->MemberEnd(); ++it) {
            const std::string key(it->name.GetString(), it->name.GetStringLength());
            (void)node.getString(key);
            (void)node.getInt(key);
            (void)node.getUnsigned(key);
            (void)node.getInt64(key);
            (void)node.getUint64(key);
            (void)node.getFloat(key);
            (void)node.getDouble(key);
            (void)node.hasMember(key);
            readAll(node.node(key), depth + 1);
        }
    }
    // Each value once: by key above, by index here; by position only looked at.
    const int size = node.size();
    for (int i = 0; i < size && i < 64; ++i) {
        if (value->IsArray()) readAll(node.node(i), depth + 1);
        (void)node.at(i).isEmpty();
    }
    (void)node.at(size);
    (void)node.node(-1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzEngine engine;
    engine.addResource("bot.json", std::string(reinterpret_cast<const char*>(data), size));
    cocos2d::RapidJsonNode root;
    root.load("bot.json");
    readAll(root, 0);
    const std::string written = root.toString();
    cocos2d::RapidJsonNode again;
    if (!written.empty() && !again.parse(written)) __builtin_trap();   // what we write we can read
    // Adding to what was read, as the game does with its documents.
    root.objectNode("added").set(1);
    root.arrayNode("list").pushBack().objectNode("x").set(std::string("y"));
    (void)root.toString();
    return 0;
}
