#pragma once
// The columns of a CSV as GPS programs, spreadsheets and this tool write
// them: each field the tool reads, the header names it goes by (any case,
// blanks around aside), and what the command line says of a file's columns
// (`--columns`, `--no-header`). Every reader of a CSV finds its columns
// here, so that a new column is one row of the table in csv_columns.cpp.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wq::interchange {

// The fields a row may give. A field's first name in the table is the one
// the tool writes and the one messages use.
enum class Field {
    td1,
    td2,
    latitude,   // also lat, y
    longitude,  // also lon, long, lng, x
    name,       // also ident, waypoint
    comments,   // also comment, cmt, desc, description
    type,
    symbol,  // also sym: a GPS unit's symbol name, read into the type by the symbol table
    flags,
    memory,
    note,
    triplet,
    status,     // convert's own output
    crossings,  // convert's own output
    dms_north,
    dms_west,
    ddmm_north,
    ddmm_west,
    note_record,
    datum,  // the map datum of the row's position (export, convert and route write it)
};
inline constexpr std::size_t kFieldCount = static_cast<std::size_t>(Field::datum) + 1;

// The name a field is written and told as ("latitude").
std::string_view field_name(Field field);
// The field a name stands for, by any of its names; false for none.
bool field_named(std::string_view name, Field& field);

// What the command line says of a file's columns.
struct ColumnChoice {
    bool header = true;  // false: --no-header, the first line is a row
    // --columns may name the columns of this file (the messages say how).
    bool choosable = true;
    // FIELD=NAME: the field is the header's column of that name.
    struct Named {
        Field field;
        std::string column;
    };
    // N=FIELD (or FIELD=N): the field is column N (from 0 here, from 1 as typed).
    struct Numbered {
        Field field;
        int column;
    };
    std::vector<Named> named;
    std::vector<Numbered> numbered;
};

// Reads the text of --columns: items separated by commas, each FIELD=NAME
// (a header's column by its name) or N=FIELD (column N, counted from 1;
// FIELD=N too). FIELD is any name of a field. Without a header
// (`header` false) every column is given by its number. False with
// `error` for an item that is not so, or a field given twice.
bool parse_column_choice(std::string_view text, bool header, ColumnChoice& choice,
                         std::string& error);

// Where each field is in a file's columns; -1 for a field it has not.
class ColumnMap {
  public:
    ColumnMap() { at_.fill(-1); }
    int operator[](Field field) const { return at_[static_cast<std::size_t>(field)]; }
    bool has(Field field) const { return (*this)[field] >= 0; }
    void set(Field field, int column) { at_[static_cast<std::size_t>(field)] = column; }

  private:
    std::array<int, kFieldCount> at_{};
};

// The columns of the fields `wanted` in a file whose header is `header`
// (empty for a file without one): first those the choice names, then, for
// each field it leaves, the header's column that goes by one of the
// field's names (a column the choice took excepted). False with `error`
// when two columns name one field (both named, with the way to choose),
// the choice names a column the header has not, or a field not wanted.
// Whether the fields found serve is the caller's to say
// (header_names_text helps it list what the header holds).
bool match_columns(const std::vector<std::string>& header, const ColumnChoice& choice,
                   std::span<const Field> wanted, ColumnMap& map, std::string& error);

// The header's names for a message: "Spot", "W", "Y" (at most 20, then
// "..."); "no names" for a header of blank cells.
std::string header_names_text(const std::vector<std::string>& header);

}  // namespace wq::interchange
