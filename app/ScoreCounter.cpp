#include "app/ScoreCounter.h"

namespace cocos2d {

int ScoreCounter::getScore(int type) const {
    auto it = _scores.find(type);
    return it == _scores.end() ? 0 : it->second;
}

void ScoreCounter::addScore(int type, int delta, bool) {
    // Keeping amounts in the save document belongs with the save file; this counts in memory.
    const int value = (_scores[type] += delta);
    observer.pushevent(type, value);
}

void ScoreCounter::setScore(int type, int value, bool persist) { addScore(type, value - getScore(type), persist); }

} // namespace cocos2d
