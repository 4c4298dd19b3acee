/*
 * Implements a tagged value whose type says where the content lives: in the union for numbers and
 * booleans, in the string, or in one of three heap containers. Copying clones the containers,
 * while moving hands them over and leaves the source as NONE. Numeric reads mostly pass through
 * asDouble() and are then narrowed, with separate paths where a double would give the wrong
 * answer. Reading a container from a mutable NONE value turns it into that container.
 */
#include "base/Value.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "base/Numbers.h"

namespace cocos2d {

// Being const, it reaches only the const container getters, which never change the type.
const Value Value::Null;

Value::Value() = default;
Value::Value(unsigned char v) : _type(Type::BYTE) { _field.byteVal = v; }
Value::Value(int v) : _type(Type::INTEGER) { _field.intVal = v; }
Value::Value(unsigned int v) : _type(Type::UNSIGNED) { _field.unsignedVal = v; }
Value::Value(float v) : _type(Type::FLOAT) { _field.floatVal = v; }
Value::Value(double v) : _type(Type::DOUBLE) { _field.doubleVal = v; }
Value::Value(bool v) : _type(Type::BOOLEAN) { _field.boolVal = v; }
// A null pointer becomes an empty STRING, not NONE. This overload also keeps string literals from
// converting to bool.
Value::Value(const char* v) : _type(Type::STRING), _string(v ? v : "") {}
Value::Value(const std::string& v) : _type(Type::STRING), _string(v) {}
Value::Value(const ValueVector& v) : _type(Type::VECTOR), _vector(new ValueVector(v)) {}
Value::Value(ValueVector&& v) : _type(Type::VECTOR), _vector(new ValueVector(std::move(v))) {}
Value::Value(const ValueMap& v) : _type(Type::MAP), _map(new ValueMap(v)) {}
Value::Value(ValueMap&& v) : _type(Type::MAP), _map(new ValueMap(std::move(v))) {}
Value::Value(const ValueMapIntKey& v) : _type(Type::INT_KEY_MAP), _intKeyMap(new ValueMapIntKey(v)) {}
Value::Value(const Value& other) { copyFrom(other); }
Value::Value(Value&& other) noexcept
    : _type(other._type), _field(other._field), _string(std::move(other._string)),
      _vector(std::move(other._vector)), _map(std::move(other._map)),
      _intKeyMap(std::move(other._intKeyMap)) {
    // The tag must follow the content: a source still marked VECTOR with no vector behind it would
    // make operator== dereference null.
    other._type = Type::NONE;
}
Value::~Value() = default;

Value& Value::operator=(const Value& other) {
    // copyFrom() clears this value before reading the other, so self-assignment would lose the
    // content.
    if (this != &other) copyFrom(other);
    return *this;
}
Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        _type = other._type;
        _field = other._field;
        _string = std::move(other._string);
        _vector = std::move(other._vector);
        _map = std::move(other._map);
        _intKeyMap = std::move(other._intKeyMap);
        other._type = Type::NONE;
    }
    return *this;
}

// Leaves every container pointer null, even for a container type, so the caller has to allocate
// the matching one straight afterwards.
void Value::reset(Type type) {
    _type = type;
    _field = {};
    _string.clear();
    _vector.reset();
    _map.reset();
    _intKeyMap.reset();
}

// Clones nested containers in full, so later edits to one copy do not show in the other.
void Value::copyFrom(const Value& other) {
    reset(other._type);
    _field = other._field;
    _string = other._string;
    if (other._vector) _vector.reset(new ValueVector(*other._vector));
    if (other._map) _map.reset(new ValueMap(*other._map));
    if (other._intKeyMap) _intKeyMap.reset(new ValueMapIntKey(*other._intKeyMap));
}

bool Value::operator==(const Value& v) const {
    // No conversion between types: INTEGER 1 and DOUBLE 1.0 are unequal although both read as 1.
    if (_type != v._type) return false;
    switch (_type) {
    case Type::NONE: return true;
    case Type::BYTE: return _field.byteVal == v._field.byteVal;
    case Type::INTEGER: return _field.intVal == v._field.intVal;
    case Type::UNSIGNED: return _field.unsignedVal == v._field.unsignedVal;
    case Type::FLOAT: return _field.floatVal == v._field.floatVal;
    case Type::DOUBLE: return _field.doubleVal == v._field.doubleVal;
    case Type::BOOLEAN: return _field.boolVal == v._field.boolVal;
    case Type::STRING: return _string == v._string;
    // Relies on a container type having its pointer set, which the constructors and getters
    // ensure.
    case Type::VECTOR: return *_vector == *v._vector;
    case Type::MAP: return *_map == *v._map;
    case Type::INT_KEY_MAP: return *_intKeyMap == *v._intKeyMap;
    }
    return false;
}

// The common path for numeric reads. NONE and the containers read as 0.
double Value::asDouble() const {
    switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return _field.intVal;
    case Type::UNSIGNED: return _field.unsignedVal;
    case Type::FLOAT: return _field.floatVal;
    case Type::DOUBLE: return _field.doubleVal;
    case Type::BOOLEAN: return _field.boolVal ? 1 : 0;
    case Type::STRING: return platform::numbers::leadingDouble(_string);
    default: return 0;
    }
}

// Clamps to int first and then keeps the low eight bits, so 300 reads as 44 and -1 as 255.
unsigned char Value::asByte() const { return static_cast<unsigned char>(asInt()); }
// Out-of-range doubles clamp (a plain cast would be undefined); NaN reads as 0.
template <class Int>
static Int clampedTo(double v) {
    // NaN is the one value that differs from itself.
    if (!(v == v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    if (v >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<Int>(v);
}

int Value::asInt() const {
    if (_type == Type::STRING) return platform::numbers::leadingInt(_string);
    // Clamps instead of wrapping: 4000000000 reads as 2147483647, not as a negative number.
    if (_type == Type::UNSIGNED) return clampedTo<int>(static_cast<double>(_field.unsignedVal));
    return clampedTo<int>(asDouble());
}
unsigned int Value::asUnsignedInt() const {
    // Parses in base ten up to the first character that does not fit, so "12px" reads as 12 and
    // text without leading digits as 0.
    if (_type == Type::STRING) return static_cast<unsigned int>(std::strtoul(_string.c_str(), nullptr, 10));
    // A negative INTEGER wraps, so -1 reads as 4294967295, whereas a DOUBLE of -1 goes through the
    // clamp and reads as 0.
    if (_type == Type::INTEGER) return static_cast<unsigned int>(_field.intVal);
    return clampedTo<unsigned int>(asDouble());
}
float Value::asFloat() const { return static_cast<float>(asDouble()); }
bool Value::asBool() const {
    // Only these exact spellings are false; "0.0", "no" and "False" all read as true.
    if (_type == Type::STRING) return !(_string.empty() || _string == "0" || _string == "false");
    return asDouble() != 0;
}

std::string Value::asString() const {
    char buf[64];
    switch (_type) {
    case Type::STRING: return _string;
    case Type::BYTE: std::snprintf(buf, sizeof buf, "%d", _field.byteVal); return buf;
    case Type::INTEGER: std::snprintf(buf, sizeof buf, "%d", _field.intVal); return buf;
    case Type::UNSIGNED: std::snprintf(buf, sizeof buf, "%u", _field.unsignedVal); return buf;
    // Seven digits hide the binary noise of a float, so 0.1f prints as 0.1. The text need not
    // restore the exact value when parsed.
    case Type::FLOAT: std::snprintf(buf, sizeof buf, "%.7g", _field.floatVal); return buf;
    case Type::DOUBLE: std::snprintf(buf, sizeof buf, "%.15g", _field.doubleVal); return buf;
    case Type::BOOLEAN: return _field.boolVal ? "true" : "false";
    default: return "";
    }
}

namespace {
// Stands in when a value holds some other type. Clearing on each call keeps writes made through an
// earlier mismatched access from showing up in the next one.
ValueVector& emptyVector() { static ValueVector v; v.clear(); return v; }
ValueMap& emptyMap() { static ValueMap m; m.clear(); return m; }
ValueMapIntKey& emptyIntMap() { static ValueMapIntKey m; m.clear(); return m; }
} // namespace

ValueVector& Value::asValueVector() {
    // Lets a default-constructed value be filled directly. A value of another type keeps its
    // content, and the caller gets the shared empty vector, where writes are lost.
    if (_type == Type::NONE) { reset(Type::VECTOR); _vector.reset(new ValueVector); }
    return _vector ? *_vector : emptyVector();
}
// Cannot convert a const value, so NONE simply reads as empty.
const ValueVector& Value::asValueVector() const { return _vector ? *_vector : emptyVector(); }
ValueMap& Value::asValueMap() {
    if (_type == Type::NONE) { reset(Type::MAP); _map.reset(new ValueMap); }
    return _map ? *_map : emptyMap();
}
const ValueMap& Value::asValueMap() const { return _map ? *_map : emptyMap(); }
ValueMapIntKey& Value::asIntKeyMap() {
    if (_type == Type::NONE) { reset(Type::INT_KEY_MAP); _intKeyMap.reset(new ValueMapIntKey); }
    return _intKeyMap ? *_intKeyMap : emptyIntMap();
}
const ValueMapIntKey& Value::asIntKeyMap() const { return _intKeyMap ? *_intKeyMap : emptyIntMap(); }

} // namespace cocos2d
