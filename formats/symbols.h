#pragma once
// The waypoint symbol names GPS units and chartplotters know, one for each
// structure type: written as GPX <sym> and KML style names, and read back
// from a GPX into the type. The default table:
//   0 (no type)          Waypoint
//   1 DEPRESSION         Fishing Area
//   2 DROPOFF/LEDGE      Dropoff
//   3 MOUND/ROCKS        Reef
//   4 UNDERCUT           Fishing Hot Spot Facility
//   5 PASS/INLET         Crossing
//   6 LANDMARK           Scenic Area
//   7 MANMADE OBSTRUCTION  Danger Area
//   8 NAVIGATION AID     Buoy, White
//   9 WRECK              Shipwreck
// These are Garmin units' names (gdb, garmin_txt and GPX files keep them).
// A Lowrance unit has names of its own, which gpsbabel reads from and writes
// to its usr files; the Lowrance table:
//   0 (no type)          diamond 1
//   1 DEPRESSION         hole
//   2 DROPOFF/LEDGE      two fish
//   3 MOUND/ROCKS        rocks
//   4 UNDERCUT           fish
//   5 PASS/INLET         bridge
//   6 LANDMARK           mountains
//   7 MANMADE OBSTRUCTION  skull and crossbones
//   8 NAVIGATION AID     flag buoy
//   9 WRECK              wreck
#include <array>
#include <string>
#include <string_view>

namespace wq::interchange {

struct SymbolTable {
    std::array<std::string, 10> names;  // by structure type
    SymbolTable();                      // the default table (Garmin's names)
    static SymbolTable lowrance();      // the Lowrance table
    // The type whose symbol is `symbol` (case and outer blanks aside), the
    // lowest when several share it; -1 for none.
    int type_of(std::string_view symbol) const;
};

// The type of a waypoint's symbol: by `table` (the one in use), else by
// the default table, else by the Lowrance table, so that a file from either
// kind of unit gives its types back; -1 for none.
int type_of_symbol(const SymbolTable& table, std::string_view symbol);

// The structure type a text names: a number 0 to 9, or a structure type's
// name (case and outer blanks aside). False for anything else.
bool structure_type_of(std::string_view text, int& type);

// A table read from a CSV of TYPE,SYMBOL lines (TYPE a number 0 to 9 or a
// structure type's name; a header line "type,symbol" and lines starting
// with # are skipped); the types it does not name keep their default
// symbol. False with `error` (naming the line) for a line that is not so.
bool read_symbol_table(std::string_view text, SymbolTable& table, std::string& error);

}  // namespace wq::interchange
