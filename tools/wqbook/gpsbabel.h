#pragma once
// A GPS unit's own file formats through gpsbabel (the Debian package), run
// as a separate program with an argument vector, never through a shell.
// The program is `gpsbabel` on PATH, or the one the environment variable
// WAVEQUILLBOOK_GPSBABEL names.
#include <string>
#include <vector>

#include "formats/symbols.h"

namespace wq::tool {

// The variable that names the program to run in place of gpsbabel.
inline constexpr const char* kGpsbabelVariable = "WAVEQUILLBOOK_GPSBABEL";

// Whether `format` is a gpsbabel format code as a user gives it: a name of
// letters, digits and underscores ("gdb", "garmin_txt"), optionally with
// its options after commas ("garmin_txt,prec=6"); never anything that
// could be taken for another option of the program. False with `error`.
bool gpsbabel_format_serves(const std::string& format, std::string& error);

// Converts the file `in` of format `in_format` into `out` of `out_format`
// (both files named by full paths the caller made). False with `error`: the
// program missing, or refusing with its own message.
bool run_gpsbabel(const std::string& in_format, const std::string& in,
                  const std::string& out_format, const std::string& out, std::string& error);

// The GPX documents `parts` (each whole, with the waypoints of one run of
// pages, in order) as one file of `format`, in `content`: one gpsbabel run
// for a single part; for gdb, whose writer takes a time that grows with the
// square of the waypoints, one run per part, several at once, their
// waypoint records joined between the head and the end of the first (the
// very bytes one run gives when the waypoints' names are unique). The
// caller splits only what gpsbabel would not rename (no name twice, case
// aside). False with `error`.
bool gpx_to_unit_file(const std::vector<std::string>& parts, const std::string& format,
                      std::string& content, std::string& error);

// Whether `format` is gdb, whose pages export hands over in parts.
bool is_gdb_format(const std::string& format);

// The symbol table a unit of `format` knows: the Lowrance one for a
// Lowrance format ("lowranceusr"), the default (Garmin) one otherwise.
interchange::SymbolTable unit_symbol_table(const std::string& format);

}  // namespace wq::tool
