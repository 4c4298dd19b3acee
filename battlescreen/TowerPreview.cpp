/*
 * Publishes a tower's name, level and radius as macros and then loads the preview's description,
 * which can refer to them. After that, each show, hide or destroy method only runs the event of
 * that name.
 */
#include "battlescreen/TowerPreview.h"

#include "battle/units/Unit.h"
#include "battlescreen/LoadLevelScene.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlMacros.h"

namespace cocos2d {

TowerPreview::~TowerPreview() = default;

IntrusivePtr<TowerPreview> TowerPreview::create(const std::string& towerName, float radius) {
    return make<TowerPreview>(towerName, radius);
}

bool TowerPreview::init(const std::string& towerName, float radius) {
    if (!Node::init()) return false;
    // With no current loading scene this step is skipped and the preview is still built.
    if (LoadLevelScene* loading = LoadLevelScene::current()) loading->loadUnitTextures(towerName);
    if (radius == 0) radius = Unit::builtRadius(towerName);
    // The card collection keeps "<tower>_lvl" up to date; without it the name shows as it is.
    const std::string levelMacro = towerName + "_lvl";
    const auto& macros = xmlLoader::macroses();
    const auto level = macros.find(levelMacro);
    xmlLoader::setMacro("tower_name", towerName);
    // For "tower_gun" this is the value of the macro "tower_gun_lvl", or that very text when no
    // such macro is set.
    xmlLoader::setMacro("tower_level", level != macros.end() ? level->second : levelMacro);
    xmlLoader::setMacro("radius", toStr<float>(radius));
    NodeExt::load("ini/gamescene/towerpreview.xml");
    return true;
}

void TowerPreview::showRadius() { runEvent("show_radius"); }

void TowerPreview::showTower() { runEvent("show_tower"); }

void TowerPreview::hideRadius() { runEvent("hide_radius"); }

void TowerPreview::hideTower() { runEvent("hide_tower"); }

void TowerPreview::destroy() { runEvent("destroy"); }

} // namespace cocos2d
