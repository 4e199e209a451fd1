#pragma once
// The WAYPOINT REGISTER DISPLAY: the register paged through on the screen,
// 15 lines at a time, with a line cursor and a bar of commands below.
#include <cstdint>
#include <string>
#include <vector>

#include "book/records.h"
#include "dialogs/shared.h"

namespace wq {

// Lines the display shows at once.
constexpr int kBrowseLines = 15;

// The shown range for `cursor` of `n` entries, moved as little as it must
// from the range shown before: on return first..last holds the cursor and
// is 15 entries long, or the whole register when it is shorter.
void browse_clamp(int cursor, int n, int& first, int& last);

// The 78-character list line of `page` (page number `page_number`): page,
// name with the memory position written over its end, TDs, flags, type
// and the start of the comments.
std::string browse_line(int page_number, const WaypointRecord& page);

// Shows the register whose entries are the book records `records` (in
// register order) of the open book. The whole screen is put back
// afterwards. Each redraw reads only the shown records from the book.
void register_browse(Shared& sh, const std::vector<int16_t>& records);

}  // namespace wq
