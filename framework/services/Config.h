#pragma once
// Configuration values by key, as text. Placeholder until the configuration service lands: the
// values are whatever the code put in; nothing is read from "ini/config.xml" yet.
#include <string>

#include "framework/loader/ParamCollection.h"
#include "framework/services/Singlton.h"

namespace cocos2d {

class Config : public ParamCollection, public Singlton<Config> {
public:
    Config() = default;
};

} // namespace cocos2d
