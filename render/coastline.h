#pragma once
// Shorelines and land for a chart's region from the GSHHG shoreline
// database, read through the GMT library's modules in memory: `coast` for
// the shoreline lines, `gmtselect` for which points are on land (lakes count
// as water, islands in lakes as land).
#include <string>
#include <vector>

namespace wq::interchange {

// The database's levels of detail, coarsest first, with the letter of their
// files (binned_GSHHS_c.nc ...).
enum class ShoreDetail { crude, low, intermediate, high, full };
char detail_letter(ShoreDetail d);
const char* detail_name(ShoreDetail d);

// The detail that suits a chart showing `km_per_unit` kilometres of ground
// per chart unit (pixel or point): finer detail than a unit can show only
// costs time.
ShoreDetail detail_for_scale(double km_per_unit);

// Where the database is looked for: $WAVEQUILLBOOK_GSHHG_DIR when set, else the
// directory the Debian packages gmt-gshhg-high and gmt-gshhg-low fill.
std::string shore_directory();

// The detail actually used for `wanted` in `dir`: the wanted one when its
// file is there, else the nearest coarser one, else the nearest finer one.
// False when no shoreline file is there at all.
bool available_detail(const std::string& dir, ShoreDetail wanted, ShoreDetail& used);

struct LonLat {
    double lon = 0, lat = 0;  // degrees, east and north positive
};

// One shoreline piece inside the region, as the database holds it (pieces
// of one shore meet end to end at the edges of the database's bins).
using ShoreLine = std::vector<LonLat>;

struct ShoreRegion {
    double west = 0, east = 0, south = 0, north = 0;  // degrees; east > west, may pass 180
};

// The shorelines of a region and the land state of given points, all in one
// session of the library. False with `error` when the library or the data
// fail; `lines` and `land` are then empty.
bool read_shores(const std::string& dir, ShoreDetail detail, const ShoreRegion& region,
                 const std::vector<LonLat>& points, std::vector<ShoreLine>& lines,
                 std::vector<char>& land, std::string& error);

}  // namespace wq::interchange
