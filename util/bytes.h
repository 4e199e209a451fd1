#pragma once
// Little-endian field access for the byte layouts of our files. Records are
// encoded and decoded field by field at their offsets; a struct is never
// copied to disk whole, since padding and alignment are not the file format.
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "util/fixed_text.h"

namespace wq::bytes {

inline int16_t get_i16(std::span<const uint8_t> b, std::size_t off) {
    return static_cast<int16_t>(static_cast<uint16_t>(b[off] | (b[off + 1] << 8)));
}
inline void put_i16(std::span<uint8_t> b, std::size_t off, int16_t v) {
    auto u = static_cast<uint16_t>(v);
    b[off] = static_cast<uint8_t>(u & 0xFF);
    b[off + 1] = static_cast<uint8_t>(u >> 8);
}
inline double get_f64(std::span<const uint8_t> b, std::size_t off) {
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = (u << 8) | b[off + static_cast<std::size_t>(i)];
    return std::bit_cast<double>(u);
}
inline void put_f64(std::span<uint8_t> b, std::size_t off, double v) {
    auto u = std::bit_cast<uint64_t>(v);
    for (std::size_t i = 0; i < 8; ++i) b[off + i] = static_cast<uint8_t>(u >> (8 * i));
}
template <std::size_t N>
void get_text(std::span<const uint8_t> b, std::size_t off, FixedText<N>& out) {
    std::memcpy(out.data(), b.data() + off, N);
}
template <std::size_t N>
void put_text(std::span<uint8_t> b, std::size_t off, const FixedText<N>& in) {
    std::memcpy(b.data() + off, in.data(), N);
}
template <std::size_t N>
void get_raw(std::span<const uint8_t> b, std::size_t off, std::array<uint8_t, N>& out) {
    std::memcpy(out.data(), b.data() + off, N);
}
template <std::size_t N>
void put_raw(std::span<uint8_t> b, std::size_t off, const std::array<uint8_t, N>& in) {
    std::memcpy(b.data() + off, in.data(), N);
}

}  // namespace wq::bytes
