/*
 * Pairs a heap block with its length and frees it on destruction.
 */
#pragma once
#include <cstddef>
#include <sys/types.h>

#include <cstdint>

namespace cocos2d {

// An owned byte buffer.
class Data {
public:
    static const Data Null;
    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();
    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    // Still owned here: a later copy(), fastSet() or clear() frees it.
    unsigned char* getBytes() const { return _bytes; }
    ssize_t getSize() const { return _size; }
    void copy(const unsigned char* bytes, ssize_t size);
    void fastSet(unsigned char* bytes, ssize_t size);   // takes ownership (malloc'd)
    void clear();
    // A non-null pointer with size 0, which fastSet() can store, counts as null too.
    bool isNull() const { return _bytes == nullptr || _size == 0; }

private:
    unsigned char* _bytes = nullptr;
    ssize_t _size = 0;
};

} // namespace cocos2d
