#pragma once
// Skeleton data read from the JSON format: bones, slots, skins of region attachments, events and
// animations. The C-style leading members are what game code reads; the rest is ours.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "spine/Atlas.h"

struct spColor {
    float r = 1, g = 1, b = 1, a = 1;
};

struct spBoneData {
    const char* name;
    int index;
    spBoneData* parent;
    float length, x, y, rotation, scaleX, scaleY;
    std::string nameStorage;
};

struct spSlotData {
    const char* name;
    int index;
    spBoneData* boneData;
    const char* attachmentName;   // null: empty in the setup pose
    spColor color;
    std::string nameStorage, attachmentStorage;
};

struct spRegionAttachment {
    std::string name;
    std::string path;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    spColor color;
    const spAtlasRegion* region = nullptr;
};

struct spSkin {
    const char* name;
    std::string nameStorage;
    std::map<std::pair<int, std::string>, spRegionAttachment> attachments;   // (slot index, name)

    const spRegionAttachment* find(int slotIndex, const std::string& attachmentName) const;
};

struct spEventData {
    const char* name;
    int intValue;
    float floatValue;
    const char* stringValue;
    std::string nameStorage, stringStorage;
};

struct spEvent {
    spEventData* data;
    float time;
    int intValue;
    float floatValue;
    const char* stringValue;
    std::string stringStorage;
};

// One key of a timeline; which members count depends on the timeline.
struct spKey {
    float time = 0;
    bool stepped = false;
    float x = 0, y = 0;            // rotate: angle in x
    spColor color;
    std::string attachment;        // attachment timelines; empty clears the slot
    bool clears = false;
};

struct spTimeline {
    enum class Type { Rotate, Translate, Scale, Attachment, Color };
    Type type;
    int index;                     // bone or slot
    std::vector<spKey> keys;       // ordered by time
};

struct spAnimation {
    const char* name;
    float duration;
    std::string nameStorage;
    std::vector<spTimeline> timelines;
    std::vector<std::unique_ptr<spEvent>> events;   // ordered by time
};

struct spSkeletonData {
    int animationsCount;
    spAnimation** animations;
    int skinsCount;
    spSkin** skins;

    int bonesCount = 0;
    spBoneData** bones = nullptr;
    int slotsCount = 0;
    spSlotData** slots = nullptr;
    int eventsCount = 0;
    spEventData** events = nullptr;
    spSkin* defaultSkin = nullptr;
    std::string version;
    std::unique_ptr<spAtlas> atlas;

    spSkeletonData();
    spSkeletonData(const spSkeletonData&) = delete;
    spSkeletonData& operator=(const spSkeletonData&) = delete;

    spAnimation* findAnimation(const std::string& name) const;
    spSkin* findSkin(const std::string& name) const;
    spBoneData* findBone(const std::string& name) const;
    spSlotData* findSlot(const std::string& name) const;
    spEventData* findEvent(const std::string& name) const;

    // Reads the JSON subset we support; null with `error` set when the text is no skeleton.
    // Attachments are matched with regions of `atlas`, which the data keeps.
    static std::unique_ptr<spSkeletonData> readJson(const std::string& json, std::unique_ptr<spAtlas> atlas,
                                                    float scale, std::string& error);

    std::vector<std::unique_ptr<spBoneData>> boneStorage;
    std::vector<std::unique_ptr<spSlotData>> slotStorage;
    std::vector<std::unique_ptr<spSkin>> skinStorage;
    std::vector<std::unique_ptr<spEventData>> eventStorage;
    std::vector<std::unique_ptr<spAnimation>> animationStorage;
    std::vector<spBoneData*> bonePointers;
    std::vector<spSlotData*> slotPointers;
    std::vector<spSkin*> skinPointers;
    std::vector<spEventData*> eventPointers;
    std::vector<spAnimation*> animationPointers;
    void linkArrays();
};

// The posed skeleton.
struct spBone {
    spBoneData* data;
    spBone* parent;
    float x, y, rotation, scaleX, scaleY;   // local
    float a, b, c, d, worldX, worldY;       // world transform
};

struct spSlot {
    spSlotData* data;
    spBone* bone;
    spColor color;
    const spRegionAttachment* attachment;
};

struct spSkeleton {
    spSkeletonData* data;
    int flipX, flipY;
    float x, y;

    spSkin* skin = nullptr;
    std::vector<std::unique_ptr<spBone>> bones;
    std::vector<std::unique_ptr<spSlot>> slots;

    explicit spSkeleton(spSkeletonData* skeletonData);
    spSkeleton(const spSkeleton&) = delete;
    spSkeleton& operator=(const spSkeleton&) = delete;

    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    void setToSetupPose() { setBonesToSetupPose(); setSlotsToSetupPose(); }
    void updateWorldTransform();
    // The attachment of that name for a slot, from the current skin or else the default one.
    const spRegionAttachment* getAttachment(int slotIndex, const std::string& name) const;
    // Null or "" selects the default skin; false for an unknown name (nothing changes).
    bool setSkinByName(const char* skinName);
    // The four corners of a slot's region in skeleton space: bottom-left, bottom-right,
    // top-right, top-left; false when the slot shows nothing.
    bool regionCorners(const spSlot& slot, float corners[8]) const;
};
