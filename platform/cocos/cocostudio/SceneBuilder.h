#pragma once
// Inside of the scene loader: turns one parsed scene file into nodes and a timeline. Only the
// loader and NodeReader include this.
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "cocostudio/NodeReaderProtocol.h"

namespace cocos2d {
class Node;
namespace ui {
class Widget;
}
}

namespace cocostudio {
class SceneBuilder;
class WidgetCallBackHandlerProtocol;
namespace timeline {
class ActionTimeline;
}
} // namespace cocostudio

namespace flatbuffers {

// What the opaque options pointer of the readers really is: the element being built and the
// builder that reads it.
class Table {
public:
    Table(cocostudio::SceneBuilder* sceneBuilder, pugi::xml_node sceneElement)
        : builder(sceneBuilder), element(sceneElement) {}
    cocostudio::SceneBuilder* builder;
    pugi::xml_node element;
};

} // namespace flatbuffers

namespace cocostudio {

class SceneBuilder {
public:
    // `fileName` names the file in log lines; `text` is its content.
    SceneBuilder(const std::string& fileName, const std::string& text);
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    // The node tree of the file (autoreleased); null only when there is no root to make.
    cocos2d::Node* buildNodeTree();
    // The file's timeline (autoreleased), empty when it has none.
    timeline::ActionTimeline* buildTimeline();

    // Everything an element says about its node: class attributes, common attributes, <Custom>
    // and <Layout>. NodeReader::setPropsWithFlatBuffers ends here.
    void applyProperties(cocos2d::Node* node, pugi::xml_node element);

    void warn(pugi::xml_node element, const char* format, ...) __attribute__((format(printf, 3, 4)));

private:
    enum class Kind { Node, Layer, Sprite, ImageView, Text, Button, Panel, Unknown };

    bool parse();
    pugi::xml_node sceneChild(const char* name);
    cocos2d::Node* buildNode(pugi::xml_node element);
    cocos2d::Node* createPlain(Kind kind);
    static Kind kindOf(const std::string& className);
    void checkAttributes(pugi::xml_node element, Kind kind);
    void checkAttributes(pugi::xml_node element, const std::vector<const char*>& allowed);

    void applyCommon(cocos2d::Node* node, pugi::xml_node element);
    void applySprite(cocos2d::Node* node, pugi::xml_node element);
    void applyImageView(cocos2d::Node* node, pugi::xml_node element);
    void applyText(cocos2d::Node* node, pugi::xml_node element);
    void applyButton(cocos2d::Node* node, pugi::xml_node element);
    void applyPanel(cocos2d::Node* node, pugi::xml_node element);
    void applyWidget(cocos2d::ui::Widget* widget, pugi::xml_node element);
    void applyCustom(cocos2d::Node* node, pugi::xml_node element);
    void applyLayout(cocos2d::Node* node, pugi::xml_node element);
    void bindCallback(cocos2d::ui::Widget* widget, pugi::xml_node element);

    // Loads the element's atlas when it names one; true when image attributes are frame names.
    bool prepareAtlas(pugi::xml_node element);
    // Whether a picture can be had; logs the element when not.
    bool pictureExists(pugi::xml_node element, const char* attribute, const std::string& name, bool isFrame);
    std::string localized(pugi::xml_node element, const std::string& text);

    // Attribute readers: false (and a log line) when present but malformed.
    bool readFloat(pugi::xml_node element, const char* name, float* out);
    bool readInt(pugi::xml_node element, const char* name, int* out);
    bool readBool(pugi::xml_node element, const char* name, bool* out);
    bool readPair(pugi::xml_node element, const char* name, float* a, float* b);
    // A frame number of the timeline: also false (and a log line) outside 0..kMaxFrame.
    bool readFrame(pugi::xml_node element, const char* name, int* out);

    void parseTrack(timeline::ActionTimeline* timeline, pugi::xml_node element);

    int lineOf(pugi::xml_node element) const;

    int _depth = 0;   // of the node being built below the root
    std::string _fileName;
    std::string _text;
    pugi::xml_document _document;
    bool _parsed = false;
    bool _usable = false;
    std::vector<WidgetCallBackHandlerProtocol*> _handlers;
};

} // namespace cocostudio
