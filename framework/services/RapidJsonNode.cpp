/*
 * Builds, reads, saves and loads JSON through handles made of a shared document and a path, never
 * a stored pointer. value() walks the path afresh and gives null when it leads nowhere; reads and
 * writes start from it. Methods that go down a level check or create the target first, then let
 * child() lengthen a copy of the path. The readers by key share member(), and the integer ones all
 * narrow the result of getUint64(). load() hands its text to parse(), which works in a separate
 * document and copies the result in only when parsing succeeded.
 */
#include "framework/services/RapidJsonNode.h"

#include <fstream>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/FileUtils.h"
#include "base/Macros.h"
#include "base/ReadLimits.h"

namespace cocos2d {

namespace {

// The search value only refers to the key's characters, without a copy, so it is good for this one
// lookup and must not be stored in a document.
rapidjson::Value::MemberIterator findMember(rapidjson::Value& object, const std::string& key) {
    return object.FindMember(rapidjson::Value(rapidjson::StringRef(key.data(), key.size())));
}

} // namespace

// A fresh rapidjson document is null, and members can be added only to an object.
RapidJsonNode::RapidJsonNode() : m_doc(std::make_shared<rapidjson::Document>()) { m_doc->SetObject(); }

// Starts at the root and takes one step at a time: the steps "a", then index 2, lead to
// root["a"][2], and no steps at all give the root itself. The pointer must be used before anything
// is added to the document, because growing a container can move its values.
rapidjson::Value* RapidJsonNode::value() const {
    if (!m_doc) return nullptr;
    rapidjson::Value* current = m_doc.get();
    for (const Step& step : m_path) {
        if (step.index >= 0) {
            if (!current->IsArray() || static_cast<rapidjson::SizeType>(step.index) >= current->Size()) return nullptr;
            current = &(*current)[static_cast<rapidjson::SizeType>(step.index)];
        } else {
            if (!current->IsObject()) return nullptr;
            auto it = findMember(*current, step.key);   // the first member of that name
            if (it == current->MemberEnd()) return nullptr;
            current = &it->value;
        }
    }
    return current;
}

// Does not check that the step leads anywhere; callers have just found or added the target.
RapidJsonNode RapidJsonNode::child(Step step) const {
    RapidJsonNode result(*this);
    result.m_path.push_back(std::move(step));
    return result;
}

// Tells a JSON null from an empty handle: the handle without a value answers false here and true
// to isEmpty().
bool RapidJsonNode::isNull() const {
    const rapidjson::Value* v = value();
    return v && v->IsNull();
}

bool RapidJsonNode::isObject() const {
    const rapidjson::Value* v = value();
    return v && v->IsObject();
}

bool RapidJsonNode::isArray() const {
    const rapidjson::Value* v = value();
    return v && v->IsArray();
}

RapidJsonNode RapidJsonNode::addMember(const std::string& key, rapidjson::Type type) {
    rapidjson::Value* object = value();
    if (!object || !object->IsObject()) return RapidJsonNode(EmptyTag{});
    auto& allocator = m_doc->GetAllocator();
    // The name is copied into the document's allocator, as the caller's string may be gone long
    // before the document.
    rapidjson::Value name(key.data(), static_cast<rapidjson::SizeType>(key.size()), allocator);
    // AddMember does not look for duplicates. Adding "a" twice leaves two members and size()
    // counts both, but each returned handle leads to the first.
    object->AddMember(name, rapidjson::Value(type), allocator);
    // By name: the first member of that name, which is the new one unless the name was taken.
    return child(Step{key, -1});
}

RapidJsonNode RapidJsonNode::objectNode(const std::string& key) { return addMember(key, rapidjson::kObjectType); }

RapidJsonNode RapidJsonNode::arrayNode(const std::string& key) { return addMember(key, rapidjson::kArrayType); }

RapidJsonNode RapidJsonNode::pushBack() {
    rapidjson::Value* array = value();
    if (!array || !array->IsArray()) return RapidJsonNode(EmptyTag{});
    array->PushBack(rapidjson::Value(rapidjson::kObjectType), m_doc->GetAllocator());
    // The size is read after the append: an array of 3 has grown to 4, so the new element is at
    // index 3.
    return child(Step{std::string(), static_cast<int>(array->Size()) - 1});
}

// An empty handle has no object either and returns a copy of itself, so a chain of lookups stays
// empty after the first miss.
RapidJsonNode RapidJsonNode::node(const std::string& key) const {
    rapidjson::Value* object = value();
    if (!object || !object->IsObject()) return *this;
    if (findMember(*object, key) == object->MemberEnd()) return RapidJsonNode(EmptyTag{});
    return child(Step{key, -1});
}

RapidJsonNode RapidJsonNode::node(int index) const {
    rapidjson::Value* array = value();
    if (!array || !array->IsArray()) return *this;
    if (index < 0 || static_cast<rapidjson::SizeType>(index) >= array->Size()) return RapidJsonNode(EmptyTag{});
    return child(Step{std::string(), index});
}

// Unlike node(), this answers an empty handle or a plain value with a fresh root. That root has
// its own document, so what is written to it does not show up in this one.
RapidJsonNode RapidJsonNode::at(int index) const {
    rapidjson::Value* container = value();
    if (container && container->IsArray()) return node(index);
    if (container && container->IsObject()) {
        if (index < 0 || static_cast<rapidjson::SizeType>(index) >= container->MemberCount())
            return RapidJsonNode(EmptyTag{});
        // The position is turned into a name, because the path keeps names for objects. With
        // members "a", "a", "b", positions 0 and 1 therefore both give the first "a".
        const auto& name = (container->MemberBegin() + index)->name;
        return node(std::string(name.GetString(), name.GetStringLength()));
    }
    return RapidJsonNode();
}

int RapidJsonNode::size() const {
    const rapidjson::Value* v = value();
    if (v && v->IsObject()) return static_cast<int>(v->MemberCount());
    if (v && v->IsArray()) return static_cast<int>(v->Size());
    return 0;
}

// The overloads replace a value of whatever kind. Setting a number on an object drops its members,
// and handles that led to them become empty.
bool RapidJsonNode::set(int number) {
    rapidjson::Value* v = value();
    if (!v) return false;
    v->SetInt(number);
    return true;
}

bool RapidJsonNode::set(unsigned number) {
    rapidjson::Value* v = value();
    if (!v) return false;
    v->SetUint(number);
    return true;
}

bool RapidJsonNode::set(int64_t number) {
    rapidjson::Value* v = value();
    if (!v) return false;
    v->SetInt64(number);
    return true;
}

bool RapidJsonNode::set(uint64_t number) {
    rapidjson::Value* v = value();
    if (!v) return false;
    v->SetUint64(number);
    return true;
}

// Widening keeps the float's own rounding: 0.1f is stored as about 0.100000001, not as 0.1.
bool RapidJsonNode::set(float number) { return set(static_cast<double>(number)); }

bool RapidJsonNode::set(double number) {
    rapidjson::Value* v = value();
    if (!v) return false;
    v->SetDouble(number);
    return true;
}

bool RapidJsonNode::set(const std::string& text) {
    rapidjson::Value* v = value();
    if (!v) return false;
    // Copies the text, so the caller's string may go. The length is passed along, which keeps zero
    // characters inside it. The document's pool does not give back replaced strings until the
    // document itself is freed.
    v->SetString(text.data(), static_cast<rapidjson::SizeType>(text.size()), m_doc->GetAllocator());
    return true;
}

// A std::string must not be built from a null pointer, so null is swapped for a literal first.
bool RapidJsonNode::set(const char* text) { return set(std::string(text ? text : "")); }

// Null both for an absent member and when this is no object, so the readers need a single test.
// The pointer is for immediate use, like that of value().
const rapidjson::Value* RapidJsonNode::member(const std::string& key) const {
    rapidjson::Value* object = value();
    if (!object || !object->IsObject()) return nullptr;
    auto it = findMember(*object, key);
    return it != object->MemberEnd() ? &it->value : nullptr;
}

bool RapidJsonNode::hasMember(const std::string& key) const { return member(key) != nullptr; }

std::string RapidJsonNode::getString(const std::string& key) const {
    const rapidjson::Value* v = member(key);
    if (!v || !v->IsString()) return std::string();
    return std::string(v->GetString(), v->GetStringLength());
}

// Non-negative integers take the first branch, however they were set. A negative one wraps: -1
// becomes 18446744073709551615, which getInt64() casts back to -1. A member stored as a double,
// even 3.0, is neither kind and reads as 0.
uint64_t RapidJsonNode::getUint64(const std::string& key) const {
    const rapidjson::Value* v = member(key);
    if (!v) return 0;
    if (v->IsUint64()) return v->GetUint64();
    if (v->IsInt64()) return static_cast<uint64_t>(v->GetInt64());
    return 0;
}

int64_t RapidJsonNode::getInt64(const std::string& key) const { return static_cast<int64_t>(getUint64(key)); }

unsigned RapidJsonNode::getUnsigned(const std::string& key) const { return static_cast<uint32_t>(getUint64(key)); }

// Goes through getUnsigned(), which keeps the low 32 bits: 4294967301 reads as 5, and -1 survives
// as 4294967295 cast back.
int RapidJsonNode::getInt(const std::string& key) const { return static_cast<int32_t>(getUnsigned(key)); }

double RapidJsonNode::getDouble(const std::string& key) const {
    const rapidjson::Value* v = member(key);
    // Integers beyond 2^53 can lose their lowest digits in the conversion to double.
    return v && v->IsNumber() ? v->GetDouble() : 0.0;
}

float RapidJsonNode::getFloat(const std::string& key) const { return static_cast<float>(getDouble(key)); }

std::string RapidJsonNode::toString() const {
    const rapidjson::Value* v = value();
    if (!v) return std::string();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    if (!v->Accept(writer)) {
        // Only NaN and infinities fail; half a text would be worse than none.
        log("RapidJsonNode: value holds a number JSON can not write");
        return std::string();
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool RapidJsonNode::save(const std::string& path) const {
    // Opening already empties the file, before the text is made. An empty handle thus leaves a
    // file of no bytes, which load() takes as no change.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) return false;
    out << toString();
    return true;
}

bool RapidJsonNode::load(const std::string& path) {
    if (isEmpty()) return true;
    std::string text = FileUtils::getInstance()->getStringFromFile(path);
    // "null" (what an empty recording is written as) must not wipe what we hold.
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return true;
    size_t last = text.find_last_not_of(" \t\r\n");
    // Compares only the part between the outer white space: for " null\n" first is 1 and last is
    // 4, so 4 characters are compared.
    if (text.compare(first, last - first + 1, "null") == 0) return true;
    // The result is dropped on purpose of the contract: broken text leaves the value as it was,
    // and load() still returns true.
    parse(text);
    return true;
}

namespace {

// Far deeper than anything we write; parsing, copying and writing a document all recurse along
// its depth, so a deeper text is refused before it can exhaust the stack.
const int kMaxJsonDepth = limits::kJsonDepth;

// Counts open brackets without recursing. With a limit of 2, "[[1]]" passes and "[[[1]]]" stops at
// the third bracket. Whether brackets match is left to the parser.
bool nestsWithin(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string. Brackets inside
            // strings are text and must not count.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

} // namespace

bool RapidJsonNode::parse(const std::string& text) {
    rapidjson::Value* v = value();
    if (!v) return false;
    if (!nestsWithin(text, kMaxJsonDepth)) {
        log("RapidJsonNode: text nested deeper than %d, not read", kMaxJsonDepth);
        return false;
    }
    // Parsed aside, since an error halfway must not touch the value already held.
    rapidjson::Document parsed;
    parsed.Parse(text.data(), text.size());
    if (parsed.HasParseError()) return false;
    // A deep copy into the shared document's allocator, because the parsed one frees its memory on
    // return. Older handles below this value follow their names and indices into the new content,
    // or become empty.
    v->CopyFrom(parsed, m_doc->GetAllocator());
    return true;
}

} // namespace cocos2d
