// The words of a chart: the names placed beside their markers, and the
// title and description an SVG chart carries as text.
#include <cairo.h>

#include <cstdio>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "render/chart.h"
#include "render/chart_parts.h"

namespace wq::interchange::chart_parts {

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

}  // namespace wq::interchange::chart_parts
