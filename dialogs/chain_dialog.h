#pragma once
// The chain list of book creation and the chain and pair dialogs that fix a
// new book's triplet.
#include <array>
#include <string>
#include <string_view>

#include "dialogs/shared.h"

namespace wq {

// One line of the chain dialog with the secondary pairs it offers. The
// order of the pairs and of the letters in each pair is significant: the
// first letter is the secondary of TD1.
struct ChainListEntry {
    std::string_view entry;  // "7980 - Southeast USA       ": GRI, then the name
    int pair_count;          // 0: the pair below is taken without asking
    std::array<std::string_view, 6> pairs;
};
extern const std::array<ChainListEntry, 15> kChainList;

// GRI (first four characters) and name (characters 8 to 27) of an entry.
std::string chain_gri_of(const ChainListEntry& c);
std::string chain_name_of(const ChainListEntry& c);

// The chain and pair dialogs of book creation (also used by the conversion
// of old books): set chain_gri, chain_name, chain_index, secondary1 and
// secondary2 of sh.settings; Escape at a step keeps the previous values.
void chain_selection(Shared& sh);

}  // namespace wq
