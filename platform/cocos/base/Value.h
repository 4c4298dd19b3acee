/*
 * Declares a variant that can nest, since its vector and map forms hold further values. One type
 * tag selects the storage in use, and the as... getters convert on reading without changing the
 * tag, except that the mutable container getters turn NONE into the container asked for.
 */
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace cocos2d {

// Declared ahead so that the container aliases can name it; the class then holds its containers by
// pointer because it is still incomplete there.
class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

// A variant of the plain values plists and the game's settings use.
class Value {
public:
    enum class Type { NONE = 0, BYTE, INTEGER, UNSIGNED, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP, INT_KEY_MAP };

    static const Value Null;

    Value();
    // The constructors are explicit, so a plain number or string never turns into a Value
    // unnoticed.
    explicit Value(unsigned char v);
    explicit Value(int v);
    explicit Value(unsigned int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(bool v);
    explicit Value(const char* v);
    explicit Value(const std::string& v);
    explicit Value(const ValueVector& v);
    explicit Value(ValueVector&& v);
    explicit Value(const ValueMap& v);
    explicit Value(ValueMap&& v);
    explicit Value(const ValueMapIntKey& v);
    Value(const Value& other);
    // Being noexcept lets a growing ValueVector move its elements instead of cloning whole trees.
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    bool operator==(const Value& v) const;
    bool operator!=(const Value& v) const { return !(*this == v); }

    unsigned char asByte() const;
    int asInt() const;
    unsigned int asUnsignedInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    // An empty string or container is not null.
    bool isNull() const { return _type == Type::NONE; }
    Type getType() const { return _type; }
    // Containers give empty text here.
    std::string getDescription() const { return asString(); }

private:
    void reset(Type type);
    void copyFrom(const Value& other);

    Type _type = Type::NONE;
    // Only the member that matches _type may be read.
    union {
        unsigned char byteVal;
        int intVal;
        unsigned int unsignedVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
    } _field{};
    // Kept outside the union so that it is constructed and destroyed in the ordinary way.
    std::string _string;
    // At most one of these three pointers is set, and only under the matching type.
    std::unique_ptr<ValueVector> _vector;
    std::unique_ptr<ValueMap> _map;
    std::unique_ptr<ValueMapIntKey> _intKeyMap;
};

} // namespace cocos2d
