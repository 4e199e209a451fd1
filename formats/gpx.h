#pragma once
// GPX 1.1 waypoint files, written with pugixml.
#include <ostream>
#include <string>
#include <string_view>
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

// A waypoint as a GPX file holds it, its texts as written (UTF-8).
struct GpxWaypointIn {
    int line = 0;          // the line of its <wpt>
    std::string lat, lon;  // the attributes' texts ("" when missing)
    std::string name, comment, description, symbol, type;
};

// The <wpt> elements of a GPX document (1.0 or 1.1, any namespace prefix),
// in order; `other_points` counts route and track points, which are no
// waypoints. False with `error` (and its line) for a text that is not XML
// or whose root is not <gpx>.
bool read_gpx_waypoints(std::string_view text, std::vector<GpxWaypointIn>& points,
                        int& other_points, std::string& error);

// A route: its name and description and its points in order, each with
// the texts a waypoint has.
struct GpxRoute {
    std::string name, description;  // UTF-8; an empty text leaves its element out
    std::vector<GpxWaypoint> points;
};

// Writes a GPX document of one route: a metadata name (when not empty) and
// one <rte> with a <rtept> per point, each with the children a <wpt> has,
// its position with six decimals. False when the stream fails.
bool write_gpx_route(std::ostream& out, const std::string& title, const GpxRoute& route);

// Writes a whole GPX document: a metadata name (when not empty) and one
// <wpt> per waypoint, its position with six decimals. False when the stream
// fails.
bool write_gpx(std::ostream& out, const std::string& title, const std::vector<GpxWaypoint>& points);

}  // namespace wq::interchange
