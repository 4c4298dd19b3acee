/*
 * Fills a panel with a level's numbers and places one tile per creep kind in centred rows. init
 * stores the scene before it loads the layout, because onLoaded reads the scene to write the
 * labels and passes the board's creep counts on to layoutCreepTiles. The tutorial hears of the
 * opening through an action and of the closing from the destructor, so the closing is reported
 * however the layer goes away.
 */
#include "battlescreen/LevelSummaryLayer.h"

#include "2d/ActionInstant.h"
#include "2d/Label.h"
#include "base/FileUtils.h"
#include "battle/GameBoard.h"
#include "battle/units/UnitFiles.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "profile/ScoreCounter.h"
#include "profile/tutorial/TutorialManager.h"

namespace cocos2d {

const char* const LevelSummaryLayer::kFile = "ini/gamescene/level_summary/layer.xml";
const char* const LevelSummaryLayer::kFolder = "ini/gamescene/level_summary/";
const char* const LevelSummaryLayer::kTileFile = "creep_tile.xml";

LevelSummaryLayer::~LevelSummaryLayer() {
    TutorialManager& tutorials = TutorialManager::shared();
    tutorials.onEvent("scout_closed", 0);
    // The event counts levels from 1: index 0 sends scout_closed_1. A negative index means that
    // init got no scene, and then only the general event is sent.
    if (_levelIndex >= 0) tutorials.onEvent("scout_closed_" + toStr(_levelIndex + 1), 0);
}

bool LevelSummaryLayer::init(GameScene* scene) {
    if (!LayerExt::init()) return false;
    _dispatchBackButton = true;
    _scene = scene;
    // Read now: the scene may be gone before this layer is.
    _levelIndex = scene ? scene->getLevel() : -1;
    NodeExt::load(kFile);
    // Once the layer runs, so the tutorial finds it on screen.
    runAction(CallFunc::create([] { TutorialManager::shared().onEvent("scout_opened", 0); }));
    return true;
}

std::function<void(Ref*)> LevelSummaryLayer::getCallbackByDescription(const std::string& description) {
    // Other descriptions give null here, without asking the base class.
    if (description == "close") return [this](Ref*) { disappearance(); };
    return nullptr;
}

void LevelSummaryLayer::onLoaded() {
    LayerExt::onLoaded();
    // With no layer the labels keep the layout's text. With a layer but no board, the wave count
    // shows 0 and no tiles are placed.
    if (!_scene || _scene->layers.empty() || !_scene->layers.front()) return;
    GameLayer* layer = _scene->layers.front();
    GameBoard* board = layer->getBoard();
    ScoreCounter& scores = ScoreCounter::shared();
    const std::pair<const char*, int> labels[] = {
        {"path_label_health", scores.getScore(kScoreHealth)},
        {"path_label_gears", scores.getScore(kScoreGears)},
        {"path_label_waves", board ? board->getWaveGenerator().getWavesCount() : 0},
        {"path_label_tower_places", static_cast<int>(layer->getTowerPlaces().size())},
    };
    for (const auto& [key, value] : labels) {
        const std::string path = _params.get(key, "");
        // Each key is a layout parameter holding the path of a label; a layout that leaves one out
        // simply does not show that number.
        if (path.empty()) continue;
        if (auto* label = getNodeByPath<Label>(this, path)) label->setString(toStr(value));
    }
    if (board) layoutCreepTiles(board->getWaveGenerator().countCreeps());
}

void LevelSummaryLayer::layoutCreepTiles(const std::map<std::string, int>& creeps) {
    const int kinds = static_cast<int>(creeps.size());
    if (kinds == 0) return;
    int lines = strTo<int>(_params.get("creeps_lines", ""));
    if (lines <= 0) {
        // The layout needs a row to put the tiles in.
        logMessage("level summary: creeps_lines [%s] is not a positive count; one row is used",
                   _params.get("creeps_lines", "").c_str());
        lines = 1;
    }
    const Vec2 centre = strTo<Point>(_params.get("creeps_pos", ""));
    // The remainder goes to the first rows, one tile each: 7 kinds in 3 lines give base 2 and
    // remainder 1, so the rows hold 3, 2 and 2 tiles.
    const int base = kinds / lines;
    const int rem = kinds % lines;
    int row = 0;
    int column = 0;
    for (const auto& [name, count] : creeps) {
        const int rowSize = base + (row < rem ? 1 : 0);
        IntrusivePtr<Node> tile = makeCreepTile(name, count);
        if (tile) {
            const Size size = tile->getContentSize();
            // Offsets are counted from the middle of the row: three tiles stand at -1, 0 and 1
            // widths, two at -0.5 and 0.5. The minus sign in y puts row 0 on top, so with 3 lines
            // it lies one height above the centre.
            const float x = (column - (rowSize - 1) / 2.0f) * size.width;
            const float y = -(row - (lines - 1) / 2.0f) * size.height;
            tile->setPosition(centre + Vec2(x, y));
            addChild(tile);
        }
        // The column advances even when a tile could not be made, which leaves a gap but keeps the
        // other tiles in their places.
        if (++column >= rowSize) {
            ++row;
            column = 0;
        }
    }
    xmlLoader::removeMacro("creep_name");
}

std::string LevelSummaryLayer::tileFileFor(const std::string& name) {
    // Creep names come from the level files: only plain names become a path.
    if (isPlainUnitName(name)) {
        const std::string own = std::string(kFolder) + name + ".xml";
        if (FileUtils::getInstance()->isFileExist(own)) return own;
    }
    return std::string(kFolder) + kTileFile;
}

IntrusivePtr<Node> LevelSummaryLayer::makeCreepTile(const std::string& name, int count) {
    // Both macros must be set before the node is loaded, as its file may use them. The name is set
    // as a literal, so nothing in it is read as a macro.
    xmlLoader::setMacroLiteral("creep_name", name);
    xmlLoader::setMacro("creep_count", toStr(count));
    return xmlLoader::loadNode(tileFileFor(name));
}

void LevelSummaryLayer::visit(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    visitMaybeBlurred(renderer, transform, flags);
}

} // namespace cocos2d
