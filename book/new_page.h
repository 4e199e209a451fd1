#pragma once
// A new page as the Add command makes it: from the book's triplet, the
// book's crossing reference and what the user gave (a TD pair, or a
// position), the other form is computed. Add and import make their pages
// by these functions.
#include <array>
#include <optional>
#include <string_view>

#include "book/records.h"
#include "engine/triplet.h"

namespace wq {

// The cleared buffer of a new page: numbers 0, texts blank, `triplet_code`.
WaypointRecord new_page(std::string_view triplet_code);

// How the position of a TD pair is taken.
enum class TdFix {
    program,  // the closed-form crossing rounded to whole seconds: what Add stores
    exact,    // the position whose TDs are the given ones (Triplet::exact_position)
};

// Why a TD pair gave no position.
enum class TdFixFault {
    none,
    no_position,    // a TD out of range, or lines of position that do not meet
    two_crossings,  // no reference, and two crossings both within loran reach
    not_converged,  // the exact search found no position
};

struct TdPosition {
    TdFixFault fault = TdFixFault::none;
    Position position;                    // with none
    double distance_from_master_nm = 0;   // with none
    std::array<Crossing, 2> crossings{};  // with two_crossings: both, to choose from
};

// The position of `tds` on `triplet`: of two crossings the one nearer
// `reference`. Without a reference, two crossings both within loran reach
// of the master are equally likely, and the user has to say which (Add
// asks, import refuses the row): two_crossings.
TdPosition position_of_tds(const Triplet& triplet, TdPair tds, std::optional<Position> reference,
                           TdFix how);

// Sets a page's position (its DMS form, and the decimal-minute form from
// that) to `p`.
void set_page_position(WaypointRecord& page, Position p);

// Sets a page's TDs to those of its position (the DMS form) on `triplet`,
// and tells whether and why the triplet serves that position: Add stores
// the page either way, import refuses one not served.
Coverage set_page_tds(const Triplet& triplet, WaypointRecord& page);

}  // namespace wq
