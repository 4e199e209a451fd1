#pragma once
// What the files of the chart share inside the drawing: the projection's
// arithmetic, the plot area, the markers of the structure types, the index
// of the boxes the names must keep clear of, the land and the names. Not
// for use outside render/chart*.cpp.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "render/chart.h"

namespace wq::interchange::chart_parts {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadian = kPi / 180.0;

// Mercator ordinate of a latitude (degrees): ln tan(pi/4 + phi/2).
inline double mercator_y(double latitude) {
    const double phi = std::clamp(latitude, -85.0, 85.0) * kRadian;
    return std::log(std::tan(kPi / 4 + phi / 2));
}
inline double latitude_of(double y) {
    return (2 * std::atan(std::exp(y)) - kPi / 2) / kRadian;
}

inline void set_colour(cairo_t* cr, unsigned rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}

struct Plot {
    double left, top, width, height;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

constexpr double kMarkerRadius = 4.5;

// A structure type as the markers take it: 0..9, anything else 0.
int type_index(int type);
// Adds the marker of a type at (x, y) to the current path.
void marker_path(cairo_t* cr, int type, double x, double y);
// Paints the current path of markers of one type and clears it.
void paint_markers(cairo_t* cr, int type);
// One marker drawn at (x, y).
void marker(cairo_t* cr, int type, double x, double y);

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

// Land and water of the plot area, from the shorelines in `dir`; what was
// drawn, or why nothing was, in `report`.
void draw_land(cairo_t* cr, const ChartFrame& f, const Plot& plot, const ChartArea& shown,
               const std::string& dir, ChartFormat format, ChartReport& report);

// The name of each point, placed greedily in page order at the first of
// eight places around its marker that stays inside the plot and overlaps
// no marker, no name placed before and nothing in `taken`.
void draw_labels(cairo_t* cr, const std::vector<ChartPoint>& points,
                 const std::vector<std::pair<double, double>>& at, const Plot& plot,
                 BoxIndex& taken, ChartReport& report);

// An SVG chart given a title and a description naming every waypoint.
bool label_svg(const std::string& title, const std::vector<ChartPoint>& points, std::string& svg,
               std::string& error);

}  // namespace wq::interchange::chart_parts
