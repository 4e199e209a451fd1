#pragma once
// The built-in chain table: fifteen rows, searched in this order by chain
// code. Coordinates in the DMS form, longitudes west positive; coding delays
// in microseconds (the baseline travel time is added at set-up).
#include <array>
#include <cstdint>
#include <string_view>

namespace wq {

struct SecondaryEntry {
    char letter = ' ';
    double coding_delay = 0;
    double latitude = 0;
    double longitude = 0;
};
struct ChainEntry {
    std::string_view code;  // group repetition interval, "7980"
    int16_t secondary_count = 0;
    double master_latitude = 0;
    double master_longitude = 0;
    std::array<SecondaryEntry, 4> secondaries{};  // the first secondary_count are used
};
constexpr int kChainCount = 15;
extern const std::array<ChainEntry, kChainCount> kChainTable;

// The row of `code` ("7980"), or nullptr.
const ChainEntry* find_chain(std::string_view code);
// The place of chain `code` ("7980") in the table, 1..15, which is also its
// place in the book-creation chain list and the row of the TD limit table;
// 0 for a code the table does not hold.
int chain_list_index(std::string_view code);
// The secondary of `row` with `letter`, or nullptr.
const SecondaryEntry* find_secondary(const ChainEntry& row, char letter);

}  // namespace wq
