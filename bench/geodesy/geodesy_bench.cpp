// Throughput of the per-point geodetic steps of the runs: projection both ways and the seven-parameter
// transformation with the geocentric conversions around it. Items per second = points per second, one core.

#include "geodesy/angles.h"
#include "geodesy/geocentric.h"
#include "geodesy/projection.h"
#include "geodesy/systems.h"
#include "geodesy/zones.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace vermalto {
namespace {

constexpr int kPoints = 4096;

struct Ellipsoid {
    EllipsoidDaten record;
    MeridianCoefficients K;
};

Ellipsoid Grs1980() {
    Ellipsoid e;
    e.record.A = 6378137;
    e.record.F = KoordSystemTabelle()[0].F.toDouble();
    e.record.M = 0.9996;
    DeriveEllipsoidConstants(e.record);
    e.K = MeridianbogenKoeffizienten(e.record.A, e.record.E);
    return e;
}

// Positions over Germany in radians, latitude then longitude.
std::vector<PlanePoint> Positions() {
    std::vector<PlanePoint> points;
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double lat = 47.3 + 7.7 * ((i * 37) % kPoints) / kPoints;
        const double lon = 12.1 + 5.8 * ((i * 101) % kPoints) / kPoints;
        points.push_back({lat * kPi / 180, lon * kPi / 180});
    }
    return points;
}

void Forward(benchmark::State& state) {
    const Ellipsoid e = Grs1980();
    const std::vector<PlanePoint> points = Positions();
    for (auto _ : state) {
        for (const PlanePoint& p : points)
            benchmark::DoNotOptimize(
                GeographischInVerebnet(p[0], p[1], e.record.A, e.record.E, e.K, e.record.M, 500000, 15));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(Forward);

void Inverse(benchmark::State& state) {
    const Ellipsoid e = Grs1980();
    std::vector<PlanePoint> projected;
    for (const PlanePoint& p : Positions())
        projected.push_back(
            GeographischInVerebnet(p[0], p[1], e.record.A, e.record.E, e.K, e.record.M, 500000, 15));
    for (auto _ : state) {
        for (const PlanePoint& p : projected)
            benchmark::DoNotOptimize(VerebnetInGeographisch(p[0], p[1], e.record.A, e.record.E, e.record.M,
                                                            500000, 15, u"GRS1980", e.record.B));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(Inverse);

// Ellipsoidal -> geocentric -> seven parameters -> geocentric -> ellipsoidal, as the seven-parameter run
// does per point (Bessel to GRS1980 with a set prepared once).
void SevenParameterTransformation(benchmark::State& state) {
    const Ellipsoid target = Grs1980();
    EllipsoidDaten bessel;
    bessel.A = 6377397.15507605;
    bessel.F = KoordSystemTabelle()[2].F.toDouble();
    DeriveEllipsoidConstants(bessel);
    const SevenParameters set = SevenParameters::BursaWolf(598.1, 73.7, 418.2, 0.202, 0.045, -2.455, 6.7);
    const std::vector<PlanePoint> points = Positions();
    for (auto _ : state) {
        for (const PlanePoint& p : points) {
            const GeoPoint xyz = EllToGeoZent(p[0], p[1], 123.4, bessel.A, bessel.E);
            const GeoPoint moved = set.Apply(xyz[0], xyz[1], xyz[2]);
            benchmark::DoNotOptimize(
                GeoZentToEll(moved[0], moved[1], moved[2], target.record.A, target.record.E));
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(SevenParameterTransformation);

void GeoZentToEllOnly(benchmark::State& state) {
    const Ellipsoid target = Grs1980();
    std::vector<GeoPoint> xyz;
    for (const PlanePoint& p : Positions())
        xyz.push_back(EllToGeoZent(p[0], p[1], 123.4, target.record.A, target.record.E));
    for (auto _ : state) {
        for (const GeoPoint& q : xyz)
            benchmark::DoNotOptimize(GeoZentToEll(q[0], q[1], q[2], target.record.A, target.record.E));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(GeoZentToEllOnly);

// The parameter set alone: prepared once, and through the function that reduces its parameters per call.
void SevenParametersPrepared(benchmark::State& state) {
    const SevenParameters set = SevenParameters::BursaWolf(598.1, 73.7, 418.2, 0.202, 0.045, -2.455, 6.7);
    double x = 3900000, y = 850000, z = 4950000;
    for (auto _ : state) {
        const GeoPoint moved = set.Apply(x, y, z);
        benchmark::DoNotOptimize(moved);
        x += 0.001;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SevenParametersPrepared);

void BursaWolfTransPerCall(benchmark::State& state) {
    double x = 3900000, y = 850000, z = 4950000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BursaWolfTrans(x, y, z, 598.1, 73.7, 418.2, 0.202, 0.045, -2.455, 6.7));
        x += 0.001;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BursaWolfTransPerCall);

}  // namespace
}  // namespace vermalto
