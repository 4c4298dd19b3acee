#pragma once
// A level's bullets by description file. Building a bullet through the loader costs some thirty
// allocations, and towers fire thousands: a bullet whose flight is over waits here and is made as
// new for a later shot of its kind, drawing the numbers a new one draws, so that a battle plays
// exactly as with new bullets. Only plain kinds take part (Bullet::isPlainAsLoaded, and a
// description that draws no numbers and reads no macros); others are built every time.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "battle/units/Bullet.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class BulletPool {
public:
    BulletPool();
    ~BulletPool();
    BulletPool(const BulletPool&) = delete;
    BulletPool& operator=(const BulletPool&) = delete;

    // A bullet of the file, as the loader makes it: a waiting one made as new when there is one
    // nobody else holds, else a new one. Empty when the file makes no bullet.
    IntrusivePtr<Bullet> take(const std::string& path);
    // A unit off the board for good: kept when it is a bullet of this pool that may be reused.
    void giveBack(Unit* unit);
    // Lets every waiting bullet go and forgets the kinds (the next level may change the files).
    void clear();
    size_t waitingCount() const;

private:
    struct Kind;
    // Made as new only by the first bullet on the waiting list nobody else refers to (a creep
    // may still name one as its last attacker): a few are looked at, then one is built.
    static constexpr int kLookAhead = 4;

    std::unordered_map<std::string, size_t> _kindOf;
    std::vector<std::unique_ptr<Kind>> _kinds;
    // Bullets still on a board when the pool was cleared are not taken back afterwards.
    unsigned int _generation = 0;
};

} // namespace cocos2d
