#include "render/chart.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <pugixml.hpp>
#include <vector>

#include "book/records.h"
#include "formats/coords.h"
#include "render/font_face.h"

namespace wq::interchange {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadian = kPi / 180.0;
// The plot area inside the chart: room for the title above and the labels
// on the left and below; the legend on the right.
constexpr double kLeft = 90, kLegendWidth = 190, kTop = 60, kBottom = 60;
// The smallest extent a chart shows (degrees), so a single point or a
// cluster on one spot still gets a readable scale.
constexpr double kLeastSpanDegrees = 0.02;
// Space around the points, as a share of their extent.
constexpr double kMarginShare = 0.12;

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Mercator ordinate of a latitude (degrees): ln tan(pi/4 + phi/2).
double mercator_y(double latitude) {
    const double phi = std::clamp(latitude, -85.0, 85.0) * kRadian;
    return std::log(std::tan(kPi / 4 + phi / 2));
}
double latitude_of(double y) {
    return (2 * std::atan(std::exp(y)) - kPi / 2) / kRadian;
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A graticule step (degrees) that gives a few lines over `span`, at most
// `most` of them.
double graticule_step(double span, double most) {
    static const double steps[] = {1 / 60.0, 2 / 60.0, 5 / 60.0, 10 / 60.0, 15 / 60.0, 0.5,
                                   1,        2,        5,        10,        15,        30};
    for (double s : steps)
        if (span / s <= most) return s;
    return 45;
}

std::string angle_label(double degrees, char positive, char negative) {
    const long minutes = std::lround(std::fabs(degrees) * 60);
    // The equator, the prime meridian and the 180th meridian have no side.
    const bool sideless = minutes == 0 || (positive == 'E' && minutes == 180 * 60);
    const char hemisphere = sideless ? ' ' : (degrees < 0 ? negative : positive);
    char text[32];
    std::snprintf(text, sizeof text, "%ld\xC2\xB0%02ld'%c", minutes / 60, minutes % 60, hemisphere);
    std::string t = text;
    if (t.back() == ' ') t.pop_back();
    return t;
}

// A scale length (nautical miles) no longer than `most`.
double scale_length(double most) {
    static const double lengths[] = {500, 200, 100, 50, 20, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05};
    for (double l : lengths)
        if (l <= most) return l;
    return 0.05;
}

std::string miles_text(double nm) {
    char text[32];
    std::snprintf(text, sizeof text, nm < 1 ? "%.2g nm" : "%.0f nm", nm);
    return text;
}

void set_colour(cairo_t* cr, unsigned rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}

// The marker of each structure type: a shape and a colour, told apart in
// black and white by the shape alone.
enum class Shape {
    dot,
    triangle_down,
    bar,
    triangle_up,
    diamond,
    cross,
    star,
    square,
    ring,
    wreck
};
struct Symbol {
    Shape shape;
    unsigned colour;
};
constexpr Symbol kSymbols[10] = {
    {Shape::dot, 0xCC1A1A},            // no type
    {Shape::triangle_down, 0x1F5FBF},  // depression
    {Shape::bar, 0xE07B00},            // dropoff/ledge
    {Shape::triangle_up, 0x8C5A2B},    // mound/rocks
    {Shape::diamond, 0x7B3FA0},        // undercut
    {Shape::cross, 0x00897B},          // pass/inlet
    {Shape::star, 0x2E7D32},           // landmark
    {Shape::square, 0x455A64},         // manmade obstruction
    {Shape::ring, 0xD81B60},           // navigation aid
    {Shape::wreck, 0x111111},          // wreck
};
constexpr double kMarkerRadius = 4.5;

int type_index(int type) {
    return type >= 0 && type <= 9 ? type : 0;
}

// True for the shapes that are filled and outlined; the others are strokes.
bool filled_shape(Shape shape) {
    return shape != Shape::cross && shape != Shape::ring && shape != Shape::wreck;
}

// Adds the marker of a type at (x, y) to the current path.
void marker_path(cairo_t* cr, int type, double x, double y) {
    const Symbol& s = kSymbols[type_index(type)];
    const double r = kMarkerRadius;
    cairo_new_sub_path(cr);
    switch (s.shape) {
        case Shape::dot:
            cairo_arc(cr, x, y, 3.5, 0, 2 * kPi);
            break;
        case Shape::triangle_down:
            cairo_move_to(cr, x - r, y - r * 0.8);
            cairo_line_to(cr, x + r, y - r * 0.8);
            cairo_line_to(cr, x, y + r);
            cairo_close_path(cr);
            break;
        case Shape::bar:
            cairo_rectangle(cr, x - r, y - r * 0.45, 2 * r, r * 0.9);
            break;
        case Shape::triangle_up:
            cairo_move_to(cr, x - r, y + r * 0.8);
            cairo_line_to(cr, x + r, y + r * 0.8);
            cairo_line_to(cr, x, y - r);
            cairo_close_path(cr);
            break;
        case Shape::diamond:
            cairo_move_to(cr, x, y - r);
            cairo_line_to(cr, x + r, y);
            cairo_line_to(cr, x, y + r);
            cairo_line_to(cr, x - r, y);
            cairo_close_path(cr);
            break;
        case Shape::cross:
            cairo_move_to(cr, x - r, y - r);
            cairo_line_to(cr, x + r, y + r);
            cairo_move_to(cr, x + r, y - r);
            cairo_line_to(cr, x - r, y + r);
            break;
        case Shape::star:
            for (int k = 0; k < 10; ++k) {
                const double a = -kPi / 2 + k * kPi / 5, rr = k % 2 ? r * 0.45 : r * 1.15;
                if (k == 0)
                    cairo_move_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
                else
                    cairo_line_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
            }
            cairo_close_path(cr);
            break;
        case Shape::square:
            cairo_rectangle(cr, x - r * 0.8, y - r * 0.8, 1.6 * r, 1.6 * r);
            break;
        case Shape::ring:
            cairo_arc(cr, x, y, r * 0.85, 0, 2 * kPi);
            cairo_move_to(cr, x + 1.2, y);
            cairo_arc(cr, x, y, 1.2, 0, 2 * kPi);
            break;
        case Shape::wreck:
            // The chart sign of a wreck: a hull line crossed by three masts.
            cairo_move_to(cr, x - r * 1.2, y);
            cairo_line_to(cr, x + r * 1.2, y);
            for (double dx : {-r * 0.6, 0.0, r * 0.6}) {
                cairo_move_to(cr, x + dx, y - r * 0.75);
                cairo_line_to(cr, x + dx, y + r * 0.75);
            }
            break;
    }
}

// Paints the current path of markers of one type and clears it.
void paint_markers(cairo_t* cr, int type) {
    const Symbol& s = kSymbols[type_index(type)];
    set_colour(cr, s.colour);
    if (filled_shape(s.shape)) {
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_set_line_width(cr, 0.7);
    } else {
        cairo_set_line_width(cr, 1.8);
    }
    cairo_stroke(cr);
}

void marker(cairo_t* cr, int type, double x, double y) {
    cairo_new_path(cr);
    marker_path(cr, type, x, y);
    paint_markers(cr, type);
}

// Boxes on the chart, found by the cells of a grid they touch, so that a
// new box is checked against its neighbours only.
class BoxIndex {
  public:
    BoxIndex(double width, double height) {
        cols_ = static_cast<int>(width / kCell) + 1;
        rows_ = static_cast<int>(height / kCell) + 1;
        cells_.resize(static_cast<std::size_t>(cols_ * rows_));
    }
    struct Box {
        double l, t, r, b;
    };
    void add(const Box& box) {
        const int id = static_cast<int>(boxes_.size());
        boxes_.push_back(box);
        for_cells(box, [&](std::vector<int>& cell) {
            cell.push_back(id);
            return true;
        });
    }
    bool collides(const Box& box) const {
        bool hit = false;
        for_cells(box, [&](const std::vector<int>& cell) {
            for (int id : cell) {
                const Box& o = boxes_[static_cast<std::size_t>(id)];
                if (box.l < o.r && o.l < box.r && box.t < o.b && o.t < box.b) {
                    hit = true;
                    return false;
                }
            }
            return true;
        });
        return hit;
    }

  private:
    static constexpr double kCell = 24;
    template <class F>
    void for_cells(const Box& box, F&& f) const {
        const_cast<BoxIndex*>(this)->visit(box, f);
    }
    template <class F>
    void visit(const Box& box, F& f) {
        const int c0 = std::clamp(static_cast<int>(box.l / kCell), 0, cols_ - 1);
        const int c1 = std::clamp(static_cast<int>(box.r / kCell), 0, cols_ - 1);
        const int r0 = std::clamp(static_cast<int>(box.t / kCell), 0, rows_ - 1);
        const int r1 = std::clamp(static_cast<int>(box.b / kCell), 0, rows_ - 1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (!f(cells_[static_cast<std::size_t>(r * cols_ + c)])) return;
    }
    int cols_ = 0, rows_ = 0;
    std::vector<std::vector<int>> cells_;
    std::vector<Box> boxes_;
};

struct Plot {
    double left, top, width, height;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

// The rows the plot is cut into for the land (one pixel high for a PNG,
// half a point for the vector forms), and the row's stretches of about 40
// units, each with its sample point in the middle (away from the edge of
// the region, where a point may count as outside).
struct LandGrid {
    LandGrid(const ChartFrame& frame, const Plot& p, ChartFormat format)
        : f(frame),
          plot(p),
          row_height(format == ChartFormat::png ? 1.0 : 0.5),
          rows(static_cast<int>(std::ceil(plot.height / row_height))),
          columns(std::max(1, static_cast<int>(plot.width / 40))) {
        sample_x.resize(static_cast<std::size_t>(columns));
        for (int k = 0; k < columns; ++k)
            sample_x[static_cast<std::size_t>(k)] = (edge_x(k) + edge_x(k + 1)) / 2;
    }
    double edge_x(int k) const { return plot.left + plot.width * k / columns; }
    double lon_at(double x) const { return f.lon0 + (x - f.cx) / f.scale / kRadian; }
    double lat_at(double y) const { return latitude_of(f.y0 - (y - f.cy) / f.scale); }
    double row_y(int r) const { return plot.top + (r + 0.5) * row_height; }
    // The sample points, row by row.
    std::vector<LonLat> samples() const {
        std::vector<LonLat> out;
        out.reserve(static_cast<std::size_t>(rows * columns));
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < columns; ++k)
                out.push_back({lon_at(sample_x[static_cast<std::size_t>(k)]), lat_at(row_y(r))});
        return out;
    }

    const ChartFrame& f;
    const Plot& plot;
    double row_height;
    int rows, columns;
    std::vector<double> sample_x;
};

// A shoreline on the chart: x, y pairs, its longitudes taken within 180
// degrees of the chart's middle.
std::vector<double> projected_shore(const ShoreLine& line, const ChartFrame& f) {
    std::vector<double> xy;
    xy.reserve(line.size() * 2);
    for (const LonLat& p : line) {
        double lon = p.lon;
        while (lon < f.lon0 - 180) lon += 360;
        while (lon > f.lon0 + 180) lon -= 360;
        xy.push_back(f.x(lon));
        xy.push_back(f.y(p.lat));
    }
    return xy;
}

// Whether the piece of `xy` ending at pair i runs along the edge of the
// region, where the library traces it as it cuts a shore: no shore.
bool on_region_edge(const std::vector<double>& xy, std::size_t i, const Plot& plot) {
    constexpr double near = 0.05;
    const double x1 = xy[i - 2], y1 = xy[i - 1], x2 = xy[i], y2 = xy[i + 1];
    auto both = [&](double a, double b, double edge) {
        return std::fabs(a - edge) < near && std::fabs(b - edge) < near;
    };
    return both(x1, x2, plot.left) || both(x1, x2, plot.right()) || both(y1, y2, plot.top) ||
           both(y1, y2, plot.bottom());
}

// Where the shore `xy` crosses each row, added to `crossings`.
void add_crossings(const LandGrid& g, const std::vector<double>& xy,
                   std::vector<std::vector<double>>& crossings) {
    auto cross_rows = [&](double x1, double y1, double x2, double y2) {
        const double lo = std::min(y1, y2), hi = std::max(y1, y2);
        // Rows whose middle lies in [lo, hi).
        int r0 = static_cast<int>(std::ceil((lo - g.plot.top) / g.row_height - 0.5));
        int r1 = static_cast<int>(std::ceil((hi - g.plot.top) / g.row_height - 0.5)) - 1;
        r0 = std::max(r0, 0);
        r1 = std::min(r1, g.rows - 1);
        for (int r = r0; r <= r1; ++r) {
            const double y = g.row_y(r);
            crossings[static_cast<std::size_t>(r)].push_back(x1 + (x2 - x1) * (y - y1) / (y2 - y1));
        }
    };
    const double turn = 2 * kPi * g.f.scale;  // 360 degrees of longitude on the chart
    for (std::size_t i = 2; i < xy.size(); i += 2) {
        const double x1 = xy[i - 2], y1 = xy[i - 1], x2 = xy[i], y2 = xy[i + 1];
        if (y1 == y2 || on_region_edge(xy, i, g.plot)) continue;
        if (std::fabs(x2 - x1) > g.plot.width / 2) {
            // A shore across the meridian 180 degrees from the chart's
            // middle: it leaves one side and comes in on the other, as
            // two pieces each running past its edge.
            const double shift = x2 > x1 ? -turn : turn;
            cross_rows(x1, y1, x2 + shift, y2);
            cross_rows(x1 - shift, y1, x2, y2);
            continue;
        }
        cross_rows(x1, y1, x2, y2);
    }
}

// The shore to stroke: the pieces along the region's edge cut out, each
// gap a NaN pair, the ends kept as the ends of the pieces beside it.
std::vector<double> shore_without_edges(const std::vector<double>& xy, const Plot& plot) {
    std::vector<double> cut;
    cut.reserve(xy.size());
    cut.push_back(xy[0]);
    cut.push_back(xy[1]);
    for (std::size_t i = 2; i < xy.size(); i += 2) {
        if (on_region_edge(xy, i, plot)) {
            cut.push_back(std::nan(""));
            cut.push_back(std::nan(""));
        }
        cut.push_back(xy[i]);
        cut.push_back(xy[i + 1]);
    }
    return cut;
}

// The land of each row as runs between the crossings, a run's side taken
// from the stretch's sample and turned at each shore crossed.
void fill_land(cairo_t* cr, const LandGrid& g, std::vector<std::vector<double>>& crossings,
               const std::vector<char>& land, ChartFormat format) {
    // Runs a little taller than their row in the vector forms, so that no
    // hairline of water shows between rows in a viewer.
    const double run_height = format == ChartFormat::png ? g.row_height : g.row_height + 0.05;
    for (int r = 0; r < g.rows; ++r) {
        std::vector<double>& cross = crossings[static_cast<std::size_t>(r)];
        std::sort(cross.begin(), cross.end());
        const double top = g.plot.top + r * g.row_height;
        std::size_t c = 0;
        for (int k = 0; k < g.columns; ++k) {
            const double from = g.edge_x(k), to = g.edge_x(k + 1);
            const double middle = g.sample_x[static_cast<std::size_t>(k)];
            bool on_land = land[static_cast<std::size_t>(r * g.columns + k)] != 0;
            while (c < cross.size() && cross[c] <= from) ++c;
            // The side at the stretch's start: the sample's, turned at each
            // shore between them.
            for (std::size_t b = c; b < cross.size() && cross[b] <= middle; ++b) on_land = !on_land;
            double start = from;
            for (; c < cross.size() && cross[c] <= to; ++c) {
                if (on_land) cairo_rectangle(cr, start, top, cross[c] - start, run_height);
                on_land = !on_land;
                start = cross[c];
            }
            if (on_land) cairo_rectangle(cr, start, top, to - start, run_height);
        }
    }
    set_colour(cr, kLandColour);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
}

// The shorelines stroked, a piece that jumps across the chart (over the
// meridian behind it) or a gap starting anew.
void stroke_shores(cairo_t* cr, const std::vector<std::vector<double>>& projected,
                   const Plot& plot) {
    cairo_set_source_rgb(cr, 0.45, 0.40, 0.30);
    cairo_set_line_width(cr, 0.6);
    for (const std::vector<double>& xy : projected) {
        cairo_move_to(cr, xy[0], xy[1]);
        for (std::size_t i = 2; i < xy.size(); i += 2) {
            if (std::isnan(xy[i]) || std::isnan(xy[i + 1])) continue;
            if (std::isnan(xy[i - 2]) || std::fabs(xy[i] - xy[i - 2]) > plot.width / 2)
                cairo_move_to(cr, xy[i], xy[i + 1]);
            else
                cairo_line_to(cr, xy[i], xy[i + 1]);
        }
    }
    cairo_stroke(cr);
}

// Land and water of the plot area. The shorelines cut each row of the
// plot into runs; a run's side of the shore comes from a sample point on
// land or water in the middle of each stretch of the row, and each
// shoreline crossed between the sample and the run turns land to water or
// back.
void draw_land(cairo_t* cr, const ChartFrame& f, const Plot& plot, const ChartArea& shown,
               const std::string& dir, ChartFormat format, ChartReport& report) {
    const double km_per_unit =
        (shown.east - shown.west) * 60 * 1.852 *
        std::cos(std::clamp((shown.south + shown.north) / 2, -80.0, 80.0) * kRadian) / plot.width;
    ShoreDetail detail = detail_for_scale(km_per_unit);
    if (!available_detail(dir, detail, detail)) {
        report.coastline_notice = "no shoreline data in " + dir +
                                  " (the packages gmt-gshhg-high and gmt-gshhg-low): the "
                                  "chart is drawn without land";
        return;
    }
    const LandGrid grid(f, plot, format);
    ShoreRegion region{shown.west, shown.east, std::max(shown.south, -89.9),
                       std::min(shown.north, 89.9)};
    std::vector<ShoreLine> lines;
    std::vector<char> land;
    std::string error;
    if (!read_shores(dir, detail, region, grid.samples(), lines, land, error)) {
        report.coastline_notice = error + ": the chart is drawn without land";
        return;
    }
    report.land_drawn = true;
    report.detail = detail;

    // The shorelines on the chart, and where each crosses each row.
    std::vector<std::vector<double>> projected;
    projected.reserve(lines.size());
    std::vector<std::vector<double>> crossings(static_cast<std::size_t>(grid.rows));
    for (const ShoreLine& line : lines) {
        const std::vector<double> xy = projected_shore(line, f);
        add_crossings(grid, xy, crossings);
        projected.push_back(shore_without_edges(xy, plot));
    }

    cairo_save(cr);
    cairo_rectangle(cr, plot.left, plot.top, plot.width, plot.height);
    cairo_clip(cr);
    cairo_new_path(cr);
    fill_land(cr, grid, crossings, land, format);
    stroke_shores(cr, projected, plot);
    cairo_restore(cr);
}

// The frame that shows `area` whole in the plot, or that fits the points
// with a margin.
ChartFrame frame_for(const std::vector<ChartPoint>& points, const std::optional<ChartArea>& area,
                     const Plot& plot) {
    double lon_min = 1e9, lon_max = -1e9, y_min = 1e9, y_max = -1e9;
    double margin = kMarginShare;
    if (area) {
        lon_min = area->west;
        lon_max = area->east < area->west ? area->east + 360 : area->east;
        y_min = mercator_y(area->south);
        y_max = mercator_y(area->north);
        margin = 0;
    } else {
        for (const ChartPoint& p : points) {
            lon_min = std::min(lon_min, p.longitude);
            lon_max = std::max(lon_max, p.longitude);
            y_min = std::min(y_min, mercator_y(p.latitude));
            y_max = std::max(y_max, mercator_y(p.latitude));
        }
    }
    double span_x = std::max((lon_max - lon_min) * kRadian, kLeastSpanDegrees * kRadian);
    double span_y = std::max(y_max - y_min, kLeastSpanDegrees * kRadian);
    span_x *= 1 + 2 * margin;
    span_y *= 1 + 2 * margin;
    ChartFrame f;
    f.lon0 = (lon_min + lon_max) / 2;
    f.y0 = (y_min + y_max) / 2;
    f.scale = std::min(plot.width / span_x, plot.height / span_y);
    f.cx = plot.left + plot.width / 2;
    f.cy = plot.top + plot.height / 2;
    return f;
}

// The name of each point, placed greedily in page order at the first of
// eight places around its marker that stays inside the plot and overlaps
// no marker, no name placed before and nothing in `taken`.
void draw_labels(cairo_t* cr, const std::vector<ChartPoint>& points,
                 const std::vector<std::pair<double, double>>& at, const Plot& plot,
                 BoxIndex& taken, ChartReport& report) {
    cairo_set_font_size(cr, 12);
    for (const auto& [x, y] : at)
        taken.add({x - kMarkerRadius - 1, y - kMarkerRadius - 1, x + kMarkerRadius + 1,
                   y + kMarkerRadius + 1});
    constexpr double gap = 6, diagonal = 4.5, pad = 1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::string& name = points[i].name;
        if (name.empty()) continue;
        cairo_text_extents_t e;
        cairo_text_extents(cr, name.c_str(), &e);
        const double w = e.width + 2 * pad, h = e.height + 2 * pad;
        const auto [x, y] = at[i];
        const double places[8][2] = {
            {x + gap, y - h / 2},                  // east
            {x - gap - w, y - h / 2},              // west
            {x + diagonal, y - diagonal - h},      // north-east
            {x + diagonal, y + diagonal},          // south-east
            {x - diagonal - w, y - diagonal - h},  // north-west
            {x - diagonal - w, y + diagonal},      // south-west
            {x - w / 2, y - gap - h},              // north
            {x - w / 2, y + gap},                  // south
        };
        bool placed = false;
        for (const auto& p : places) {
            const BoxIndex::Box box{p[0], p[1], p[0] + w, p[1] + h};
            if (box.l < plot.left + 2 || box.r > plot.right() - 2 || box.t < plot.top + 2 ||
                box.b > plot.bottom() - 2 || taken.collides(box))
                continue;
            taken.add(box);
            report.labels.push_back({i, name, box.l, box.t, w, h});
            // A thin halo keeps the name readable over land and lines.
            cairo_new_path(cr);
            cairo_move_to(cr, box.l + pad - e.x_bearing, box.t + pad - e.y_bearing);
            cairo_text_path(cr, name.c_str());
            cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
            cairo_move_to(cr, box.l + pad - e.x_bearing, box.t + pad - e.y_bearing);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_show_text(cr, name.c_str());
            placed = true;
            break;
        }
        if (!placed) ++report.labels_left_out;
    }
}

// Longitudes that straddle 180 degrees are taken east of it: the points
// and the area moved there. True when they are.
bool move_east_of_180(std::vector<ChartPoint>& points, const ChartOptions& options,
                      std::optional<ChartArea>& area) {
    double lo = 1e9, hi = -1e9;
    for (const ChartPoint& p : points) {
        lo = std::min(lo, p.longitude);
        hi = std::max(hi, p.longitude);
    }
    const bool east_of_180 =
        options.area ? options.area->east < options.area->west || options.area->west > 180
                     : hi - lo > 180;
    if (east_of_180)
        for (ChartPoint& p : points)
            if (p.longitude < 0) p.longitude += 360;
    area = options.area;
    if (area && area->east < area->west) area->east += 360;
    return east_of_180;
}

// The structure types present, each once, in order.
std::vector<int> types_present(const std::vector<ChartPoint>& points) {
    std::vector<int> types;
    types.reserve(points.size());
    for (const ChartPoint& p : points) types.push_back(p.type >= 0 && p.type <= 9 ? p.type : 0);
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    return types;
}

// What the plot area shows.
ChartArea shown_area(const ChartFrame& f, const Plot& plot) {
    ChartArea shown;
    shown.west = f.lon0 - plot.width / 2 / f.scale / kRadian;
    shown.east = f.lon0 + plot.width / 2 / f.scale / kRadian;
    shown.south = latitude_of(f.y0 - plot.height / 2 / f.scale);
    shown.north = latitude_of(f.y0 + plot.height / 2 / f.scale);
    return shown;
}

// The graticule with labels outside the plot area, and the plot's frame.
void draw_graticule(cairo_t* cr, const ChartFrame& f, const Plot& plot, const ChartArea& shown) {
    const double west = shown.west, east = shown.east, south = shown.south, north = shown.north;
    cairo_set_font_size(cr, 11);
    // Eight lines at most, fewer on a small chart, so that no two labels
    // meet (a longitude's label is some 50 units wide, a latitude's 15 high).
    const double step_lon = graticule_step(east - west, std::clamp(plot.width / 80, 2.0, 8.0));
    const double step_lat = graticule_step(north - south, std::clamp(plot.height / 30, 2.0, 8.0));
    cairo_set_line_width(cr, 0.5);
    for (double lon = std::ceil(west / step_lon) * step_lon; lon <= east + 1e-9; lon += step_lon) {
        const double x = f.x(lon);
        cairo_set_source_rgb(cr, 0.55, 0.65, 0.8);
        cairo_move_to(cr, x, plot.top);
        cairo_line_to(cr, x, plot.bottom());
        cairo_stroke(cr);
        double shown_lon = lon > 180 ? lon - 360 : lon;
        const std::string label = angle_label(shown_lon, 'E', 'W');
        cairo_text_extents_t e;
        cairo_text_extents(cr, label.c_str(), &e);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.2);
        cairo_move_to(cr, x - e.width / 2, plot.bottom() + 16);
        cairo_show_text(cr, label.c_str());
    }
    for (double lat = std::ceil(south / step_lat) * step_lat; lat <= north + 1e-9;
         lat += step_lat) {
        const double y = f.y(lat);
        cairo_set_source_rgb(cr, 0.55, 0.65, 0.8);
        cairo_move_to(cr, plot.left, y);
        cairo_line_to(cr, plot.right(), y);
        cairo_stroke(cr);
        const std::string label = angle_label(lat, 'N', 'S');
        cairo_text_extents_t e;
        cairo_text_extents(cr, label.c_str(), &e);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.2);
        cairo_move_to(cr, plot.left - e.width - 6, y + e.height / 2);
        cairo_show_text(cr, label.c_str());
    }
    cairo_new_path(cr);
    cairo_rectangle(cr, plot.left, plot.top, plot.width, plot.height);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.3);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// The circle of --around: points a radius away in every direction (a
// minute of latitude taken as a mile, the longitude's minutes widened by
// the latitude), dashed.
void draw_circle(cairo_t* cr, const ChartFrame& f, const Plot& plot, const ChartCircle& c,
                 bool east_of_180) {
    double lon = c.longitude;
    if (east_of_180 && lon < 0) lon += 360;
    cairo_save(cr);
    cairo_rectangle(cr, plot.left, plot.top, plot.width, plot.height);
    cairo_clip(cr);
    cairo_new_path(cr);
    for (int k = 0; k <= 72; ++k) {
        const double a = k * 2 * kPi / 72;
        const double lat = c.latitude + c.radius_nm / 60 * std::cos(a);
        const double dlon =
            c.radius_nm / 60 * std::sin(a) / std::max(std::cos(c.latitude * kRadian), 0.01);
        cairo_line_to(cr, f.x(lon + dlon), f.y(lat));
    }
    const double dash[] = {6, 4};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_source_rgb(cr, 0.1, 0.3, 0.6);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The scale bar, bottom right inside the plot: nautical miles at the
// chart's middle latitude (one minute of latitude is one mile).
struct ScaleBar {
    double nm, length, x, y;
};

ScaleBar scale_bar_for(const ChartFrame& f, const Plot& plot) {
    const double mid_lat = latitude_of(f.y0);
    const double units_per_nm = f.scale * (kRadian / 60.0) / std::cos(mid_lat * kRadian);
    const double nm = scale_length(plot.width / 4 / units_per_nm);
    const double bar = nm * units_per_nm;
    return {nm, bar, plot.right() - bar - 20, plot.bottom() - 20};
}

void draw_scale_bar(cairo_t* cr, const ScaleBar& s) {
    const double bar = s.length, bx = s.x, by = s.y;
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_rectangle(cr, bx - 8, by - 22, bar + 16, 30);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, bx, by - 5);
    cairo_line_to(cr, bx, by);
    cairo_line_to(cr, bx + bar, by);
    cairo_line_to(cr, bx + bar, by - 5);
    cairo_stroke(cr);
    cairo_set_font_size(cr, 11);
    const std::string miles = miles_text(s.nm);
    cairo_text_extents_t e;
    cairo_text_extents(cr, miles.c_str(), &e);
    cairo_move_to(cr, bx + bar / 2 - e.width / 2, by - 8);
    cairo_show_text(cr, miles.c_str());
}

// The markers, clipped to the plot; returns where each point lies.
std::vector<std::pair<double, double>> draw_markers(cairo_t* cr, const ChartFrame& f,
                                                    const Plot& plot,
                                                    const std::vector<ChartPoint>& points,
                                                    const std::vector<int>& types,
                                                    ChartFormat format) {
    std::vector<std::pair<double, double>> at;
    at.reserve(points.size());
    cairo_save(cr);
    cairo_rectangle(cr, plot.left, plot.top, plot.width, plot.height);
    cairo_clip(cr);
    for (const ChartPoint& p : points) at.emplace_back(f.x(p.longitude), f.y(p.latitude));
    // One path per type in the vector forms, so that a full book is ten
    // fills and strokes there, not tens of thousands; a PNG rasterizes small
    // markers one by one faster than one path of thousands.
    if (format == ChartFormat::png)
        for (std::size_t i = 0; i < points.size(); ++i)
            marker(cr, points[i].type, at[i].first, at[i].second);
    else
        for (int type : types) {
            cairo_new_path(cr);
            for (std::size_t i = 0; i < points.size(); ++i)
                if (type_index(points[i].type) == type)
                    marker_path(cr, type, at[i].first, at[i].second);
            paint_markers(cr, type);
        }
    cairo_restore(cr);
    return at;
}

// The legend, right of the plot: one line per structure type present.
void draw_legend(cairo_t* cr, const Plot& plot, const std::vector<int>& types,
                 const ChartOptions& options, const ChartReport& report) {
    double ly = plot.top + 14;
    cairo_set_font_size(cr, 12);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, plot.right() + 14, ly);
    cairo_show_text(cr, "Structure types");
    cairo_set_font_size(cr, 10.5);
    for (int type : types) {
        ly += 20;
        marker(cr, type, plot.right() + 22, ly - 4);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, plot.right() + 36, ly);
        cairo_show_text(cr, chart_type_name(type).c_str());
    }
    if (options.coastline && report.land_drawn) {
        ly += 26;
        cairo_set_font_size(cr, 9);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        cairo_move_to(cr, plot.right() + 14, ly);
        const std::string source = std::string("Shorelines: GSHHG, ") + detail_name(report.detail);
        cairo_show_text(cr, source.c_str());
    }
}

// The footnotes under the longitude labels: the names left out, then the
// caller's.
void draw_footnote(cairo_t* cr, const Plot& plot, double h, const ChartOptions& options,
                   const ChartReport& report) {
    std::vector<std::string> notes = options.footnotes;
    if (report.labels_left_out > 0)
        notes.insert(notes.begin(), std::to_string(report.labels_left_out) +
                                        (report.labels_left_out == 1 ? " name" : " names") +
                                        " left out for want of room");
    std::string footnote;
    for (const std::string& n : notes) footnote += (footnote.empty() ? "" : "; ") + n;
    if (!footnote.empty()) {
        cairo_set_font_size(cr, 10);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_move_to(cr, plot.left, h - 14);
        cairo_show_text(cr, footnote.c_str());
    }
}

void draw(cairo_t* cr, const std::string& title, const std::vector<ChartPoint>& pts,
          const ChartOptions& options, ChartFormat format, double w, double h,
          ChartReport& report) {
    std::vector<ChartPoint> points = pts;
    std::optional<ChartArea> area;
    const bool east_of_180 = move_east_of_180(points, options, area);
    const std::vector<int> types = types_present(points);
    report.legend = types;

    const Plot plot{kLeft, kTop, w - kLeft - kLegendWidth, h - kTop - kBottom};
    const ChartFrame f = frame_for(points, area, plot);
    report.frame = f;
    report.plot_left = plot.left;
    report.plot_top = plot.top;
    report.plot_width = plot.width;
    report.plot_height = plot.height;
    const ChartArea shown = shown_area(f, plot);

    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (cairo_font_face_t* face = font_face_from_file(kFontFile))
        cairo_set_font_face(cr, face);
    else
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);

    // Water, then land.
    cairo_rectangle(cr, plot.left, plot.top, plot.width, plot.height);
    set_colour(cr, kWaterColour);
    cairo_fill(cr);
    if (options.coastline)
        draw_land(cr, f, plot, shown,
                  options.shore_dir.empty() ? shore_directory() : options.shore_dir, format,
                  report);
    draw_graticule(cr, f, plot, shown);
    if (options.circle) draw_circle(cr, f, plot, *options.circle, east_of_180);

    // The names keep clear of the scale bar, which is drawn over them.
    const ScaleBar scale = scale_bar_for(f, plot);
    BoxIndex taken(w, h);
    taken.add({scale.x - 8, scale.y - 22, scale.x + scale.length + 8, scale.y + 8});
    const std::vector<std::pair<double, double>> at =
        draw_markers(cr, f, plot, points, types, format);
    draw_labels(cr, points, at, plot, taken, report);
    draw_scale_bar(cr, scale);
    draw_legend(cr, plot, types, options, report);
    draw_footnote(cr, plot, h, options, report);

    // Title.
    cairo_set_font_size(cr, 18);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, plot.left, plot.top - 20);
    cairo_show_text(cr, title.c_str());
}

// Cairo draws text in SVG as glyph outlines; a title and a description
// naming every waypoint keep the chart's words readable to search, screen
// readers and viewers that show a document's title.
bool label_svg(const std::string& title, const std::vector<ChartPoint>& points, std::string& svg,
               std::string& error) {
    pugi::xml_document doc;
    if (!doc.load_buffer(svg.data(), svg.size())) {
        error = "cairo wrote an SVG that does not read back";
        return false;
    }
    pugi::xml_node root = doc.child("svg");
    root.prepend_child("title").append_child(pugi::node_pcdata).set_value(title.c_str());
    std::string desc;
    for (const ChartPoint& p : points) {
        char where[64];
        std::snprintf(where, sizeof where, " %.6f %.6f", p.latitude, p.longitude);
        desc += p.name + where + "\n";
    }
    root.insert_child_after("desc", root.child("title"))
        .append_child(pugi::node_pcdata)
        .set_value(desc.c_str());
    struct Writer : pugi::xml_writer {
        std::string text;
        void write(const void* data, std::size_t size) override {
            text.append(static_cast<const char*>(data), size);
        }
    } writer;
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    svg = std::move(writer.text);
    return true;
}

}  // namespace

double ChartFrame::x(double lon) const {
    return cx + (lon - lon0) * kRadian * scale;
}
double ChartFrame::y(double lat) const {
    return cy - (mercator_y(lat) - y0) * scale;
}

unsigned chart_type_colour(int type) {
    return kSymbols[type_index(type)].colour;
}

std::string chart_type_name(int type) {
    if (type < 1 || type > 9) return "(no type)";
    return kStructureNames[static_cast<std::size_t>(type)];
}

double distance_nm(double lat1, double lon1, double lat2, double lon2) {
    return distance_metres(lat1, lon1, lat2, lon2) / 1852.0;
}

bool in_area(const ChartArea& area, double latitude, double longitude) {
    if (latitude < area.south || latitude > area.north) return false;
    if (area.west <= area.east) return longitude >= area.west && longitude <= area.east;
    return longitude >= area.west || longitude <= area.east;  // across 180
}

std::vector<std::size_t> far_points(const std::vector<ChartPoint>& points, double factor) {
    std::vector<std::size_t> far;
    if (points.size() < 3) return far;
    auto median = [](std::vector<double> v) {
        const std::size_t m = v.size() / 2;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(m), v.end());
        if (v.size() % 2) return v[m];
        const double upper = v[m];
        return (upper + *std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(m))) /
               2;
    };
    std::vector<double> lats, lons;
    for (const ChartPoint& p : points) {
        lats.push_back(p.latitude);
        lons.push_back(p.longitude);
    }
    const double mlat = median(lats), mlon = median(lons);
    std::vector<double> d;
    d.reserve(points.size());
    for (const ChartPoint& p : points)
        d.push_back(distance_nm(mlat, mlon, p.latitude, p.longitude));
    const double spread = std::max(median(d), 1.0);
    for (std::size_t i = 0; i < points.size(); ++i)
        if (d[i] > factor * spread) far.push_back(i);
    return far;
}

bool draw_chart(const std::string& title, const std::vector<ChartPoint>& points,
                const ChartOptions& options, ChartFormat format, std::string& out,
                ChartReport& report, std::string& error) {
    out.clear();
    report = ChartReport{};
    if (points.empty() && !options.area) {
        error = "there is no position to plot";
        return false;
    }
    const double w = options.width, h = options.height;
    if (!(w >= kChartLeastWidth && w <= kChartMostSide && h >= kChartLeastHeight &&
          h <= kChartMostSide)) {
        error = "a chart is " + std::to_string(kChartLeastWidth) + " to " +
                std::to_string(kChartMostSide) + " wide and " + std::to_string(kChartLeastHeight) +
                " to " + std::to_string(kChartMostSide) + " high";
        return false;
    }
    cairo_surface_t* surface = nullptr;
    switch (format) {
        case ChartFormat::svg:
            surface = cairo_svg_surface_create_for_stream(append_bytes, &out, w, h);
            break;
        case ChartFormat::pdf:
            surface = cairo_pdf_surface_create_for_stream(append_bytes, &out, w, h);
            break;
        case ChartFormat::png:
            surface =
                cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(std::lround(w)),
                                           static_cast<int>(std::lround(h)));
            break;
    }
    cairo_t* cr = cairo_create(surface);
    draw(cr, title, points, options, format, w, h, report);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (format == ChartFormat::png && status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_write_to_png_stream(surface, append_bytes, &out);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = std::string("cairo failed: ") + cairo_status_to_string(status);
        out.clear();
        return false;
    }
    if (format == ChartFormat::svg) return label_svg(title, points, out, error);
    return true;
}

}  // namespace wq::interchange
