// Throughput of the per-point geodetic steps of the runs: projection both ways and the seven-parameter
// transformation with the geocentric conversions around it. Items per second = points per second, one core.
//
// Each benchmark also times its floor in the same run: PROJ's `cct` doing the same operation on the same
// points, written as text to a temporary file (kCctRepeats x kPoints lines) and run as a child process.
// cct reads and writes text, which costs it far more than the operation, so it is timed twice: applying the
// operation once, and applying it kCctChain times over (the operation and its inverse in turn, ending with
// the operation); the difference gives the operation alone, as the mean of its two directions. Figures, in
// CPU time per point (the child's user + system time; this thread's time for the program): ns_per_point, the
// program; cct_ns_per_point, cct with its text; cct_op_ns_per_point, the operation alone; time_vs_cct and
// time_vs_cct_op, the program's time over each. Each cct time is the smaller of two runs. Without cct the
// floor is skipped with a message.

#include "bench/support/stopwatch.h"
#include "geodesy/angles.h"
#include "geodesy/geocentric.h"
#include "geodesy/projection.h"
#include "geodesy/systems.h"
#include "geodesy/zones.h"

#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace vermalto {
namespace {

constexpr int kPoints = 4096;
constexpr int kCctRepeats = 25;
constexpr int kCctChain = 33;
constexpr double kDegree = 180 / kPi;

// ---------------------------------------------------------------------------------------------------------
// The floor: cct

double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

// Points as cct reads them, one per line; the file holds them kCctRepeats times over.
struct CctInput {
    std::string kind;  // names the file
    std::vector<std::string> lines;
};

std::string Line(double a, double b, double c) {
    char text[96];
    std::snprintf(text, sizeof text, "%.10f %.10f %.10f 0\n", a, b, c);
    return text;
}

// One step of a cct pipeline: a PROJ operation, forward or inverse.
struct CctStep {
    std::vector<std::string> arguments;
    bool inverse = false;
};
using CctOperation = std::vector<CctStep>;

CctOperation Inverse(const CctOperation& operation) {
    CctOperation inverse(operation.rbegin(), operation.rend());
    for (CctStep& step : inverse)
        step.inverse = !step.inverse;
    return inverse;
}

// The pipeline that applies the operation `times` times: forward, inverse, forward, ... (times is odd). The
// inverse applications carry a parameter of their own ("+chain=<n>", which the operations ignore): PROJ
// would otherwise cancel each step against its inverse and leave one application.
std::vector<std::string> Pipeline(const CctOperation& operation, int times) {
    std::vector<std::string> arguments = {"+proj=pipeline"};
    const CctOperation inverse = Inverse(operation);
    for (int t = 0; t < times; ++t) {
        for (const CctStep& step : t % 2 == 0 ? operation : inverse) {
            arguments.push_back("+step");
            if (step.inverse) arguments.push_back("+inv");
            arguments.insert(arguments.end(), step.arguments.begin(), step.arguments.end());
            if (t % 2 != 0) arguments.push_back("+chain=" + std::to_string(t));
        }
    }
    return arguments;
}

class Cct {
  public:
    static Cct& Instance() {
        static Cct cct;
        return cct;
    }

    // cct's CPU time per point: with its text, and for the operation alone.
    struct Figures {
        double gross = 0;
        double operation = 0;
    };
    std::optional<Figures> Measure(const CctOperation& operation, const CctInput& input) {
        if (program_.empty() || !folder_.isValid()) return std::nullopt;
        const std::string file = Write(input);
        const std::vector<std::string> once = Pipeline(operation, 1);
        const std::vector<std::string> chained = Pipeline(operation, kCctChain);
        std::optional<double> single;
        std::optional<double> chain;
        for (int run = 0; run < 2; ++run) {
            single = Least(single, Run(once, file));
            chain = Least(chain, Run(chained, file));
        }
        if (!single || !chain) return std::nullopt;
        const double points = static_cast<double>(input.lines.size()) * kCctRepeats;
        return Figures{*single / points, (*chain - *single) / (kCctChain - 1) / points};
    }

  private:
    Cct() : program_(QStandardPaths::findExecutable(QStringLiteral("cct")).toStdString()) {
        if (program_.empty())
            std::fprintf(stderr, "cct not found (Debian package proj-bin): its floor is skipped\n");
    }

    // The smaller of two times; nothing once a run failed.
    static std::optional<double> Least(std::optional<double> best, std::optional<double> seconds) {
        if (!seconds) return std::nullopt;
        return best ? std::min(*best, *seconds) : *seconds;
    }

    std::string Write(const CctInput& input) const {
        const std::string file = (folder_.path() + u'/').toStdString() + input.kind + ".txt";
        std::ofstream out(file, std::ios::trunc);
        for (int r = 0; r < kCctRepeats; ++r)
            for (const std::string& line : input.lines)
                out << line;
        return file;
    }

    // Runs cct with an argument list (no shell), its output to /dev/null: its user + system time, or nothing
    // when it fails.
    std::optional<double> Run(const std::vector<std::string>& operation, const std::string& file) const {
        std::vector<std::string> arguments = {program_};
        arguments.insert(arguments.end(), operation.begin(), operation.end());
        arguments.push_back(file);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, program_.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return std::nullopt;
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return std::nullopt;
        return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    }

    std::string program_;
    QTemporaryDir folder_;
};

// Times the program's loop in CPU time per point and sets the figures of the program and of its floor.
template <typename Body>
void Measure(benchmark::State& state, int pointsPerIteration, const CctOperation& operation,
             const CctInput& input, Body body) {
    const double start = ThreadCpuSeconds();
    for (auto _ : state)
        body();
    const double program =
        (ThreadCpuSeconds() - start) / (static_cast<double>(state.iterations()) * pointsPerIteration);
    state.SetItemsProcessed(state.iterations() * pointsPerIteration);
    state.counters["ns_per_point"] = program * 1e9;
    const auto cct = Cct::Instance().Measure(operation, input);
    if (!cct) {
        state.SetLabel("no cct: floor skipped");
        return;
    }
    state.counters["cct_ns_per_point"] = cct->gross * 1e9;
    state.counters["cct_op_ns_per_point"] = cct->operation * 1e9;
    state.counters["time_vs_cct"] = program / cct->gross;
    if (cct->operation > 0) state.counters["time_vs_cct_op"] = program / cct->operation;
}

struct Ellipsoid {
    EllipsoidDaten record;
    MeridianCoefficients K;
};

Ellipsoid Grs1980() {
    Ellipsoid e;
    e.record.A = 6378137;
    e.record.F = CoordinateSystemTable()[0].F.toDouble();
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

// The same points as text for cct: geographic ones as longitude and latitude in degrees with a height,
// projected ones as easting and northing, geocentric ones as X, Y, Z.
CctInput Geographic(const std::vector<PlanePoint>& points) {
    CctInput input{"geographic", {}};
    for (const PlanePoint& p : points)
        input.lines.push_back(Line(p[1] * kDegree, p[0] * kDegree, 123.4));
    return input;
}

CctInput Projected(const std::vector<PlanePoint>& points) {
    CctInput input{"projected", {}};
    for (const PlanePoint& p : points)
        input.lines.push_back(Line(p[1], p[0], 0));
    return input;
}

CctInput Geocentric(const std::vector<GeoPoint>& points, const char* kind) {
    CctInput input{kind, {}};
    for (const GeoPoint& p : points)
        input.lines.push_back(Line(p[0], p[1], p[2]));
    return input;
}

// The operations as cct runs them. The seven parameters rotate the coordinate frame, as BursaWolfTrans does.
const CctStep kUtm33 = {{"+proj=tmerc", "+ellps=GRS80", "+lon_0=15", "+k=0.9996", "+x_0=500000"}};
const CctStep kHelmert = {{"+proj=helmert", "+x=598.1", "+y=73.7", "+z=418.2", "+rx=0.202", "+ry=0.045",
                           "+rz=-2.455", "+s=6.7", "+convention=coordinate_frame"}};
const CctStep kBessel = {{"+proj=cart", "+ellps=bessel"}};
const CctStep kGrs1980 = {{"+proj=cart", "+ellps=GRS80"}};

// The geocentric points the per-call benchmarks pass, one after another.
std::vector<GeoPoint> SteppedPoints() {
    std::vector<GeoPoint> points;
    for (int i = 0; i < kPoints; ++i)
        points.push_back({3900000 + 0.001 * i, 850000, 4950000});
    return points;
}

void Forward(benchmark::State& state) {
    const Ellipsoid e = Grs1980();
    const std::vector<PlanePoint> points = Positions();
    Measure(state, kPoints, {kUtm33}, Geographic(points), [&] {
        for (const PlanePoint& p : points)
            benchmark::DoNotOptimize(
                GeographischInVerebnet(p[0], p[1], e.record.A, e.record.E, e.K, e.record.M, 500000, 15));
    });
}
BENCHMARK(Forward);

void Inverse(benchmark::State& state) {
    const Ellipsoid e = Grs1980();
    std::vector<PlanePoint> projected;
    for (const PlanePoint& p : Positions())
        projected.push_back(
            GeographischInVerebnet(p[0], p[1], e.record.A, e.record.E, e.K, e.record.M, 500000, 15));
    Measure(state, kPoints, Inverse({kUtm33}), Projected(projected), [&] {
        for (const PlanePoint& p : projected)
            benchmark::DoNotOptimize(VerebnetInGeographisch(p[0], p[1], e.record.A, e.record.E, e.record.M,
                                                            500000, 15, u"GRS1980", e.record.B));
    });
}
BENCHMARK(Inverse);

// Ellipsoidal -> geocentric -> seven parameters -> geocentric -> ellipsoidal, as the seven-parameter run
// does per point (Bessel to GRS1980 with a set prepared once).
void SevenParameterTransformation(benchmark::State& state) {
    const Ellipsoid target = Grs1980();
    EllipsoidDaten bessel;
    bessel.A = 6377397.15507605;
    bessel.F = CoordinateSystemTable()[2].F.toDouble();
    DeriveEllipsoidConstants(bessel);
    const SevenParameters set = SevenParameters::BursaWolf(598.1, 73.7, 418.2, 0.202, 0.045, -2.455, 6.7);
    const std::vector<PlanePoint> points = Positions();
    Measure(state, kPoints, {kBessel, kHelmert, Inverse({kGrs1980})[0]}, Geographic(points), [&] {
        for (const PlanePoint& p : points) {
            const GeoPoint xyz = EllToGeoZent(p[0], p[1], 123.4, bessel.A, bessel.E);
            const GeoPoint moved = set.Apply(xyz[0], xyz[1], xyz[2]);
            benchmark::DoNotOptimize(
                GeoZentToEll(moved[0], moved[1], moved[2], target.record.A, target.record.E));
        }
    });
}
BENCHMARK(SevenParameterTransformation);

void GeoZentToEllOnly(benchmark::State& state) {
    const Ellipsoid target = Grs1980();
    std::vector<GeoPoint> xyz;
    for (const PlanePoint& p : Positions())
        xyz.push_back(EllToGeoZent(p[0], p[1], 123.4, target.record.A, target.record.E));
    Measure(state, kPoints, Inverse({kGrs1980}), Geocentric(xyz, "geocentric"), [&] {
        for (const GeoPoint& q : xyz)
            benchmark::DoNotOptimize(GeoZentToEll(q[0], q[1], q[2], target.record.A, target.record.E));
    });
}
BENCHMARK(GeoZentToEllOnly);

// The parameter set alone: prepared once, and through the function that reduces its parameters per call.
void SevenParametersPrepared(benchmark::State& state) {
    const SevenParameters set = SevenParameters::BursaWolf(598.1, 73.7, 418.2, 0.202, 0.045, -2.455, 6.7);
    double x = 3900000, y = 850000, z = 4950000;
    Measure(state, 1, {kHelmert}, Geocentric(SteppedPoints(), "stepped"), [&] {
        const GeoPoint moved = set.Apply(x, y, z);
        benchmark::DoNotOptimize(moved);
        x += 0.001;
    });
}
BENCHMARK(SevenParametersPrepared);

void BursaWolfTransPerCall(benchmark::State& state) {
    double x = 3900000, y = 850000, z = 4950000;
    Measure(state, 1, {kHelmert}, Geocentric(SteppedPoints(), "stepped"), [&] {
        benchmark::DoNotOptimize(BursaWolfTrans(x, y, z, 598.1, 73.7, 418.2, 0.202, 0.045, -2.455, 6.7));
        x += 0.001;
    });
}
BENCHMARK(BursaWolfTransPerCall);

}  // namespace
}  // namespace vermalto
