#pragma once
// The rows of wqbook import, whatever file they come from, and the one
// place that makes them pages and writes them into the book (import.cpp).
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/book_import.h"
#include "tools/wqbook/input.h"
#include "tools/wqbook/interchange_commands.h"

namespace wq::tool {

// One row of the input: where it is (for messages), its fields in the
// columns of the CSV form, and what to tell about it when it is added.
struct Row {
    std::string where;
    std::vector<std::string_view> fields;
    std::vector<std::string> notes;
    std::string refused;  // why the row cannot be a page, before its fields are looked at
};
using NextRow = std::function<bool(Row&)>;

// The words for the input's rows in messages.
struct Unit {
    const char* one;
    const char* many;
};

// Makes pages of the rows `next` gives, in the columns `columns` names,
// and adds them to the book of `args`, all or none (import.cpp).
int add_pages(const ImportArgs& args, const interchange::ImportColumns& columns,
              const interchange::SymbolTable* symbols, interchange::DatumSet* datums,
              const NextRow& next, const std::function<bool(std::string&)>& finished,
              const Unit& unit, std::ostream& out, std::ostream& err);

// The waypoints of the GPX `input` imported (import_gpx.cpp).
int import_gpx(const ImportArgs& args, ToolInput& input, std::ostream& out, std::ostream& err);

// The input of a GPS unit's format (args.from), imported through a GPX
// gpsbabel makes of it (import_gpx.cpp).
int import_unit_file(const ImportArgs& args, std::ostream& out, std::ostream& err);

}  // namespace wq::tool
