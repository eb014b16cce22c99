// The chunked line reader (OUTPUT.USR, the point files of the import) over one line of 128 MiB without a line
// end until its last byte, beside its floor measured in the same run on the same file:
//   - the floor: the file read in blocks of 1 MiB with plain file I/O into one buffer of the file's size
//     (the reader holds the whole line as well), each block searched for CR and LF with memchr.
// A line that spans many chunks must cost the same per byte as short lines: the reader goes on where its
// search stopped instead of scanning the line from its start after every chunk.
// Figures: MiB per second of the reader and of the floor, `rate_vs_floor` = reader / floor by elapsed time.
// The reader and the floor take turns three times; each is rated by its shortest turn.

#include "runs/heights/geoidtool.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vermalto {
namespace {

constexpr qsizetype kMiB = qsizetype{1} << 20;
constexpr qsizetype kLineBytes = 128 * kMiB;
constexpr int kRounds = 3;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The reader's time for the whole file; the line it read must be the whole line.
double ReaderSeconds(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot open the line file");
    const auto start = Clock::now();
    ChunkedLineReader reader(file);
    QByteArrayView line;
    qsizetype bytes = 0;
    int lines = 0;
    while (reader.Next(line)) {
        bytes += line.size();
        ++lines;
    }
    const double seconds = SecondsSince(start);
    if (lines != 1 || bytes != kLineBytes) throw std::runtime_error("the reader did not give the one line");
    return seconds;
}

// The floor: the same work with plain file I/O: the file read in blocks of 1 MiB into one buffer of the
// file's size (the reader hands out the whole line), each new block searched for CR and LF with memchr.
double FloorSeconds(const QString& path) {
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file) throw std::runtime_error("cannot open the line file");
    const auto start = Clock::now();
    const auto size = static_cast<size_t>(QFile(path).size());
    const std::unique_ptr<char[]> line(new char[size]);
    size_t read = 0;
    qsizetype ends = 0;
    for (size_t got;
         (got = std::fread(line.get() + read, 1, std::min(size - read, size_t{1} << 20), file)) > 0;
         read += got) {
        for (const char end : {'\r', '\n'}) {
            const char* block = line.get() + read;
            for (const char* at = block;
                 (at = static_cast<const char*>(std::memchr(at, end, got - static_cast<size_t>(at - block))));
                 ++at)
                ++ends;
        }
    }
    const double seconds = SecondsSince(start);
    std::fclose(file);
    if (ends != 2 || read != size) throw std::runtime_error("the floor did not read the one line");
    return seconds;
}

void BM_OneLongLine(benchmark::State& bench) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("line.txt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the line file");
        const QByteArray block(kMiB, 'x');
        for (qsizetype written = 0; written < kLineBytes; written += kMiB)
            file.write(block);
        file.write("\r\n");
    }
    for (auto _ : bench) {
        double reader = std::numeric_limits<double>::max();
        double floor = std::numeric_limits<double>::max();
        for (int round = 0; round < kRounds; ++round) {
            reader = std::min(reader, ReaderSeconds(path));
            floor = std::min(floor, FloorSeconds(path));
        }
        bench.SetIterationTime(reader);
        const double mib = static_cast<double>(kLineBytes) / static_cast<double>(kMiB);
        bench.counters["reader_MiB_per_s"] = mib / reader;
        bench.counters["floor_MiB_per_s"] = mib / floor;
        bench.counters["rate_vs_floor"] = floor / reader;
    }
}
BENCHMARK(BM_OneLongLine)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vermalto
