/*
 * Creates the component and names it COMPONENT_NAME in init, the name under which a node's lookup
 * finds it.
 */
#include "cocostudio/ComExtensionData.h"

namespace cocostudio {

const std::string ComExtensionData::COMPONENT_NAME = "ComExtensionData";

ComExtensionData* ComExtensionData::create() {
    auto* data = new ComExtensionData();
    return autoreleasedIf(data, data->init());
}

bool ComExtensionData::init() {
    setName(COMPONENT_NAME);
    return true;
}

} // namespace cocostudio
