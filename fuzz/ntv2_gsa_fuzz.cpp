// NTv2 grid files (".gsa") from arbitrary bytes: the lines are the same whatever the size of the reads, the
// overview header and the cache build either succeed or fail with the program's own failure, a failed
// build leaves neither the cache nor its temporary database, and a built cache is fresh, passes its
// structure check and gives the same interpolations read by seeks and read into memory. The built cache is
// then damaged in one region: every reader of it gives a result or the program's own failure, never a crash.

#include "base/errors.h"
#include "base/services.h"
#include "foundation/sharedstate.h"
#include "fuzzfiles.h"
#include "platform/db/database.h"
#include "platform/db/filelocks.h"
#include "runs/ntv2/ntv2cache.h"
#include "runs/ntv2/ntv2file.h"
#include "runs/ntv2/ntv2interpolation.h"

#include <QDir>
#include <QFile>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

using namespace vermalto;

bool Same(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool Same(const std::optional<LgBg>& a, const std::optional<LgBg>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (Same(a->Lg, b->Lg) && Same(a->Bg, b->Bg));
}

// Both ways of reading the cache at points on and around the first sub-grid.
void CompareInterpolations(SharedState& state) {
    NTv2GridInMemory memory(state.NTv2Datenbank, state.NTv2Teilgitter);
    NTv2Kopf kopf;
    NTv2Verschiebung(state, kopf, 0, 0);  // leaves a header to place the points
    const double south = kopf.S_LAT / 3600, north = kopf.N_LAT / 3600;
    const double east = -kopf.E_LONG / 3600, west = -kopf.W_LONG / 3600;
    const std::array<std::array<double, 2>, 6> points{
        {{south, east},
         {north, west},
         {(south + north) / 2, (east + west) / 2},
         {south + (north - south) / 3, east + (west - east) / 7},
         {north + 1, west - 1},
         {0, 0}}};
    for (const auto& [lat, lon] : points) {
        NTv2Kopf a, b;
        if (!Same(NTv2Transformieren(state, a, lat, lon), memory.Transformieren(b, lat, lon))) std::abort();
        if (!Same(NTv2Verschiebung(state, a, lat, lon), memory.Verschiebung(b, lat, lon))) std::abort();
    }
}

// The lines of the file read in chunks of `chunk` bytes, and how the reading ended.
QStringList LinesOf(const QString& path, qsizetype chunk) {
    QStringList lines;
    try {
        GsaFile file(path, chunk);
        while (!file.AtEnd())
            lines << file.ReadLine();
        if (file.LineNumber() != lines.size()) std::abort();
        lines << QStringLiteral("<end>");
    } catch (const Error& failure) {
        lines << QStringLiteral("<failed>") + failure.description();
    }
    return lines;
}

std::uint64_t Hash(const std::uint8_t* data, std::size_t size) {
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 1099511628211ull;
    return hash;
}

// One region of the cache overwritten with the input's bytes, at a place the input chooses.
void Damage(const QString& cache, const std::uint8_t* data, std::size_t size) {
    QFile file(cache);
    if (!file.open(QIODevice::ReadWrite) || file.size() == 0 || size == 0) std::abort();
    const std::uint64_t hash = Hash(data, size);
    const qint64 length = 1 + static_cast<qint64>(hash % 4096);
    if (!file.seek(static_cast<qint64>((hash >> 12) % static_cast<std::uint64_t>(file.size())))) std::abort();
    QByteArray garbage;
    while (garbage.size() < length)
        garbage.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    garbage.truncate(length);
    file.write(garbage);
}

// The readers of a damaged cache: a result, no result, or the program's own failure.
void ReadDamaged(SharedState& state, const QString& grid, const QString& cache, std::int32_t teilgitter) {
    NTv2CacheIstAktuell(grid, cache, teilgitter);
    try {
        state.NTv2Datenbank = OpenNTv2Cache(cache, true);
    } catch (const Error&) {
        return;
    }
    state.NTv2Teilgitter = teilgitter;
    try {
        NTv2GridInMemory memory(state.NTv2Datenbank, state.NTv2Teilgitter);
        NTv2Kopf kopf;
        memory.Transformieren(kopf, 50, 10);
        memory.Verschiebung(kopf, kopf.S_LAT / 3600, -kopf.E_LONG / 3600);
        NTv2Transformieren(state, kopf, kopf.N_LAT / 3600, -kopf.W_LONG / 3600);
    } catch (const Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFolder folder;
    ScriptedServices services;  // the database helpers' messages, if any, go here
    const ServicesScope scope(services);

    const QString grid = QString::fromStdString(folder.File("grid.gsa"));
    const QString temp = QString::fromStdString(folder.File("tmp"));
    fuzz::WriteFile(grid.toStdString(), std::string_view(reinterpret_cast<const char*>(data), size));
    QDir().mkpath(temp);

    // Reads of one byte up to a few: line ends across the reads' borders.
    if (LinesOf(grid, 1 + (size > 0 ? data[0] % 7 : 0)) != LinesOf(grid, GsaFile::kChunkBytes)) std::abort();

    SharedState state;
    state.TempVerzeichnis = temp + u'/';
    try {
        GsaFile file(grid);
        NTv2DateiKopf kopf;
        NTv2DateiKopfLesen(file, kopf, &state.NTv2Teilgitter);
    } catch (const Error&) {
    }

    const QString cache = NTv2CachePfad(grid);
    NTv2DateiKopf kopf;
    bool built = false;
    try {
        NTv2DatenbankErstellen(state, grid, cache, kopf);
        built = true;
    } catch (const Error&) {
    }
    // The grid file is never touched, and the temporary database never stays.
    if (fuzz::ReadFile(grid.toStdString()) != std::string_view(reinterpret_cast<const char*>(data), size))
        std::abort();
    if (!QDir(temp).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) std::abort();
    if (!state.NTv2DatenbankPfad.isEmpty()) std::abort();
    if (!built) {
        if (QFile::exists(cache)) std::abort();
        return 0;
    }

    if (!NTv2CacheIstAktuell(grid, cache, kopf.NUM_FILE)) std::abort();
    state.NTv2Datenbank = OpenNTv2Cache(cache, true);  // a fresh cache passes its check
    state.NTv2Teilgitter = kopf.NUM_FILE;
    CompareInterpolations(state);
    state.NTv2Datenbank.Close();

    Damage(cache, data, size);
    ReadDamaged(state, grid, cache, kopf.NUM_FILE);
    RemoveNTv2Cache(state, cache);
    if (QFile::exists(cache)) std::abort();
    return 0;
}
