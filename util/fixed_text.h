#pragma once
// Fixed-length, blank-padded texts as they stand in records and on screen:
// bytes of the PC character set (code page 437), padded with blanks on the
// right, cut when longer.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "util/ascii.h"  // upper_ascii for the texts kept here
#include "util/text.h"   // rtrim for the texts kept here

namespace wq {

template <std::size_t N>
using FixedText = std::array<char, N>;

// Stores `text` padded with blanks, cut at N.
template <std::size_t N>
void set_text(FixedText<N>& field, std::string_view text) {
    for (std::size_t i = 0; i < N; ++i) field[i] = i < text.size() ? text[i] : ' ';
}

template <std::size_t N>
FixedText<N> make_text(std::string_view text) {
    FixedText<N> f{};
    set_text(f, text);
    return f;
}

// The whole field, padding included.
template <std::size_t N>
std::string text_of(const FixedText<N>& field) {
    return std::string(field.data(), N);
}

// The field without its right-hand blanks.
template <std::size_t N>
std::string trimmed(const FixedText<N>& field) {
    return std::string(trim_right(std::string_view(field.data(), N)));
}

}  // namespace wq
