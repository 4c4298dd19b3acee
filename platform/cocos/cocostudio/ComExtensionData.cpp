#include "cocostudio/ComExtensionData.h"

namespace cocostudio {

const std::string ComExtensionData::COMPONENT_NAME = "ComExtensionData";

ComExtensionData* ComExtensionData::create() {
    auto* data = new ComExtensionData();
    if (data->init()) {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

bool ComExtensionData::init() {
    setName(COMPONENT_NAME);
    return true;
}

} // namespace cocostudio
