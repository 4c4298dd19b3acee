#include "battle/units/BulletPool.h"

#include <cstring>

#include <pugixml.hpp>

#include "framework/loader/XmlLoader.h"

namespace cocos2d {

namespace {

// Deeper template chains are not worth following: such a kind is built every time.
const int kMaxTemplateDepth = 8;

bool plainDescription(const std::string& path, int depth);

// No value draws a number ("a..b" reads as a range), names a macro ("##name##") or stores one,
// and so is the same for every bullet of the kind, whenever it is built.
bool plainElement(const pugi::xml_node& xml, int depth) {
    if (std::strcmp(xml.name(), "macroses") == 0) return false;
    for (pugi::xml_attribute at = xml.first_attribute(); at; at = at.next_attribute()) {
        const char* value = at.value();
        if (std::strcmp(at.name(), "macroses") == 0 || std::strstr(value, "..") || std::strstr(value, "##"))
            return false;
        if (std::strcmp(at.name(), "template") == 0 && !plainDescription(value, depth + 1)) return false;
    }
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && !plainElement(child, depth)) return false;
    return true;
}

bool plainDescription(const std::string& path, int depth) {
    if (depth > kMaxTemplateDepth) return false;
    pugi::xml_document doc;
    const pugi::xml_node root = xmlLoader::readDocument(doc, path);
    return root && plainElement(root, depth);
}

} // namespace

struct BulletPool::Kind {
    bool reusable = false;
    Bullet::AsLoaded asLoaded;
    // The waiting bullets, oldest first, in a ring that only grows.
    std::vector<IntrusivePtr<Bullet>> ring;
    size_t head = 0;
    size_t count = 0;

    void push(Bullet* bullet) {
        if (count == ring.size()) {
            std::vector<IntrusivePtr<Bullet>> grown(ring.empty() ? 16 : ring.size() * 2);
            for (size_t i = 0; i < count; ++i) grown[i] = std::move(ring[(head + i) % ring.size()]);
            ring.swap(grown);
            head = 0;
        }
        ring[(head + count) % ring.size()] = bullet;
        ++count;
    }
    IntrusivePtr<Bullet> pop() {
        IntrusivePtr<Bullet> bullet = std::move(ring[head]);
        ring[head].reset();
        head = (head + 1) % ring.size();
        --count;
        return bullet;
    }
};

BulletPool::BulletPool() = default;

BulletPool::~BulletPool() { clear(); }

IntrusivePtr<Bullet> BulletPool::take(const std::string& path) {
    auto found = _kindOf.find(path);
    if (found != _kindOf.end()) {
        Kind& kind = *_kinds[found->second];
        for (int tries = 0; tries < kLookAhead && kind.count > 0; ++tries) {
            IntrusivePtr<Bullet> bullet = kind.pop();
            // The list's reference, now this one, is the only one.
            if (bullet->getReferenceCount() != 1) {
                kind.push(bullet.get());
                continue;
            }
            bullet->makeAsNew(kind.asLoaded);
            bullet->_pool = this;
            return bullet;
        }
    }
    IntrusivePtr<Bullet> bullet = loadBulletNode(path);
    if (!bullet) return bullet;
    if (found == _kindOf.end()) {
        auto kind = std::make_unique<Kind>();
        kind->reusable = bullet->isPlainAsLoaded() && plainDescription(path, 0);
        if (kind->reusable) bullet->recordAsLoaded(kind->asLoaded);
        found = _kindOf.emplace(path, _kinds.size()).first;
        _kinds.push_back(std::move(kind));
    }
    if (_kinds[found->second]->reusable) {
        bullet->_pool = this;
        bullet->_poolGeneration = _generation;
        bullet->_poolKind = static_cast<int>(found->second);
    }
    return bullet;
}

void BulletPool::giveBack(Unit* unit) {
    auto* bullet = dynamic_cast<Bullet*>(unit);
    if (!bullet || bullet->_pool != this || bullet->_poolGeneration != _generation) return;
    const size_t index = static_cast<size_t>(bullet->_poolKind);
    if (index >= _kinds.size()) return;
    Kind& kind = *_kinds[index];
    // No pool while it waits, so that it is taken back once; one that does not settle is let go.
    bullet->_pool = nullptr;
    if (bullet->settleForReuse(kind.asLoaded)) kind.push(bullet);
}

void BulletPool::clear() {
    _kinds.clear();
    _kindOf.clear();
    ++_generation;
}

size_t BulletPool::waitingCount() const {
    size_t count = 0;
    for (const auto& kind : _kinds) count += kind->count;
    return count;
}

} // namespace cocos2d
