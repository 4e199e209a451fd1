/*
 * Turns waypoint symbol names into structure types 0 to 9 and back, through tables where a name's
 * position is its type. A symbol is looked up in the caller's table, then in the two built-in
 * ones. A custom table comes from CSV text laid over the table passed in, each type field going
 * through the same parser that reads a type on its own.
 */
#include "formats/symbols.h"

#include <vector>

#include "formats/csv.h"
#include "util/ascii.h"
#include "util/structure_types.h"
#include "util/text.h"

namespace wq::interchange {

SymbolTable::SymbolTable()
    : names{"Waypoint", "Fishing Area", "Dropoff",     "Reef",        "Fishing Hot Spot Facility",
            "Crossing", "Scenic Area",  "Danger Area", "Buoy, White", "Shipwreck"} {}

SymbolTable SymbolTable::lowrance() {
    SymbolTable t;
    t.names = {"diamond 1", "hole",   "two fish",  "rocks",
               "fish",      "bridge", "mountains", "skull and crossbones",
               "flag buoy", "wreck"};
    return t;
}

int type_of_symbol(const SymbolTable& table, std::string_view symbol) {
    static const SymbolTable garmin;
    static const SymbolTable lowrance = SymbolTable::lowrance();
    // The caller's table wins: if it names type 1 "Wreck", then "wreck" gives 1, not the Lowrance
    // table's 9.
    for (const SymbolTable* t : {&table, &garmin, &lowrance})
        if (const int type = t->type_of(symbol); type >= 0) return type;
    return -1;
}

int SymbolTable::type_of(std::string_view symbol) const {
    symbol = trim(symbol, kWhiteSpace);
    for (std::size_t t = 0; t < names.size(); ++t)
        if (equal_ignoring_case(symbol, names[t])) return static_cast<int>(t);
    return -1;
}

bool structure_type_of(std::string_view text, int& type) {
    text = trim(text, kWhiteSpace);
    // Only a single digit counts as a number; "12" goes on to the name lookup. On failure `type`
    // is left untouched.
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') {
        type = text[0] - '0';
        return true;
    }
    const int named = structure_type_named(text);
    if (named < 0) return false;
    type = named;
    return true;
}

// Entries are stored as they are read, so after a false return the lines before the bad one are
// already in `table`.
bool read_symbol_table(std::string_view text, SymbolTable& table, std::string& error) {
    CsvReader reader(text);
    std::vector<std::string_view> f;
    bool first = true;
    while (reader.next(f)) {
        const bool header = first && f.size() == 2 &&
                            equal_ignoring_case(trim(f[0], kWhiteSpace), "type") &&
                            equal_ignoring_case(trim(f[1], kWhiteSpace), "symbol");
        // Cleared before any skip, so only the very first record can be the header.
        first = false;
        if (header || (!f.empty() && trim(f[0], kWhiteSpace).starts_with('#'))) continue;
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
            error = line + ": " + std::string(trim(f[0], kWhiteSpace)) +
                    " is no structure type (0 to 9 or a type's name)";
            return false;
        }
        const std::string_view symbol = trim(f[1], kWhiteSpace);
        if (symbol.empty()) {
            error = line + ": the symbol name is empty";
            return false;
        }
        // The index relies on structure_type_of giving 0 to 9. A later line for the same type
        // replaces the earlier one.
        table.names[static_cast<std::size_t>(type)] = std::string(symbol);
    }
    return true;
}

}  // namespace wq::interchange
