#include "battle/LevelParams.h"

#include <string>

#include <pugixml.hpp>

#include "app/ScoreCounter.h"
#include "battle/BattleXml.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/services/Config.h"

namespace cocos2d {

void LevelParams::onCreate() { load(); }

void LevelParams::load() {
    _pays.clear();
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, "ini/maps/levels.xml");
    const std::pair<int, pugi::xml_node> modes[] = {{1, root}, {3, root.child("survival")}};
    for (const auto& mode : modes) {
        std::vector<LevelPay>& pays = _pays[mode.first];
        for (int n = 1;; ++n) {
            pugi::xml_node level = mode.second.child(("level_" + toStr(n)).c_str());
            if (!level) break;
            pugi::xml_node pay = level.child("pay");
            const std::string score = pay.attribute("score").as_string();
            LevelPay entry;
            entry.scoreType = score == "fuel" ? kScoreFuel : score == "gold" ? kScoreGold : 0;
            entry.amount = battlexml::getInt(pay, "value");
            pays.push_back(entry);
        }
    }
}

LevelParams::LevelPay LevelParams::getLevelPay(int level, int mode) const {
    if (!Config::shared().getBool("useFuel")) return LevelPay();
    auto it = _pays.find(mode);
    if (it == _pays.end() || level < 0 || static_cast<size_t>(level) >= it->second.size()) return LevelPay();
    return it->second[static_cast<size_t>(level)];
}

void LevelParams::payForLevel(int level, int mode) {
    LevelPay pay = getLevelPay(level, mode);
    // A free level charges nothing (and stores nothing in the profile).
    if (pay.amount <= 0) return;
    ScoreCounter& scores = ScoreCounter::shared();
    if (scores.getScore(pay.scoreType) < pay.amount) pay.scoreType = kScoreGold;
    scores.spendScore(pay.scoreType, pay.amount, true, "level_pay");
}

} // namespace cocos2d
