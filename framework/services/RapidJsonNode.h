#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace cocos2d {

// A handle on a value inside a shared JSON document. A default-made handle is a root: a new
// document holding an empty object. Handles made from it (by key, index or by adding members)
// share the document, so any handle, copies included, keeps the document alive; none of them
// depends on the handle it was made from.
//
// A handle remembers its way down from the document's root (member names and element indices)
// and follows it on every use, since growing a container moves the values inside it. Members
// and elements are only ever appended, so the way keeps leading to the same value; a way that
// no longer leads anywhere (the document was parsed over) makes an empty handle.
class RapidJsonNode {
public:
    RapidJsonNode();

    // Adds a member named `key` holding an empty object (array) and returns the first member of
    // that name. The member is always added, also when the name is taken already.
    RapidJsonNode objectNode(const std::string& key);
    RapidJsonNode arrayNode(const std::string& key);
    // Appends an empty object to this array and returns it; an empty handle when this is no array.
    RapidJsonNode pushBack();

    // On an object: its first member named `key`, empty when none. On anything else: this value.
    RapidJsonNode node(const std::string& key) const;
    // On an array: the element at `index`, empty when out of range. On anything else: this value.
    RapidJsonNode node(int index) const;
    // Arrays by index, objects by position (the first member of that member's name); a new root
    // for any other value; an empty handle for an index out of range.
    RapidJsonNode at(int index) const;
    // Members of an object, elements of an array, else 0.
    int size() const;

    // Each returns false, changing nothing, on an empty handle.
    bool set(int value);
    bool set(unsigned value);
    bool set(int64_t value);
    bool set(uint64_t value);
    bool set(float value);    // stored as a double
    bool set(double value);
    bool set(const std::string& value);
    bool set(const char* value);

    // Members read by key; absent members and members of another kind read as empty or 0.
    std::string getString(const std::string& key) const;
    // Any integer member, by its low 32 bits: 4294967295 reads as -1.
    int getInt(const std::string& key) const;
    unsigned getUnsigned(const std::string& key) const;
    int64_t getInt64(const std::string& key) const;
    uint64_t getUint64(const std::string& key) const;
    // Any number member, integers included.
    float getFloat(const std::string& key) const;
    double getDouble(const std::string& key) const;
    bool hasMember(const std::string& key) const;

    bool isEmpty() const { return value() == nullptr; }
    bool isNull() const;
    bool isObject() const;
    bool isArray() const;
    // Valid until the document changes.
    const rapidjson::Value* getValue() const { return value(); }

    // Compact JSON, no white space; empty for an empty handle.
    std::string toString() const;
    // Replaces the file's contents with toString(); false when it cannot be opened.
    bool save(const std::string& path) const;
    // Reads the file through the search paths and parses it into this value. A missing or empty
    // file, or one holding only "null", leaves the value as it was. Always true.
    bool load(const std::string& path);
    // Parses `text` into this value; on a parse error the value stays as it was and the result
    // is false.
    bool parse(const std::string& text);

private:
    struct Step {
        std::string key;   // a member name, or
        int index = -1;    // an element index when not negative
    };
    struct EmptyTag {};
    explicit RapidJsonNode(EmptyTag) {}
    RapidJsonNode child(Step step) const;
    rapidjson::Value* value() const;
    RapidJsonNode addMember(const std::string& key, rapidjson::Type type);
    const rapidjson::Value* member(const std::string& key) const;

    std::shared_ptr<rapidjson::Document> m_doc;   // none in an empty handle
    std::vector<Step> m_path;
};

} // namespace cocos2d
