#pragma once
// A LORAN triplet as a value: the station geometry of one master and two of
// its secondaries, built once from a six-character code and a magnetic
// correction, with const conversions on it. Any number of triplets can live
// side by side (one per book, one per converter); nothing here is shared
// between them or kept between calls.
//
// Coordinates are in the DMS form DD.MMSSss (degrees + minutes/100 +
// seconds/10000, signed): latitude north positive, longitude WEST positive
// and east negative. TDs in microseconds, distances in nautical miles.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/geodesy.h"

namespace wq {

// The length of a triplet code: the chain's four digits and two letters.
inline constexpr std::size_t kTripletCodeLength = 6;

struct Position {
    double latitude_dms = 0, longitude_dms = 0;  // DMS form, west positive
};

struct TdPair {
    double td1 = 0, td2 = 0;  // microseconds
};

struct HeadingDistance {
    double heading = 0;      // degrees from true north plus the magnetic correction
    double distance_nm = 0;  // rounded half up to hundredths
};

// The two lines of position of a triplet may cross twice. A crossing in the
// form a position from TDs comes in (DMS, rounded to whole seconds), with its
// distance from the master in nautical miles.
struct Crossing {
    double latitude_dms = 0;
    double longitude_dms = 0;
    double distance_from_master_nm = 0;
};
// Beyond this distance from the master a crossing is out of any loran reach.
constexpr double kCrossingReachNm = 1200.0;

// How the search for the exact position of a TD pair ended.
enum class ExactStatus {
    converged,      // the position's TDs equal the given ones to kExactTdTolerance (but
                    // in the gap of the secondary phase's step: see exact_position)
    out_of_range,   // a TD lies outside what its pair can measure
    no_meeting,     // the lines of position do not cross
    not_converged,  // the search found no position (poor geometry, far outside coverage)
};
// A short plain reason ("converged", "out of range", "lines do not meet",
// "did not converge").
const char* exact_status_text(ExactStatus status);

// The exact position's TDs by tds_at lie within this of the given ones (but
// for a pair in the gap of the secondary phase's step: see exact_position).
constexpr double kExactTdTolerance = 1e-6;  // microseconds

// How fast the two TDs change at a position: microseconds per metre moved
// north and east, [0] of TD1 and [1] of TD2.
struct TdRates {
    std::array<double, 2> north{}, east{};
};

// The position whose TDs by tds_at are the given ones, not rounded (the DMS
// form to a millionth of a second of arc). `position` and
// `distance_from_master_nm` mean something only when converged.
struct ExactFix {
    ExactStatus status = ExactStatus::out_of_range;
    Position position;
    double distance_from_master_nm = 0;
    int crossings = 0;               // crossings of the closed form: 0, 1 or 2
    int crossings_within_reach = 0;  // of those, within kCrossingReachNm of the master
    int iterations = 0;              // Newton steps taken
    // The TDs' rates at the position, as the last step of the search took
    // them (within millimetres of it): the lines' geometry there.
    TdRates rates;
    bool converged() const { return status == ExactStatus::converged; }
};

// Whether a triplet serves a position, and why not. Checked in this order.
enum class CoverageFault {
    none,
    beyond_reach,  // farther than kCrossingReachNm from the master
    td_limits,     // a TD lies outside the chain's TD limits (td_limit_status)
    out_of_range,  // a TD lies where no position can be taken from it (a baseline extension)
};
struct Coverage {
    CoverageFault fault = CoverageFault::none;
    TdPair tds;  // the TDs at the position, unrounded
    double distance_from_master_nm = 0;
    int16_t limit_status = 0;  // td_limit_status of the TDs
    bool served() const { return fault == CoverageFault::none; }
};
// A plain sentence about a fault of a position, e.g. "it lies 1530 nm from
// the master, beyond loran reach (1200 nm)".
std::string coverage_text(const Coverage& coverage);

// Why a code names no triplet, in the order the code is examined: its
// length (exactly six characters), the chain code (characters 1-4, exact
// and case-sensitive), the letters (characters 5 and 6, each one of the
// chain's secondaries), and finally two equal letters.
enum class TripletFault { none, length, chain, letter, same_letters };
TripletFault triplet_fault(std::string_view code);

// A triplet code as a user types it or a file holds it, in the chain
// table's form: the blanks (spaces and tabs) around it left off and its
// letters in upper case, so " 7980wy" is "7980WY". Every reader of a code,
// on the command line or in a file, takes it so before triplet_fault
// judges it.
std::string triplet_code_of(std::string_view text);

namespace detail {
struct EngineState;
// The station geometry a triplet's conversions read.
struct TripletGeometry {
    GeoPoint master;
    std::array<GeoPoint, 2> secondary{};
    std::array<double, 2> coding_delay{};      // microseconds
    std::array<double, 2> baseline{};          // semi-major axes
    std::array<double, 2> baseline_azimuth{};  // radians, 0 <= alpha < 2 pi
    std::array<double, 2> baseline_time{};     // microseconds, secondary phase included
    // The half angles of the stations, for the search for the exact position.
    HalfAngles master_half;
    std::array<HalfAngles, 2> secondary_half{};
    // Unit vectors of the master and the secondaries on the sphere of the
    // reduced latitudes, for slopes good to a few tenths of a percent.
    std::array<std::array<double, 3>, 3> unit{};
};
}  // namespace detail

class Triplet {
  public:
    // The triplet of `code` ("7980WY": chain 7980, TD1 from W, TD2 from Y),
    // or nothing when triplet_fault(code) is not none. Never stops the
    // program.
    static std::optional<Triplet> make(std::string_view code, double magnetic_correction);

    std::string code() const;
    double magnetic_correction() const { return magnetic_correction_; }

    // The TDs a receiver tuned to this triplet shows at `p`, unrounded.
    TdPair tds_at(Position p) const;

    // Every crossing of the lines of position of `tds`: 0 (a TD out of
    // range, or lines that do not meet), 1 or 2. The crossing of the
    // standard root comes first.
    int crossings(TdPair tds, std::array<Crossing, 2>& out) const;

    // The position of `tds`, rounded to whole seconds, or nothing when a TD
    // is out of range or the lines do not meet. Of two crossings it takes
    // the one nearer `reference` when one is given (a reference that is not
    // a finite position counts as none); otherwise the only one within
    // kCrossingReachNm of the master; otherwise the standard root.
    std::optional<Position> position(TdPair tds, std::optional<Position> reference = {}) const;

    // The exact position of `tds`: its TDs by tds_at equal `tds` within
    // kExactTdTolerance. Newton's method on the forward model, started from
    // the closed-form crossing that position() would choose (by the same
    // rule and the same reference); it never names a position when the
    // search fails. One exception: where a station's path time crosses
    // kPhaseThreshold the secondary phase steps and the TDs jump by about
    // 0.0098 us, and a pair in that gap (a band a few metres wide) has no
    // point with exactly its TDs; it gets the point on the step line whose
    // TD that does not jump there (for the master's line, the difference
    // of the two) is exact, the jumping ones within the jump of `tds`.
    ExactFix exact_position(TdPair tds, std::optional<Position> reference = {}) const;

    // A correction of the TDs as read that depends on where they were read
    // (the land-path delay of a calibration): microseconds to take off, at
    // a geodetic latitude and a west-positive longitude in degrees.
    using TdCorrection =
        std::function<TdPair(double latitude_degrees, double west_longitude_degrees)>;
    // The exact position of `tds` less the correction at the place they were
    // read. The place is the closed-form crossing exact_position would start
    // from (some tens of metres from the exact position; a correction
    // changes over kilometres); the search for the corrected pair starts
    // from its own crossing next to it, so it costs what exact_position
    // costs and one more closed-form start. `crossings_within_reach` is of
    // the TDs as read.
    ExactFix exact_position_corrected(TdPair tds, std::optional<Position> reference,
                                      const TdCorrection& correction) const;

    // Every crossing made exact, in the order of crossings(); returns their
    // number. Each entry has its own status.
    int exact_crossings(TdPair tds, std::array<ExactFix, 2>& out) const;

    // Whether this triplet serves `p`: within loran reach of the master, its
    // TDs inside the chain's TD limits and inside what the pairs measure.
    Coverage coverage_at(Position p) const;
    // The same test for TDs read at a position found from them.
    Coverage coverage_of(TdPair tds, double distance_from_master_nm) const;
    // The TD limit result of `tds` on this triplet's chain (td_limit_status).
    int16_t limit_status(TdPair tds) const;

    // Heading and distance from `from` to `to`. The heading is the true
    // azimuth plus the magnetic correction, not brought back into 0..360;
    // identical points give the correction alone and a distance of 0.
    HeadingDistance heading_distance(Position from, Position to) const;
    // The same between points already in the engine's form (geo_point).
    HeadingDistance heading_distance_between(const GeoPoint& from, const GeoPoint& to) const {
        return heading_distance_along(geodesic_inverse(from, to));
    }
    // The same from the inverse geodesic between them.
    HeadingDistance heading_distance_along(const GeodesicLine& line) const {
        // Not brought back into 0..360: the correction is simply added.
        return {line.alpha / kDegree + magnetic_correction_,
                std::floor(100.0 * line.s * kSemiMajorAxisNm + 0.5) / 100.0};
    }

  private:
    Triplet() = default;  // all zero: only the adapter of loran_calc starts from it
    friend struct detail::EngineState;

    std::array<char, 6> code_{};
    detail::TripletGeometry geometry_;
    double magnetic_correction_ = 0;  // signed degrees added to true headings
    int chain_index_ = 0;             // 1..15, the chain's place in the chain table
};

}  // namespace wq
