#pragma once
// The LORAN computation engine: the chain table, the set-up of a triplet, the
// earth and signal model, TDs from a position and a position from TDs,
// heading and distance. No files, no screen.
//
// Coordinates cross this interface in the DMS form DD.MMSSss (degrees +
// minutes/100 + seconds/10000, signed): latitude north positive, longitude
// WEST positive and east negative.
//
// The program holds its triplets as values (engine/triplet.h): the current
// book's is set up by loran_book_triplet when the book is opened.
// loran_calc keeps the older mode interface over one default triplet.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/chains.h"
#include "engine/triplet.h"

namespace wq {

// Modes of loran_calc and its result code.
constexpr int16_t CALC_SET_TRIPLET = 1;
constexpr int16_t CALC_TD_TO_POSITION = 2;
constexpr int16_t CALC_HEADING_DISTANCE = 3;
constexpr int16_t CALC_POSITION_TO_TD = 4;
constexpr int16_t CALC_BAD_TD = 12;

// The mode interface: an adapter over one default triplet.
//   mode 1: a = magnetic correction (signed degrees), triplet_code = 6 chars
//   mode 2: a, b = TD1, TD2 in; c, d = latitude, longitude out, rounded to
//           whole seconds. On a TD out of range, or TDs whose lines of
//           position do not meet, mode becomes CALC_BAD_TD and c, d are
//           untouched. Of the two crossings it takes the one nearer the
//           reference when one is set; otherwise the only one within
//           kCrossingReachNm of the master; otherwise the standard root.
//   mode 3: a, b = point 1; c, d = point 2 in; c = heading, d = distance out
//           (identical points: heading 0 + correction, distance 0)
//   mode 4: c, d = position in; a, b = TD1, TD2 out
// Modes 2-4 work on the triplet of the latest mode-1 call.
void loran_calc(int16_t& mode, double& a, double& b, double& c, double& d,
                std::string_view triplet_code);

// Reference position for choosing between the two crossings of the lines of
// position (DMS form) in the conversions of loran_calc. An open book keeps
// a reference of its own and hands it to its triplet; this one serves the
// calls made without a book. A latitude or longitude that is not a finite
// number clears it.
void loran_set_reference(double latitude_dms, double longitude_dms);
void loran_clear_reference();
bool loran_reference_set();

// The triplet of a book's code, set up as mode 1 sets one up but handed
// back as a value instead of becoming the default: a code that names no
// triplet reaches the stop hook with the stop report, which ends the
// program. nullopt only when a hook returns.
std::optional<Triplet> loran_book_triplet(std::string_view triplet_code,
                                          double magnetic_correction);

// Every crossing of the lines of position of (td1, td2) on the current
// triplet: 0 (a TD out of range, or lines that do not meet), 1 or 2. The
// crossing of the standard root comes first.
int loran_crossings(double td1, double td2, std::array<Crossing, 2>& out);

// Called when a triplet cannot be set up, with the lines of the stop report.
// The program installs a hook that gives the terminal back, prints the lines
// and ends with a non-zero status; it must not return (should one return,
// the previous triplet stays set up). The default, also restored by
// passing nullptr, prints to stderr and exits with status 3.
using EngineStopHook = void (*)(const char* lines);
void set_engine_stop_hook(EngineStopHook hook);

// True when `triplet_code` names a triplet: six characters, a chain code of
// the table and two different letters that its row holds (triplet_fault
// tells which part is wrong). Every check of a code goes through here, so
// mode 1, book creation and the companion tool agree.
bool loran_triplet_known(std::string_view triplet_code);

}  // namespace wq
