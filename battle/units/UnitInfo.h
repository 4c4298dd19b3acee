#pragma once
// A few numbers of a unit read straight from its file, once per name, without building it.
#include <map>
#include <string>

#include "framework/services/Singlton.h"

namespace cocos2d {

class UnitInfo : public Singlton<UnitInfo> {
public:
    static constexpr bool kRebuiltBetweenTests = true;

    struct Info {
        int unitLayer = 1;
        int unitType = 352;
        float radius = 0;
        float damage = 0;
        float health = 0;
        float armor = 0;
        float velocity = 0;
    };

    // The name's record, read on first use; the shared zero record when there is none (a
    // refused name gets that record and leaves no entry behind).
    const Info& getInfo(const std::string& name);
    // Reads the file and adds the entry; a refused name adds nothing.
    void load(const std::string& name);

    bool has(const std::string& name) const { return _infos.count(name) != 0; }

private:
    std::map<std::string, Info> _infos;
};

} // namespace cocos2d
