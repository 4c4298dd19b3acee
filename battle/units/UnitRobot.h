#pragma once
// The player's robot: a hero drawn from the parts the player fitted in the hangar (the hangar
// cards of the deck), falling back to the stock part of each empty slot, strengthened by each
// fitted card's level values. A level may make its health the player's. Its skills run a
// prepare, aim and fire cycle through two extra states of its machine.
#include <map>
#include <string>
#include <vector>

#include "battle/units/Hero.h"
#include "framework/loader/ParamCollection.h"
#include "framework/services/Observer.h"

namespace cocos2d {

struct RobotPart {
    std::vector<std::string> images;
    std::vector<int> zorders;
    bool stock = false;
    std::string slot;
};

class UnitRobot : public Hero {
public:
    enum {
        kEventPrepareSkill = 200,
        kEventActivateSkill = 201,
        kEventResetSkill = 202,
        kStatePreparingSkill = 200,
        kStateActivationSkill = 201,
    };

    static IntrusivePtr<UnitRobot> create();

    UnitRobot();
    ~UnitRobot() override;

    bool init() override;
    void setHealth(float health) override;
    void setBoard(GameBoard* board) override;
    bool loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) override;

    // Adds the chosen parts' images as children, then runs "on_builded".
    void buildParts();
    // Each fitted hangar card's values at the card's level, through the property setter.
    void applyPartsParams();

    // The battle screen's skill cycle.
    void prepareSkill(const std::string& name);
    void activateSkill(const Vec2& point);
    void resetSkill();
    // Whether the point is within the prepared skill's reach; false (logged) for a skill or key
    // that is not there.
    bool checkSkillTarget(const Vec2& point);
    // The unit the prepared skill places at the target (a rocket launched from the robot's body);
    // false when none is made.
    bool spawnSkillUnit();

    virtual void onPrepareSkill();
    virtual void onPrepareEnd();
    virtual void onActivateSkill();

    const std::map<std::string, RobotPart>& getParts() const { return _parts; }
    const std::map<std::string, ParamCollection>& getRobotSkills() const { return _robotSkills; }
    const std::string& getSkillName() const { return _skillName; }
    const Vec2& getSkillTarget() const { return _skillTarget; }
    bool getUseAsHealth() const { return _useAsHealth; }
    void setUseAsHealth(bool value) { _useAsHealth = value; }
    int getStartHealths() const { return _startHealths; }
    int getShownHealths() const { return _shownHealths; }

    Observer<void(const std::string&, float)> skillPrepared;
    Observer<void(const std::string&)> skillActivated;
    Observer<void(const std::string&)> skillReset;

protected:
    void onDeathFinish() override;

private:
    void loadParts(const pugi::xml_node& xml);
    void loadRobotSkills(const pugi::xml_node& xml);
    // The prepared skill's parameters; null (logged) when it is not defined.
    const ParamCollection* preparedSkill();
    // The key's text; false (logged) when the skill lacks it.
    bool skillValue(const ParamCollection& skill, const char* key, std::string& value) const;

    std::map<std::string, RobotPart> _parts;
    std::map<std::string, ParamCollection> _robotSkills;
    std::string _skillName;
    Vec2 _skillTarget;
    bool _useAsHealth = false;
    int _startHealths = 0;
    int _shownHealths = 0;
    // Player health taken by others than the robot's hurts since it joined the board.
    int _lostElsewhere = 0;
};

} // namespace cocos2d
