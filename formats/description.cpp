/*
 * Turns a waypoint's page data into one line of text and reads it back. description_text joins the
 * fields in a fixed order, and read_description undoes it: it tries each place where the triplet
 * may start and hands the text from there to read_core, which reports how far the form held. A
 * whole reading wins over a partial one found earlier. The literals of the writer and of read_core
 * must stay the same on both sides, or text already written no longer reads whole.
 */
#include "formats/description.h"

#include <optional>
#include <vector>

#include "util/ascii.h"
#include "util/number.h"

namespace wq::interchange {

namespace {

constexpr std::string_view kFromTds = " (position computed from the TDs)";
constexpr std::string_view kCalibrated = " (position calibrated on known spots)";
constexpr std::string_view kSeparator = "; ";
constexpr std::string_view kWithinEnd = " m (90 %)";

// A TD as written: a number, or "*" for one that is none.
bool td_token(std::string_view t) {
    // The value is thrown away: only the form is checked, and the TD stays text, so "14411.10"
    // keeps its last zero.
    double v = 0;
    return t == "*" || parse_decimal(t, v);
}

// The text up to the next separator (or the end), taken off `rest`.
std::string_view up_to_separator(std::string_view& rest) {
    // The separator stays at the front of `rest`, since read_core looks for the next field by a
    // prefix such as "; page " that includes it.
    const std::size_t end = rest.find(kSeparator);
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(field.size());
    return field;
}

bool all_digits(std::string_view t) {
    if (t.empty()) return false;
    for (char c : t)
        if (!is_ascii_digit(c)) return false;
    return true;
}

enum class Parsed { none, partly, whole };

// The triplet, the TDs and what follows them, from `s` (the text after
// the comments). `whole` when every field after the TDs has the form
// written; `partly` when the text goes on in another form after them (cut
// by a unit, or edited), the fields read so far kept.
Parsed read_core(std::string_view s, WaypointDescription& d) {
    if (s.size() < 6) return Parsed::none;
    for (std::size_t i = 0; i < 4; ++i)
        if (!is_ascii_digit(s[i])) return Parsed::none;
    for (std::size_t i = 4; i < 6; ++i)
        if (!is_ascii_letter(s[i]) || upper_ascii(s[i]) != s[i]) return Parsed::none;
    // Filled apart from `d`, which is left untouched when the result is none.
    WaypointDescription r;
    r.triplet = std::string(s.substr(0, 6));
    s.remove_prefix(6);
    if (!s.starts_with(" TD1 ")) return Parsed::none;
    s.remove_prefix(5);
    const std::size_t td1_end = s.find(' ');
    if (td1_end == std::string_view::npos) return Parsed::none;
    r.td1 = std::string(s.substr(0, td1_end));
    s.remove_prefix(td1_end);
    if (!s.starts_with(" TD2 ")) return Parsed::none;
    s.remove_prefix(5);
    // TD2 ends at the blank before "(position", at the ';' of the next field or at the end of the
    // text.
    std::size_t td2_end = 0;
    while (td2_end < s.size() && s[td2_end] != ' ' && s[td2_end] != ';') ++td2_end;
    r.td2 = std::string(s.substr(0, td2_end));
    s.remove_prefix(td2_end);
    if (!td_token(r.td1) || !td_token(r.td2)) return Parsed::none;
    if (s.starts_with(kFromTds)) {
        r.from_tds = true;
        s.remove_prefix(kFromTds.size());
    } else if (s.starts_with(kCalibrated)) {
        r.calibrated = true;
        s.remove_prefix(kCalibrated.size());
    }
    Parsed parsed = Parsed::whole;
    while (!s.empty()) {
        // The note takes the whole remainder, separators included, so a note "deep; page 9" sets
        // no page. It has to be written last for this reason.
        if (s.starts_with("; note: ")) {
            r.note = std::string(s.substr(8));
            break;
        }
        std::string_view rest = s;
        std::string_view field;
        if (rest.starts_with("; within ")) {
            rest.remove_prefix(9);
            field = up_to_separator(rest);
            // The ending is checked before its length is subtracted, so the subtraction cannot
            // wrap. "35 m (90 %)" leaves "35".
            if (!field.ends_with(kWithinEnd) ||
                !all_digits(field.substr(0, field.size() - kWithinEnd.size()))) {
                parsed = Parsed::partly;
                break;
            }
            r.within_m = std::string(field.substr(0, field.size() - kWithinEnd.size()));
        } else if (rest.starts_with("; page ")) {
            rest.remove_prefix(7);
            field = up_to_separator(rest);
            // Five digits at most, so stoi stays within an int.
            if (!all_digits(field) || field.size() > 5) {
                parsed = Parsed::partly;
                break;
            }
            r.page = std::stoi(std::string(field));
        } else if (rest.starts_with("; flags ")) {
            rest.remove_prefix(8);
            field = up_to_separator(rest);
            r.flags = std::string(field);
            for (char& c : r.flags)
                if (c == '-') c = ' ';
        } else if (rest.starts_with("; memory ")) {
            rest.remove_prefix(9);
            field = up_to_separator(rest);
            if (!all_digits(field)) {
                parsed = Parsed::partly;
                break;
            }
            r.memory = std::string(field);
        } else {
            parsed = Parsed::partly;
            break;
        }
        s = rest;
    }
    d = std::move(r);
    return parsed;
}

}  // namespace

std::string description_text(const WaypointDescription& d) {
    std::string s;
    if (!d.comments.empty()) {
        s += d.comments;
        s += kSeparator;
    }
    s += d.triplet + " TD1 " + d.td1 + " TD2 " + d.td2;
    // from_tds wins when both marks are set, since read_core takes only one of them after the TDs.
    if (d.from_tds)
        s += kFromTds;
    else if (d.calibrated)
        s += kCalibrated;
    if (!d.within_m.empty()) {
        s += "; within " + d.within_m;
        s += kWithinEnd;
    }
    if (d.page > 0) s += "; page " + std::to_string(d.page);
    if (!d.flags.empty()) {
        std::string shown = d.flags;
        for (char& c : shown)
            if (c == ' ') c = '-';
        s += "; flags " + shown;
    }
    if (!d.memory.empty()) s += "; memory " + d.memory;
    if (!d.note.empty()) s += "; note: " + d.note;
    return s;
}

bool read_description(std::string_view text, std::string_view comment, WaypointDescription& d) {
    // Where the triplet may start: after the comment given, at the start,
    // or after any separator (the comments may hold one themselves).
    std::vector<std::size_t> starts;
    // The comment given is tried first: it marks the end of comments that hold a separator or a
    // triplet of their own.
    if (!comment.empty() && text.size() > comment.size() + kSeparator.size() &&
        text.starts_with(comment) && text.substr(comment.size()).starts_with(kSeparator))
        starts.push_back(comment.size() + kSeparator.size());
    starts.push_back(0);
    for (std::size_t at = text.find(kSeparator); at != std::string_view::npos;
         at = text.find(kSeparator, at + 1))
        starts.push_back(at + kSeparator.size());
    // The first start that reads whole; else the first that reads in part.
    std::optional<WaypointDescription> partly;
    // For "Reef; good; 7980WY TD1 ..." the starts are 0, 6 and 12; the first two read as none, and
    // the comments become the 10 characters before the last separator, "Reef; good".
    for (const std::size_t at : starts) {
        WaypointDescription r;
        const Parsed p = read_core(text.substr(at), r);
        if (p == Parsed::none) continue;
        // A start above 0 always follows a separator, so the subtraction cannot wrap.
        if (at > 0) r.comments = std::string(text.substr(0, at - kSeparator.size()));
        if (p == Parsed::whole) {
            d = std::move(r);
            return true;
        }
        if (!partly) partly = std::move(r);
    }
    if (!partly) return false;
    d = std::move(*partly);
    return true;
}

}  // namespace wq::interchange
