/*
 * Reads skeleton JSON into shared, read-only style descriptions and keeps the posed skeleton built
 * from them. readJson runs a Reader over bones, slots, skins, events and animations in that order,
 * because each stage looks up by name what earlier ones stored. spSkeleton then makes one posed
 * bone and slot for each description; animations change the local values, and updateWorldTransform
 * and regionCorners turn them into positions. Objects are held by unique pointers, so the raw
 * pointers between them stay valid while the lists grow, and a skeleton must not outlive its data.
 */
#include "spine/SkeletonData.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/PlatformLog.h"

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;

// A value of the wrong type counts as missing: "x": "5" gives the fallback. The argument must
// already be known to be a JSON object, which callers check first.
float number(const rapidjson::Value& object, const char* key, float fallback) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsNumber() ? it->value.GetFloat() : fallback;
}

std::string text(const rapidjson::Value& object, const char* key, const std::string& fallback = "") {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsString() ? it->value.GetString() : fallback;
}

// True even when the member is null or of an unexpected type, so callers that need a certain type
// test for it as well.
bool has(const rapidjson::Value& object, const char* key) { return object.FindMember(key) != object.MemberEnd(); }

// "RRGGBBAA" (alpha optional)
spColor color(const std::string& hex) {
    // Strings shorter than six characters keep the default colour, and with six or seven the alpha
    // keeps its default. "ff8000" gives red 1, green 128/255 or about 0.502, and blue 0.
    spColor c;
    auto channel = [&](size_t at) { return static_cast<float>(std::strtol(hex.substr(at, 2).c_str(), nullptr, 16)) / 255.0f; };
    if (hex.size() >= 6) {
        c.r = channel(0);
        c.g = channel(2);
        c.b = channel(4);
    }
    if (hex.size() >= 8) c.a = channel(6);
    return c;
}

// The latest key time anywhere below a timeline we do not read, so durations match the data.
float latestKey(const rapidjson::Value& value) {
    // Searches at any depth, so the layout of the timeline need not be known: {"a": [{"time":
    // 0.5}, {"time": 1.5}]} gives 1.5, and data without times gives 0.
    float latest = 0;
    if (value.IsArray()) {
        for (const auto& item : value.GetArray()) latest = std::max(latest, latestKey(item));
    } else if (value.IsObject()) {
        for (const auto& member : value.GetObject()) {
            if (std::string(member.name.GetString()) == "time" && member.value.IsNumber())
                latest = std::max(latest, member.value.GetFloat());
            else latest = std::max(latest, latestKey(member.value));
        }
    }
    return latest;
}

// Other forms of curve are not read, so keys that have them are blended in a straight line by the
// animation state.
bool stepped(const rapidjson::Value& key) {
    auto it = key.FindMember("curve");
    return it != key.MemberEnd() && it->value.IsString() && std::string(it->value.GetString()) == "stepped";
}

// Fills one spSkeletonData, which it refers to but does not own. Positions and sizes are
// multiplied by the scale as they are read; rotations and scale factors are not.
class Reader {
public:
    Reader(spSkeletonData& data, float scale) : _data(data), _scale(scale) {}

    void bones(const rapidjson::Value& list) {
        for (const auto& b : list.GetArray()) {
            if (!b.IsObject()) continue;
            auto bone = std::make_unique<spBoneData>();
            bone->nameStorage = text(b, "name");
            // The C string points into the object's own nameStorage. The object stays at its heap
            // address when its unique pointer is moved into storage, so the pointer holds as long
            // as nameStorage is not changed.
            bone->name = bone->nameStorage.c_str();
            // The index equals the bone's place in storage, which the skeleton and the timelines
            // rely on when they index its bones.
            bone->index = static_cast<int>(_data.boneStorage.size());
            bone->parent = nullptr;
            std::string parent = text(b, "parent");
            if (!parent.empty()) {
                // Only bones already read can be found, so a parent has a lower index than its
                // children. The spSkeleton constructor and updateWorldTransform depend on that
                // order. A bone whose parent is unknown or comes later is logged and becomes a
                // root.
                bone->parent = _data.findBone(parent);
                if (!bone->parent) platform::Log::writef("Spine: parent bone not found: %s", parent.c_str());
            }
            bone->length = number(b, "length", 0) * _scale;
            bone->x = number(b, "x", 0) * _scale;
            bone->y = number(b, "y", 0) * _scale;
            bone->rotation = number(b, "rotation", 0);
            bone->scaleX = number(b, "scaleX", 1);
            bone->scaleY = number(b, "scaleY", 1);
            _data.boneStorage.push_back(std::move(bone));
            _data.linkArrays();
        }
    }

    void slots(const rapidjson::Value& list) {
        for (const auto& s : list.GetArray()) {
            if (!s.IsObject()) continue;
            spBoneData* bone = _data.findBone(text(s, "bone"));
            if (!bone) {
                platform::Log::writef("Spine: slot bone not found: %s", text(s, "bone").c_str());
                // A slot without its bone is left out altogether, since the skeleton's constructor
                // reads boneData without a check. Later slots move up: index counts the slots that
                // were kept, not the entries in the JSON.
                continue;
            }
            auto slot = std::make_unique<spSlotData>();
            slot->nameStorage = text(s, "name");
            slot->name = slot->nameStorage.c_str();
            slot->index = static_cast<int>(_data.slotStorage.size());
            slot->boneData = bone;
            slot->attachmentStorage = text(s, "attachment");
            // Null means that the setup pose shows nothing in this slot.
            slot->attachmentName = has(s, "attachment") ? slot->attachmentStorage.c_str() : nullptr;
            if (has(s, "color")) slot->color = color(text(s, "color"));
            _data.slotStorage.push_back(std::move(slot));
        }
        _data.linkArrays();
    }

    // Adds one skin, keyed by slot index and attachment name. Slots must have been read, and
    // entries for unknown ones are logged and skipped. If slotsObject is not an object, the skin
    // is still added, only empty, so it can be found by name.
    void skin(const std::string& name, const rapidjson::Value& slotsObject) {
        auto skin = std::make_unique<spSkin>();
        skin->nameStorage = name;
        skin->name = skin->nameStorage.c_str();
        if (slotsObject.IsObject()) {
            for (const auto& slotEntry : slotsObject.GetObject()) {
                spSlotData* slot = _data.findSlot(slotEntry.name.GetString());
                if (!slot || !slotEntry.value.IsObject()) {
                    platform::Log::writef("Spine: skin slot not found: %s", slotEntry.name.GetString());
                    continue;
                }
                for (const auto& att : slotEntry.value.GetObject()) {
                    const auto& a = att.value;
                    if (!a.IsObject()) continue;
                    std::string type = text(a, "type", "region");
                    // Only region attachments are kept. A slot or key that names another kind will
                    // later find no attachment and show nothing, unless the default skin has a
                    // region of that name.
                    if (type != "region") {
                        platform::Log::writef("Spine: attachment type %s skipped (%s)", type.c_str(), att.name.GetString());
                        continue;
                    }
                    spRegionAttachment region;
                    region.name = att.name.GetString();
                    // The atlas is searched by "path", else by "name", else by the attachment's
                    // key, whereas slots and animation keys use the key alone. An entry "head"
                    // with path "hero/head2" is shown as "head" but drawn from region
                    // "hero/head2".
                    region.path = text(a, "path", text(a, "name", region.name));
                    region.x = number(a, "x", 0) * _scale;
                    region.y = number(a, "y", 0) * _scale;
                    region.rotation = number(a, "rotation", 0);
                    region.scaleX = number(a, "scaleX", 1);
                    region.scaleY = number(a, "scaleY", 1);
                    // The default of 32 is scaled as well, so at scale 0.5 a missing width becomes
                    // 16.
                    region.width = number(a, "width", 32) * _scale;
                    region.height = number(a, "height", 32) * _scale;
                    if (has(a, "color")) region.color = color(text(a, "color"));
                    if (_data.atlas) {
                        // Points into the atlas that the data owns. When nothing is found the
                        // attachment is kept with no region, so it still has a place and a size.
                        region.region = _data.atlas->findRegion(region.path);
                        if (!region.region)
                            platform::Log::writef("Spine: region not found in atlas: %s", region.path.c_str());
                    }
                    skin->attachments[{slot->index, region.name}] = region;
                }
            }
        }
        // Taken before the move below, which hands over ownership but leaves the skin at the same
        // address.
        if (name == "default") _data.defaultSkin = skin.get();
        _data.skinStorage.push_back(std::move(skin));
    }

    // Accepts both layouts: an object whose member names are the skin names, and an array of
    // objects with "name" and "attachments".
    void skins(const rapidjson::Value& value) {
        if (value.IsObject()) {
            for (const auto& entry : value.GetObject()) skin(entry.name.GetString(), entry.value);
        } else if (value.IsArray()) {
            for (const auto& entry : value.GetArray()) {
                if (!entry.IsObject()) continue;
                auto attachments = entry.FindMember("attachments");
                // Static because skin() takes a reference; a skin without attachments reads as an
                // empty object and is still registered.
                static const rapidjson::Value empty(rapidjson::kObjectType);
                skin(text(entry, "name"), attachments != entry.MemberEnd() ? attachments->value : empty);
            }
        }
        _data.linkArrays();
    }

    // Stores each event's default values. An event key inside an animation takes from here
    // whatever it does not set itself.
    void events(const rapidjson::Value& value) {
        if (!value.IsObject()) return;
        for (const auto& entry : value.GetObject()) {
            auto event = std::make_unique<spEventData>();
            event->nameStorage = entry.name.GetString();
            event->name = event->nameStorage.c_str();
            const auto& e = entry.value;
            // The type is tested before GetInt, which requires an integer; a value such as 1.5
            // gives 0.
            event->intValue = e.IsObject() && has(e, "int") && e["int"].IsInt() ? e["int"].GetInt() : 0;
            event->floatValue = e.IsObject() ? number(e, "float", 0) : 0;
            event->stringStorage = e.IsObject() ? text(e, "string") : "";
            event->stringValue = event->stringStorage.c_str();
            _data.eventStorage.push_back(std::move(event));
        }
        _data.linkArrays();
    }

    // Builds one animation from its bone, slot and event timelines. The duration is the latest key
    // time found anywhere in it, including in parts that are not played, so that loops and
    // completions keep the intended length. Bones, slots and events must have been read before.
    void animation(const std::string& name, const rapidjson::Value& value) {
        auto anim = std::make_unique<spAnimation>();
        anim->nameStorage = name;
        anim->name = anim->nameStorage.c_str();
        float duration = 0;
        // Shared by all timeline kinds: reads the time and stepping of each key, lets fill add the
        // values for that kind, and raises the duration. A key without a time sits at 0.
        auto keysOf = [&](const rapidjson::Value& list, spTimeline& timeline, auto&& fill) {
            if (!list.IsArray()) return;
            for (const auto& k : list.GetArray()) {
                if (!k.IsObject()) continue;
                spKey key;
                key.time = number(k, "time", 0);
                key.stepped = stepped(k);
                fill(k, key);
                duration = std::max(duration, key.time);
                timeline.keys.push_back(key);
            }
            // locate needs keys in order of time. The stable sort keeps file order among equal
            // times, and there the later key wins.
            std::stable_sort(timeline.keys.begin(), timeline.keys.end(),
                             [](const spKey& a, const spKey& b) { return a.time < b.time; });
        };
        if (has(value, "bones") && value["bones"].IsObject()) {
            for (const auto& boneEntry : value["bones"].GetObject()) {
                spBoneData* bone = _data.findBone(boneEntry.name.GetString());
                if (!bone || !boneEntry.value.IsObject()) {
                    platform::Log::writef("Spine: animation bone not found: %s", boneEntry.name.GetString());
                    duration = std::max(duration, latestKey(boneEntry.value));   // its keys still set the length
                    continue;
                }
                for (const auto& tl : boneEntry.value.GetObject()) {
                    std::string kind = tl.name.GetString();
                    spTimeline timeline;
                    timeline.index = bone->index;
                    if (kind == "rotate") {
                        timeline.type = spTimeline::Type::Rotate;
                        keysOf(tl.value, timeline, [](const rapidjson::Value& k, spKey& key) {
                            // Accepts the angle under either member name; "angle" wins when both
                            // are numbers.
                            key.x = number(k, "angle", number(k, "value", 0));
                        });
                    } else if (kind == "translate") {
                        timeline.type = spTimeline::Type::Translate;
                        keysOf(tl.value, timeline, [this](const rapidjson::Value& k, spKey& key) {
                            key.x = number(k, "x", 0) * _scale;
                            key.y = number(k, "y", 0) * _scale;
                        });
                    } else if (kind == "scale") {
                        timeline.type = spTimeline::Type::Scale;
                        keysOf(tl.value, timeline, [](const rapidjson::Value& k, spKey& key) {
                            // The default is 1, not 0, because these values are multiplied with
                            // the setup scale and a zero would make the bone vanish.
                            key.x = number(k, "x", 1);
                            key.y = number(k, "y", 1);
                        });
                    } else {
                        duration = std::max(duration, latestKey(tl.value));   // shear and the rest: not drawn here
                        continue;
                    }
                    anim->timelines.push_back(std::move(timeline));
                }
            }
        }
        if (has(value, "slots") && value["slots"].IsObject()) {
            for (const auto& slotEntry : value["slots"].GetObject()) {
                spSlotData* slot = _data.findSlot(slotEntry.name.GetString());
                if (!slot || !slotEntry.value.IsObject()) {
                    platform::Log::writef("Spine: animation slot not found: %s", slotEntry.name.GetString());
                    duration = std::max(duration, latestKey(slotEntry.value));
                    continue;
                }
                for (const auto& tl : slotEntry.value.GetObject()) {
                    std::string kind = tl.name.GetString();
                    spTimeline timeline;
                    timeline.index = slot->index;
                    if (kind == "attachment") {
                        timeline.type = spTimeline::Type::Attachment;
                        keysOf(tl.value, timeline, [](const rapidjson::Value& k, spKey& key) {
                            // There is nothing between two attachments, so each key holds until
                            // the next one.
                            key.stepped = true;
                            auto it = k.FindMember("name");
                            // A missing or null name is an instruction to empty the slot, not an
                            // error.
                            key.clears = it == k.MemberEnd() || it->value.IsNull();
                            if (!key.clears && it->value.IsString()) key.attachment = it->value.GetString();
                        });
                    } else if (kind == "color") {
                        timeline.type = spTimeline::Type::Color;
                        keysOf(tl.value, timeline, [](const rapidjson::Value& k, spKey& key) {
                            // A key without a colour counts as opaque white.
                            key.color = color(text(k, "color", "ffffffff"));
                        });
                    } else {
                        duration = std::max(duration, latestKey(tl.value));
                        continue;
                    }
                    anim->timelines.push_back(std::move(timeline));
                }
            }
        }
        if (has(value, "events") && value["events"].IsArray()) {
            for (const auto& e : value["events"].GetArray()) {
                if (!e.IsObject()) continue;
                spEventData* data = _data.findEvent(text(e, "name"));
                if (!data) {
                    platform::Log::writef("Spine: event not found: %s", text(e, "name").c_str());
                    // Even an event that cannot be fired extends the animation to its time.
                    duration = std::max(duration, number(e, "time", 0));
                    continue;
                }
                auto event = std::make_unique<spEvent>();
                event->data = data;
                event->time = number(e, "time", 0);
                // Values set on the key win over the event's defaults; the same holds for the
                // number and string below.
                event->intValue = has(e, "int") && e["int"].IsInt() ? e["int"].GetInt() : data->intValue;
                event->floatValue = number(e, "float", data->floatValue);
                event->stringStorage = text(e, "string", data->stringStorage);
                event->stringValue = event->stringStorage.c_str();
                duration = std::max(duration, event->time);
                anim->events.push_back(std::move(event));
            }
            // advance fires events in stored order, so they are sorted by time, with file order
            // kept among equal times.
            std::stable_sort(anim->events.begin(), anim->events.end(),
                             [](const auto& a, const auto& b) { return a->time < b->time; });
        }
        // Sections other than these three are not played, but their keys count towards the length:
        // a last key at 2.5 there makes an animation whose bones stop at 2 last 2.5.
        for (const auto& member : value.GetObject()) {
            std::string kind = member.name.GetString();
            if (kind != "bones" && kind != "slots" && kind != "events") duration = std::max(duration, latestKey(member.value));
        }
        anim->duration = duration;
        _data.animationStorage.push_back(std::move(anim));
    }

private:
    spSkeletonData& _data;
    float _scale;
};

} // namespace

spSkeletonData::spSkeletonData() : animationsCount(0), animations(nullptr), skinsCount(0), skins(nullptr) {}

// Rebuilds the plain pointer arrays and counts from the owning storage. It has to run again after
// storage changes, since new items are missing from the arrays until then. Empty storage gives a
// null array and a count of 0.
void spSkeletonData::linkArrays() {
    auto link = [](auto& storage, auto& pointers, auto*& array, int& count) {
        pointers.clear();
        for (auto& item : storage) pointers.push_back(item.get());
        array = pointers.empty() ? nullptr : pointers.data();
        count = static_cast<int>(pointers.size());
    };
    link(boneStorage, bonePointers, bones, bonesCount);
    link(slotStorage, slotPointers, slots, slotsCount);
    link(skinStorage, skinPointers, skins, skinsCount);
    link(eventStorage, eventPointers, events, eventsCount);
    link(animationStorage, animationPointers, animations, animationsCount);
}

// Searches the storage, not the linked arrays, so items are found as soon as they are stored.
// Matching is exact, the first of several equal names wins, and a miss gives null. The other find
// methods below work the same way.
spAnimation* spSkeletonData::findAnimation(const std::string& name) const {
    for (const auto& a : animationStorage)
        if (a->nameStorage == name) return a.get();
    return nullptr;
}
spSkin* spSkeletonData::findSkin(const std::string& name) const {
    for (const auto& s : skinStorage)
        if (s->nameStorage == name) return s.get();
    return nullptr;
}
spBoneData* spSkeletonData::findBone(const std::string& name) const {
    for (const auto& b : boneStorage)
        if (b->nameStorage == name) return b.get();
    return nullptr;
}
spSlotData* spSkeletonData::findSlot(const std::string& name) const {
    for (const auto& s : slotStorage)
        if (s->nameStorage == name) return s.get();
    return nullptr;
}
spEventData* spSkeletonData::findEvent(const std::string& name) const {
    for (const auto& e : eventStorage)
        if (e->nameStorage == name) return e.get();
    return nullptr;
}

// Fails only when the text is not a JSON object, and then sets error and returns null. Sections
// that are missing or of the wrong type are passed over, so the result may be an empty skeleton.
std::unique_ptr<spSkeletonData> spSkeletonData::readJson(const std::string& json, std::unique_ptr<spAtlas> atlas,
                                                         float scale, std::string& error) {
    rapidjson::Document doc;
    // Iterative: a deeply nested text must not exhaust the stack. Only known members are read.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        error = "not a JSON object";
        return nullptr;
    }
    auto data = std::make_unique<spSkeletonData>();
    // Handed over before the skins are read, because Reader::skin looks up its regions in the
    // data's atlas.
    data->atlas = std::move(atlas);
    if (has(doc, "skeleton") && doc["skeleton"].IsObject()) data->version = text(doc["skeleton"], "spine");
    Reader reader(*data, scale);
    // The order of the following calls is fixed: slots look up bones, skins look up slots, and
    // animations look up bones, slots and events.
    if (has(doc, "bones") && doc["bones"].IsArray()) reader.bones(doc["bones"]);
    if (has(doc, "slots") && doc["slots"].IsArray()) reader.slots(doc["slots"]);
    if (has(doc, "skins")) reader.skins(doc["skins"]);
    if (has(doc, "events")) reader.events(doc["events"]);
    if (has(doc, "animations") && doc["animations"].IsObject()) {
        for (const auto& entry : doc["animations"].GetObject())
            if (entry.value.IsObject()) reader.animation(entry.name.GetString(), entry.value);
    }
    // Reader::animation stores without linking, so the animation array is filled here.
    data->linkArrays();
    return data;
}

// Looks in this skin alone and returns a pointer into its map, so the result must not be used
// after the skin is gone.
const spRegionAttachment* spSkin::find(int slotIndex, const std::string& attachmentName) const {
    auto it = attachments.find({slotIndex, attachmentName});
    return it == attachments.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- posed skeleton

spSkeleton::spSkeleton(spSkeletonData* skeletonData) : data(skeletonData), flipX(0), flipY(0), x(0), y(0) {
    // Going in index order means that a parent's posed bone already exists when its child asks for
    // it.
    for (int i = 0; i < data->bonesCount; ++i) {
        spBoneData* bd = data->bones[i];
        auto bone = std::make_unique<spBone>();
        *bone = spBone{bd, bd->parent ? bones[static_cast<size_t>(bd->parent->index)].get() : nullptr,
                       0, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0};
        bones.push_back(std::move(bone));
    }
    // Needs the bones above, as each slot keeps a pointer to its posed bone.
    for (int i = 0; i < data->slotsCount; ++i) {
        spSlotData* sd = data->slots[i];
        auto slot = std::make_unique<spSlot>();
        *slot = spSlot{sd, bones[static_cast<size_t>(sd->boneData->index)].get(), sd->color, nullptr};
        slots.push_back(std::move(slot));
    }
    // Poses the skeleton at once, so it can be drawn or measured before any animation has been
    // applied.
    setToSetupPose();
    updateWorldTransform();
}

// Resets local values only; the world values stay as they were until updateWorldTransform runs.
void spSkeleton::setBonesToSetupPose() {
    for (auto& b : bones) {
        b->x = b->data->x;
        b->y = b->data->y;
        b->rotation = b->data->rotation;
        b->scaleX = b->data->scaleX;
        b->scaleY = b->data->scaleY;
    }
}

void spSkeleton::setSlotsToSetupPose() {
    for (auto& s : slots) {
        s->color = s->data->color;
        // The name is resolved through the skin now in use, so the same setup pose can show
        // different images after a change of skin.
        s->attachment = s->data->attachmentName ? getAttachment(s->data->index, s->data->attachmentName) : nullptr;
    }
}

// Computes each bone's 2x2 matrix (a, b over c, d) and world position from its local values. One
// pass in storage order is enough because parents come before their children. flipX and flipY are
// not used here; the node mirrors the result.
void spSkeleton::updateWorldTransform() {
    for (auto& b : bones) {
        float r = b->rotation * kDegrees;
        // Rotation and scale in one matrix. At 90 degrees and scale 1 it is about 0, -1 over 1, 0,
        // so a child at x 10, y 0 ends up 10 above its parent.
        float la = std::cos(r) * b->scaleX, lb = -std::sin(r) * b->scaleY;
        float lc = std::sin(r) * b->scaleX, ld = std::cos(r) * b->scaleY;
        if (!b->parent) {
            b->a = la;
            b->b = lb;
            b->c = lc;
            b->d = ld;
            // The skeleton's own position enters at the root bones, and children receive it
            // through their parent.
            b->worldX = b->x + x;
            b->worldY = b->y + y;
            continue;
        }
        const spBone& p = *b->parent;
        // Parent matrix times local matrix, in that order, so a child turns and stretches with its
        // parent. The parent's values must already be this pass's.
        b->a = p.a * la + p.b * lc;
        b->b = p.a * lb + p.b * ld;
        b->c = p.c * la + p.d * lc;
        b->d = p.c * lb + p.d * ld;
        b->worldX = p.a * b->x + p.b * b->y + p.worldX;
        b->worldY = p.c * b->x + p.d * b->y + p.worldY;
    }
}

// The chosen skin comes first and the default skin fills its gaps, so a skin needs to hold only
// what differs. Null when neither has the name.
const spRegionAttachment* spSkeleton::getAttachment(int slotIndex, const std::string& name) const {
    if (skin)
        if (const spRegionAttachment* a = skin->find(slotIndex, name)) return a;
    return data->defaultSkin ? data->defaultSkin->find(slotIndex, name) : nullptr;
}

// Null or an empty name removes the skin. An unknown name returns false before anything has
// changed.
bool spSkeleton::setSkinByName(const char* skinName) {
    spSkin* next = nullptr;
    if (skinName && *skinName) {
        next = data->findSkin(skinName);
        if (!next) return false;
    }
    skin = next;
    // slots keep the attachment they show, now taken from the new skin
    for (auto& s : slots) {
        // A slot that shows nothing falls back to its setup attachment, so one that an animation
        // had emptied can show again until the next pose is applied.
        std::string name = s->attachment ? s->attachment->name : (s->data->attachmentName ? s->data->attachmentName : "");
        // If neither the new skin nor the default one has the name, the slot ends up empty.
        s->attachment = name.empty() ? nullptr : getAttachment(s->data->index, name);
    }
    return true;
}

// Writes four x, y pairs, starting at the attachment's lower left corner and going round by lower
// right, upper right and upper left. A 40 by 20 region centred on an unrotated, unscaled bone at
// 100, 50 gives 80, 40, then 120, 40, then 120, 60, then 80, 60. Without an attachment it returns
// false and leaves corners untouched.
bool spSkeleton::regionCorners(const spSlot& slot, float corners[8]) const {
    const spRegionAttachment* a = slot.attachment;
    if (!a) return false;
    const spBone& bone = *slot.bone;
    float r = a->rotation * kDegrees;
    float cs = std::cos(r), sn = std::sin(r);
    // Half sizes, because the attachment's x and y mark its centre; a width of 40 at scale 0.5
    // gives 10 to each side.
    float hw = a->width * a->scaleX / 2, hh = a->height * a->scaleY / 2;
    const float local[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    for (int i = 0; i < 4; ++i) {
        // Rotates about the attachment's centre first and then adds its offset; the other order
        // would swing the image around the bone.
        float lx = a->x + local[i][0] * cs - local[i][1] * sn;
        float ly = a->y + local[i][0] * sn + local[i][1] * cs;
        // Carries the point through the bone's matrix, so updateWorldTransform must have run since
        // the last change to the pose.
        corners[i * 2] = bone.a * lx + bone.b * ly + bone.worldX;
        corners[i * 2 + 1] = bone.c * lx + bone.d * ly + bone.worldY;
    }
    return true;
}
