#include "cocostudio/CSLoader.h"

#include "2d/Node.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Macros.h"
#include "cocostudio/ActionTimeline/ActionTimeline.h"
#include "cocostudio/SceneBuilder.h"
#include "ui/UIHelper.h"

namespace cocos2d {

namespace {

const char* const kDataName = "<data>";

bool readScene(const std::string& filename, std::string* text) {
    FileUtils* files = FileUtils::getInstance();
    if (filename.empty() || !files->isFileExist(filename)) {
        log("CSLoader: %s: no such file", filename.c_str());
        return false;
    }
    *text = files->getStringFromFile(filename);
    return true;
}

std::string textOf(const Data& data) {
    if (data.isNull()) return std::string();
    return std::string(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
}

} // namespace

CSLoader* CSLoader::getInstance() {
    // Never destroyed, like the other engine singletons.
    static CSLoader* instance = new CSLoader();
    return instance;
}

Node* CSLoader::createNode(const std::string& filename) {
    std::string text;
    if (!readScene(filename, &text)) return nullptr;
    cocostudio::SceneBuilder builder(filename, text);
    return builder.buildNodeTree();
}

Node* CSLoader::createNode(const Data& data) {
    cocostudio::SceneBuilder builder(kDataName, textOf(data));
    return builder.buildNodeTree();
}

Node* CSLoader::createNodeWithVisibleSize(const std::string& filename) {
    Node* node = createNode(filename);
    if (!node) return nullptr;
    node->setContentSize(Director::getInstance()->getVisibleSize());
    ui::Helper::doLayout(node);
    return node;
}

cocostudio::timeline::ActionTimeline* CSLoader::createTimeline(const std::string& filename) {
    std::string text;
    if (!readScene(filename, &text)) return nullptr;
    cocostudio::SceneBuilder builder(filename, text);
    return builder.buildTimeline();
}

cocostudio::timeline::ActionTimeline* CSLoader::createTimeline(const Data& data, const std::string& filename) {
    cocostudio::SceneBuilder builder(filename.empty() ? kDataName : filename, textOf(data));
    return builder.buildTimeline();
}

void CSLoader::registReaderObject(const std::string& className, ObjectFactory::Instance ins) {
    ObjectFactory::getInstance()->registerType(ObjectFactory::TInfo(className, ins));
}

} // namespace cocos2d
