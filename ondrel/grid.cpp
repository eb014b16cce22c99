/*
 * Reads a quasigeoid grid file into memory and checks it before any node is used. load turns a
 * path into one byte buffer, refusing folders and other non-plain files, and hands it to
 * fromBytes. fromBytes decodes the 18 header records into six angles, derives and checks the node
 * count per axis, checks that the buffer holds that many node records, and converts each record to
 * metres. Every failure ends in a GridError whose message names the file.
 */
#include "ondrel/grid.h"

#include "ondrel/constants.h"

#include <cmath>
#include <fstream>
#include <limits>

namespace ondrel {

namespace {

constexpr std::size_t kRecordBytes = 4;
constexpr std::size_t kHeaderRecords = 18;
// The header takes 72 bytes, and node record 0 starts right after it.
constexpr std::size_t kHeaderBytes = kHeaderRecords * kRecordBytes;

// Record n counted from 0; the caller has checked that it lies inside the bytes.
std::int32_t recordAt(std::span<const unsigned char> bytes, std::size_t index) {
    // Record n starts at byte 4n; record 18, the first node, starts at byte 72.
    const unsigned char* p = bytes.data() + index * kRecordBytes;
    // Assembled byte by byte, so the result is little-endian whatever the host's byte order: bytes
    // 01 00 00 00 give 1.
    const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                            (static_cast<std::uint32_t>(p[2]) << 16) |
                            (static_cast<std::uint32_t>(p[3]) << 24);
    // The unsigned-to-signed conversion wraps in two's complement, so bytes FF FF FF FF give -1.
    return static_cast<std::int32_t>(u);
}

double angleAt(std::span<const unsigned char> bytes, std::size_t firstRecord) {
    return angleFromRecords(recordAt(bytes, firstRecord), recordAt(bytes, firstRecord + 1),
                            recordAt(bytes, firstRecord + 2));
}

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// Node count along one axis, checked: at least two nodes, or there is no cell to interpolate in.
int checkedNodeCount(double min, double max, double step, const char* axis, const std::string& name) {
    // A NaN step fails isfinite, and a zero step is refused here so that nodeCountAlong never
    // divides by zero.
    if (!std::isfinite(step) || step <= 0) {
        throw GridError("Die Gitterdatei " + quoted(name) + " ist beschädigt: die Schrittweite in " + axis +
                        " ist nicht positiv.");
    }
    const double count = nodeCountAlong(min, max, step);
    // Written as a negation so that a NaN count is refused too. A northern bound below the
    // southern one lands here. For latMin 47, latMax 48 and dlat 0.5 the count is trunc(1.001 /
    // 0.5 + 1) = 3.
    if (!(count >= 2)) {
        throw GridError("Die Gitterdatei " + quoted(name) + " ist beschädigt: weniger als zwei Knoten in " +
                        axis + " (Grenzen oder Schrittweite ungültig).");
    }
    // The range is checked while still in double, so the cast below never receives a value an int
    // cannot hold.
    if (count > std::numeric_limits<int>::max()) {
        throw GridError("Die Gitterdatei " + quoted(name) + " ist beschädigt: zu viele Knoten in " + axis +
                        ".");
    }
    return static_cast<int>(count);
}

}  // namespace

double angleFromRecords(std::int32_t degrees, std::int32_t minutes, std::int32_t microseconds) {
    // Degrees -5, minutes 30 and microseconds 0 give 5.5.
    return std::fabs(static_cast<double>(degrees)) + static_cast<double>(minutes) * (1.0 / 60.0) +
           (static_cast<double>(microseconds) * 1e-6) * (1.0 / 3600.0);
}

double nodeCountAlong(double min, double max, double step) {
    // The 0.001 keeps a bound that the steps reach only up to rounding: a span of 0.9999999 with
    // step 0.5 gives trunc(2.9999998) = 2 without it, and trunc(3.0019998) = 3 with it.
    return std::trunc((max - min + 0.001) / step + 1.0);
}

double nodeValueFromStored(std::int32_t stored) {
    // A stored value of 123456 gives 12.3456 m.
    return stored >= kMissingStored ? kNoValue : static_cast<double>(stored) * kStoredToMetres;
}

void GeoidGrid::throwOutside(int row, int column) const {
    throw std::out_of_range("Knoten " + std::to_string(row) + "/" + std::to_string(column) +
                            " liegt außerhalb des Gitters mit " + std::to_string(nodeRows_) + " x " +
                            std::to_string(nodeColumns_) + " Knoten.");
}

GeoidGrid GeoidGrid::load(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    // Only a plain file has a size to read: a folder opens, but reports no length that means anything.
    std::error_code error;
    // The error_code form does not throw; for a missing path neither test below matches, and the
    // open then reports the file as missing.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) {
        throw GridError("Die Gitterdatei " + quoted(name) + " ist ein Ordner, keine lesbare Datei.");
    }
    // exists is tested first so that a missing path gets the "fehlt" message from the open below
    // rather than this one.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw GridError("Die Gitterdatei " + quoted(name) + " ist keine lesbare Datei.");
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw GridError("Die Gitterdatei " + quoted(name) + " fehlt oder kann nicht gelesen werden.");
    }
    // The size comes from seeking to the end and back; the whole file is then read in one call.
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size < 0 || !file) {
        throw GridError("Die Gitterdatei " + quoted(name) + " kann nicht gelesen werden.");
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    // An empty file skips the read and is then refused by fromBytes as too short.
    if (!bytes.empty() && !file.read(reinterpret_cast<char*>(bytes.data()), size)) {
        throw GridError("Die Gitterdatei " + quoted(name) + " kann nicht gelesen werden.");
    }
    return fromBytes(bytes, name);
}

GeoidGrid GeoidGrid::fromBytes(std::span<const unsigned char> bytes, const std::string& name) {
    // Checked before any recordAt call, which relies on the records lying inside the bytes.
    if (bytes.size() < kHeaderBytes) {
        throw GridError("Die Gitterdatei " + quoted(name) + " ist zu kurz: " + std::to_string(bytes.size()) +
                        " Bytes, der Kopf allein braucht " + std::to_string(kHeaderBytes) + ".");
    }
    GeoidGrid grid;
    GridHeader& h = grid.header_;
    // Each angle starts three records after the previous one: records 0, 3, 6, 9, 12 and 15.
    h.latMin = angleAt(bytes, 0);
    h.latMax = angleAt(bytes, 3);
    h.lonMin = angleAt(bytes, 6);
    h.lonMax = angleAt(bytes, 9);
    h.dlat = angleAt(bytes, 12);
    h.dlon = angleAt(bytes, 15);
    grid.nodeRows_ = checkedNodeCount(h.latMin, h.latMax, h.dlat, "Breite", name);
    grid.nodeColumns_ = checkedNodeCount(h.lonMin, h.lonMax, h.dlon, "Länge", name);

    // Compare in doubles: a damaged header can ask for more nodes than any size_t product could hold.
    const double nodeCount = static_cast<double>(grid.nodeRows_) * static_cast<double>(grid.nodeColumns_);
    // The integer division drops a trailing partial record, so bytes after the last node never
    // count as a node.
    const double available = static_cast<double>((bytes.size() - kHeaderBytes) / kRecordBytes);
    // For 3 x 4 nodes, 12 records are needed, so 72 + 48 = 120 bytes.
    if (nodeCount > available) {
        throw GridError("Die Gitterdatei " + quoted(name) + " ist zu kurz: " + std::to_string(bytes.size()) +
                        " Bytes für " + std::to_string(grid.nodeRows_) + " x " +
                        std::to_string(grid.nodeColumns_) + " Knoten, gebraucht werden " +
                        std::to_string(kHeaderBytes + static_cast<std::size_t>(nodeCount) * kRecordBytes) +
                        ".");
    }
    // nodeCount does not exceed available, which came from a size_t, so it fits in this cast.
    const auto count = static_cast<std::size_t>(nodeCount);
    grid.nodes_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Node i is record 18 + i, in the same row-major order that node() indexes.
        grid.nodes_[i] = nodeValueFromStored(recordAt(bytes, kHeaderRecords + i));
    }
    return grid;
}

}  // namespace ondrel
