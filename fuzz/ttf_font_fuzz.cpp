// The headless font loader: any bytes as a TrueType file must give metrics (or none, and then
// the fixed ones) without harm, measured by labels of a few sizes and scripts, wrapped and not.
#include <cstddef>
#include <cstdint>
#include <string>

#include "2d/Label.h"
#include "fuzz/support/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    platform::test::HarnessOptions options;
    options.fixedMetrics = false;
    fuzz::FuzzEngine engine(options);
    const std::string name = "fonts/font.ttf";
    engine.addResource(name, std::string(reinterpret_cast<const char*>(data), size));
    for (float fontSize : {1.0f, 24.0f, 300.0f}) {
        Label* label = Label::createWithTTF("Wave 1 gy \xe6\xb3\xa2 \xd0\x96", name, fontSize);
        if (!label) continue;
        (void)label->getContentSize();
        label->setMaxLineWidth(40);
        label->setString("one two three\nfour \xe2\x80\x94 five");
        (void)label->getContentSize();
    }
    return 0;
}
