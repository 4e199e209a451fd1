#pragma once
// Pages for a book from the rows of a CSV: each row gives a TD pair or a
// latitude and longitude, and the other form is computed as the Add command
// computes it, so that an imported page is the page Add would have stored.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/records.h"
#include "engine/triplet.h"

namespace wq::interchange {

// What the header of an import file offers.
struct ImportColumns {
    int td1 = -1, td2 = -1, latitude = -1, longitude = -1;
    int name = -1, comments = -1, type = -1, flags = -1, memory = -1;
    int triplet = -1;  // a row's own triplet, when it names one
};
// False with `error` when the header names neither td1 and td2 nor
// latitude and longitude.
bool import_columns(const std::vector<std::string>& header, ImportColumns& columns,
                    std::string& error);

// The book a page is made for: its triplet and TD limits, and the crossing
// reference its pages give (kept up to date as pages are added).
class ImportTarget {
  public:
    // False for a triplet the chain table does not hold.
    bool set_up(const BookControlRecord& control, const std::vector<WaypointRecord>& pages);
    // Makes the page of one row; false with `reason` for a row that cannot
    // be stored.
    bool make_page(const std::vector<std::string_view>& fields, const ImportColumns& columns,
                   WaypointRecord& page, std::string& reason) const;
    // A page has been added: its position joins the crossing reference.
    void added(const WaypointRecord& page);
    const std::string& triplet_code() const { return code_; }
    // Positions from TDs as Add computes them (the closed form, rounded to
    // whole seconds) in place of the exact ones.
    void set_closed_form(bool closed_form) { closed_form_ = closed_form; }

  private:
    // The triplet a row names when it is not the book's, set up once.
    const Triplet* other_triplet(const std::string& code) const;

    std::optional<Triplet> triplet_;
    std::string code_;
    double magnetic_correction_ = 0;
    mutable std::map<std::string, std::optional<Triplet>> others_;
    int chain_index_ = 0;  // 1..15, the chain's place in the chain table
    bool closed_form_ = false;
    // The positions of the pages, each list kept sorted: the lower medians
    // are the crossing reference, as the program takes it from a book.
    std::vector<double> latitudes_, longitudes_;
};

}  // namespace wq::interchange
