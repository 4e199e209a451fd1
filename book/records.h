#pragma once
// The book file QZ50BOOK.xxx (128-byte records: record 1 the control record,
// records 2.. the pages; page n is record n + 1) and the notes file
// QZ50NOTE.xxx (256-byte records). Integers 16-bit signed little-endian,
// reals 8-byte IEEE little-endian, texts blank padded.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "util/fixed_text.h"
#include "util/structure_types.h"

namespace wq {

constexpr std::size_t kBookRecordSize = 128;
constexpr std::size_t kNoteRecordSize = 256;
constexpr std::size_t kNoteTextSize = 254;
constexpr const char* kBookMarker = "QZ50CTRL";
// The record count is a 16-bit field: a book holds at most this many records.
constexpr int kMaxBookRecords = 32767;

struct BookControlRecord {
    FixedText<8> marker{};                  // 0  "QZ50CTRL"
    FixedText<4> chain_code{};              // 8
    char secondary_1 = ' ';                 // 12
    char secondary_2 = ' ';                 // 13
    int16_t record_count = 0;               // 14 records in use, record 1 included
    int16_t reserved_16 = 0;                // 16
    int16_t note_count = 0;                 // 18
    double magnetic_correction = 0;         // 20 signed degrees
    FixedText<8> created{};                 // 28 mm-dd-yy
    std::array<uint8_t, 92> reserved_36{};  // 36
    bool operator==(const BookControlRecord&) const = default;
};

struct WaypointRecord {
    double td1 = 0;                          // 0
    double td2 = 0;                          // 8
    double latitude_dms = 0;                 // 16
    double longitude_dms = 0;                // 24
    FixedText<20> name{};                    // 32
    FixedText<6> triplet_code{};             // 52
    char flag1 = ' ';                        // 58
    char flag2 = ' ';                        // 59
    char flag3 = ' ';                        // 60
    char flag4 = ' ';                        // 61
    char flag5 = ' ';                        // 62
    int16_t loran_memory = 0;                // 63
    int16_t note_record = 0;                 // 65
    int16_t structure_type = 0;              // 67
    FixedText<30> comments{};                // 69
    double latitude_ddmm = 0;                // 99
    double longitude_ddmm = 0;               // 107
    std::array<uint8_t, 13> reserved_115{};  // 115
    bool operator==(const WaypointRecord&) const = default;
};

struct NoteRecord {
    int16_t owner_record = 0;  // 0
    FixedText<254> text{};     // 2
    bool operator==(const NoteRecord&) const = default;
};

// A blank page / note / control record: numbers 0, texts and reserved bytes
// blank. (A record read past the end of a file decodes as this.)
WaypointRecord blank_waypoint();
NoteRecord blank_note();

std::array<uint8_t, kBookRecordSize> encode(const BookControlRecord& r);
std::array<uint8_t, kBookRecordSize> encode(const WaypointRecord& r);
std::array<uint8_t, kNoteRecordSize> encode(const NoteRecord& r);
// Decoding reads a text byte 0 as a blank; every other byte comes back
// unchanged through encode.
BookControlRecord decode_control(std::span<const uint8_t, kBookRecordSize> b);
WaypointRecord decode_waypoint(std::span<const uint8_t, kBookRecordSize> b);
NoteRecord decode_note(std::span<const uint8_t, kNoteRecordSize> b);

// True when a page holds a usable position (latitude not 0, finite, within
// the earth's ranges).
bool page_has_position(const WaypointRecord& page);
// True when a page holds a TD pair (both finite, not both 0).
bool page_has_tds(const WaypointRecord& page);

// The names of the structure types: kStructureNames (util/structure_types.h).

}  // namespace wq
