#pragma once
// Mix-in of the game's nodes built from Studio (".csb") files: the loaders tell it the file it
// was built from, and it reads the free-text property the Studio editor stored on the node.
#include <string>

#include "cocostudio/WidgetCallBackHandlerProtocol.h"

namespace cocos2d {

class NodeCsb : public cocostudio::WidgetCallBackHandlerProtocol {
public:
    ~NodeCsb() override = default;

    // Called right after the node was built from the file; derived nodes finish their set-up here.
    virtual void onCsbLoaded(const std::string& path);

    // The text of the node's "ComExtensionData" component; empty when this is no node or the
    // node has none.
    std::string getCustomProperty();
};

} // namespace cocos2d
