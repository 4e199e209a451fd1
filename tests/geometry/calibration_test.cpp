// Calibration by known spots: the spatial fit of the residuals on
// synthetic fields, the spots that misfit, the uncertainty of each row
// against its true error, and the published readings as a fixture.
#include "geometry/calibration.h"

#include <Eigen/Dense>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "formats/coords.h"
#include "geometry/fix_uncertainty.h"
#include "tests/tools/fixture.h"
#include "tools/wqbook/interchange_commands.h"
#include "tools/wqbook/subcommands.h"

namespace wq::test {
namespace {

using interchange::find_column;

std::string number(double v) {
    return interchange::exact_number_text(v);
}

// A smooth land-path delay over the eastern Gulf, microseconds per TD:
// a mean, a slope across the waters and a swell some 150 km long.
std::array<double, 2> field_at(double lat, double lon) {
    return {0.6 + 0.5 * std::sin((lon + 86.0) * 2.4) * std::cos((lat - 29.0) * 1.8),
            -0.8 + 0.35 * (lon + 87.0) + 0.3 * std::cos((lat - 28.5) * 2.2)};
}

// A place read by a receiver: the engine's TDs plus the field, the
// receiver's own noise (a tenth of a microsecond, as real readings show)
// and the tenth it shows them to.
struct Reading {
    std::string name;
    double lat = 0, lon = 0, td1 = 0, td2 = 0;
};

Reading read_at(const std::string& name, double lat, double lon, std::mt19937& rng,
                std::array<double, 2> slip = {0, 0}) {
    Reading r{name, lat, lon, 0, 0};
    engine_tds("7980WY", interchange::latitude_dms_of(lat), interchange::longitude_dms_of(lon),
               r.td1, r.td2);
    std::normal_distribution<double> noise(0.0, 0.1);
    const std::array<double, 2> f = field_at(lat, lon);
    r.td1 = std::round((r.td1 + f[0] + noise(rng) + slip[0]) * 10) / 10;
    r.td2 = std::round((r.td2 + f[1] + noise(rng) + slip[1]) * 10) / 10;
    return r;
}

// Spots on a jittered grid over 28.4-30.0 N, 85.6-88.4 W (a single row
// or column of them along its middle).
std::vector<Reading> grid_spots(std::mt19937& rng, int rows, int cols) {
    std::uniform_real_distribution<double> jitter(-0.08, 0.08);
    auto along = [](int i, int n) { return n > 1 ? static_cast<double>(i) / (n - 1) : 0.5; };
    std::vector<Reading> spots;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            spots.push_back(read_at("S" + std::to_string(spots.size() + 1),
                                    28.4 + 1.6 * along(i, rows) + jitter(rng),
                                    -88.4 + 2.8 * along(j, cols) + jitter(rng), rng));
    return spots;
}

std::string spots_csv(const std::vector<Reading>& spots) {
    std::string s = "name,td1,td2,latitude,longitude\n";
    for (const Reading& r : spots)
        s += r.name + "," + number(r.td1) + "," + number(r.td2) + "," + number(r.lat) + "," +
             number(r.lon) + "\n";
    return s;
}

std::string rows_csv(const std::vector<Reading>& rows) {
    std::string s = "name,td1,td2\n";
    for (const Reading& r : rows) s += r.name + "," + number(r.td1) + "," + number(r.td2) + "\n";
    return s;
}

struct Converted {
    ToolRun run;
    std::vector<double> error_m, radius_m;
};

Converted convert(const std::string& spots_file, const std::vector<Reading>& rows,
                  bool keep_all = false, bool constant = false) {
    tool::ConvertArgs a;
    a.triplet = "7980WY";
    a.calibrate = spots_file;
    a.keep_all_spots = keep_all;
    a.calibrate_constant = constant;
    const std::string input = rows_csv(rows);
    std::istringstream in(input);
    a.in = &in;
    Converted c;
    c.run = run_tool(
        [&](std::ostream& out, std::ostream& err) { return tool::run_convert(a, out, err); });
    const auto table = rows_of(c.run.out);
    EXPECT_EQ(table.size(), rows.size() + 1) << c.run.err;
    if (table.size() != rows.size() + 1) return c;
    const auto lat = static_cast<std::size_t>(find_column(table[0], "latitude"));
    const auto lon = static_cast<std::size_t>(find_column(table[0], "longitude"));
    const auto radius = static_cast<std::size_t>(find_column(table[0], "uncertainty_m"));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(table[i + 1].back(), "ok") << rows[i].name;
        c.error_m.push_back(interchange::distance_metres(
            std::stod(table[i + 1][lat]), std::stod(table[i + 1][lon]), rows[i].lat, rows[i].lon));
        c.radius_m.push_back(std::stod(table[i + 1][radius]));
    }
    return c;
}

double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double share_within(const Converted& c) {
    int within = 0;
    for (std::size_t i = 0; i < c.error_m.size(); ++i) within += c.error_m[i] <= c.radius_m[i];
    return c.error_m.empty() ? 0.0
                             : static_cast<double>(within) / static_cast<double>(c.error_m.size());
}

class CalibrationTest : public InterchangeTest {};

// The fit recovers a smooth field from noisy readings of it: its
// corrections follow the field to within the noise, its nugget is the
// readings' own, and the converted rows' 90 % radii hold for about 90 % of
// them without being wide.
TEST_F(CalibrationTest, ASmoothFieldIsRecoveredWithinItsNoiseAndTheRadiusHolds) {
    std::mt19937 rng(7980);
    const std::vector<Reading> spots = grid_spots(rng, 6, 8);
    interchange::TripletFix fix;
    ASSERT_TRUE(fix.set_up("7980WY"));
    interchange::Calibration cal;
    std::vector<std::string> refused;
    std::string error;
    ASSERT_TRUE(cal.load(spots_csv(spots), fix, {}, refused, error)) << error;
    EXPECT_EQ(cal.mode(), interchange::Calibration::Mode::fitted);
    EXPECT_EQ(cal.spots_used(), spots.size());
    EXPECT_TRUE(cal.misfits().empty());
    // The readings' own noise: some 0.1 us each.
    for (double nugget : cal.parameters().nugget) {
        EXPECT_GE(nugget, interchange::kReadingResolution);
        EXPECT_LT(nugget, 0.15);
    }

    std::uniform_real_distribution<double> lat(28.5, 29.9), lon(-88.3, -85.7);
    std::vector<Reading> rows;
    double worst = 0, sum2 = 0;
    for (int i = 0; i < 300; ++i) {
        rows.push_back(read_at("R" + std::to_string(i), lat(rng), lon(rng), rng));
        const interchange::SpotCorrection c = cal.correction_at(rows.back().lat, rows.back().lon);
        const std::array<double, 2> f = field_at(rows.back().lat, rows.back().lon);
        for (double miss : {c.c1 - f[0], c.c2 - f[1]}) {
            worst = std::max(worst, std::fabs(miss));
            sum2 += miss * miss;
        }
    }
    const double rms = std::sqrt(sum2 / (2.0 * static_cast<double>(rows.size())));
    std::printf("[ measured ] field recovered: rms %.3f us, worst %.3f us\n", rms, worst);
    EXPECT_LT(rms, 0.1);  // the field swings by +-0.5 us, a reading strays by 0.1
    EXPECT_LT(worst, 0.3);

    write_text("spots.csv", spots_csv(spots));
    const Converted c = convert("spots.csv", rows);
    const double within = share_within(c);
    std::printf(
        "[ measured ] %zu rows: median error %.1f m, median 90 %% radius %.1f m, %.0f %% "
        "within it\n",
        rows.size(), median_of(c.error_m), median_of(c.radius_m), 100 * within);
    EXPECT_GE(within, 0.8);
    EXPECT_LE(within, 0.98);  // a radius too wide holds for every row
    EXPECT_LE(median_of(c.radius_m), 3 * median_of(c.error_m));
    EXPECT_NE(c.run.err.find("calibration by 48 spots, 0 left out: fitted length"),
              std::string::npos)
        << c.run.err;
}

// With few spots the spread is itself uncertain, and the radius widens for
// it: over many small calibrations the TD errors of rows read about them
// fall within their 90 % region for about 90 % of the rows, not fewer (as a
// normal error of the spread fitted would have it: some 70 % of the rows
// with 6 spots, 85 % with 9).
TEST(CalibrationFewSpots, TheRadiusStillHoldsNinetyPercent) {
    interchange::TripletFix fix;
    ASSERT_TRUE(fix.set_up("7980WY"));
    constexpr double kChiSquare90 = 4.60517;  // of 2 degrees of freedom
    struct Case {
        int rows, cols;
        double least;
    };
    for (const Case& k : {Case{2, 3, 0.84}, Case{3, 3, 0.88}}) {
        std::mt19937 rng(8);
        std::uniform_real_distribution<double> lat(28.6, 29.8), lon(-88.2, -85.8);
        int within = 0, rows = 0;
        for (int trial = 0; trial < 60; ++trial) {
            const std::vector<Reading> spots = grid_spots(rng, k.rows, k.cols);
            interchange::Calibration cal;
            std::vector<std::string> refused;
            std::string error;
            ASSERT_TRUE(cal.load(spots_csv(spots), fix, {}, refused, error)) << error;
            if (cal.mode() != interchange::Calibration::Mode::fitted || !cal.misfits().empty())
                continue;
            for (int i = 0; i < 25; ++i) {
                const Reading r = read_at("R", lat(rng), lon(rng), rng);
                double td1 = 0, td2 = 0;
                engine_tds("7980WY", interchange::latitude_dms_of(r.lat),
                           interchange::longitude_dms_of(r.lon), td1, td2);
                const interchange::SpotCorrection c = cal.correction_at(r.lat, r.lon);
                const double e1 = r.td1 - td1 - c.c1, e2 = r.td2 - td2 - c.c2;
                within += e1 * e1 / c.v1 + e2 * e2 / c.v2 <= kChiSquare90;
                ++rows;
            }
        }
        ASSERT_GT(rows, 1000);
        const double share = static_cast<double>(within) / rows;
        std::printf(
            "[ measured ] %d spots a calibration: %.1f %% of %d rows within their 90 %% "
            "region\n",
            k.rows * k.cols, 100 * share, rows);
        EXPECT_GE(share, k.least) << k.rows * k.cols << " spots";
        EXPECT_LE(share, 0.97) << k.rows * k.cols << " spots";
    }
}

// A spot read with a slip is named with its line, its name and its misfit
// ("one cycle" for 10 us), left out, and the rows convert exactly as
// without it; --keep-all-spots keeps it in and says so.
TEST_F(CalibrationTest, ASpotThatMisfitsIsNamedAndLeftOut) {
    struct Slip {
        const char* what;
        std::vector<std::size_t> spots;  // the spots given the slip
        std::array<double, 2> slip;
        bool one_cycle;
        int rows = 5, cols = 6;  // the grid of spots
    } slips[] = {
        {"a cycle on TD1", {7}, {10.0, 0}, true},
        {"a cycle lost on TD2", {12}, {0, -10.0}, true},
        {"a mistyped TD2", {3}, {0, 2.5}, false},
        // The same slip read twice at one place: the two copies do not
        // vouch for each other.
        {"one slip read twice", {9, 30}, {0, 10.0}, true},
        // Too few spots for a fit: each against the others under the
        // model's own error.
        {"a cycle among four spots", {1}, {10.0, 0}, true, 2, 2},
        {"a cycle lost among five", {3}, {0, -10.0}, true, 1, 5},
    };
    for (const Slip& s : slips) {
        std::mt19937 rng(8);
        std::vector<Reading> clean = grid_spots(rng, s.rows, s.cols);
        if (clean.size() > 9)
            clean.push_back(read_at("TWIN", clean[9].lat + 0.0004, clean[9].lon, rng));
        std::vector<Reading> slipped = clean, kept;
        for (std::size_t i = 0; i < clean.size(); ++i) {
            if (std::find(s.spots.begin(), s.spots.end(), i) != s.spots.end()) {
                slipped[i] = read_at(clean[i].name, clean[i].lat, clean[i].lon, rng, s.slip);
            } else {
                kept.push_back(clean[i]);
            }
        }
        write_text("slipped.csv", spots_csv(slipped));
        write_text("kept.csv", spots_csv(kept));
        std::vector<Reading> rows;
        rows.reserve(20);
        std::uniform_real_distribution<double> lat(28.5, 29.9), lon(-88.3, -85.7);
        for (int i = 0; i < 20; ++i) rows.push_back(read_at("R", lat(rng), lon(rng), rng));

        const Converted with = convert("slipped.csv", rows);
        const Converted without = convert("kept.csv", rows);
        EXPECT_EQ(with.run.out, without.run.out) << s.what;
        for (std::size_t i : s.spots) {
            const std::string td = s.slip[0] != 0 ? "TD1 " : "TD2 ";
            const std::string named = "spot on line " + std::to_string(i + 2) + " (" +
                                      slipped[i].name +
                                      ") misfits what the other spots give there: " + td;
            const std::size_t at = with.run.err.find(named);
            ASSERT_NE(at, std::string::npos) << s.what << "\n" << with.run.err;
            const std::string line = with.run.err.substr(at, with.run.err.find('\n', at) - at);
            // The size of the misfit: the slip, give or take the field.
            const double misfit = std::stod(line.substr(named.size()));
            EXPECT_NEAR(misfit, s.slip[0] + s.slip[1], 1.0) << line;
            EXPECT_EQ(line.find("(one cycle)") != std::string::npos, s.one_cycle) << line;
            EXPECT_NE(line.find("; left out (--keep-all-spots keeps it)"), std::string::npos)
                << line;
        }
        EXPECT_NE(with.run.err.find("calibration by " + std::to_string(kept.size()) + " spots, " +
                                    std::to_string(s.spots.size()) + " left out"),
                  std::string::npos)
            << s.what << "\n"
            << with.run.err;
        // Exactly the slipped spots, none of the others.
        std::size_t told = 0;
        for (std::size_t at = 0; (at = with.run.err.find(" misfits ", at)) != std::string::npos;
             ++at)
            ++told;
        EXPECT_EQ(told, s.spots.size()) << s.what << "\n" << with.run.err;

        const Converted all = convert("slipped.csv", rows, true);
        EXPECT_NE(all.run.out, without.run.out) << s.what;
        EXPECT_NE(all.run.err.find("; kept"), std::string::npos) << all.run.err;
        EXPECT_NE(all.run.err.find("calibration by " + std::to_string(clean.size()) +
                                   " spots, 0 left out"),
                  std::string::npos)
            << all.run.err;
    }
}

std::string published_spots() {
    std::ifstream f(WQ_SOURCE_DIR "/tests/data/published_spots.csv", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The published readings: the five rows the reports' neighbours disprove
// are the five left out, the two 10 us ones said to be a cycle; each
// trusted spot converted with the others (the suspect ones among them) as
// calibration lands near its position, inside its radius for most.
TEST_F(CalibrationTest, ThePublishedReadingsLoseTheirSuspectRowsAndFindTheirSpots) {
    const std::string text = published_spots();
    const auto table = rows_of(text);
    ASSERT_EQ(table.size(), 23u);
    write_text("published.csv", text);
    std::vector<Reading> trusted;
    std::vector<std::size_t> trusted_rows;
    for (std::size_t i = 1; i < table.size(); ++i) {
        if (table[i][1] != "7980WY") continue;
        if (table[i][6] == "yes") continue;
        trusted.push_back({table[i][0], std::stod(table[i][4]), std::stod(table[i][5]),
                           std::stod(table[i][2]), std::stod(table[i][3])});
        trusted_rows.push_back(i);
    }
    const Converted c = convert("published.csv", {trusted[0]});
    for (std::size_t i = 1; i < table.size(); ++i) {
        const std::string named =
            "spot on line " + std::to_string(i + 1) + " (" + table[i][0] + ") misfits";
        const std::size_t at = c.run.err.find(named);
        EXPECT_EQ(at != std::string::npos, table[i][6] == "yes") << named << "\n" << c.run.err;
        if (at == std::string::npos) continue;
        const std::string line = c.run.err.substr(at, c.run.err.find('\n', at) - at);
        const bool cycle = table[i][0] == "493F3" || table[i][0] == "494F12";
        EXPECT_EQ(line.find("(one cycle)") != std::string::npos, cycle) << line;
    }
    EXPECT_NE(c.run.err.find("line 5 is for triplet 8970XY, not 7980WY: refused"),
              std::string::npos);
    EXPECT_NE(c.run.err.find("calibration by 15 spots, 5 left out: fitted length"),
              std::string::npos)
        << c.run.err;

    // One median correction everywhere: its radius from the spread of the
    // spots about it, which the suspect rows' 10 and 15 us do not swell.
    std::string trusted_only = "name,td1,td2,latitude,longitude\n";
    for (std::size_t i : trusted_rows)
        trusted_only += table[i][0] + "," + table[i][2] + "," + table[i][3] + "," + table[i][4] +
                        "," + table[i][5] + "\n";
    write_text("trusted.csv", trusted_only);
    const Converted with_suspects = convert("published.csv", {trusted[0]}, false, true);
    const Converted without = convert("trusted.csv", {trusted[0]}, false, true);
    ASSERT_EQ(with_suspects.radius_m.size(), 1u);
    ASSERT_EQ(without.radius_m.size(), 1u);
    EXPECT_LT(with_suspects.radius_m[0], 2 * without.radius_m[0]);

    // Leave one out: each trusted spot against the rest of the file.
    std::vector<double> errors;
    int within = 0;
    for (std::size_t k = 0; k < trusted.size(); ++k) {
        std::string rest = "name,triplet,td1,td2,latitude,longitude\n";
        for (std::size_t i = 1; i < table.size(); ++i)
            if (i != trusted_rows[k] && table[i][1] == "7980WY")
                rest += table[i][0] + ",7980WY," + table[i][2] + "," + table[i][3] + "," +
                        table[i][4] + "," + table[i][5] + "\n";
        write_text("rest.csv", rest);
        const Converted one = convert("rest.csv", {trusted[k]});
        ASSERT_EQ(one.error_m.size(), 1u);
        errors.push_back(one.error_m[0]);
        within += one.error_m[0] <= one.radius_m[0];
    }
    std::printf(
        "[ measured ] published spots, leave one out: median %.1f m, worst %.1f m, %d of "
        "%zu within their 90 %% radius\n",
        median_of(errors), *std::max_element(errors.begin(), errors.end()), within, errors.size());
    // The readings' own tenth of a microsecond and one receiver against
    // another leave some tens of metres; without calibration they lie
    // 300 m and more off.
    EXPECT_LT(median_of(errors), 100.0);
    EXPECT_LT(*std::max_element(errors.begin(), errors.end()), 200.0);
    EXPECT_GE(within, 13);
}

// Six published readings within 3 km of each other: the fit of them holds
// the corrections out at sea within what the spots read (not a slope
// across the 3 km carried over 150), and a row far out is known no better
// than without calibration, while one among them is known to a tenth.
TEST(CalibrationOfOneBay, SaysNothingOfTheWatersFarOut) {
    std::string bay = "name,td1,td2,latitude,longitude\n";
    for (const auto& row : rows_of(published_spots()))
        if (row[0] >= "470F13" && row[0] <= "476F13" && row[6] != "yes")
            bay += row[0] + "," + row[2] + "," + row[3] + "," + row[4] + "," + row[5] + "\n";
    interchange::TripletFix fix;
    ASSERT_TRUE(fix.set_up("7980WY"));
    interchange::Calibration cal;
    std::vector<std::string> refused;
    std::string error;
    ASSERT_TRUE(cal.load(bay, fix, {}, refused, error)) << error;
    ASSERT_EQ(cal.spots_used(), 6u);
    ASSERT_EQ(cal.mode(), interchange::Calibration::Mode::fitted);
    std::array<double, 2> least{1e9, 1e9}, most{-1e9, -1e9};
    for (const interchange::KnownSpot& s : cal.spots()) {
        least = {std::min(least[0], s.residual1), std::min(least[1], s.residual2)};
        most = {std::max(most[0], s.residual1), std::max(most[1], s.residual2)};
    }
    struct Place {
        double lat, lon;
        double least_variance, most_variance;  // us squared, both TDs
    };
    for (const Place& p : {Place{29.998, -88.515, 0.0, 0.05}, Place{30.45, -88.52, 0.1, 2.0},
                           Place{29.0, -87.0, 0.9, 2.0}}) {
        const interchange::SpotCorrection c = cal.correction_at(p.lat, p.lon);
        EXPECT_GE(c.c1, least[0] - 0.2) << p.lat << " " << p.lon;
        EXPECT_LE(c.c1, most[0] + 0.2) << p.lat << " " << p.lon;
        EXPECT_GE(c.c2, least[1] - 0.2) << p.lat << " " << p.lon;
        EXPECT_LE(c.c2, most[1] + 0.2) << p.lat << " " << p.lon;
        for (double v : {c.v1, c.v2}) {
            EXPECT_GE(v, p.least_variance) << p.lat << " " << p.lon;
            EXPECT_LE(v, p.most_variance) << p.lat << " " << p.lon;
        }
    }
}

// A spots file beyond what a calibration takes is refused whole, with the
// line where it went over, before any fit.
TEST_F(CalibrationTest, TooManySpotsAreRefusedAtTheLineBeyond) {
    std::mt19937 rng(3);
    const Reading one = read_at("S", 29.5, -86.0, rng);
    std::string many = "td1,td2,latitude,longitude\n";
    for (std::size_t i = 0; i <= interchange::kMostSpots; ++i)
        many += number(one.td1) + "," + number(one.td2) + ",29.5,-86\n";
    write_text("many.csv", many);
    tool::ConvertArgs a;
    a.triplet = "7980WY";
    a.calibrate = "many.csv";
    std::istringstream in("td1,td2\n" + number(one.td1) + "," + number(one.td2) + "\n");
    a.in = &in;
    const ToolRun r = run_tool(
        [&](std::ostream& out, std::ostream& err) { return tool::run_convert(a, out, err); });
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("spot on line " + std::to_string(interchange::kMostSpots + 2) +
                         ": more than 2000 spots"),
              std::string::npos)
        << r.err;
}

// td2ll --calibrate gives the position and the radius convert gives.
TEST_F(CalibrationTest, Td2llTakesTheSameCalibrationAndPrintsTheRadius) {
    write_text("published.csv", published_spots());
    const Reading r{"469F13", 30.000233, -88.5334, 12453.4, 47023.0};  // the first spot
    const Converted c = convert("published.csv", {r});
    const auto table = rows_of(c.run.out);
    ASSERT_EQ(table.size(), 2u) << c.run.err;
    auto cell = [&](const char* name) {
        return table[1][static_cast<std::size_t>(find_column(table[0], name))];
    };
    std::ostringstream out, err;
    ASSERT_EQ(tool::run_command_line({"td2ll", "7980WY", "12453.4", "47023.0", "--calibrate",
                                      "published.csv", "--format", "dd"},
                                     out, err),
              0)
        << err.str();
    EXPECT_EQ(out.str(), cell("latitude") + " " + cell("longitude") + "  within " +
                             cell("uncertainty_m") + " m (90 %)\n");
    EXPECT_NE(err.str().find("calibration by 15 spots, 5 left out"), std::string::npos)
        << err.str();
    std::ostringstream out2, err2;
    EXPECT_EQ(
        tool::run_command_line(
            {"td2ll", "7980WY", "12453.4", "47023.0", "--calibrate", "missing.csv"}, out2, err2),
        2);
    EXPECT_NE(err2.str().find("missing.csv"), std::string::npos);
}

// The variance at a place, from its nearest spots, against the kriging
// variance worked out by inverting their covariance outright.
TEST(ResidualFieldVariance, TheNearestSpotsGiveTheKrigingVariance) {
    using interchange::PlanePoint;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-200.0, 200.0);
    for (const std::size_t spots : {4U, 9U}) {
        for (const bool mean_known : {false, true}) {
            std::vector<PlanePoint> points;
            std::vector<std::array<double, 2>> residuals;
            for (std::size_t i = 0; i < spots; ++i) {
                points.push_back({u(rng), u(rng)});
                residuals.push_back({u(rng) / 100.0, u(rng) / 100.0});
            }
            interchange::FitParameters f;
            f.length_km = 350.0;
            f.spread = {0.8, 1.3};
            f.nugget = {0.1, 0.25};
            f.mean_known = mean_known;
            const interchange::ResidualField field(points, residuals, f);
            for (int trial = 0; trial < 20; ++trial) {
                const PlanePoint p{u(rng), u(rng)};
                std::vector<std::size_t> order(spots);
                for (std::size_t i = 0; i < spots; ++i) order[i] = i;
                auto dist = [&](const PlanePoint& a, const PlanePoint& b) {
                    return std::hypot(a.x - b.x, a.y - b.y);
                };
                std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                    return dist(points[a], p) < dist(points[b], p);
                });
                const interchange::ResidualPrediction got = field.predict(p);
                for (std::size_t k = 0; k < 2; ++k) {
                    const double s2 = f.spread[k] * f.spread[k], n2 = f.nugget[k] * f.nugget[k];
                    Eigen::Matrix4d c;
                    Eigen::Vector4d to_p;
                    for (int i = 0; i < 4; ++i) {
                        const PlanePoint& a = points[order[static_cast<std::size_t>(i)]];
                        to_p(i) = s2 * interchange::wendland_correlation(dist(a, p), f.length_km);
                        for (int j = 0; j < 4; ++j)
                            c(i, j) = s2 * interchange::wendland_correlation(
                                               dist(a, points[order[static_cast<std::size_t>(j)]]),
                                               f.length_km) +
                                      (i == j ? n2 : 0.0);
                    }
                    const Eigen::Matrix4d inv = c.fullPivLu().inverse();
                    const Eigen::Vector4d ones = Eigen::Vector4d::Ones();
                    double v = s2 - to_p.dot(inv * to_p);
                    if (!mean_known) {
                        const double lack = 1.0 - ones.dot(inv * to_p);
                        v += lack * lack / ones.dot(inv * ones);
                    }
                    v += n2;
                    EXPECT_NEAR(got.variance[k], v, 1e-10 * v)
                        << spots << " spots, TD " << k + 1 << " at " << p.x << " " << p.y;
                }
            }
        }
    }
}

// The residual expected at a place against the kriging predictor worked
// out outright, for numbers of spots that fill the groups of lanes the
// prediction takes them in and that do not, and lengths that leave spots
// beyond their reach; the prediction with and without the processor's
// wider instructions and the cells of the nearest spots the same to the
// last bit, at places within the cells, on a spot and beyond the cells.
TEST(ResidualFieldMean, TheExpectedResidualIsTheKrigingPredictorOverEverySpot) {
    using interchange::PlanePoint;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-300.0, 300.0);
    for (const std::size_t spots : {1U, 3U, 8U, 13U, 100U}) {
        for (const double length : {40.0, 250.0, 3000.0}) {
            std::vector<PlanePoint> points;
            std::vector<std::array<double, 2>> residuals;
            for (std::size_t i = 0; i < spots; ++i) {
                points.push_back({u(rng), u(rng)});
                residuals.push_back({u(rng) / 100.0, u(rng) / 300.0});
            }
            interchange::FitParameters f;
            f.length_km = length;
            f.spread = {0.9, 1.4};
            f.nugget = {0.1, 0.3};
            interchange::ResidualField field(points, residuals, f);
            // The cells that find the nearest spots, against the search of
            // every spot that the portable prediction takes.
            field.index_nearest();
            const auto n = static_cast<Eigen::Index>(spots);
            for (int trial = 0; trial < 30; ++trial) {
                // Some trials on a spot itself, where the distance is
                // zero, and some far beyond the spots.
                const PlanePoint p = trial % 10 == 0
                                         ? points[static_cast<std::size_t>(trial) % spots]
                                     : trial % 10 == 1 ? PlanePoint{3.0 * u(rng), 3.0 * u(rng)}
                                                       : PlanePoint{u(rng), u(rng)};
                const interchange::ResidualPrediction got = field.predict(p);
                const interchange::ResidualPrediction portable = field.predict_portable(p);
                for (std::size_t k = 0; k < 2; ++k) {
                    EXPECT_EQ(got.residual[k], portable.residual[k]);
                    EXPECT_EQ(got.variance[k], portable.variance[k]);
                    const double s2 = f.spread[k] * f.spread[k], n2 = f.nugget[k] * f.nugget[k];
                    Eigen::MatrixXd c(n, n);
                    Eigen::VectorXd to_p(n), y(n);
                    for (Eigen::Index i = 0; i < n; ++i) {
                        const PlanePoint& a = points[static_cast<std::size_t>(i)];
                        y(i) = residuals[static_cast<std::size_t>(i)][k];
                        to_p(i) = s2 * interchange::wendland_correlation(
                                           std::hypot(a.x - p.x, a.y - p.y), length);
                        for (Eigen::Index j = 0; j < n; ++j) {
                            const PlanePoint& b = points[static_cast<std::size_t>(j)];
                            c(i, j) = s2 * interchange::wendland_correlation(
                                               std::hypot(a.x - b.x, a.y - b.y), length) +
                                      (i == j ? n2 : 0.0);
                        }
                    }
                    const Eigen::MatrixXd inv = c.inverse();
                    const Eigen::VectorXd ones = Eigen::VectorXd::Ones(n);
                    const double mean = ones.dot(inv * y) / ones.dot(inv * ones);
                    const double want = mean + to_p.dot(inv * (y - mean * ones));
                    EXPECT_NEAR(got.residual[k], want, 1e-9)
                        << spots << " spots, length " << length << ", TD " << k + 1;
                }
            }
            // A place that is none (NaN) takes padding among its nearest
            // spots: both ways give the same figures, read from the spots.
            const double nan = std::numeric_limits<double>::quiet_NaN();
            const interchange::ResidualPrediction none = field.predict({nan, 0.0});
            const interchange::ResidualPrediction none_portable =
                field.predict_portable({nan, 0.0});
            auto same = [](double a, double b) {
                // NaN alike too.
                return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
            };
            for (std::size_t k = 0; k < 2; ++k) {
                EXPECT_TRUE(same(none.residual[k], none_portable.residual[k])) << spots;
                EXPECT_TRUE(same(none.variance[k], none_portable.variance[k])) << spots;
            }
        }
    }
}

// The factors of the nearest spots kept over many places give the very
// figures worked out afresh: places asked again and their neighbours,
// enough sets of four that the table grows, spots at one place (whose
// factor is not positive definite with a tiny nugget and goes the general
// way), a place that is none, and one table handed one field after another.
TEST(ResidualFieldFactors, KeptFactorsGiveTheSameFiguresToTheLastBit) {
    using interchange::PlanePoint;
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> u(-300.0, 300.0);
    auto bits = [](double a) { return std::bit_cast<std::uint64_t>(a); };
    struct Case {
        std::size_t spots;
        double length, spread;
        bool doubled;  // every spot twice at one place
    };
    const std::vector<Case> cases = {{4, 250.0, 1.0, false},
                                     {13, 40.0, 1.0, false},
                                     {100, 250.0, 1.0, false},
                                     {300, 120.0, 1.0, false},
                                     {6, 250.0, 1e7, true}};
    std::vector<interchange::ResidualField> fields;
    for (const Case& c : cases) {
        std::vector<PlanePoint> points;
        std::vector<std::array<double, 2>> residuals;
        for (std::size_t i = 0; i < c.spots; ++i) {
            points.push_back({u(rng), u(rng)});
            residuals.push_back({u(rng) / 100.0, u(rng) / 300.0});
            if (c.doubled) {
                points.push_back(points.back());
                residuals.push_back(residuals.back());
            }
        }
        interchange::FitParameters f;
        f.length_km = c.length;
        f.spread = {c.spread, c.spread};
        f.nugget = {0.1, 0.1};
        fields.emplace_back(points, residuals, f);
        fields.back().index_nearest();
    }
    interchange::NearFactors factors;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int round = 0; round < 2; ++round) {
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const interchange::ResidualField& field = fields[k];
            std::vector<PlanePoint> places;
            for (int i = 0; i < 3000; ++i) {
                const PlanePoint p{u(rng), u(rng)};
                places.push_back(p);
                places.push_back({p.x + 0.5, p.y - 0.5});
                if (i % 7 == 0) places.push_back(places[static_cast<std::size_t>(i)]);
            }
            places.push_back({nan, 0.0});
            for (const PlanePoint& p : places) {
                const interchange::ResidualPrediction want = field.predict(p);
                const interchange::ResidualPrediction got = field.predict(p, &factors);
                const interchange::ResidualPrediction portable =
                    field.predict_portable(p, &factors);
                for (std::size_t td = 0; td < 2; ++td) {
                    ASSERT_EQ(bits(got.variance[td]), bits(want.variance[td]))
                        << "field " << k << " at " << p.x << " " << p.y;
                    ASSERT_EQ(bits(portable.variance[td]), bits(want.variance[td]))
                        << "field " << k << " at " << p.x << " " << p.y;
                    ASSERT_EQ(bits(got.residual[td]), bits(want.residual[td]));
                }
            }
        }
    }
}

TEST(FixUncertainty, TheRadiusHoldsNinetyPercentForEveryShapeOfError) {
    // Slopes of 0.01 us per metre: 1 us moves the fix 100 m.
    struct Case {
        interchange::TdSlopes slopes;
        double v1, v2, radius;
    } cases[] = {
        {{0.01, 0, 0, 0.01}, 1.0, 1.0, 214.59},  // a circle: 100 m sqrt(2 ln 10)
        {{0.01, 0, 0, 0.01}, 1.0, 0.0, 164.49},  // a line: 1.645 standard deviations
        {{0, 0.01, 0.01, 0}, 0.0, 4.0, 328.97},  // the other way round, twice as wide
        // Lines crossing at 45 degrees stretch the error along their bisector.
        {{0.01, 0, 0.01 / std::sqrt(2.0), 0.01 / std::sqrt(2.0)}, 0.01, 0.01, 31.48},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(interchange::radius90_metres(c.slopes, c.v1, c.v2), c.radius, 0.01 * c.radius)
            << c.v1 << " " << c.v2;
    EXPECT_TRUE(std::isinf(interchange::radius90_metres({0.01, 0.01, 0.01, 0.01}, 1, 1)));
}

TEST(FixUncertainty, AMisfitOfWholeCyclesIsOneCycle) {
    struct Case {
        double misfit;
        bool cycle;
    } cases[] = {{10.0, true},  {9.6, true},    {-10.4, true}, {20.3, true},
                 {10.6, false}, {-14.9, false}, {0.3, false},  {2.5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(interchange::one_cycle_misfit(c.misfit), c.cycle) << c.misfit;
}

}  // namespace
}  // namespace wq::test
