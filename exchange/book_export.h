#pragma once
// A book's pages as interchange waypoints: the position of each page in
// decimal degrees (east positive), from its DMS form, or from its TDs when
// it has none.
#include <ostream>
#include <string>
#include <vector>

#include "book/book_reader.h"
#include "formats/symbols.h"

namespace wq::interchange {

struct ExportedPage {
    int page = 0;           // 1..
    double latitude = 0;    // decimal degrees, north positive
    double longitude = 0;   // decimal degrees, EAST positive
    bool from_tds = false;  // the page had no position; it came from its TDs
    // The name fitted to a unit's length (UTF-8), when fit_names changed
    // it; "" for the page's own name.
    std::string fitted_name = {};
};

// The pages that have, or can be given, a position. A page without one gets
// the exact position of its TDs (with `closed_form`, the program's own
// figure) by the crossing rule, with the median position of the book's
// pages as the reference; a page with neither (or whose TDs give no
// position) is left out with one line in `warnings`.
std::vector<ExportedPage> exported_pages(const BookPages& book, std::vector<std::string>& warnings,
                                         bool closed_form = false);

// The name a page's waypoint takes (UTF-8): the one fitted to a unit's
// length, else the page's own without the blanks around it.
std::string exported_name(const BookPages& book, const ExportedPage& page);

// Fits the names of `pages` to `length` characters and keeps them unique
// (case aside), in page order: a name that fits and is the first of its
// text keeps it; a longer one is cut (blanks at the cut dropped), and a
// name taken already gets the lowest number that makes it new in place of
// its last characters ("SEA BUOY" at 6: "SEA BU", then "SEA B1", "SEA B2").
// Pages without a name keep none. Each change is one line in `changes`.
// False with `error` when no name of `length` characters is left for a
// page.
bool fit_names(const BookPages& book, std::vector<ExportedPage>& pages, int length,
               std::vector<std::string>& changes, std::string& error);

// The GPX and CSV forms of the exported pages. False when the stream fails.
// Each GPX waypoint's <sym> is its structure type's symbol from `symbols`;
// <desc> holds the comments first (formats/description.h), and <cmt> holds
// them too unless `comment_element` is false (for a unit's format whose
// one text would be the comment alone).
bool write_book_gpx(std::ostream& out, const BookPages& book,
                    const std::vector<ExportedPage>& pages,
                    const SymbolTable& symbols = SymbolTable(), bool comment_element = true);
// The CSV's position columns are of the datum named `datum`: the pages'
// positions given in it (the stored numbers beside them stay the book's
// own, WGS 84), its name in the last column.
bool write_book_csv(std::ostream& out, const BookPages& book,
                    const std::vector<ExportedPage>& pages, const std::string& datum = "WGS84");

// The KML 2.2 form: a Document with one Style per structure type present
// (its marker colour on the chart, its symbol name) and one Placemark per
// page: the name, a description holding the comments, the triplet and TDs,
// the page, the flags, the memory position and the note, the same fields in
// ExtendedData, and the Point. False when the stream fails.
bool write_book_kml(std::ostream& out, const BookPages& book,
                    const std::vector<ExportedPage>& pages,
                    const SymbolTable& symbols = SymbolTable());

// The header of the CSV form.
extern const char* const kBookCsvHeader;

}  // namespace wq::interchange
