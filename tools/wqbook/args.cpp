// Numbers in, numbers out, for every wqbook subcommand.
#include "tools/wqbook/args.h"

#include <cmath>
#include <cstdio>

#include "engine/geodesy.h"
#include "formats/coords.h"
#include "util/number.h"

namespace wq::tool {

void complain(std::ostream& err, const char* command, const std::string& message) {
    err << "wqbook " << command << ": " << message << "\n";
}

// On failure the message quotes the text as typed and ends with the accepted form. For example,
// "1.2.3" given for TD1 to td2ll starts: wqbook td2ll: malformed TD1 "1.2.3".
bool read_number_arg(const std::string& text, const char* what, double& value, const char* command,
                     std::ostream& err) {
    if (parse_decimal(text, value)) return true;
    complain(err, command, std::string("malformed ") + what + " \"" + text + "\": " + kNumberForm);
    return false;
}

bool read_triplet_code(const std::string& text, std::string& code, std::string& error) {
    // The check and the result use the normalized code, while the messages below quote the text as
    // the user typed it. The caller's code is assigned only when there is no fault.
    const std::string c = triplet_code_of(text);
    const TripletFault fault = triplet_fault(c);
    if (fault == TripletFault::none) {
        code = c;
        return true;
    }
    // The chain code fills the first four characters, so index 4 is the first secondary letter:
    // for 7980WW the message names W.
    if (fault == TripletFault::same_letters)
        error = "triplet \"" + text + "\" names secondary " + c.substr(4, 1) +
                " twice: the two letters must differ";
    else
        error = "unknown triplet \"" + text +
                "\": expected a chain code of the chain table and two of its secondary letters, "
                "e.g. 7980WY";
    return false;
}

bool read_positions(const std::vector<std::string>& words, std::size_t count, bool dms_form,
                    std::vector<Position>& positions, const char* command, std::ostream& err) {
    std::string error;
    if (parse_positions(words, count, dms_form, positions, error)) return true;
    complain(err, command, error);
    return false;
}

bool parse_positions(const std::vector<std::string>& words, std::size_t count, bool dms_form,
                     std::vector<Position>& positions, std::string& error) {
    // Results are gathered here and handed over only once every coordinate has been read, so a
    // failure halfway leaves the caller's vector as it was.
    std::vector<Position> found;
    if (dms_form) {
        // In this form a word is exactly one coordinate, so the number of words can be checked
        // before anything is parsed: two positions want four words.
        if (words.size() != 2 * count) {
            error = "--dms-form takes each latitude and longitude as one number DD.MMSS: " +
                    std::to_string(2 * count) + " numbers are wanted, not " +
                    std::to_string(words.size());
            return false;
        }
        // Words go in pairs, latitude at 2i and longitude at 2i + 1. The first one that fails
        // stops the loop, and its reason is what stays in the error.
        for (std::size_t i = 0; i < count; ++i) {
            Position p;
            if (!interchange::parse_book_coordinate(words[2 * i], interchange::Axis::latitude,
                                                    p.latitude_dms, error) ||
                !interchange::parse_book_coordinate(words[2 * i + 1], interchange::Axis::longitude,
                                                    p.longitude_dms, error))
                return false;
            found.push_back(p);
        }
        positions = found;
        return true;
    }
    std::string text;
    // A coordinate may be spread over several words here, so the word count proves nothing. The
    // words are joined with single blanks, and the parser is told to find 2 * count coordinates in
    // the whole text.
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    std::vector<double> degrees;
    if (!interchange::parse_coordinates(text, static_cast<int>(2 * count), degrees, error)) {
        error = "bad position: " + error;
        return false;
    }
    // The parsed values are decimal degrees with east positive, and the engine wants DMS with west
    // positive: a longitude of -85.5 becomes 85.3000.
    for (std::size_t i = 0; i < count; ++i)
        found.push_back({interchange::latitude_dms_of(degrees[2 * i]),
                         interchange::longitude_dms_of(degrees[2 * i + 1])});
    positions = found;
    return true;
}

bool datum_arg(const std::string& name, const char* command, interchange::Datum& datum,
               std::ostream& err) {
    std::string error;
    // An empty name skips the setup and succeeds with the datum as the caller passed it. It stands
    // for an option not given, since add_datum_option refuses an empty name that was typed.
    if (name.empty() || datum.set_up(name, error)) return true;
    err << "wqbook " << command << ": --datum: " << error << "\n";
    return false;
}

namespace {

// Does the work for both directions. The position is overwritten only after the datum has accepted
// it, so a refused one keeps its old coordinates.
bool move_position(const interchange::Datum& datum, bool to_wgs84, Position& p,
                   std::string& error) {
    // Leaving early spares a WGS 84 position the trip through decimal degrees and back, so its
    // numbers stay exactly as given.
    if (datum.is_wgs84()) return true;
    // The datum works in decimal degrees, east positive, and changes these two in place, so the
    // sign and the form are turned on the way in and turned back below.
    double lat = interchange::latitude_degrees(p.latitude_dms);
    double lon = interchange::east_longitude_degrees(p.longitude_dms);
    if (!(to_wgs84 ? datum.to_wgs84(lat, lon, error) : datum.from_wgs84(lat, lon, error)))
        return false;
    p = {interchange::latitude_dms_of(lat), interchange::longitude_dms_of(lon)};
    return true;
}

}  // namespace

bool position_to_wgs84(const interchange::Datum& datum, Position& p, std::string& error) {
    return move_position(datum, true, p, error);
}

bool position_from_wgs84(const interchange::Datum& datum, Position& p, std::string& error) {
    return move_position(datum, false, p, error);
}

std::string printed_position(const Position& p, interchange::PositionForm form, bool dms_form) {
    // Whole seconds, carried: an exact position's 29 29 59.9997 is 29.3000,
    // where four decimals cut or rounded would read 29.2960 (60 seconds).
    if (dms_form)
        return fixed_text(degrees_to_dms(dms_to_degrees(p.latitude_dms)), 4,
                          Rounding::nearest_even) +
               " " +
               fixed_text(degrees_to_dms(dms_to_degrees(p.longitude_dms)), 4,
                          Rounding::nearest_even);
    // The other forms are written from decimal degrees with east positive, so the stored
    // west-positive longitude changes sign here.
    return interchange::position_text(interchange::latitude_degrees(p.latitude_dms),
                                      interchange::east_longitude_degrees(p.longitude_dms), form);
}

}  // namespace wq::tool
