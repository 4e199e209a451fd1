#pragma once
// Reading the numbers of wqbook's arguments and writing its result numbers,
// shared by every subcommand.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/triplet.h"
#include "formats/position_text.h"
#include "geometry/datum.h"

namespace wq::tool {

// Exit statuses of every subcommand, as the manual page and the README
// list them.
constexpr int kDone = 0;
// Not all was done: the engine has no answer (TDs out of range, lines that
// do not meet, a position out of coverage), some rows or pages were not
// converted (everything else still written), or init could not make or
// use its directory.
constexpr int kNoAnswer = 1;
// A malformed argument, bad usage, an unknown triplet, or a file that
// cannot be read or written.
constexpr int kBadInput = 2;

// parse_decimal (util/number.h: optional sign, digits with at most one
// point, nothing else), or "wqbook COMMAND: malformed WHAT ..." on `err`.
bool read_number_arg(const std::string& text, const char* what, double& value, const char* command,
                     std::ostream& err);

// The triplet code `text` names, read as every subcommand reads one
// (triplet_code_of: blanks around it aside, letters in either case), in
// `code`; false with `error` naming the text and saying what is wrong with
// it.
bool read_triplet_code(const std::string& text, std::string& code, std::string& error);

// The positions written in `words` (joined by blanks, so a position may
// be one word or several): `count` of them, latitude then longitude each,
// in any notation of formats/position_text.h; with `dms_form`, each
// coordinate one word in the book's DMS form DD.MMSSss (west positive).
// Positions come out in the DMS form, west positive, as the engine takes
// them. False with "wqbook COMMAND: ..." on `err` naming the text.
bool read_positions(const std::vector<std::string>& words, std::size_t count, bool dms_form,
                    std::vector<Position>& positions, const char* command, std::ostream& err);
// The same with the reason in `error`.
bool parse_positions(const std::vector<std::string>& words, std::size_t count, bool dms_form,
                     std::vector<Position>& positions, std::string& error);

// The position printed in `form`, from the DMS form (west positive); with
// `dms_form`, the book's own numbers ("29.2959 85.0000").
std::string printed_position(const Position& p, interchange::PositionForm form, bool dms_form);

// The datum of --datum NAME ("" is WGS 84), set up once for the run; false
// with "wqbook COMMAND: ..." on `err` for a name refused.
bool datum_arg(const std::string& name, const char* command, interchange::Datum& datum,
               std::ostream& err);

// A position of the engine's DMS form (west positive) moved from `datum`
// to WGS 84, or from WGS 84 to `datum`; untouched for WGS 84. False with
// `error` for a position outside the datum's area of use.
bool position_to_wgs84(const interchange::Datum& datum, Position& p, std::string& error);
bool position_from_wgs84(const interchange::Datum& datum, Position& p, std::string& error);

// "wqbook COMMAND: MESSAGE" and a line end on `err`, as every subcommand
// says what it refuses.
void complain(std::ostream& err, const char* command, const std::string& message);

}  // namespace wq::tool
