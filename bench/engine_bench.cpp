// loran_calc modes 2, 3 and 4 per call, the same conversions on a triplet
// value, and the reference geodesic library's Inverse and Direct on the same
// inputs in the same run. Inputs are 4096
// positions spread over the 7980 W/Y coverage (within 600 nm of the master),
// paired with one another for the two-point operations.
#include <benchmark/benchmark.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/bench_book.h"
#include "engine/engine.h"
#include "engine/geodesy.h"
#include "engine/triplet.h"
#include "formats/coords.h"

namespace {

using namespace wq;

constexpr std::size_t kInputs = 4096;  // a power of two: the index wraps with a mask

struct Inputs {
    // DMS form, west positive, as the program passes them.
    std::vector<double> lat, lon;
    // Decimal degrees, east positive, for the reference library.
    std::vector<double> lat_deg, lon_east_deg;
    std::vector<double> td1, td2;
    // Point i to point i + 1: azimuth (degrees) and length (metres), for Direct.
    std::vector<double> azimuth_deg, length_m;
};

const Inputs& inputs() {
    static const Inputs in = [] {
        bench::set_bench_triplet();
        Inputs r;
        const GeographicLib::Geodesic exact(kSemiMajorAxisMetres, kFlattening);
        std::mt19937 rng(7980);
        std::uniform_real_distribution<double> az(0.0, 360.0), nm(30.0, 600.0);
        const double master_lat = dms_to_degrees(30.5938236);
        const double master_lon_east = -dms_to_degrees(85.1009074);
        while (r.lat.size() < kInputs) {
            double lat = 0, lon_east = 0;
            exact.Direct(master_lat, master_lon_east, az(rng), nm(rng) * 1852.0, lat, lon_east);
            int16_t mode = CALC_POSITION_TO_TD;
            double td1 = 0, td2 = 0, la = interchange::latitude_dms_of(lat),
                   lo = interchange::longitude_dms_of(lon_east);
            loran_calc(mode, td1, td2, la, lo, "");
            int16_t check = CALC_TD_TO_POSITION;
            double t1 = td1, t2 = td2, c = 0, d = 0;
            loran_calc(check, t1, t2, c, d, "");
            if (check != CALC_TD_TO_POSITION) continue;  // keep inputs mode 2 can answer
            r.lat.push_back(la);
            r.lon.push_back(lo);
            r.lat_deg.push_back(lat);
            r.lon_east_deg.push_back(lon_east);
            r.td1.push_back(td1);
            r.td2.push_back(td2);
        }
        for (std::size_t i = 0; i < kInputs; ++i) {
            const std::size_t j = (i + 1) % kInputs;
            double s12 = 0, azi1 = 0, azi2 = 0;
            exact.Inverse(r.lat_deg[i], r.lon_east_deg[i], r.lat_deg[j], r.lon_east_deg[j], s12,
                          azi1, azi2);
            r.azimuth_deg.push_back(azi1);
            r.length_m.push_back(s12);
        }
        return r;
    }();
    return in;
}

void BM_LoranCalcMode2(benchmark::State& state) {
    const Inputs& in = inputs();
    bench::set_bench_triplet();
    std::size_t i = 0;
    for (auto _ : state) {
        int16_t mode = CALC_TD_TO_POSITION;
        double a = in.td1[i], b = in.td2[i], c = 0, d = 0;
        loran_calc(mode, a, b, c, d, "");
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(d);
        i = (i + 1) & (kInputs - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

// Point i to point i + 1, as a route's legs go; the goal is at most 0.22
// times the reference library's Inverse on the same pairs.
void BM_LoranCalcMode3(benchmark::State& state) {
    const Inputs& in = inputs();
    bench::set_bench_triplet();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t j = (i + 1) & (kInputs - 1);
        int16_t mode = CALC_HEADING_DISTANCE;
        double a = in.lat[i], b = in.lon[i], c = in.lat[j], d = in.lon[j];
        loran_calc(mode, a, b, c, d, "");
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(d);
        i = j;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LoranCalcMode4(benchmark::State& state) {
    const Inputs& in = inputs();
    bench::set_bench_triplet();
    std::size_t i = 0;
    for (auto _ : state) {
        int16_t mode = CALC_POSITION_TO_TD;
        double a = 0, b = 0, c = in.lat[i], d = in.lon[i];
        loran_calc(mode, a, b, c, d, "");
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        i = (i + 1) & (kInputs - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

// The triplet value on the same inputs: no state shared between calls, the
// reference (for mode 2) passed in.
const Triplet& value_triplet() {
    static const Triplet t = Triplet::make("7980WY", 0).value();
    return t;
}

void BM_TripletPosition(benchmark::State& state) {
    const Inputs& in = inputs();
    const Triplet& t = value_triplet();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::optional<Position> p = t.position({in.td1[i], in.td2[i]});
        benchmark::DoNotOptimize(p);
        i = (i + 1) & (kInputs - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

// With a reference: two more inverse geodesics where both crossings exist.
void BM_TripletPositionNearReference(benchmark::State& state) {
    const Inputs& in = inputs();
    const Triplet& t = value_triplet();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t j = (i + 1) & (kInputs - 1);
        const std::optional<Position> p =
            t.position({in.td1[i], in.td2[i]}, Position{in.lat[j], in.lon[j]});
        benchmark::DoNotOptimize(p);
        i = j;
    }
    state.SetItemsProcessed(state.iterations());
}

// The exact position on the same inputs: Newton's method on the forward
// model from the closed-form crossing, measured against BM_TripletPosition.
// Its goal: at most 1.5 times the closed form's time.
void BM_TripletExactPosition(benchmark::State& state) {
    const Inputs& in = inputs();
    const Triplet& t = value_triplet();
    std::size_t i = 0;
    for (auto _ : state) {
        const ExactFix f = t.exact_position({in.td1[i], in.td2[i]});
        benchmark::DoNotOptimize(f);
        i = (i + 1) & (kInputs - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

// The same TDs as a receiver shows them, cut to two decimals: the search
// starts as far from its answer, but the answer is no input position.
void BM_TripletExactPositionReadTds(benchmark::State& state) {
    const Inputs& in = inputs();
    const Triplet& t = value_triplet();
    std::size_t i = 0;
    for (auto _ : state) {
        const ExactFix f = t.exact_position(
            {std::floor(in.td1[i] * 100) / 100, std::floor(in.td2[i] * 100) / 100});
        benchmark::DoNotOptimize(f);
        i = (i + 1) & (kInputs - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TripletExactPositionNearReference(benchmark::State& state) {
    const Inputs& in = inputs();
    const Triplet& t = value_triplet();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t j = (i + 1) & (kInputs - 1);
        const ExactFix f = t.exact_position({in.td1[i], in.td2[i]}, Position{in.lat[j], in.lon[j]});
        benchmark::DoNotOptimize(f);
        i = j;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TripletHeadingDistance(benchmark::State& state) {
    const Inputs& in = inputs();
    const Triplet& t = value_triplet();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t j = (i + 1) & (kInputs - 1);
        const HeadingDistance hd =
            t.heading_distance({in.lat[i], in.lon[i]}, {in.lat[j], in.lon[j]});
        benchmark::DoNotOptimize(hd);
        i = j;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TripletTdsAt(benchmark::State& state) {
    const Inputs& in = inputs();
    const Triplet& t = value_triplet();
    std::size_t i = 0;
    for (auto _ : state) {
        const TdPair tds = t.tds_at({in.lat[i], in.lon[i]});
        benchmark::DoNotOptimize(tds);
        i = (i + 1) & (kInputs - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

// Making a triplet: the chain table search and two baselines.
void BM_TripletMake(benchmark::State& state) {
    for (auto _ : state) {
        std::optional<Triplet> t = Triplet::make("9960YX", 0);
        benchmark::DoNotOptimize(t);
    }
    state.SetItemsProcessed(state.iterations());
}

// The reference: the same point pairs as mode 3.
void BM_GeographicLibInverse(benchmark::State& state) {
    const Inputs& in = inputs();
    const GeographicLib::Geodesic exact(kSemiMajorAxisMetres, kFlattening);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t j = (i + 1) & (kInputs - 1);
        double s12 = 0, azi1 = 0, azi2 = 0;
        exact.Inverse(in.lat_deg[i], in.lon_east_deg[i], in.lat_deg[j], in.lon_east_deg[j], s12,
                      azi1, azi2);
        benchmark::DoNotOptimize(s12);
        benchmark::DoNotOptimize(azi1);
        i = j;
    }
    state.SetItemsProcessed(state.iterations());
}

// The reference: from point i along the azimuth and length that lead to
// point i + 1.
void BM_GeographicLibDirect(benchmark::State& state) {
    const Inputs& in = inputs();
    const GeographicLib::Geodesic exact(kSemiMajorAxisMetres, kFlattening);
    std::size_t i = 0;
    for (auto _ : state) {
        double lat2 = 0, lon2 = 0;
        exact.Direct(in.lat_deg[i], in.lon_east_deg[i], in.azimuth_deg[i], in.length_m[i], lat2,
                     lon2);
        benchmark::DoNotOptimize(lat2);
        benchmark::DoNotOptimize(lon2);
        i = (i + 1) & (kInputs - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

// The engine's own geodesics on the same inputs, without loran_calc's
// conversions around them.
void BM_EngineGeodesicInverse(benchmark::State& state) {
    const Inputs& in = inputs();
    std::vector<GeoPoint> p(kInputs);
    for (std::size_t k = 0; k < kInputs; ++k) p[k] = geo_point(in.lat[k], in.lon[k]);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t j = (i + 1) & (kInputs - 1);
        const GeodesicLine line = geodesic_inverse(p[i], p[j]);
        benchmark::DoNotOptimize(line);
        i = j;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EngineGeodesicDirect(benchmark::State& state) {
    const Inputs& in = inputs();
    std::vector<GeoPoint> p(kInputs);
    for (std::size_t k = 0; k < kInputs; ++k) p[k] = geo_point(in.lat[k], in.lon[k]);
    std::size_t i = 0;
    for (auto _ : state) {
        const GeoPoint q = geodesic_direct(p[i], in.azimuth_deg[i] * kDegree,
                                           in.length_m[i] / kSemiMajorAxisMetres);
        benchmark::DoNotOptimize(q);
        i = (i + 1) & (kInputs - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_LoranCalcMode2);
BENCHMARK(BM_LoranCalcMode3);
BENCHMARK(BM_LoranCalcMode4);
BENCHMARK(BM_TripletPosition);
BENCHMARK(BM_TripletPositionNearReference);
BENCHMARK(BM_TripletExactPosition);
BENCHMARK(BM_TripletExactPositionReadTds);
BENCHMARK(BM_TripletExactPositionNearReference);
BENCHMARK(BM_TripletHeadingDistance);
BENCHMARK(BM_TripletTdsAt);
BENCHMARK(BM_TripletMake);
BENCHMARK(BM_GeographicLibInverse);
BENCHMARK(BM_GeographicLibDirect);
BENCHMARK(BM_EngineGeodesicInverse);
BENCHMARK(BM_EngineGeodesicDirect);
