#pragma once
// Reading the numbers of wqbook's arguments and writing its result numbers,
// shared by every subcommand.
#include <ostream>
#include <string>
#include <string_view>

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

// A latitude or longitude in the DMS form DD.MMSSss, within `limit_degrees`
// (90 or 180) either way; a message on `err` otherwise.
bool read_coordinate(const std::string& text, const char* what, double limit_degrees, double& value,
                     std::ostream& err);

// `v` with `decimals` decimals; a value that rounds to zero has no minus sign.
std::string fixed_text(double v, int decimals);

// "wqbook: MESSAGE" and a line end on `err`.
void complain(std::ostream& err, const std::string& message);

}  // namespace wq::tool
