#include "formats/position_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "formats/coords.h"
#include "util/ascii.h"
#include "util/number.h"
#include "util/text.h"

namespace wq::interchange {

namespace {

// The sign is kept apart from the magnitude, because a double of zero would lose it in the sum:
// "-0 30" must give -0.5. The byte range lets an error quote the user's own text.
struct Token {
    enum Kind { number, degree, minute, second, colon, letter, comma } kind;
    std::size_t begin = 0, end = 0;  // bytes of the text
    double value = 0;                // a number's magnitude
    char sign = 0;                   // '+', '-' or 0
    bool fraction = false;           // the number has a decimal point
    char hemisphere = 0;             // 'N', 'S', 'E' or 'W'
};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The marks people write after degrees, minutes and seconds: ASCII, UTF-8
// (degree, masculine ordinal, prime, double prime, curly quotes), and the
// single degree bytes of Latin-1 and of the PC character set. Gives the
// length of the mark at `i`, 0 when there is none.
std::size_t mark_at(std::string_view s, std::size_t i, Token::Kind& kind) {
    // Past the end this gives 0, which matches no mark, so a sequence cut short by the end of the
    // text needs no check of its own. The cast keeps bytes above 0x7F from comparing as negative
    // numbers.
    auto at = [&](std::size_t k) {
        return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u;
    };
    const unsigned c = at(0);
    if (c == 0xC2 && (at(1) == 0xB0 || at(1) == 0xBA)) {
        kind = Token::degree;
        return 2;
    }
    if (c == 0xB0 || c == 0xBA || c == 0xF8) {
        kind = Token::degree;
        return 1;
    }
    // Tested before the single apostrophe, or two of them would be read as two minute marks.
    if (c == '\'' && at(1) == '\'') {
        kind = Token::second;
        return 2;
    }
    if (c == '\'') {
        kind = Token::minute;
        return 1;
    }
    if (c == '"') {
        kind = Token::second;
        return 1;
    }
    if (c == 0xE2 && at(1) == 0x80) {
        if (at(2) == 0xB2 || at(2) == 0x99) {
            kind = Token::minute;
            return 3;
        }
        if (at(2) == 0xB3 || at(2) == 0x9D) {
            kind = Token::second;
            return 3;
        }
    }
    return 0;
}

// The tokens of `s`; false with `error` at a byte that belongs to no
// position.
bool tokenize(std::string_view s, std::vector<Token>& tokens, std::string& error) {
    tokens.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        Token t{};
        t.begin = i;
        Token::Kind mark{};
        const bool signed_number =
            (c == '+' || c == '-') && i + 1 < s.size() && (is_digit(s[i + 1]) || s[i + 1] == '.');
        if (is_digit(c) || c == '.' || signed_number) {
            t.kind = Token::number;
            if (signed_number) t.sign = c, ++i;
            const std::size_t start = i;
            int digits = 0;
            while (i < s.size() && (is_digit(s[i]) || (s[i] == '.' && !t.fraction))) {
                if (s[i] == '.')
                    t.fraction = true;
                else
                    ++digits;
                ++i;
            }
            if (digits == 0) {
                error = quoted(s) + ": \"" + std::string(s.substr(t.begin, i - t.begin)) +
                        "\" is not a number (" + kNumberForm + ")";
                return false;
            }
            // Too many digits for a double: far beyond any coordinate, and
            // refused as such.
            if (std::from_chars(s.data() + start, s.data() + i, t.value, std::chars_format::fixed)
                    .ec != std::errc())
                t.value = HUGE_VAL;
        } else if (const std::size_t n = mark_at(s, i, mark); n > 0) {
            t.kind = mark;
            i += n;
        } else if (c == ':') {
            t.kind = Token::colon;
            ++i;
        } else if (c == ',') {
            t.kind = Token::comma;
            ++i;
        } else if (const char u = upper_ascii(c); u == 'N' || u == 'S' || u == 'E' || u == 'W') {
            t.kind = Token::letter;
            t.hemisphere = u;
            ++i;
        } else {
            // The whole character, however many bytes it takes in UTF-8.
            std::size_t len = 1;
            while (i + len < s.size() && (static_cast<unsigned char>(s[i + len]) & 0xC0) == 0x80)
                ++len;
            error = quoted(s) + ": \"" + std::string(s.substr(i, len)) +
                    "\" is no part of a latitude or longitude";
            return false;
        }
        t.end = i;
        tokens.push_back(t);
    }
    return true;
}

const char* axis_name(Axis a) {
    return a == Axis::latitude ? "latitude" : "longitude";
}

// One coordinate from tokens [b, e) of `s`; `parts` gets how many numbers
// it has.
bool coordinate_of(std::string_view s, const std::vector<Token>& tk, std::size_t b, std::size_t e,
                   Axis axis, double& degrees, int& parts, std::string& error) {
    if (b >= e) {
        error = std::string("no ") + axis_name(axis) + " in " + quoted(s);
        return false;
    }
    const std::string text = std::string(axis_name(axis)) + " " +
                             quoted(s.substr(tk[b].begin, tk[e - 1].end - tk[b].begin));
    auto refuse = [&](const std::string& why) {
        error = text + ": " + why;
        return false;
    };
    std::size_t i = b;
    char letter = 0;
    if (tk[i].kind == Token::letter) letter = tk[i++].hemisphere;
    const Token* number[3] = {nullptr, nullptr, nullptr};
    Token::Kind marks[3] = {Token::comma, Token::comma, Token::comma};  // comma: no mark
    parts = 0;
    while (parts < 3 && i < e && tk[i].kind == Token::number) {
        number[parts] = &tk[i++];
        if (i < e && (tk[i].kind == Token::degree || tk[i].kind == Token::minute ||
                      tk[i].kind == Token::second))
            marks[parts] = tk[i++].kind;
        ++parts;
        if (i < e && tk[i].kind == Token::colon) {
            ++i;
            // The colon must lead to another number that still has a place: "40:26:" and a fourth
            // number after a colon are both refused.
            if (i >= e || tk[i].kind != Token::number || parts == 3)
                return refuse("a \":\" must stand between two numbers");
        }
    }
    if (parts == 0) return refuse("no number");
    // A letter is taken here just when none stood in front, so in "N 40 N" the second one is left
    // over. A comma inside a single coordinate ends up left over in the same way.
    if (i < e && tk[i].kind == Token::letter && letter == 0) letter = tk[i++].hemisphere;
    if (i < e)
        return refuse("\"" + std::string(s.substr(tk[i].begin, tk[e - 1].end - tk[i].begin)) +
                      "\" is left over");
    const Token::Kind want[3] = {Token::degree, Token::minute, Token::second};
    for (int k = 0; k < parts; ++k) {
        // Marks are optional, but one that is there must suit its place: in "40' 26" the first
        // number is marked as minutes, so the text is refused.
        if (marks[k] != Token::comma && marks[k] != want[k])
            return refuse("the marks must follow degrees, minutes, seconds in that order");
        if (k > 0 && number[k]->sign != 0) return refuse("a sign belongs before the degrees only");
        // "40.5 30" is refused, since the decimals already say what the minutes would say again.
        if (k + 1 < parts && number[k]->fraction)
            return refuse("only the last number may have decimals");
    }
    if (parts >= 2 && number[1]->value >= 60) return refuse("minutes of 60 or more");
    if (parts == 3 && number[2]->value >= 60) return refuse("seconds of 60 or more");
    if (letter != 0) {
        // The letter must suit the axis the caller expects. This is also how a longitude given
        // before a latitude is noticed when letters are written.
        const bool latitude_letter = letter == 'N' || letter == 'S';
        if (latitude_letter != (axis == Axis::latitude))
            return refuse(std::string("the letter ") + letter + " names a " +
                          (latitude_letter ? "latitude" : "longitude"));
        // S and W already make the value negative, and N and E contradict a minus, so the pair is
        // refused. A plus sign beside a letter is accepted.
        if (number[0]->sign == '-')
            return refuse(std::string("a minus sign together with ") + letter);
    }
    double v = number[0]->value;
    if (parts >= 2) v += number[1]->value / 60.0;
    if (parts == 3) v += number[2]->value / 3600.0;
    const double limit = axis == Axis::latitude ? 90.0 : 180.0;
    // Tested on the sum, so 90 passes and 90 0 1 does not. The infinite value of a number with too
    // many digits is refused here as well.
    if (!(v <= limit))
        return refuse(std::string("a ") + axis_name(axis) + " beyond " +
                      (axis == Axis::latitude ? "90" : "180") + " degrees");
    const bool negative = number[0]->sign == '-' || letter == 'S' || letter == 'W';
    degrees = negative ? -v : v;
    return true;
}

// One complete reading of a text: the coordinates in degrees and how many numbers each was written
// with. The second list decides between readings that all work.
struct Split {
    std::vector<double> values;
    std::vector<int> parts;
};

// Every way of cutting tokens [b, end) into coordinates number k.. of
// `count`; with commas, cuts only where a comma stands.
void splits_from(std::string_view s, const std::vector<Token>& tk, const std::vector<bool>& cut,
                 bool commas, std::size_t b, int k, int count, Split& partial,
                 std::vector<Split>& found, int& deepest, std::string& deepest_error) {
    const Axis axis = k % 2 == 0 ? Axis::latitude : Axis::longitude;
    const bool last = k + 1 == count;
    for (std::size_t e = last ? tk.size() : b + 1; e <= tk.size(); ++e) {
        // A cut at the very end would leave no token for the coordinates still to come.
        if (!last && (e == tk.size() || (commas && !cut[e]))) continue;
        double v = 0;
        int parts = 0;
        std::string why;
        if (!coordinate_of(s, tk, b, e, axis, v, parts, why)) {
            // Keeps the refusal that came farthest along, the first one at that depth. A refusal
            // of the first coordinate is not kept, since deepest starts at 0, and
            // parse_coordinates() then gives its general message.
            if (k > deepest) {
                deepest = k;
                deepest_error = why;
            }
            continue;
        }
        partial.values.push_back(v);
        partial.parts.push_back(parts);
        if (last)
            found.push_back(partial);
        else
            splits_from(s, tk, cut, commas, e, k + 1, count, partial, found, deepest,
                        deepest_error);
        // partial is shared by the whole search, so this piece is taken off before the next e is
        // tried; found holds copies.
        partial.values.pop_back();
        partial.parts.pop_back();
    }
}

bool equal_parts(const std::vector<int>& parts) {
    for (int p : parts)
        if (p != parts.front()) return false;
    return true;
}

// The cuts of the plain reading, when it gives `count` pieces: at the
// commas; else at the hemisphere letters (after each when they follow the
// numbers, before each when they lead); else before each number marked as
// degrees; else between groups joined by colons; else into equal numbers of
// numbers. Empty when none of these gives `count` pieces.
std::vector<std::size_t> plain_cuts(const std::vector<Token>& tk, const std::vector<bool>& cut,
                                    int count) {
    const auto want = static_cast<std::size_t>(count - 1);
    // Lists the tokens that begin a new piece. Token 0 is left out because a cut there would make
    // an empty first piece.
    auto cuts_where = [&](auto&& is_cut) {
        std::vector<std::size_t> c;
        for (std::size_t j = 1; j < tk.size(); ++j)
            if (is_cut(j)) c.push_back(j);
        return c;
    };
    std::vector<std::vector<std::size_t>> readings;
    readings.push_back(cuts_where([&](std::size_t j) { return cut[j]; }));
    // tk must not be empty here; parse_coordinates() refuses an empty text before it calls.
    const bool leading = tk.front().kind == Token::letter;
    // In "40 N 105 W" the letters follow, so the cut falls at token 2, after the N. The W ends the
    // text and makes no cut.
    readings.push_back(cuts_where([&](std::size_t j) {
        return leading ? tk[j].kind == Token::letter : tk[j - 1].kind == Token::letter;
    }));
    readings.push_back(cuts_where([&](std::size_t j) {
        return tk[j].kind == Token::number && j + 1 < tk.size() && tk[j + 1].kind == Token::degree;
    }));
    // A number right after a colon belongs to the piece before it: "40:26 105:30" is cut at 105
    // alone.
    readings.push_back(cuts_where([&](std::size_t j) {
        return tk[j].kind == Token::number && tk[j - 1].kind != Token::colon;
    }));
    // The order of the readings is their rank: the first with the right number of cuts wins, even
    // if a later one fits too.
    for (const auto& r : readings)
        if (r.size() == want) return r;
    std::size_t numbers = 0;
    for (const Token& t : tk) numbers += t.kind == Token::number ? 1 : 0;
    if (numbers % static_cast<std::size_t>(count) != 0) return {};
    // Six numbers for two coordinates make three each, so in "40 26 46 105 30 10" the cut falls
    // before 105, where three numbers have gone by. Without any number this is 0, but the test for
    // a number below then stops before the division.
    const std::size_t each = numbers / static_cast<std::size_t>(count);
    std::vector<std::size_t> numbers_before(tk.size() + 1, 0);
    for (std::size_t j = 0; j < tk.size(); ++j)
        numbers_before[j + 1] = numbers_before[j] + (tk[j].kind == Token::number ? 1 : 0);
    std::vector<std::size_t> c = cuts_where([&](std::size_t j) {
        return tk[j].kind == Token::number && numbers_before[j] % each == 0;
    });
    return c.size() == want ? c : std::vector<std::size_t>{};
}

}  // namespace

bool parse_coordinate(std::string_view text, Axis axis, double& degrees, std::string& error) {
    std::vector<Token> tk;
    if (!tokenize(text, tk, error)) return false;
    if (tk.empty()) {
        error = std::string("no ") + axis_name(axis) + ": the text is empty";
        return false;
    }
    int parts = 0;
    return coordinate_of(text, tk, 0, tk.size(), axis, degrees, parts, error);
}

namespace {

// The tokens of `text` without its commas, `cut[j]` telling that a comma
// stood before token j (one more entry than tokens), `commas` how many.
// Commas only ever stand between two coordinates: false with `error` else.
bool take_out_commas(std::string_view text, const std::vector<Token>& all, std::vector<Token>& tk,
                     std::vector<bool>& cut, int& commas, std::string& error) {
    bool comma_before = false;
    commas = 0;
    for (const Token& t : all) {
        if (t.kind == Token::comma) {
            if (comma_before || tk.empty()) {
                error = quoted(text) + ": a comma must stand between two coordinates";
                return false;
            }
            comma_before = true;
            ++commas;
            continue;
        }
        cut.push_back(comma_before);
        comma_before = false;
        tk.push_back(t);
    }
    cut.push_back(false);
    if (comma_before) {
        error = quoted(text) + ": a comma must stand between two coordinates";
        return false;
    }
    return true;
}

// The `count` coordinates of the tokens `tk` cut at `cuts` (the plain
// reading), latitude and longitude in turn; false with `error`.
bool read_at_cuts(std::string_view text, const std::vector<Token>& tk,
                  const std::vector<std::size_t>& cuts, int count, std::vector<double>& degrees,
                  std::string& error) {
    std::vector<double> values;
    std::size_t b = 0;
    for (int k = 0; k < count; ++k) {
        const std::size_t e = k + 1 < count ? cuts[static_cast<std::size_t>(k)] : tk.size();
        double v = 0;
        int parts = 0;
        if (!coordinate_of(text, tk, b, e, k % 2 == 0 ? Axis::latitude : Axis::longitude, v, parts,
                           error))
            return false;
        values.push_back(v);
        b = e;
    }
    degrees = values;
    return true;
}

}  // namespace

bool parse_coordinates(std::string_view text, int count, std::vector<double>& degrees,
                       std::string& error) {
    std::vector<Token> all;
    if (!tokenize(text, all, error)) return false;
    std::vector<Token> tk;
    std::vector<bool> cut;  // cut[j]: a comma stands before token j
    int commas = 0;
    if (!take_out_commas(text, all, tk, cut, commas, error)) return false;
    if (commas != 0 && commas != count - 1) {
        error = quoted(text) + ": " + std::to_string(commas + 1) + " coordinates where " +
                std::to_string(count) + " are wanted";
        return false;
    }
    if (tk.empty()) {
        error = "no position: the text is empty";
        return false;
    }
    // A coordinate is at most a letter, three numbers and their marks: a
    // longer text is no list of `count`, and is not searched for cuts.
    if (tk.size() > static_cast<std::size_t>(8 * count)) {
        error = quoted(text.substr(0, 40)) + (text.size() > 40 ? "...: " : ": ") + "too long for " +
                std::to_string(count) + " coordinates";
        return false;
    }
    // The plain reading first: when it cuts the text into `count` pieces,
    // its answer stands, and so does its refusal.
    const std::vector<std::size_t> cuts = plain_cuts(tk, cut, count);
    if (!cuts.empty() || count == 1) return read_at_cuts(text, tk, cuts, count, degrees, error);
    // Otherwise every cut is tried: one reading that works is taken; of
    // several, the one whose coordinates have equally many parts.
    std::vector<Split> found;
    Split partial;
    int deepest = 0;
    std::string deepest_error;
    splits_from(text, tk, cut, commas > 0, 0, 0, count, partial, found, deepest, deepest_error);
    std::vector<const Split*> even;
    for (const Split& f : found)
        if (equal_parts(f.parts)) even.push_back(&f);
    if (even.size() == 1 || (even.empty() && found.size() == 1)) {
        degrees = even.empty() ? found.front().values : even.front()->values;
        return true;
    }
    if (!found.empty()) {
        error = quoted(text) +
                ": cannot tell where one coordinate ends and the next begins; "
                "write hemisphere letters or a comma between them";
        return false;
    }
    if (deepest > 0) {
        error = deepest_error;  // the coordinates before it read well
        return false;
    }
    error =
        quoted(text) + ": not " + std::to_string(count) + " coordinates (latitude, then longitude)";
    return false;
}

bool parse_book_coordinate(std::string_view text, Axis axis, double& dms, std::string& error) {
    const std::string name = std::string(axis_name(axis)) + " " + quoted(text);
    std::string_view s = trim(text, kBlanks);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    const std::size_t point = s.find('.');
    const std::string_view whole = s.substr(0, point);
    const std::string_view decimals =
        point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
    bool digits_only = !(whole.empty() && decimals.empty());
    for (char c : whole) digits_only = digits_only && is_digit(c);
    for (char c : decimals) digits_only = digits_only && is_digit(c);
    if (!digits_only) {
        error = "malformed " + name + ": expected the form DD.MMSS, one number west positive (" +
                kNumberForm + ")";
        return false;
    }
    // Minutes and seconds from the digits themselves, so that no rounding
    // of the number moves them.
    auto two = [&](std::size_t at) {
        int v = 0;
        for (std::size_t k = at; k < at + 2; ++k)
            v = v * 10 + (k < decimals.size() ? decimals[k] - '0' : 0);
        return v;
    };
    if (two(0) >= 60) {
        error = name + ": minutes of 60 or more (DD.MMSS: the two digits after the point)";
        return false;
    }
    if (two(2) >= 60) {
        error = name +
                ": seconds of 60 or more (DD.MMSS: the third and fourth digits after the "
                "point)";
        return false;
    }
    double v = HUGE_VAL;  // when there are too many digits for a double
    if (std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed).ec !=
        std::errc())
        v = HUGE_VAL;
    const double limit = axis == Axis::latitude ? 90.0 : 180.0;
    if (!(latitude_degrees(v) <= limit)) {
        error = name + ": a " + axis_name(axis) + " beyond " +
                (axis == Axis::latitude ? "90" : "180") + " degrees";
        return false;
    }
    dms = negative ? -v : v;
    return true;
}

// The names are matched exactly, case included. PositionForm::dd_and_ddm has no name here, and
// form is left alone when the name is unknown.
bool position_form_named(std::string_view name, PositionForm& form) {
    if (name == "dd")
        form = PositionForm::dd;
    else if (name == "ddm")
        form = PositionForm::ddm;
    else if (name == "dms")
        form = PositionForm::dms;
    else if (name == "book")
        form = PositionForm::book;
    else
        return false;
    return true;
}

namespace {

// `degrees` rounded once to `units` per degree, then split: 29.9999999
// becomes 30 00.0000, never 29 60.0000. `negative` is false for a value
// that rounds to zero.
long long rounded_units(double degrees, long long units, bool& negative) {
    const long long n = std::llround(std::fabs(degrees) * static_cast<double>(units));
    negative = degrees < 0 && n != 0;
    return n;
}

std::string ddm_text(double degrees, char positive, char negative, int width) {
    bool minus = false;
    // 600000 units per degree are ten-thousandths of a minute. 40.4461 gives 24267660, which
    // splits into 40 degrees, 26 minutes and 7660, printed as 26.7660. The width pads the degrees
    // with zeros, so a longitude of 5 prints as 005.
    const long long n = rounded_units(degrees, 600000, minus);
    char out[48];
    std::snprintf(out, sizeof out, "%c%0*lld%s%02lld.%04lld'", minus ? negative : positive, width,
                  n / 600000, kDegreeSign, n % 600000 / 10000, n % 10000);
    return out;
}

std::string dms_text(double degrees, char positive, char negative, int width) {
    bool minus = false;
    const long long n = rounded_units(degrees, 360000, minus);  // hundredths of a second
    // For 40.4461 n is 14560596 and rest 160596: 26 minutes of 6000 units each leave 4596, which
    // is 45.96 seconds.
    const long long rest = n % 360000;
    char out[48];
    std::snprintf(out, sizeof out, "%c%0*lld%s%02lld'%02lld.%02lld\"", minus ? negative : positive,
                  width, n / 360000, kDegreeSign, rest / 6000, rest % 6000 / 100, rest % 100);
    return out;
}

// DDMM.mm, `degrees` positive north or west.
std::string book_text(double degrees) {
    bool minus = false;
    // 40.4461 gives 242677 after rounding, printed as 4026.77. Degrees are not padded but minutes
    // are, so 5.5 becomes 530.00.
    const long long n = rounded_units(degrees, 6000, minus);  // hundredths of a minute
    char out[48];
    std::snprintf(out, sizeof out, "%s%lld%02lld.%02lld", minus ? "-" : "", n / 6000,
                  n % 6000 / 100, n % 100);
    return out;
}

}  // namespace

std::string position_text(double latitude, double longitude, PositionForm form) {
    switch (form) {
        case PositionForm::dd:
            return degrees_text(latitude) + " " + degrees_text(longitude);
        case PositionForm::ddm:
            return ddm_text(latitude, 'N', 'S', 2) + " " + ddm_text(longitude, 'E', 'W', 3);
        case PositionForm::dms:
            return dms_text(latitude, 'N', 'S', 2) + " " + dms_text(longitude, 'E', 'W', 3);
        case PositionForm::book:
            // The longitude comes in with east positive and the book form counts west as positive,
            // hence the change of sign: -105.5 prints as 10530.00.
            return book_text(latitude) + " " + book_text(-longitude);
        // Leaves the switch for the line below, which calls this function once for each of the two
        // forms and so recurses one level deep.
        case PositionForm::dd_and_ddm:
            break;
    }
    return position_text(latitude, longitude, PositionForm::dd) + "  " +
           position_text(latitude, longitude, PositionForm::ddm);
}

}  // namespace wq::interchange
