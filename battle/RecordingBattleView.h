#pragma once
// The battle's view for headless runs: shows nothing and keeps one line per request, in order,
// so a run can be compared with another.
#include <string>
#include <vector>

#include "battle/BattleView.h"

namespace cocos2d {

class RecordingBattleView : public BattleView {
public:
    void onLevelStarted() override;
    void onUnitCreated(Unit* unit) override;
    void onUnitDied(Unit* unit) override;
    void onUnitRevived(Unit* unit) override;
    void onWaveStarted(int wave) override;
    void onWaveFinished() override;
    void panCameraTo(const Vec2& point) override;
    void addShootEffects(Unit* shooter, Unit* target, const std::string& description) override;
    void addUnitNode(Node* node, int zOrder) override;
    void removeUnitNode(Node* node) override;
    int playSound(const std::string& file, bool loop) override;
    void stopSound(int id) override;

    const std::vector<std::string>& lines() const { return _lines; }
    void clear() { _lines.clear(); }
    bool contains(const std::string& line) const;

private:
    std::vector<std::string> _lines;
    int _nextSoundId = 0;
};

} // namespace cocos2d
