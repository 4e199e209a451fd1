#pragma once
// Map datums: positions moved between WGS 84, the datum of the book and of
// the signal model, and the datum a chart or a GPS unit was read in, by
// PROJ's transformations from its database. Set up once per run: the PROJ
// context and the transformations are made when the datum is named, and
// each position then costs one transformation. WGS 84 itself calls no PROJ
// at all.
//
// A transformation is taken only where its area of use holds the position,
// the most accurate of those that do; PROJ's ballpark offsets (a guess of a
// few hundred metres) are never taken, so a position outside every area of
// use is refused rather than moved by a guess.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wq::interchange {

// One of PROJ's transformations from a datum to WGS 84.
struct DatumStep {
    std::string name;        // "NAD27 to WGS 84 (79)"
    std::string code;        // "EPSG:15851", or "" when PROJ names none
    double accuracy_m = -1;  // -1 when PROJ does not know it
    std::string area;        // the area of use, as PROJ names it
    // The grid files it needs; for the steps left out, those missing.
    std::vector<std::string> grids;
};

class Datum {
  public:
    Datum();  // WGS 84
    ~Datum();
    Datum(Datum&&) noexcept;
    Datum& operator=(Datum&&) noexcept;
    Datum(const Datum&) = delete;
    Datum& operator=(const Datum&) = delete;

    // The datum `name` names (case and blanks aside): WGS84, NAD83, NAD27,
    // ED50, TOKYO, or EPSG:n for a geographic CRS of PROJ's database. False
    // with `error` naming the text for one PROJ does not know, one that is
    // no latitude and longitude datum, or one with no transformation to
    // WGS 84 but a ballpark guess. On false the datum is as it was.
    bool set_up(std::string_view name, std::string& error);

    // WGS 84: positions pass unchanged.
    bool is_wgs84() const { return impl_ == nullptr; }
    // The name as the tool writes it (a CSV's datum column, messages):
    // "WGS84", "NAD27", "EPSG:4258".
    const std::string& name() const { return name_; }
    // PROJ's name of the CRS ("NAD27", "ETRS89"), "WGS 84" for WGS 84.
    std::string crs_name() const;

    // A position (decimal degrees, east positive) of this datum moved to
    // WGS 84 in place, and back. False with `error` for a position outside
    // the datum's area of use or outside every transformation's; the
    // position is left as it was then.
    bool to_wgs84(double& latitude, double& longitude, std::string& error) const;
    bool from_wgs84(double& latitude, double& longitude, std::string& error) const;

    // The transformation PROJ takes for a position of this datum (its
    // name, code and accuracy filled in); false for WGS 84 and for a
    // position it refuses.
    bool step_at(double latitude, double longitude, DatumStep& step) const;

    // The transformations in use, in PROJ's order, and those left out for
    // want of a grid file (their missing grids listed).
    const std::vector<DatumStep>& steps() const;
    const std::vector<DatumStep>& steps_missing_grids() const;

  private:
    struct Impl;
    bool move(bool forward, double& latitude, double& longitude, std::string& error) const;
    std::string name_ = "WGS84";
    std::unique_ptr<Impl> impl_;
};

// Datums by name, each set up once when first named: a file's rows may
// name several in a datum column. An empty name is the default datum.
class DatumSet {
  public:
    // The default datum, taken by rows that name none.
    explicit DatumSet(const Datum* fallback) : fallback_(fallback) {}
    // The datum `name` names, or the default for an empty name; nullptr
    // with `error` for a name refused (refused once, remembered).
    const Datum* get(std::string_view name, std::string& error);

  private:
    struct Entry {
        std::string name;
        std::unique_ptr<Datum> datum;  // nullptr: refused with `error`
        std::string error;
    };
    const Datum* fallback_;
    std::vector<Entry> entries_;
};

// The names the tool knows besides EPSG:n, for help texts.
extern const char* const kDatumNames;  // "WGS84, NAD83, NAD27, ED50, TOKYO"

// What --help says of the datums: the names, the rule, and the
// transformations PROJ offers on this machine for each named datum (grid
// files present or not).
std::string datum_help();

}  // namespace wq::interchange
