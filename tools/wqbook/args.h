#pragma once
// Reading the numbers of wqbook's arguments and writing its result numbers,
// shared by every subcommand.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/triplet.h"
#include "formats/position_text.h"

namespace wq::tool {

// Exit statuses of every subcommand.
constexpr int kDone = 0;
constexpr int kNoAnswer = 1;  // the engine has no answer, or a file could not be used
constexpr int kBadInput = 2;  // a malformed argument or an unknown triplet

// A plain decimal number: optional sign, digits, at most one point. No
// exponent, no "nan" or "inf", nothing after the number, finite.
bool parse_number(std::string_view text, double& value);

// parse_number, or "wqbook: malformed WHAT ..." on `err`.
bool read_number_arg(const std::string& text, const char* what, double& value, std::ostream& err);

// The positions written in `words` (joined by blanks, so a position may
// be one word or several): `count` of them, latitude then longitude each,
// in any notation of interchange/position_text.h; with `dms_form`, each
// coordinate one word in the book's DMS form DD.MMSSss (west positive).
// Positions come out in the DMS form, west positive, as the engine takes
// them. False with a message on `err` naming the text.
bool read_positions(const std::vector<std::string>& words, std::size_t count, bool dms_form,
                    std::vector<Position>& positions, std::ostream& err);
// The same with the reason in `error`.
bool parse_positions(const std::vector<std::string>& words, std::size_t count, bool dms_form,
                     std::vector<Position>& positions, std::string& error);

// The position printed in `form`, from the DMS form (west positive); with
// `dms_form`, the book's own numbers ("29.2959 85.0000").
std::string printed_position(const Position& p, interchange::PositionForm form, bool dms_form);

// `v` with `decimals` decimals; a value that rounds to zero has no minus sign.
std::string fixed_text(double v, int decimals);

// "wqbook: MESSAGE" and a line end on `err`.
void complain(std::ostream& err, const std::string& message);

}  // namespace wq::tool
