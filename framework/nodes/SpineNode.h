#pragma once
// A skeletal animation described in XML ("spine"): properties named "spine..." are collected
// until both the skeleton and the atlas file are known, then applied; the animation keeps close
// to real time whatever the game speed.
#include <deque>
#include <string>
#include <utility>

#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"
#include "spine/spine-cocos2dx.h"

namespace cocos2d {

class SpineNode : public spine::SkeletonAnimation, public NodeExt {
public:
    SpineNode() = default;
    ~SpineNode() override;
    static IntrusivePtr<SpineNode> create();
    // Nothing to do: the skeleton comes with its properties.
    bool init() override;
    void update(float dt) override;

    using NodeExt::setProperty;
    bool setProperty(const std::string& name, const std::string& value) override;

    bool isLoaded() const { return _loaded; }
    const std::string& getSkeletonFile() const { return _skeletonFile; }
    const std::string& getAtlasFile() const { return _atlasFile; }

private:
    void tryLoad();
    bool applyLoaded(const std::string& key, const std::string& value);

    std::string _skeletonFile;
    std::string _atlasFile;
    std::deque<std::pair<std::string, std::string>> _pending;
    bool _loaded = false;
};

} // namespace cocos2d
