// Bitmap fonts: the .fnt text measured by a label with real metrics, unwrapped and wrapped.
// Input: "font.fnt" and the label's text, cut at a line "----".
#include <cstddef>
#include <cstdint>

#include "2d/Label.h"
#include "fuzz/support/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    platform::test::HarnessOptions options;
    options.fixedMetrics = false;
    fuzz::FuzzEngine engine(options);
    std::vector<std::string> parts = fuzz::splitInput(data, size, 2);
    engine.addResource("fonts/font.fnt", parts[0]);
    Label* label = Label::createWithBMFont("fonts/font.fnt", parts[1]);
    if (!label) return 0;
    (void)label->getContentSize();
    label->setMaxLineWidth(40);
    (void)label->getContentSize();
    label->setBMFontFilePath("fonts/font.fnt", Vec2::ZERO, 13);
    label->setString(parts[1] + "\n" + parts[1]);
    (void)label->getContentSize();
    return 0;
}
