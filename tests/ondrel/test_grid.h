#pragma once
// Small geoid grids written by the tests themselves.

#include "ondrel/grid.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace ondrel::test {

// Bounds and steps in decimal degrees; choose values that are whole minutes so the header is exact.
struct GridSpec {
    double latMin = 50.0;
    double latMax = 51.0;
    double lonMin = 10.0;
    double lonMax = 12.0;
    double dlat = 0.25;
    double dlon = 0.5;
};

// The three header records of an angle in decimal degrees (whole degrees, minutes, microseconds).
std::vector<std::int32_t> angleRecords(double degrees);

// Little-endian bytes of 32-bit records.
std::vector<unsigned char> recordBytes(const std::vector<std::int32_t>& records);

class TestGrid {
  public:
    // stored(row, column), both from 1, rows from the north: the stored integer of each node.
    TestGrid(const GridSpec& spec, const std::function<std::int32_t(int, int)>& stored);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    const GridSpec& spec() const { return spec_; }
    double latitudeOfRow(int row) const { return spec_.latMax - (row - 1) * spec_.dlat; }
    double longitudeOfColumn(int column) const { return spec_.lonMin + (column - 1) * spec_.dlon; }

    std::int32_t stored(int row, int column) const;
    void set(int row, int column, std::int32_t stored);

    std::vector<std::int32_t> records() const;  // header and nodes
    std::vector<unsigned char> bytes() const { return recordBytes(records()); }
    GeoidGrid grid() const { return GeoidGrid::fromBytes(bytes()); }
    void writeTo(const std::filesystem::path& path) const;

  private:
    GridSpec spec_;
    int rows_ = 0;
    int columns_ = 0;
    std::vector<std::int32_t> nodes_;
};

// A fresh empty folder below the system temporary folder, removed again on destruction.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, const std::string& bytes);
std::string readFile(const std::filesystem::path& path);

}  // namespace ondrel::test
