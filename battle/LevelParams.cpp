/*
 * Reads the level table once into per-mode lists and serves prices, rewards, level facts and
 * multiplayer bets from it. Loading fills only modes 1 and 3, and the lists of one mode run in
 * step, so a zero-based level number indexes prices, rewards and infos alike. Paying and granting
 * rewards look up these lists, then change the score counter or the user profile. The profile also
 * holds the marks of rewards already obtained, which decide what a later win outside survival
 * still gives.
 */
#include "battle/LevelParams.h"

#include <pugixml.hpp>

#include "battle/BattleXml.h"
#include "battle/GameBoard.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/services/Config.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"

namespace cocos2d {

namespace {

// Used for bets only. An unknown word gives 0 without a log line, and the bet is still listed.
int scoreTypeOf(const std::string& word) {
    if (word == "fuel") return kScoreFuel;
    if (word == "gold") return kScoreGold;
    if (word == "ticket") return kScoreTickets;
    return 0;
}

LevelParams::LevelInfo readLevelInfo(int level, int mode) {
    LevelParams::LevelInfo info;
    const std::string path = GameBoard::getLevelFileName(level, mode);
    // A path with no file name is not opened. The caller stores the default info all the same,
    // which keeps the level indices in step.
    if (path.empty() || path.back() == '/') return info;
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, path);
    if (!root) return info;
    const bool survival = mode == 3;
    pugi::xml_node waves = root.child(survival ? "waves_survival" : "waves");
    pugi::xml_node params = root.child(survival ? "survival" : "normal");
    // Level files without a section for the mode hold these attributes on the root itself. The
    // waves have no such fallback.
    if (!params) params = root;
    // Only elements count as waves, so XML comments or text between them do not raise the number.
    for (pugi::xml_node wave = waves.first_child(); wave; wave = wave.next_sibling())
        if (wave.type() == pugi::node_element) ++info.wavesCount;
    info.healths = battlexml::getInt(params, "healths");
    info.startScore = battlexml::getInt(params, "startscore");
    return info;
}

} // namespace

void LevelParams::onCreate() {
    _rewardEveryWaves = 5;
    load();
}

void LevelParams::load() {
    _pays.clear();
    _rewards.clear();
    _levelInfos.clear();
    _bets.clear();
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, "ini/maps/levels.xml");
    pugi::xml_node survival = root.child("survival");
    const std::pair<int, pugi::xml_node> modes[] = {{1, root}, {3, survival}};
    for (const auto& mode : modes) {
        // Taken before the null check below, so both modes get an entry, an empty one if the
        // survival section is absent.
        std::vector<LevelPay>& pays = _pays[mode.first];
        std::vector<RewardList>& rewards = _rewards[mode.first];
        std::vector<LevelInfo>& infos = _levelInfos[mode.first];
        if (!mode.second) continue;
        // Elements are numbered from 1 and the lists from 0: level_1 lands at index 0. The first
        // missing number ends the loop, so with level_1, level_2 and level_4 only two levels load.
        for (int n = 1;; ++n) {
            pugi::xml_node level = mode.second.child(("level_" + toStr(n)).c_str());
            if (!level) break;
            infos.push_back(readLevelInfo(n - 1, mode.first));
            pugi::xml_node pay = level.child("pay");
            const std::string score = pay.attribute("score").as_string();
            LevelPay entry;
            entry.scoreType = score == "fuel" ? kScoreFuel : kScoreGold;
            // Any other word would name the battle's gears: the price is in gold, the currency
            // that also pays when fuel is short.
            if (score != "fuel" && score != "gold" && pay)
                logMessage("levels: level %d pays in unknown [%s], gold is used", n, score.c_str());
            entry.amount = battlexml::getInt(pay, "value");
            pays.push_back(entry);
            RewardList list;
            for (pugi::xml_node item = level.child("reward").first_child(); item; item = item.next_sibling()) {
                if (item.type() != pugi::node_element) continue;
                // A place per element: an unknown type leaves its place empty.
                list.push_back(createReward(item));
            }
            rewards.push_back(list);
        }
    }
    // Without the attribute the earlier value stays. It must end up above zero, because
    // obtainLevelRewards() divides by it.
    if (survival.attribute("rewardeverywaves")) {
        _rewardEveryWaves = battlexml::getInt(survival, "rewardeverywaves");
        if (_rewardEveryWaves <= 0) {
            logMessage("levels: rewardeverywaves %d is no count of waves, 5 is used", _rewardEveryWaves);
            _rewardEveryWaves = 5;
        }
    }
    for (pugi::xml_node bet = root.child("multiplayer_bets").first_child(); bet; bet = bet.next_sibling()) {
        if (bet.type() != pugi::node_element) continue;
        Bet entry;
        entry.scoreType = scoreTypeOf(bet.attribute("type").as_string());
        entry.cost = battlexml::getInt(bet, "cost");
        entry.reward = battlexml::getInt(bet, "reward");
        _bets.push_back(entry);
    }
}

LevelParams::LevelPay LevelParams::getLevelPay(int level, int mode) const {
    // With fuel switched off the loaded prices are ignored, and the answer is the same default as
    // for an unknown level or mode.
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
    // The amount carries over unchanged to gold: a price of 5 fuel with 3 fuel in hand becomes 5
    // gold. Nothing is split between the two currencies.
    if (scores.getScore(pay.scoreType) < pay.amount) pay.scoreType = kScoreGold;
    // The world map checks the price before launching; a balance never goes below 0 here.
    if (scores.getScore(pay.scoreType) < pay.amount) {
        logMessage("level %d mode %d: price %d not covered, nothing charged", level, mode, pay.amount);
        return;
    }
    scores.spendScore(pay.scoreType, pay.amount, true, "level_pay");
}

// Level 2, mode 1, index 0 gives "levelreward_obtained2_1_0". These keys live in the profile, and
// the index is the reward's place in the XML: changing the format or reordering the rewards
// detaches the marks already stored.
std::string LevelParams::obtainedKey(int level, int mode, size_t index) {
    return "levelreward_obtained" + toStr(level) + "_" + toStr(mode) + "_" + toStr(static_cast<int>(index));
}

LevelParams::RewardList LevelParams::getLevelRewards(int level, int mode, bool onlyNotObtained) const {
    auto it = _rewards.find(mode);
    // Hard mode and the duel have no rewards of their own.
    if (it == _rewards.end() || level < 0 || static_cast<size_t>(level) >= it->second.size()) return RewardList();
    // A copy, so emptying places below leaves the loaded table whole. Obtained rewards are emptied
    // rather than erased, because the index is part of the key and is compared with the limit.
    RewardList list = it->second[static_cast<size_t>(level)];
    if (!onlyNotObtained) return list;
    const UserData& user = UserData::shared();
    for (size_t i = 0; i < list.size(); ++i)
        if (user.getBool(obtainedKey(level, mode, i), false)) list[i].reset();
    return list;
}

LevelParams::RewardList LevelParams::obtainLevelRewards(int level, int count, int mode) {
    const bool survival = mode == 3;
    // Survival asks for the full list and so grants its rewards again on every run; other modes
    // skip those already marked.
    RewardList list = getLevelRewards(level, mode, !survival);
    // With a reward every 5 waves, 12 waves give 12 / 5 = 2, so places 0 and 1 are granted. In
    // other modes the count is used as it is.
    const int limit = survival ? count / _rewardEveryWaves : count;
    UserData& user = UserData::shared();
    // A new card's mark writes the file: the rewards and their "obtained" flags go in one write,
    // or a program end between them would give the rewards again at the next win.
    UserData::WriteBatch oneWrite;
    for (size_t i = 0; i < list.size(); ++i) {
        // An empty place still uses up its index: 3 stars after an earlier win with 1 star grant
        // places 1 and 2 only.
        if (!list[i]) continue;
        if (static_cast<int>(i) < limit) {
            list[i]->randomize();
            list[i]->apply();
            user.setBool(obtainedKey(level, mode, i), true);
        } else {
            // Rewards not reached become empty places, so the non-empty entries of the returned
            // list are exactly those granted now.
            list[i].reset();
        }
    }
    user.save();
    return list;
}

// Gives the count that obtainLevelRewards() expects for the same mode.
int LevelParams::rewardCount(const FinishLevelParams& result, int mode) {
    return mode == 3 ? result.wavesDone : result.stars;
}

int LevelParams::getLevelCount(int mode) const {
    auto it = _levelInfos.find(mode);
    return it == _levelInfos.end() ? 0 : static_cast<int>(it->second.size());
}

} // namespace cocos2d
