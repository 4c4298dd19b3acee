#include "frontend/TitleLayer.h"

#include "base/Director.h"
#include "framework/widgets/SmartScene.h"
#include "ui/UIHelper.h"

namespace cocos2d {

IntrusivePtr<TitleLayer> TitleLayer::create() {
    return make<TitleLayer>();
}

IntrusivePtr<Scene> TitleLayer::scene() {
    IntrusivePtr<TitleLayer> layer = create();
    if (!layer) return IntrusivePtr<Scene>();
    layer->setContentSize(Director::getInstance()->getVisibleSize());
    ui::Helper::doLayout(layer);
    IntrusivePtr<SmartScene> scene = SmartScene::create(layer);
    if (!scene) return IntrusivePtr<Scene>();
    scene->setName("TitleScene");
    return scene;
}

} // namespace cocos2d
