#pragma once
// A chart of waypoints drawn with cairo: Mercator fitted to the points with a
// margin (or to a given area), land and water from the GSHHG shorelines, a
// latitude/longitude graticule with labels, a scale bar in nautical miles,
// each point a marker shaped and coloured by its structure type with a
// legend of the types present, names placed where they collide with no
// other name or marker, and a title.
#include <optional>
#include <string>
#include <vector>

#include "render/coastline.h"

namespace wq::interchange {

struct ChartPoint {
    double latitude = 0;   // decimal degrees, north positive
    double longitude = 0;  // decimal degrees, EAST positive
    std::string name;      // UTF-8
    int type = 0;          // structure type 0..9 (0: none)
};

enum class ChartFormat { svg, png, pdf };

// Chart size: points for SVG and PDF, pixels for PNG; the default, and the
// least and the most a chart may be given.
constexpr int kChartWidth = 1000;
constexpr int kChartHeight = 750;
constexpr int kChartLeastWidth = 480, kChartLeastHeight = 360;
constexpr int kChartMostSide = 5000;
// Landscape sheets for a PDF chart (points).
constexpr double kLetterLandscapeWidth = 792, kLetterLandscapeHeight = 612;  // 11 x 8.5 in
constexpr double kA4LandscapeWidth = 841.890, kA4LandscapeHeight = 595.276;  // 297 x 210 mm

// An area in decimal degrees, east positive; `east` below `west` passes 180.
struct ChartArea {
    double south = 0, west = 0, north = 0, east = 0;
};

// A circle of a radius in nautical miles round a point (decimal degrees,
// east positive).
struct ChartCircle {
    double latitude = 0, longitude = 0, radius_nm = 0;
};

struct ChartOptions {
    std::optional<ChartArea> area;       // show this area; else fit the points
    std::optional<ChartCircle> circle;   // drawn dashed, as the edge of what is shown
    bool coastline = true;               // land and water from the shorelines
    std::string shore_dir;               // "" for shore_directory()
    std::vector<std::string> footnotes;  // lines under the chart
    // The chart's size, within the least and the most above.
    double width = kChartWidth, height = kChartHeight;
};

// Where a latitude and longitude fall on the chart (Mercator).
struct ChartFrame {
    double lon0 = 0, y0 = 0;  // the chart's centre (longitude degrees, Mercator y)
    double scale = 1;         // chart units per radian
    double cx = 0, cy = 0;    // the centre on the chart
    double x(double lon) const;
    double y(double lat) const;
};

// A name as drawn: its point, its text and its box on the chart (left,
// top, size).
struct ChartLabel {
    std::size_t point = 0;
    std::string name;
    double left = 0, top = 0, width = 0, height = 0;
};

struct ChartReport {
    ChartFrame frame;
    // The plot area: the part of the chart the map fills.
    double plot_left = 0, plot_top = 0, plot_width = 0, plot_height = 0;
    std::vector<ChartLabel> labels;           // the names drawn
    int labels_left_out = 0;                  // names that fitted nowhere
    std::vector<int> legend;                  // the structure types in the legend, in its order
    bool land_drawn = false;                  // shorelines read and drawn
    ShoreDetail detail = ShoreDetail::crude;  // their detail, when drawn
    std::string coastline_notice;             // why there is no land, when it was asked for
};

// The colours of land and of water on the chart (0xRRGGBB).
constexpr unsigned kLandColour = 0xEDE3C4;
constexpr unsigned kWaterColour = 0xD6E9F8;

// The legend's words for a structure type ("(no type)" for 0).
std::string chart_type_name(int type);
// The colour of a structure type's marker (0xRRGGBB).
unsigned chart_type_colour(int type);

// Draws the chart and returns the file's bytes in `out`. False with `error`
// when there is no point, the size is out of bounds, or cairo fails. Missing shorelines are no
// failure: the chart is drawn without land and `report.coastline_notice` says why.
bool draw_chart(const std::string& title, const std::vector<ChartPoint>& points,
                const ChartOptions& options, ChartFormat format, std::string& out,
                ChartReport& report, std::string& error);

// The ground distance between two points (the engine's ellipsoid), nautical miles.
double distance_nm(double lat1, double lon1, double lat2, double lon2);

// True when the point lies in the area (edges included).
bool in_area(const ChartArea& area, double latitude, double longitude);

// The points far from all the others: farther from the median position
// (median latitude, median longitude) than `factor` times the median of
// all the points' distances from it, that median taken as at least 1 nm.
// Their indices, in order.
std::vector<std::size_t> far_points(const std::vector<ChartPoint>& points, double factor = 10);

}  // namespace wq::interchange
