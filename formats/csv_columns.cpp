/*
 * Works out which column of a CSV holds each field, from a table of header names and from what
 * --columns says. parse_column_choice turns the option's text into a ColumnChoice without seeing
 * the header, keeping columns given by number apart from those given by name. match_columns then
 * fills a ColumnMap from that choice and the header: numbered choices first, then named ones, then
 * the table's names for the wanted fields still open. Both reset their result on entry and stop at
 * the first problem with a message in `error`, so after a failure the result may be partly filled.
 */
#include "formats/csv_columns.h"

#include <algorithm>
#include <utility>

#include "util/ascii.h"
#include "util/text.h"

namespace wq::interchange {

namespace {

// Each field and the header names it goes by, the one the tool writes
// first. x and y are a position's only: a map's easting and northing.
struct FieldNames {
    Field field;
    std::string_view names;  // separated by '|'
};
// The rows stand in the order of the enum Field, because entry() uses a field's value as its
// index; a row out of place would give one field another's names. No name stands in two rows, and
// match_columns relies on that.
constexpr std::array<FieldNames, kFieldCount> kFields{{
    {Field::td1, "td1"},
    {Field::td2, "td2"},
    {Field::latitude, "latitude|lat|y"},
    {Field::longitude, "longitude|lon|long|lng|x"},
    {Field::name, "name|ident|waypoint"},
    {Field::comments, "comments|comment|cmt|desc|description"},
    {Field::type, "type"},
    {Field::symbol, "symbol|sym"},
    {Field::flags, "flags"},
    {Field::memory, "memory"},
    {Field::note, "note"},
    {Field::triplet, "triplet"},
    {Field::status, "status"},
    {Field::crossings, "crossings"},
    {Field::dms_north, "dms_north"},
    {Field::dms_west, "dms_west"},
    {Field::ddmm_north, "ddmm_north"},
    {Field::ddmm_west, "ddmm_west"},
    {Field::note_record, "note_record"},
    {Field::datum, "datum"},
}};

const FieldNames& entry(Field field) {
    return kFields[static_cast<std::size_t>(field)];
}

// True when `name` is one of the field's names.
bool goes_by(Field field, std::string_view name) {
    std::string_view names = entry(field).names;
    // The name is compared before the end is tested, so the last name, which no bar follows, is
    // tried too. For "lat" the first round compares "latitude" and drops 9 characters, the second
    // compares "lat" and succeeds.
    for (;;) {
        const std::size_t bar = names.find('|');
        if (equal_ignoring_case(name, names.substr(0, bar))) return true;
        if (bar == std::string_view::npos) return false;
        names.remove_prefix(bar + 1);
    }
}

// A column number as typed (from 1); false for anything but digits.
bool column_number(std::string_view text, int& column) {
    // At most 7 digits, so the largest value, 9999999, fits an int and stoi cannot throw. A sign
    // or a longer run of digits gives false, and the caller then takes the text for a name.
    if (text.empty() || text.size() > 7 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    column = std::stoi(std::string(text));
    return true;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string wanted_text(std::span<const Field> wanted) {
    std::string out;
    for (Field f : wanted) {
        if (!out.empty()) out += ", ";
        out += field_name(f);
    }
    return out;
}

}  // namespace

std::string_view field_name(Field field) {
    const std::string_view names = entry(field).names;
    return names.substr(0, names.find('|'));
}

bool field_named(std::string_view name, Field& field) {
    name = trim(name);
    for (const FieldNames& f : kFields) {
        if (goes_by(f.field, name)) {
            field = f.field;
            return true;
        }
    }
    return false;
}

bool parse_column_choice(std::string_view text, bool header, ColumnChoice& choice,
                         std::string& error) {
    // This puts choosable back to true as well, so a caller that wants it false sets it after this
    // call.
    choice = ColumnChoice{};
    choice.header = header;
    // Marked by field and not by the name typed, so "lat=A,y=B" is refused as latitude given
    // twice.
    std::array<bool, kFieldCount> given{};
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // A comma ends an item even inside a column's name, so a header cell that holds a comma
        // can be chosen by its number only. An empty text or a trailing comma makes an empty item,
        // which is refused.
        const std::string_view item =
            trim(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        const std::size_t eq = item.find('=');
        if (item.empty() || eq == std::string_view::npos) {
            error = "--columns: " + (item.empty() ? std::string("an empty item") : quoted(item)) +
                    " is not FIELD=NAME or N=FIELD (e.g. td1=LoranW,td2=LoranY or "
                    "1=name,2=lat,3=lon)";
            return false;
        }
        // Split at the first '=', so a column name may hold others: "td1=a=b" names the column
        // "a=b".
        const std::string_view left = trim(item.substr(0, eq)), right = trim(item.substr(eq + 1));
        int number = 0;
        std::string_view field_text = left;
        bool numbered = true;
        // A number on the left is tried first, then one on the right: "3=lat" and "lat=3" both
        // mean column 3. A header column whose name is "2" is therefore not reached by that name,
        // since the 2 is read as a position.
        if (column_number(left, number))
            field_text = right;
        else
            numbered = column_number(right, number);
        Field field{};
        if (!field_named(field_text, field)) {
            error = "--columns: " + quoted(field_text) + " is no field the tool reads";
            return false;
        }
        if (given[static_cast<std::size_t>(field)]) {
            error = "--columns: " + std::string(field_name(field)) + " is given twice";
            return false;
        }
        given[static_cast<std::size_t>(field)] = true;
        if (numbered) {
            if (number < 1) {
                error = "--columns: columns are counted from 1: " + quoted(item);
                return false;
            }
            choice.numbered.push_back({field, number - 1});
        } else if (!header) {
            error = "--columns: without a header a column is given by its number (" +
                    std::string(field_name(field)) + "=N), not " + quoted(right);
            return false;
        } else if (right.empty()) {
            error = "--columns: " + quoted(item) + " names no column";
            return false;
        } else {
            choice.named.push_back({field, std::string(right)});
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return true;
}

namespace {

// The one column of `header` that `n` names (case and outer blanks aside);
// false with `error` when none or several do.
bool named_column(const std::vector<std::string>& header, const ColumnChoice::Named& n, int& found,
                  std::string& error) {
    // The search goes on past the first match, so that a repeated name is refused with its count
    // instead of being settled silently by position.
    int count = 0;
    found = -1;
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (equal_ignoring_case(trim(header[i]), trim(n.column))) {
            if (found < 0) found = static_cast<int>(i);
            ++count;
        }
    }
    if (count == 0) {
        error = "--columns: the header has no column " + quoted(n.column) + " (it has " +
                header_names_text(header) + ")";
        return false;
    }
    if (count > 1) {
        error = "--columns: the header has " + std::to_string(count) + " columns " +
                quoted(n.column) + ": give the one meant by its number, " +
                std::string(field_name(n.field)) + "=N";
        return false;
    }
    return true;
}

}  // namespace

bool match_columns(const std::vector<std::string>& header, const ColumnChoice& choice,
                   std::span<const Field> wanted, ColumnMap& map, std::string& error) {
    map = ColumnMap{};
    auto is_wanted = [&](Field f) {
        return std::find(wanted.begin(), wanted.end(), f) != wanted.end();
    };
    auto refuse_unwanted = [&](Field f) {
        error = "--columns: " + std::string(field_name(f)) + " is not read here (the fields are " +
                wanted_text(wanted) + ")";
        return false;
    };
    // `taken` keeps the third pass off the columns the choice used, while `given` remembers which
    // field has each, for the message. Only `given` can hold a column beyond the header, as
    // happens with no header at all.
    std::vector<bool> taken(header.size(), false);
    // A column --columns gives to one field is no other's.
    std::vector<std::pair<int, Field>> given;
    auto claim = [&](int column, Field f) {
        for (const auto& [c, other] : given) {
            if (c != column) continue;
            error = "--columns: column " + std::to_string(column + 1);
            if (static_cast<std::size_t>(column) < header.size())
                error += " (" + quoted(trim(header[static_cast<std::size_t>(column)])) + ")";
            error += " is given to both " + std::string(field_name(other)) + " and " +
                     std::string(field_name(f));
            return false;
        }
        given.emplace_back(column, f);
        return true;
    };
    for (const ColumnChoice::Numbered& n : choice.numbered) {
        if (!is_wanted(n.field)) return refuse_unwanted(n.field);
        // Without a header the number of columns is not known here, so a large number passes and
        // the map may point past the end of a row.
        if (choice.header && static_cast<std::size_t>(n.column) >= header.size()) {
            error = "--columns: " + std::string(field_name(n.field)) + "=" +
                    std::to_string(n.column + 1) + ": the header has " +
                    std::to_string(header.size()) + " columns";
            return false;
        }
        if (!claim(n.column, n.field)) return false;
        map.set(n.field, n.column);
        if (static_cast<std::size_t>(n.column) < header.size())
            taken[static_cast<std::size_t>(n.column)] = true;
    }
    for (const ColumnChoice::Named& n : choice.named) {
        if (!is_wanted(n.field)) return refuse_unwanted(n.field);
        int found = -1;
        if (!named_column(header, n, found, error) || !claim(found, n.field)) return false;
        map.set(n.field, found);
        taken[static_cast<std::size_t>(found)] = true;
    }
    // Only fields the choice left open are matched by the table's names, so "longitude=lon"
    // settles a header with both "x" and "lon". Columns found here are not marked taken: no two
    // fields share a name, so one cell cannot serve two.
    for (Field f : wanted) {
        if (map.has(f)) continue;
        int found = -1;
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (taken[i] || !goes_by(f, trim(header[i]))) continue;
            if (found >= 0) {
                const std::string name(field_name(f));
                error = "two columns name the " + name + ": " +
                        quoted(trim(header[static_cast<std::size_t>(found)])) + " (column " +
                        std::to_string(found + 1) + ") and " + quoted(trim(header[i])) +
                        " (column " + std::to_string(i + 1) + ")";
                if (choice.choosable)
                    error.append("; --columns ")
                        .append(name)
                        .append("=NAME or ")
                        .append(name)
                        .append("=N says which");
                return false;
            }
            found = static_cast<int>(i);
        }
        map.set(f, found);
    }
    return true;
}

std::string header_names_text(const std::vector<std::string>& header) {
    std::string out;
    std::size_t shown = 0;
    for (const std::string& h : header) {
        const std::string_view name = trim(h);
        if (name.empty()) continue;
        // Tested only when another name that is not blank turns up, so exactly 20 names are listed
        // without the dots.
        if (shown == 20) {
            out += ", ...";
            break;
        }
        if (shown++ > 0) out += ", ";
        out += quoted(name);
    }
    return out.empty() ? "no names" : out;
}

}  // namespace wq::interchange
