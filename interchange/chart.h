#pragma once
// A chart of waypoints drawn with cairo: Mercator fitted to the points with a
// margin, a latitude/longitude graticule with labels, a scale bar in
// nautical miles, each point a marker with its name, and a title.
#include <string>
#include <vector>

namespace wq::interchange {

struct ChartPoint {
    double latitude = 0;   // decimal degrees, north positive
    double longitude = 0;  // decimal degrees, EAST positive
    std::string name;      // UTF-8
};

enum class ChartFormat { svg, png, pdf };

// Chart size: points for SVG and PDF, pixels for PNG.
constexpr int kChartWidth = 1000;
constexpr int kChartHeight = 750;

// Draws the chart and returns the file's bytes in `out`. False with `error`
// when there is no point or cairo fails.
bool draw_chart(const std::string& title, const std::vector<ChartPoint>& points, ChartFormat format,
                std::string& out, std::string& error);

}  // namespace wq::interchange
