// The value texts of descriptions: numbers, random ranges, points with screen anchors, sizes,
// rects, colours, blend functions, stretch rules, parameter lines and macros. Each line of the
// input file is read as every kind.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "2d/Node.h"
#include "base/FileUtils.h"
#include "framework/loader/ParamCollection.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlMacros.h"
#include "fuzz/support/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    fuzz::FuzzEngine engine;
    xmlLoader::macroses().clear();
    engine.addResource("values.txt", std::string(reinterpret_cast<const char*>(data), size));
    std::istringstream lines(FileUtils::getInstance()->getStringFromFile("values.txt"));
    Node* node = Node::create();
    node->setContentSize(Size(64, 32));
    std::string line;
    while (std::getline(lines, line)) {
        (void)strTo<int>(line);
        (void)strTo<bool>(line);
        (void)strTo<float>(line);
        (void)strTo<Point>(line);
        (void)strTo<Size>(line);
        (void)strTo<Rect>(line);
        (void)strTo<Color3B>(line);
        (void)strTo<Color4B>(line);
        (void)strTo<BlendFunc>(line);
        (void)toStr(strTo<float>(line));
        (void)toStr(strTo<Point>(line));
        (void)split(line, ',');
        applyStretch(node, parseStretch(line));
        ParamCollection params(line);
        for (const auto& pair : params) xmlLoader::setMacro(pair.first, pair.second);
        (void)xmlLoader::substituteMacroses(line);
    }
    xmlLoader::macroses().clear();
    return 0;
}
