// Decoding arbitrary bytes as settings, book and note records: no crash, no
// undefined behaviour, and every whole image encodes back to the same bytes
// (reserved bytes included), except that a byte 0 in a text field of a book
// or note record reads as a blank. A short settings image reads as the bytes
// it has followed by zeros.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "book/records.h"
#include "settings/settings.h"

namespace {

template <std::size_t N>
void check_same(const std::array<uint8_t, N>& got, const uint8_t* want) {
    if (std::memcmp(got.data(), want, N) != 0) std::abort();
}

struct TextSpan {
    std::size_t offset, length;
};
constexpr TextSpan kControlTexts[] = {{0, 8}, {8, 4}, {12, 1}, {13, 1}, {28, 8}};
constexpr TextSpan kWaypointTexts[] = {{32, 20}, {52, 6}, {58, 5}, {69, 30}};
constexpr TextSpan kNoteTexts[] = {{2, 254}};

// The record as decoding gives it back: text bytes 0 as blanks.
template <std::size_t N, std::size_t K>
std::array<uint8_t, N> blank_texts(const uint8_t* data, const TextSpan (&texts)[K]) {
    std::array<uint8_t, N> out{};
    std::memcpy(out.data(), data, N);
    for (const TextSpan& t : texts)
        for (std::size_t i = t.offset; i < t.offset + t.length; ++i)
            if (out[i] == 0) out[i] = ' ';
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace wq;
    // Settings: any length, the missing tail read as zeros.
    {
        std::array<uint8_t, kSettingsSize> want{};
        std::memcpy(want.data(), data, std::min(size, kSettingsSize));
        check_same(encode(decode_settings(std::span<const uint8_t>(data, size))), want.data());
    }
    // Book and note records: every whole record of the input.
    for (std::size_t off = 0; off + kBookRecordSize <= size; off += kBookRecordSize) {
        std::span<const uint8_t, kBookRecordSize> rec(data + off, kBookRecordSize);
        check_same(encode(decode_control(rec)),
                   blank_texts<kBookRecordSize>(data + off, kControlTexts).data());
        check_same(encode(decode_waypoint(rec)),
                   blank_texts<kBookRecordSize>(data + off, kWaypointTexts).data());
        WaypointRecord w = decode_waypoint(rec);
        (void)text_of(w.name);
        (void)trimmed(w.comments);
        if (w.structure_type >= 0 && w.structure_type <= 9)
            (void)std::strlen(kStructureNames[static_cast<std::size_t>(w.structure_type)]);
    }
    for (std::size_t off = 0; off + kNoteRecordSize <= size; off += kNoteRecordSize) {
        std::span<const uint8_t, kNoteRecordSize> rec(data + off, kNoteRecordSize);
        check_same(encode(decode_note(rec)),
                   blank_texts<kNoteRecordSize>(data + off, kNoteTexts).data());
    }
    return 0;
}
