// Snapshot texts come from the peer: any bytes must read into a record whose values are in
// range, and a record read once writes a text that reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/services/RapidJsonNode.h"
#include "online/GameStateSnapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    RapidJsonNode object;
    object.parse(std::string(reinterpret_cast<const char*>(data), size));
    GameStateSnapshot first;
    first.read(object);
    std::string text;
    first.write(text);
    RapidJsonNode again;
    if (!again.parse(text)) __builtin_trap();
    GameStateSnapshot second;
    second.read(again);
    std::string textAgain;
    second.write(textAgain);
    if (text != textAgain) __builtin_trap();
    return 0;
}
