#include "battle/LevelParams.h"

#include <string>

#include <pugixml.hpp>

#include "app/ScoreCounter.h"
#include "app/UserData.h"
#include "battle/BattleXml.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/services/Config.h"

namespace cocos2d {

void LevelParams::onCreate() { load(); }

void LevelParams::load() {
    _pays.clear();
    _rewards.clear();
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, "ini/maps/levels.xml");
    const std::pair<int, pugi::xml_node> modes[] = {{1, root}, {3, root.child("survival")}};
    for (const auto& mode : modes) {
        std::vector<LevelPay>& pays = _pays[mode.first];
        std::vector<std::vector<IntrusivePtr<Reward>>>& rewards = _rewards[mode.first];
        for (int n = 1;; ++n) {
            pugi::xml_node level = mode.second.child(("level_" + toStr(n)).c_str());
            if (!level) break;
            pugi::xml_node pay = level.child("pay");
            const std::string score = pay.attribute("score").as_string();
            LevelPay entry;
            entry.scoreType = score == "fuel" ? kScoreFuel : score == "gold" ? kScoreGold : 0;
            entry.amount = battlexml::getInt(pay, "value");
            pays.push_back(entry);
            std::vector<IntrusivePtr<Reward>> list;
            for (pugi::xml_node item : level.child("reward").children()) list.push_back(createReward(item));
            rewards.push_back(std::move(list));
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

int LevelParams::getLevelCount(int mode) const {
    auto it = _pays.find(mode);
    return it == _pays.end() ? 0 : static_cast<int>(it->second.size());
}

std::vector<IntrusivePtr<Reward>> LevelParams::getLevelRewards(int level, int mode, bool withoutObtained) const {
    auto it = _rewards.find(mode == 2 ? 1 : mode);
    if (it == _rewards.end() || level < 0 || static_cast<size_t>(level) >= it->second.size()) return {};
    std::vector<IntrusivePtr<Reward>> list = it->second[static_cast<size_t>(level)];
    if (withoutObtained) {
        UserData& user = UserData::shared();
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string key = "levelreward_obtained" + toStr(level) + "_" + toStr(mode) + "_" + toStr(static_cast<int>(i));
            if (user.getBool(key, false)) list[i].reset();
        }
    }
    return list;
}

} // namespace cocos2d
