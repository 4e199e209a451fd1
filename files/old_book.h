#pragma once
// Files 1 "Convert": books of the older layout (files usually named
// LOCATION.*, 128-byte records with no control record) made into a book of
// the present layout, QZ50BOOK.NEW on the data drive.
//
// Old record layout (little-endian, doubles 8-byte IEEE, texts blank padded):
//   0  double  time difference  -> WaypointRecord.td2
//   8  double  time difference  -> WaypointRecord.td1   (the two change places)
//  16  double  latitude, DMS    -> latitude_dms
//  24  double  longitude, DMS   -> longitude_dms
//  32  20      name
//  52  5       flags 1 to 5, one character each
//  57  int16   structure type
//  59  30      comments
//  89  int16   memory position in the receiver
//  91  37      not used
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "book/records.h"
#include "dialogs/shared.h"
#include "settings/settings.h"

namespace wq {

constexpr std::size_t kOldRecordSize = 128;
constexpr std::string_view kConvertedBookName = "QZ50BOOK.NEW";
// A book's record count is 16 bits and counts the control record too.
constexpr std::uint64_t kMaxOldRecords = kMaxBookRecords - 1;

// The number of records of an old book of `size` bytes: the length divided
// by 128, to the nearest whole number, a half to the even neighbour.
std::uint64_t old_record_count(std::uint64_t size);

// Record m (1..) of an old book held in `file`: the bytes the file holds of
// it laid over a blank old record (numbers 0, texts blank), so that a cut-off
// last record reads as far as it goes.
std::array<uint8_t, kOldRecordSize> old_record(std::span<const uint8_t> file, std::uint64_t m);

// One old record as a page of a book of triplet `triplet_code`: the fields
// moved to their places, no note, the decimal-minute forms from the DMS
// forms, the reserved bytes blank. Nothing in the old bytes is checked.
WaypointRecord convert_old_record(std::span<const uint8_t, kOldRecordSize> old,
                                  const FixedText<6>& triplet_code);

// The control record of a converted book of `record_count` records, from
// the chain, secondaries, magnetic correction and start date of `s`.
BookControlRecord converted_control_record(const SettingsRecord& s, int record_count);

// The whole new book (control record, then one page per old record) for the
// old book `old`, whose record count old_record_count(old.size()) must fit.
std::vector<uint8_t> converted_book_bytes(std::span<const uint8_t> old, const SettingsRecord& s);

// The file an old book's name stands for: an optional drive ("D:"), an
// optional path with '\' or '/' between its parts (from the drive's
// directory, or from the root of the machine when it starts with '/'), and
// the file name; every part found without regard to case. nullopt when the
// name holds a wildcard ('*' or '?'), its drive is not mapped, or it names
// no regular file.
std::optional<std::filesystem::path> find_old_book(std::string_view name);

// The command. sh.settings gives the data drive, expert mode and start date;
// its magnetic correction is the new book's afterwards, its triplet is left
// as it was. sh.control and sh.waypoint hold the new book's control record
// and last page after a conversion.
void convert_old_book(Shared& sh);

}  // namespace wq
