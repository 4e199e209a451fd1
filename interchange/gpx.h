#pragma once
// GPX 1.1 waypoint files, written with pugixml.
#include <ostream>
#include <string>
#include <vector>

namespace wq::interchange {

struct GpxWaypoint {
    double latitude = 0;   // decimal degrees, north positive
    double longitude = 0;  // decimal degrees, EAST positive
    // UTF-8 texts; an empty text leaves its element out. `symbol` is the
    // name of the symbol a GPS unit shows (<sym>).
    std::string name, comment, description, symbol, type;
};

// A GPX document written as it goes: the head, one waypoint at a time,
// the end; the same bytes as write_gpx gives for the whole list.
class GpxWriter {
  public:
    GpxWriter(std::ostream& out, const std::string& title);
    void add(const GpxWaypoint& point);
    // Ends the document; false when the stream failed.
    bool finish();

  private:
    std::ostream& out_;
    std::string title_;
    bool head_written_ = false;
    void write_head();
};

// Writes a whole GPX document: a metadata name (when not empty) and one
// <wpt> per waypoint, its position with six decimals. False when the stream
// fails.
bool write_gpx(std::ostream& out, const std::string& title, const std::vector<GpxWaypoint>& points);

}  // namespace wq::interchange
