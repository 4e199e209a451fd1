/*
 * Translates between symbol names and structure types, where a type is the index of its name in
 * the table. A new table starts with built-in names, read_symbol_table replaces entries from CSV
 * rows, and type_of searches the result. Names are compared without surrounding blanks and without
 * regard to ASCII case.
 */
#include "interchange/symbols.h"

#include <vector>

#include "book/records.h"
#include "interchange/csv.h"
#include "util/ascii.h"

namespace wq::interchange {

namespace {

// The result points into the caller's text and must not outlive it. A carriage return is dropped
// at the end only.
std::string_view trimmed_view(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
    return true;
}

}  // namespace

SymbolTable::SymbolTable()
    : names{"Waypoint", "Fishing Area", "Dropoff",     "Reef",        "Fishing Hot Spot Facility",
            "Crossing", "Scenic Area",  "Danger Area", "Buoy, White", "Shipwreck"} {}

int SymbolTable::type_of(std::string_view symbol) const {
    symbol = trimmed_view(symbol);
    // When two types share a symbol name, the lower type wins.
    for (std::size_t t = 0; t < names.size(); ++t)
        if (same_text(symbol, names[t])) return static_cast<int>(t);
    return -1;
}

// A single digit is the type itself; otherwise the names are searched from 1, so type 0 can be
// given only as a digit. `type` is left alone on false.
bool structure_type_of(std::string_view text, int& type) {
    text = trimmed_view(text);
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') {
        type = text[0] - '0';
        return true;
    }
    for (std::size_t t = 1; t < kStructureNames.size(); ++t)
        if (same_text(text, kStructureNames[t])) {
            type = static_cast<int>(t);
            return true;
        }
    return false;
}

bool read_symbol_table(std::string_view text, SymbolTable& table, std::string& error) {
    CsvReader reader(text);
    std::vector<std::string_view> f;
    bool first = true;
    // Rows take effect as they are read: a later row for the same type wins, and an error leaves
    // the earlier rows applied.
    while (reader.next(f)) {
        const bool header = first && f.size() == 2 && same_text(trimmed_view(f[0]), "type") &&
                            same_text(trimmed_view(f[1]), "symbol");
        first = false;
        // Skipped before the field checks, so a remark may hold any number of commas.
        if (header || (!f.empty() && trimmed_view(f[0]).starts_with('#'))) continue;
        const std::string line = "line " + std::to_string(reader.line());
        if (reader.unterminated()) {
            error = line + ": a quoted field is not closed";
            return false;
        }
        int type = 0;
        if (f.size() != 2) {
            error = line +
                    ": give a type and a symbol name, separated by a comma (a name "
                    "holding a comma in double quotes)";
            return false;
        }
        if (!structure_type_of(f[0], type)) {
            error = line + ": " + std::string(trimmed_view(f[0])) +
                    " is no structure type (0 to 9 or a type's name)";
            return false;
        }
        const std::string_view symbol = trimmed_view(f[1]);
        if (symbol.empty()) {
            error = line + ": the symbol name is empty";
            return false;
        }
        // A row "5,Wreck" makes names[5] "Wreck"; the other entries keep their names.
        table.names[static_cast<std::size_t>(type)] = std::string(symbol);
    }
    return true;
}

}  // namespace wq::interchange
