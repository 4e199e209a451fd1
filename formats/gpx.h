#pragma once
// GPX 1.1 waypoint files, written with pugixml and read as they come with a
// streaming XML reader (expat).
#include <functional>
#include <memory>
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
    // Why the waypoint cannot be taken as it is written, "" when it can: a
    // character reference to a character XML does not allow (U+0000, ...),
    // which would otherwise cut or change the value, or a text too long.
    std::string refused;
};

// The next bytes of a GPX into buf (at most cap), got 0 at the end; false
// with `error` when the bytes cannot be read.
using GpxReadBytes =
    std::function<bool(char* buf, std::size_t cap, std::size_t& got, std::string& error)>;

// How the bytes of a GPX are taken: as its XML declaration or byte-order
// mark says (UTF-8 when neither says anything), or as Windows-1252 whatever
// the declaration says (for a text that declares nothing and is not UTF-8).
enum class GpxCharset { declared, windows_1252 };

// The <wpt> elements of a GPX document (1.0 or 1.1, any namespace prefix)
// read as they come, one at a time, in bounded memory: the reader holds the
// waypoints of one buffer of the input at most. Declared encodings read:
// UTF-8, UTF-16, US-ASCII, ISO-8859-1 (Latin-1) and Windows-1252. Refused,
// with error() saying why and next() false from then on: a text that is not
// XML or whose root is not <gpx>, an entity declaration (entities are never
// expanded, and none is fetched), and a tag, comment or declaration longer
// than kMaxMarkupBytes.
class GpxStream {
  public:
    static constexpr std::size_t kMaxMarkupBytes = std::size_t{1} << 20;
    // A waypoint whose text is longer than this is refused (kept, its
    // `refused` said), as no page could hold it.
    static constexpr std::size_t kMaxTextBytes = std::size_t{1} << 20;

    explicit GpxStream(GpxReadBytes read, GpxCharset charset = GpxCharset::declared);
    ~GpxStream();
    GpxStream(const GpxStream&) = delete;
    GpxStream& operator=(const GpxStream&) = delete;

    // The next waypoint, in the document's order; false at the end of the
    // document or on a refusal.
    bool next(GpxWaypointIn& point);
    bool failed() const;
    const std::string& error() const;
    // Route and track points met so far, which are no waypoints.
    int other_points() const;
    // True after a refusal of a text that declares no encoding and holds
    // bytes that are not UTF-8: it is to be read again as Windows-1252.
    bool not_utf8() const;

  private:
    struct Parser;
    std::unique_ptr<Parser> p_;
};

// The <wpt> elements of a GPX document, in order, read as GpxStream reads
// them (a text that declares no encoding and is not UTF-8 read as
// Windows-1252, `windows_1252` then true when given); `other_points` counts
// route and track points, which are no waypoints. False with `error` (and
// its line) for a text that is not XML or whose root is not <gpx>, and no
// waypoint then.
bool read_gpx_waypoints(std::string_view text, std::vector<GpxWaypointIn>& points,
                        int& other_points, std::string& error, bool* windows_1252 = nullptr);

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
