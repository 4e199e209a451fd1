#pragma once
// The ten structure types a page's type field names, 0 to 9: what the
// screens, the reports and the exported files call them. Below every layer
// that names one.
#include <array>
#include <cstddef>
#include <string_view>

#include "util/ascii.h"

namespace wq {

// The names of the structure types 0-9 ("" for 0, "DEPRESSION", ...).
inline constexpr std::array<const char*, 10> kStructureNames = {
    "",           "DEPRESSION", "DROPOFF/LEDGE",       "MOUND/ROCKS",    "UNDERCUT",
    "PASS/INLET", "LANDMARK",   "MANMADE OBSTRUCTION", "NAVIGATION AID", "WRECK",
};

// The name of structure type `type`: "" for 0 and for a number outside 0-9
// (a damaged page).
constexpr const char* structure_type_name(int type) {
    return type >= 1 && type <= 9 ? kStructureNames[static_cast<std::size_t>(type)] : "";
}

// The structure type 1-9 whose name is `text` exactly but for the case of
// its letters; -1 for none (type 0 has no name).
constexpr int structure_type_named(std::string_view text) {
    for (std::size_t t = 1; t < kStructureNames.size(); ++t)
        if (equal_ignoring_case(text, kStructureNames[t])) return static_cast<int>(t);
    return -1;
}

}  // namespace wq
