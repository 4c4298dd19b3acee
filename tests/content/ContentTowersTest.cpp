// Every bundled tower at every card level: the placing circle and the upgrade texts tell the
// range the built tower has.
#include <cctype>
#include <cstdlib>

#include "battle/units/Unit.h"
#include "battle/units/UnitFiles.h"
#include "battle/units/UnitUpgrader.h"
#include "battlescreen/TowerPreview.h"
#include "cards/CardsController.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlMacros.h"
#include "tests/content/ContentCheck.h"

using namespace cocos2d;

namespace contentcheck {
namespace {

class ContentTowers : public ContentTest {};

// The numbers that follow "Range " in the text (a "+" before one makes it a gain, not a range).
std::vector<int> rangesIn(const std::string& text) {
    std::vector<int> ranges;
    for (size_t at = text.find("Range "); at != std::string::npos; at = text.find("Range ", at + 1)) {
        const size_t digits = at + 6;
        if (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
            ranges.push_back(std::atoi(text.c_str() + digits));
    }
    return ranges;
}

TEST_F(ContentTowers, ThePlacingCircleAndTheTextsTellTheBuiltTowersRange) {
    CardsController& cards = CardsController::shared();
    const CardsMap towers = cards.getCardsByType(kCardTower);
    ASSERT_GE(towers.size(), 3u);
    for (const auto& entry : towers) {
        const std::string name = entry.first;
        const UnitUpgradeInfo* info = UnitUpgrader::shared().getInfo(name);
        ASSERT_TRUE(info) << name;
        const int levels = std::max<int>(1, static_cast<int>(info->cardLevels.size()));
        for (int level = 1; level <= levels; ++level) {
            // The player's highest copy of the card is now of this level.
            cards.addCard(name, level);
            IntrusivePtr<Unit> tower = loadUnit(name);
            ASSERT_TRUE(tower) << name;
            const float built = tower->getRadius();
            const std::string where = name + " at card level " + toStr(level);
            EXPECT_GT(built, 0) << where;
            EXPECT_FLOAT_EQ(Unit::builtRadius(name), built) << where;
            // The circle shown while the card is dragged over a place.
            IntrusivePtr<TowerPreview> preview = TowerPreview::create(name, 0);
            ASSERT_TRUE(preview) << where;
            EXPECT_EQ(xmlLoader::macroses()["radius"], toStr<float>(built)) << where;
            // The texts of the upgrade branches: a range they name is the built one.
            for (const UpgradeBranch& branch : tower->getUpgradeBranches()) {
                for (const auto& values : branch.levels) {
                    auto desc = values.find("desc");
                    if (desc == values.end()) continue;
                    EXPECT_EQ(desc->second.find('@'), std::string::npos) << where << ": " << desc->second;
                    for (int range : rangesIn(desc->second))
                        EXPECT_EQ(range, static_cast<int>(built)) << where << ": " << desc->second;
                }
            }
        }
    }
}

} // namespace
} // namespace contentcheck
