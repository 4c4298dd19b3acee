#pragma once
// Damage numbers come and go by the hundred in a battle: each is built once from its
// description and then reused once its animation has taken it off its unit. The pool lives on
// the running scene as a hidden child, so it goes with the battle.
#include <string>
#include <unordered_map>
#include <vector>

#include "2d/Action.h"
#include "2d/Node.h"
#include "framework/services/IntrusivePtr.h"

namespace pugi {
class xml_node;
}

namespace cocos2d {

class DamageNumberPool : public Node {
public:
    static constexpr const char* kName = "damage_number_pool";

    // A number node from the description at `path`, its macros expanded now, ready to be added
    // to a unit; null when the file gives none. Uses the running scene's pool, or builds one.
    static IntrusivePtr<Node> take(const std::string& path);

    IntrusivePtr<Node> takeFrom(const std::string& path);
    size_t pooledCount(const std::string& path) const;

private:
    struct Pooled {
        IntrusivePtr<Node> node;
        // What the description leaves and its animation changes: set back before reuse.
        Vec2 position;
        float scaleX = 1, scaleY = 1, rotation = 0;
        GLubyte opacity = 255;
        Color3B color;
        bool visible = true;
        // Its own animation, run again from the start on each reuse.
        IntrusivePtr<Action> animation;
    };
    // One attribute of the description, as the loader applies it.
    struct Attribute {
        int id = 0;
        std::string name, value;
    };
    struct Shelf {
        std::vector<Pooled> numbers;
        size_t cursor = 0;    // the oldest first: they end their animations first
        bool reusable = true;
        // A description of plain attributes and a fixed animation is replayed from these on
        // reuse, without reading or building anything; else it is applied anew.
        bool replayable = false;
        // Replayable, and building one draws nothing from the battle's generator: spare
        // numbers are built ahead when all are in use.
        bool spares = false;
        std::vector<Attribute> attributes;
        std::string animation;
    };

    static IntrusivePtr<Node> build(const std::string& path, Shelf& shelf);
    static IntrusivePtr<Node> buildOne(const std::string& path, Shelf& shelf);
    static void learn(const pugi::xml_node& root, Shelf& shelf);
    static void replay(const Shelf& shelf, Pooled& pooled);
    std::unordered_map<std::string, Shelf> _shelves;
};

} // namespace cocos2d
