// Land and water on a chart: the shorelines of the region cut each row of
// the plot into runs, filled as land or left as water.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render/chart.h"
#include "render/chart_parts.h"
#include "render/coastline.h"

namespace wq::interchange::chart_parts {

namespace {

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

}  // namespace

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

}  // namespace wq::interchange::chart_parts
