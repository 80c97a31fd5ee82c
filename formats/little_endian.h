// Little-endian fields kept as bytes, so a record reads the same on any host and can be
// copied from a file as it lies. Each converts to and from its integer (or float) type,
// so code reads, writes and initialises the fields as plain numbers.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

struct LeInt16 {
  uint8_t b[2];
  constexpr LeInt16() = default;
  constexpr LeInt16(int16_t v) : b{uint8_t(uint16_t(v)), uint8_t(uint16_t(v) >> 8)} {}
  constexpr int16_t get() const { return int16_t(uint16_t(b[0] | b[1] << 8)); }
  constexpr operator int16_t() const { return get(); }
};

struct LeUint16 {
  uint8_t b[2];
  constexpr LeUint16() = default;
  constexpr LeUint16(uint16_t v) : b{uint8_t(v), uint8_t(v >> 8)} {}
  constexpr uint16_t get() const { return uint16_t(b[0] | b[1] << 8); }
  constexpr operator uint16_t() const { return get(); }
};

struct LeInt32 {
  uint8_t b[4];
  constexpr LeInt32() = default;
  constexpr LeInt32(int32_t v) : b{} { *this = v; }
  constexpr uint32_t get_unsigned() const {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  constexpr int32_t get() const { return int32_t(get_unsigned()); }
  constexpr operator int32_t() const { return get(); }
  constexpr LeInt32& operator=(int32_t v) {
    const uint32_t u = uint32_t(v);
    b[0] = uint8_t(u);
    b[1] = uint8_t(u >> 8);
    b[2] = uint8_t(u >> 16);
    b[3] = uint8_t(u >> 24);
    return *this;
  }
  constexpr LeInt32& operator+=(int32_t v) { return *this = int32_t(uint32_t(get()) + uint32_t(v)); }
  constexpr LeInt32& operator-=(int32_t v) { return *this = int32_t(uint32_t(get()) - uint32_t(v)); }
};

// A 32-bit length or rate that the format gives as unsigned.
struct LeUint32 {
  uint8_t b[4];
  constexpr LeUint32() = default;
  constexpr LeUint32(uint32_t v) : b{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)} {}
  constexpr uint32_t get_unsigned() const {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  constexpr operator uint32_t() const { return get_unsigned(); }
};

struct LeFloat {
  uint8_t b[4];
  LeFloat() = default;
  LeFloat(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(bits >> (8 * i));
  }
  float get() const {
    const uint32_t bits = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  operator float() const { return get(); }
};

static_assert(sizeof(LeInt16) == 2 && sizeof(LeUint16) == 2 && sizeof(LeInt32) == 4 && sizeof(LeUint32) == 4);
static_assert(sizeof(LeFloat) == 4 && sizeof(float) == 4);
static_assert(std::is_trivially_copyable_v<LeInt32> && std::is_trivially_copyable_v<LeFloat>);
