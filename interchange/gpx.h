#pragma once
// GPX 1.1 waypoint files, written with pugixml.
#include <ostream>
#include <string>
#include <vector>

namespace wq::interchange {

struct GpxWaypoint {
    double latitude = 0;   // decimal degrees, north positive
    double longitude = 0;  // decimal degrees, EAST positive
    // UTF-8 texts; an empty text leaves its element out.
    std::string name, comment, description, type;
};

// Writes a whole GPX document: a metadata name (when not empty) and one
// <wpt> per waypoint, its position with six decimals. False when the stream
// fails.
bool write_gpx(std::ostream& out, const std::string& title, const std::vector<GpxWaypoint>& points);

}  // namespace wq::interchange
