#include "framework/services/RapidJsonNode.h"

#include <fstream>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/FileUtils.h"
#include "base/Macros.h"

namespace cocos2d {

RapidJsonNode::RapidJsonNode() : m_doc(std::make_shared<rapidjson::Document>()) {
    m_doc->SetObject();
    m_value = m_doc.get();
}

RapidJsonNode RapidJsonNode::addMember(const std::string& key, rapidjson::Type type) {
    if (!isObject()) return RapidJsonNode(EmptyTag{});
    auto& allocator = m_doc->GetAllocator();
    rapidjson::Value name(key.data(), static_cast<rapidjson::SizeType>(key.size()), allocator);
    m_value->AddMember(name, rapidjson::Value(type), allocator);
    // The first member of that name, which is the new one unless the name was taken already.
    return RapidJsonNode(m_doc, &m_value->FindMember(rapidjson::StringRef(key.data(), key.size()))->value);
}

RapidJsonNode RapidJsonNode::objectNode(const std::string& key) { return addMember(key, rapidjson::kObjectType); }

RapidJsonNode RapidJsonNode::arrayNode(const std::string& key) { return addMember(key, rapidjson::kArrayType); }

RapidJsonNode RapidJsonNode::pushBack() {
    if (!isArray()) return RapidJsonNode(EmptyTag{});
    m_value->PushBack(rapidjson::Value(rapidjson::kObjectType), m_doc->GetAllocator());
    return node(static_cast<int>(m_value->Size()) - 1);
}

RapidJsonNode RapidJsonNode::node(const std::string& key) const {
    if (!isObject()) return *this;
    auto it = m_value->FindMember(rapidjson::StringRef(key.data(), key.size()));
    if (it == m_value->MemberEnd()) return RapidJsonNode(EmptyTag{});
    return RapidJsonNode(m_doc, &it->value);
}

RapidJsonNode RapidJsonNode::node(int index) const {
    if (!isArray()) return *this;
    if (index < 0 || static_cast<rapidjson::SizeType>(index) >= m_value->Size()) return RapidJsonNode(EmptyTag{});
    return RapidJsonNode(m_doc, &(*m_value)[static_cast<rapidjson::SizeType>(index)]);
}

RapidJsonNode RapidJsonNode::at(int index) const {
    if (isArray()) return node(index);
    if (isObject()) {
        if (index < 0 || static_cast<rapidjson::SizeType>(index) >= m_value->MemberCount())
            return RapidJsonNode(EmptyTag{});
        const auto& name = (m_value->MemberBegin() + index)->name;
        return node(std::string(name.GetString(), name.GetStringLength()));
    }
    return RapidJsonNode();
}

int RapidJsonNode::size() const {
    if (isObject()) return static_cast<int>(m_value->MemberCount());
    if (isArray()) return static_cast<int>(m_value->Size());
    return 0;
}

bool RapidJsonNode::set(int value) {
    if (!m_value) return false;
    m_value->SetInt(value);
    return true;
}

bool RapidJsonNode::set(unsigned value) {
    if (!m_value) return false;
    m_value->SetUint(value);
    return true;
}

bool RapidJsonNode::set(int64_t value) {
    if (!m_value) return false;
    m_value->SetInt64(value);
    return true;
}

bool RapidJsonNode::set(uint64_t value) {
    if (!m_value) return false;
    m_value->SetUint64(value);
    return true;
}

bool RapidJsonNode::set(float value) { return set(static_cast<double>(value)); }

bool RapidJsonNode::set(double value) {
    if (!m_value) return false;
    m_value->SetDouble(value);
    return true;
}

bool RapidJsonNode::set(const std::string& value) {
    if (!m_value) return false;
    m_value->SetString(value.data(), static_cast<rapidjson::SizeType>(value.size()), m_doc->GetAllocator());
    return true;
}

bool RapidJsonNode::set(const char* value) { return set(std::string(value ? value : "")); }

const rapidjson::Value* RapidJsonNode::member(const std::string& key) const {
    if (!isObject()) return nullptr;
    auto it = m_value->FindMember(rapidjson::StringRef(key.data(), key.size()));
    return it != m_value->MemberEnd() ? &it->value : nullptr;
}

bool RapidJsonNode::hasMember(const std::string& key) const { return member(key) != nullptr; }

std::string RapidJsonNode::getString(const std::string& key) const {
    const rapidjson::Value* value = member(key);
    if (!value || !value->IsString()) return std::string();
    return std::string(value->GetString(), value->GetStringLength());
}

uint64_t RapidJsonNode::getUint64(const std::string& key) const {
    const rapidjson::Value* value = member(key);
    if (!value) return 0;
    if (value->IsUint64()) return value->GetUint64();
    if (value->IsInt64()) return static_cast<uint64_t>(value->GetInt64());
    return 0;
}

int64_t RapidJsonNode::getInt64(const std::string& key) const { return static_cast<int64_t>(getUint64(key)); }

unsigned RapidJsonNode::getUnsigned(const std::string& key) const { return static_cast<uint32_t>(getUint64(key)); }

int RapidJsonNode::getInt(const std::string& key) const { return static_cast<int32_t>(getUnsigned(key)); }

double RapidJsonNode::getDouble(const std::string& key) const {
    const rapidjson::Value* value = member(key);
    return value && value->IsNumber() ? value->GetDouble() : 0.0;
}

float RapidJsonNode::getFloat(const std::string& key) const { return static_cast<float>(getDouble(key)); }

std::string RapidJsonNode::toString() const {
    if (!m_value) return std::string();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    if (!m_value->Accept(writer)) {
        // Only NaN and infinities fail; half a text would be worse than none.
        log("RapidJsonNode: value holds a number JSON can not write");
        return std::string();
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool RapidJsonNode::save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) return false;
    out << toString();
    return true;
}

bool RapidJsonNode::load(const std::string& path) {
    if (!m_value) return true;
    std::string text = FileUtils::getInstance()->getStringFromFile(path);
    // "null" (what an empty recording is written as) must not wipe what we hold.
    size_t first = text.find_first_not_of(" \t\r\n");
    size_t last = text.find_last_not_of(" \t\r\n");
    if (first == std::string::npos) return true;
    if (text.compare(first, last - first + 1, "null") == 0) return true;
    parse(text);
    return true;
}

bool RapidJsonNode::parse(const std::string& text) {
    if (!m_value) return false;
    rapidjson::Document parsed;
    parsed.Parse(text.data(), text.size());
    if (parsed.HasParseError()) return false;
    m_value->CopyFrom(parsed, m_doc->GetAllocator());
    return true;
}

} // namespace cocos2d
