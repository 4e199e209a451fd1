// The markers of the structure types on a chart: a shape and a colour each,
// told apart in black and white by the shape alone.
#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <string>

#include "book/records.h"
#include "render/chart.h"
#include "render/chart_parts.h"

namespace wq::interchange {

namespace chart_parts {

namespace {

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

// True for the shapes that are filled and outlined; the others are strokes.
bool filled_shape(Shape shape) {
    return shape != Shape::cross && shape != Shape::ring && shape != Shape::wreck;
}

}  // namespace

int type_index(int type) {
    return type >= 0 && type <= 9 ? type : 0;
}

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

}  // namespace chart_parts

using namespace chart_parts;

unsigned chart_type_colour(int type) {
    return kSymbols[type_index(type)].colour;
}

std::string chart_type_name(int type) {
    if (type < 1 || type > 9) return "(no type)";
    return kStructureNames[static_cast<std::size_t>(type)];
}

}  // namespace wq::interchange
