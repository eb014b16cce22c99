/*
 * Builds small geoid grid files for tests. A TestGrid fills its nodes row by row from a callback.
 * records() puts eighteen header records, three per bound and step from angleRecords, in front of
 * the nodes. recordBytes turns the records into little-endian bytes, which writeTo stores through
 * writeFile. TempFolder gives a test a fresh folder that is removed with it, and readFile returns
 * a file's bytes as a string.
 */
#include "test_grid.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ondrel::test {

// Both parts are truncated toward zero, so a negative angle gives negative parts; e.g. 50.25 gives
// {50, 15, 0} and 0.5 gives {0, 30, 0}, seconds being scaled by a million before rounding.
std::vector<std::int32_t> angleRecords(double degrees) {
    const double whole = std::trunc(degrees);
    const double minutes = std::trunc((degrees - whole) * 60.0);
    const double microseconds = std::round(((degrees - whole) * 60.0 - minutes) * 60.0 * 1e6);
    return {static_cast<std::int32_t>(whole), static_cast<std::int32_t>(minutes),
            static_cast<std::int32_t>(microseconds)};
}

// Lowest byte first: 420000 (0x000668A0) becomes A0 68 06 00; negative records keep their
// two's-complement bits through the unsigned cast.
std::vector<unsigned char> recordBytes(const std::vector<std::int32_t>& records) {
    std::vector<unsigned char> bytes;
    bytes.reserve(records.size() * 4);
    for (const std::int32_t record : records) {
        const auto u = static_cast<std::uint32_t>(record);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<unsigned char>(u >> shift));
    }
    return bytes;
}

// The default spec gives (51 − 50) / 0.25 + 1 = 5 rows and (12 − 10) / 0.5 + 1 = 5 columns; lround
// absorbs small floating errors in the division. Nodes are kept row-major, north row first, with
// one call of stored per node.
TestGrid::TestGrid(const GridSpec& spec, const std::function<std::int32_t(int, int)>& stored)
    : spec_(spec),
      rows_(static_cast<int>(std::lround((spec.latMax - spec.latMin) / spec.dlat)) + 1),
      columns_(static_cast<int>(std::lround((spec.lonMax - spec.lonMin) / spec.dlon)) + 1) {
    nodes_.reserve(static_cast<std::size_t>(rows_ * columns_));
    for (int r = 1; r <= rows_; ++r) {
        for (int c = 1; c <= columns_; ++c)
            nodes_.push_back(stored(r, c));
    }
}

// Row and column start at 1; at() throws std::out_of_range when the flat index lies outside the
// nodes.
std::int32_t TestGrid::stored(int row, int column) const {
    return nodes_.at(static_cast<std::size_t>((row - 1) * columns_ + column - 1));
}

void TestGrid::set(int row, int column, std::int32_t stored) {
    nodes_.at(static_cast<std::size_t>((row - 1) * columns_ + column - 1)) = stored;
}

// 6 × 3 = 18 header records (72 bytes) in the order latMin, latMax, lonMin, lonMax, dlat, dlon,
// followed by every node as currently stored.
std::vector<std::int32_t> TestGrid::records() const {
    std::vector<std::int32_t> records;
    for (const double angle :
         {spec_.latMin, spec_.latMax, spec_.lonMin, spec_.lonMax, spec_.dlat, spec_.dlon}) {
        const std::vector<std::int32_t> three = angleRecords(angle);
        records.insert(records.end(), three.begin(), three.end());
    }
    records.insert(records.end(), nodes_.begin(), nodes_.end());
    return records;
}

void TestGrid::writeTo(const std::filesystem::path& path) const {
    const std::vector<unsigned char> data = bytes();
    writeFile(path, std::string(data.begin(), data.end()));
}

TempFolder::TempFolder() {
    // mkdtemp replaces the XXXXXX in place, which is why the pattern is held in a mutable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "ondrel_test_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state is checked only after writing, so a file that cannot be opened is reported
    // by the same exception.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace ondrel::test
