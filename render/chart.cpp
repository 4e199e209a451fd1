// The chart of waypoints: its frame, graticule, circle, scale bar, markers,
// legend and footnotes drawn in order on a cairo surface of the format asked.
#include "render/chart.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "formats/coords.h"
#include "render/chart_parts.h"
#include "render/font_face.h"

namespace wq::interchange {

using namespace chart_parts;

namespace {

// The plot area inside the chart: room for the title above and the labels
// on the left and below; the legend on the right.
constexpr double kLeft = 90, kLegendWidth = 190, kTop = 60, kBottom = 60;
// The smallest extent a chart shows (degrees), so a single point or a
// cluster on one spot still gets a readable scale.
constexpr double kLeastSpanDegrees = 0.02;
// Space around the points, as a share of their extent.
constexpr double kMarginShare = 0.12;

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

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

}  // namespace

double ChartFrame::x(double lon) const {
    return cx + (lon - lon0) * kRadian * scale;
}
double ChartFrame::y(double lat) const {
    return cy - (mercator_y(lat) - y0) * scale;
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
