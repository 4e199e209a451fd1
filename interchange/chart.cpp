#include "interchange/chart.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <pugixml.hpp>

#include "render/font_face.h"

namespace wq::interchange {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadian = kPi / 180.0;
// The plot area inside the chart: room for the title above and the labels
// on the left and below.
constexpr double kLeft = 90, kRight = 30, kTop = 60, kBottom = 60;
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

// A graticule step (degrees) that gives a few lines over `span`.
double graticule_step(double span) {
    static const double steps[] = {1 / 60.0, 2 / 60.0, 5 / 60.0, 10 / 60.0, 15 / 60.0, 0.5,
                                   1,        2,        5,        10,        15,        30};
    for (double s : steps)
        if (span / s <= 8) return s;
    return 45;
}

std::string angle_label(double degrees, char positive, char negative) {
    const char hemisphere = degrees < 0 ? negative : (degrees > 0 ? positive : ' ');
    const long minutes = std::lround(std::fabs(degrees) * 60);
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

struct Frame {
    double lon0 = 0, y0 = 0;  // the chart's centre (longitude degrees, Mercator y)
    double scale = 1;         // chart units per radian
    double cx = 0, cy = 0;    // the centre on the chart
    double x(double lon) const { return cx + (lon - lon0) * kRadian * scale; }
    double y(double lat) const { return cy - (mercator_y(lat) - y0) * scale; }
};

void draw(cairo_t* cr, const std::string& title, const std::vector<ChartPoint>& pts, double w,
          double h) {
    // Longitudes that straddle 180 degrees are taken east of it.
    std::vector<ChartPoint> points = pts;
    double lo = 1e9, hi = -1e9;
    for (const ChartPoint& p : points) {
        lo = std::min(lo, p.longitude);
        hi = std::max(hi, p.longitude);
    }
    if (hi - lo > 180)
        for (ChartPoint& p : points)
            if (p.longitude < 0) p.longitude += 360;
    double lon_min = 1e9, lon_max = -1e9, y_min = 1e9, y_max = -1e9;
    for (const ChartPoint& p : points) {
        lon_min = std::min(lon_min, p.longitude);
        lon_max = std::max(lon_max, p.longitude);
        y_min = std::min(y_min, mercator_y(p.latitude));
        y_max = std::max(y_max, mercator_y(p.latitude));
    }
    const double plot_w = w - kLeft - kRight, plot_h = h - kTop - kBottom;
    double span_x = std::max((lon_max - lon_min) * kRadian, kLeastSpanDegrees * kRadian);
    double span_y = std::max(y_max - y_min, kLeastSpanDegrees * kRadian);
    span_x *= 1 + 2 * kMarginShare;
    span_y *= 1 + 2 * kMarginShare;
    Frame f;
    f.lon0 = (lon_min + lon_max) / 2;
    f.y0 = (y_min + y_max) / 2;
    f.scale = std::min(plot_w / span_x, plot_h / span_y);
    f.cx = kLeft + plot_w / 2;
    f.cy = kTop + plot_h / 2;
    // What the plot area shows.
    const double west = f.lon0 - plot_w / 2 / f.scale / kRadian;
    const double east = f.lon0 + plot_w / 2 / f.scale / kRadian;
    const double south = latitude_of(f.y0 - plot_h / 2 / f.scale);
    const double north = latitude_of(f.y0 + plot_h / 2 / f.scale);

    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (cairo_font_face_t* face = font_face_from_file(kFontFile))
        cairo_set_font_face(cr, face);
    else
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);

    // Sea and frame.
    cairo_rectangle(cr, kLeft, kTop, plot_w, plot_h);
    cairo_set_source_rgb(cr, 0.90, 0.95, 1.0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.3);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);

    // Graticule with labels outside the plot area.
    cairo_set_font_size(cr, 11);
    const double step_lon = graticule_step(east - west);
    const double step_lat = graticule_step(north - south);
    cairo_set_line_width(cr, 0.5);
    for (double lon = std::ceil(west / step_lon) * step_lon; lon <= east + 1e-9; lon += step_lon) {
        const double x = f.x(lon);
        cairo_set_source_rgb(cr, 0.55, 0.65, 0.8);
        cairo_move_to(cr, x, kTop);
        cairo_line_to(cr, x, kTop + plot_h);
        cairo_stroke(cr);
        double shown = lon > 180 ? lon - 360 : lon;
        const std::string label = angle_label(shown, 'E', 'W');
        cairo_text_extents_t e;
        cairo_text_extents(cr, label.c_str(), &e);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.2);
        cairo_move_to(cr, x - e.width / 2, kTop + plot_h + 16);
        cairo_show_text(cr, label.c_str());
    }
    for (double lat = std::ceil(south / step_lat) * step_lat; lat <= north + 1e-9;
         lat += step_lat) {
        const double y = f.y(lat);
        cairo_set_source_rgb(cr, 0.55, 0.65, 0.8);
        cairo_move_to(cr, kLeft, y);
        cairo_line_to(cr, kLeft + plot_w, y);
        cairo_stroke(cr);
        const std::string label = angle_label(lat, 'N', 'S');
        cairo_text_extents_t e;
        cairo_text_extents(cr, label.c_str(), &e);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.2);
        cairo_move_to(cr, kLeft - e.width - 6, y + e.height / 2);
        cairo_show_text(cr, label.c_str());
    }

    // Markers and names.
    cairo_set_font_size(cr, 12);
    for (const ChartPoint& p : points) {
        const double x = f.x(p.longitude), y = f.y(p.latitude);
        cairo_new_path(cr);  // show_text leaves a current point the arc would join
        cairo_arc(cr, x, y, 3.5, 0, 2 * kPi);
        cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.3, 0, 0);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        if (p.name.empty()) continue;
        cairo_set_source_rgb(cr, 0, 0, 0);
        // The name to the right of its marker, or to the left where it
        // would run off the chart.
        cairo_text_extents_t e;
        cairo_text_extents(cr, p.name.c_str(), &e);
        const double right = x + 6, left = x - 6 - e.x_advance;
        cairo_move_to(cr, right + e.x_advance > w - 4 && left >= 4 ? left : right, y - 4);
        cairo_show_text(cr, p.name.c_str());
    }

    // Scale bar, bottom right inside the plot: nautical miles at the
    // chart's middle latitude (one minute of latitude is one mile).
    const double mid_lat = latitude_of(f.y0);
    const double units_per_nm = f.scale * (kRadian / 60.0) / std::cos(mid_lat * kRadian);
    const double nm = scale_length(plot_w / 4 / units_per_nm);
    const double bar = nm * units_per_nm;
    const double bx = kLeft + plot_w - bar - 20, by = kTop + plot_h - 20;
    cairo_set_source_rgb(cr, 1, 1, 1);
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
    const std::string miles = miles_text(nm);
    cairo_text_extents_t e;
    cairo_text_extents(cr, miles.c_str(), &e);
    cairo_move_to(cr, bx + bar / 2 - e.width / 2, by - 8);
    cairo_show_text(cr, miles.c_str());

    // Title.
    cairo_set_font_size(cr, 18);
    cairo_text_extents(cr, title.c_str(), &e);
    cairo_move_to(cr, kLeft, kTop - 20);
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

bool draw_chart(const std::string& title, const std::vector<ChartPoint>& points, ChartFormat format,
                std::string& out, std::string& error) {
    out.clear();
    if (points.empty()) {
        error = "there is no position to plot";
        return false;
    }
    const double w = kChartWidth, h = kChartHeight;
    cairo_surface_t* surface = nullptr;
    switch (format) {
        case ChartFormat::svg:
            surface = cairo_svg_surface_create_for_stream(append_bytes, &out, w, h);
            break;
        case ChartFormat::pdf:
            surface = cairo_pdf_surface_create_for_stream(append_bytes, &out, w, h);
            break;
        case ChartFormat::png:
            surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kChartWidth, kChartHeight);
            break;
    }
    cairo_t* cr = cairo_create(surface);
    draw(cr, title, points, w, h);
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
