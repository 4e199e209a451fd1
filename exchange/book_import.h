#pragma once
// Pages for a book from the rows of a CSV: each row gives a TD pair, a
// latitude and longitude, or both. A form not given is computed (the
// position of TDs exactly, or as the Add command computes it on asking); a
// row giving both keeps both once they are found to agree. A row of the
// book's own CSV export, which carries the stored position numbers as well,
// gives back the page it came from byte for byte, and its note.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/crossing_reference.h"
#include "book/records.h"
#include "engine/triplet.h"
#include "formats/csv_columns.h"
#include "geometry/datum.h"

namespace wq::interchange {

struct SymbolTable;

// What the header of an import file offers.
struct ImportColumns {
    int td1 = -1, td2 = -1, latitude = -1, longitude = -1;
    int name = -1, comments = -1, type = -1, flags = -1, memory = -1, note = -1;
    int symbol = -1;   // a GPS unit's symbol name, the type when the type column is blank
    int triplet = -1;  // a row's own triplet, when it names one
    int status = -1;   // the status column of convert's output, when the file is one
    // The stored numbers export writes beside the position: the DMS form
    // (west positive) and the decimal-minute form, exactly.
    int dms_north = -1, dms_west = -1, ddmm_north = -1, ddmm_west = -1;
    int note_record = -1;  // the page's record in the notes file of the book exported
    // The file is separated by semicolons or tabs: a number or position
    // may have a decimal comma ("29,5").
    bool decimal_comma = false;
    int datum = -1;  // the datum of the row's position (export and convert write it)
};

// A row's TDs and position agree when the position of the TDs lies within
// this of the position given.
constexpr double kAgreementNm = 0.5;

// Which form of a row giving both is kept when they disagree; the other is
// computed from it.
enum class Trust { neither, tds, position };

struct ImportOptions {
    Trust trust = Trust::neither;
    // The position of TDs as the Add command computes it (the closed-form
    // crossing, rounded to whole seconds) instead of the exact one.
    bool closed_form = false;
    // The type of a row whose type column is blank, from its symbol
    // column (none without a table).
    const SymbolTable* symbols = nullptr;
    // The datums of the rows' positions: a row's datum column names its
    // own, an empty one (or none) the set's default. nullptr: every
    // position is WGS 84, and a row naming another datum is refused.
    DatumSet* datums = nullptr;
};
// The columns of an import file by its header (by any name of each field,
// or as `choice` says; an empty header for a file without one). False with
// `error` when they name neither td1 and td2 nor latitude and longitude
// (the header's names listed), or as match_columns refuses them.
bool import_columns(const std::vector<std::string>& header, const ColumnChoice& choice,
                    ImportColumns& columns, std::string& error);

// The book a page is made for: its triplet and TD limits, and the crossing
// reference its pages give (kept up to date as pages are added).
class ImportTarget {
  public:
    // False for a triplet the chain table does not hold.
    bool set_up(const BookControlRecord& control, const std::vector<WaypointRecord>& pages);
    // Makes the page of one row, and `note` the text of its note (PC
    // bytes, at most 254, "" for none); false with `reason` for a row that
    // cannot be stored.
    bool make_page(const std::vector<std::string_view>& fields, const ImportColumns& columns,
                   const ImportOptions& options, WaypointRecord& page, std::string& note,
                   std::string& reason) const;
    // A page has been added: its position joins the crossing reference.
    void added(const WaypointRecord& page);
    const std::string& triplet_code() const { return code_; }

    // What a row gives of a page's place (defined beside make_page).
    struct RowPlace;

  private:
    // The parts of make_page: TDs within the chain's limits; a row of
    // another triplet; a row giving both TDs and a position.
    bool within_limits(TdPair tds, std::string& reason) const;
    bool page_of_other_triplet(const std::string& row_triplet, TdPair tds,
                               const ImportOptions& options, WaypointRecord& w,
                               std::string& reason) const;
    bool page_of_both(const RowPlace& place, bool converted, const ImportOptions& options,
                      WaypointRecord& w, std::string& reason) const;
    // The triplet a row names when it is not the book's, set up once.
    const Triplet* other_triplet(const std::string& code) const;
    // The position of `tds`, the crossing nearer `reference` (else the
    // book's pages); exact, or the closed form with `closed_form`. False
    // with `reason`.
    bool position_of(TdPair tds, std::optional<Position> reference, bool closed_form, Position& p,
                     std::string& reason) const;
    std::optional<Position> book_reference() const;
    // The book's TDs of the page's position, refused (with `reason`) where
    // the triplet does not serve it.
    bool tds_of_position(WaypointRecord& w, std::string& reason) const;

    std::optional<Triplet> triplet_;
    std::string code_;
    double magnetic_correction_ = 0;
    mutable std::map<std::string, std::optional<Triplet>> others_;
    // The crossing reference of the book's pages, as the program takes it.
    CrossingReference reference_;
};

}  // namespace wq::interchange
