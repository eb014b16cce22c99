#pragma once
// The tool's run: OUTPUT.USR, the grid "ondrel" and INPUT.USR in one folder, one output line per input line.

#include "ondrel/grid.h"

#include <filesystem>
#include <istream>
#include <ostream>
#include <streambuf>

namespace ondrel {

inline constexpr const char* kGridFileName = "ondrel";
inline constexpr const char* kInputFileName = "INPUT.USR";
inline constexpr const char* kOutputFileName = "OUTPUT.USR";

// Undulation in metres for a position in radians: interpolated inside the grid, 999999.0 outside.
double undulationAt(const GeoidGrid& grid, double latitudeRadians, double longitudeRadians);

// Writes one OUTPUT.USR line for every line of input, in order. A line without two numbers still gets its
// line (no value, blank position), so line i of the output always belongs to line i of the input. Returns
// false when reading the input failed; the lines written so far stay.
bool processPositions(std::istream& input, const GeoidGrid& grid, std::ostream& output);

// A new file written straight through its descriptor, without a buffer of its own. It is created
// exclusively and not through a link: whatever lies at the path already, a file or a link put there by
// anyone, makes the creation fail and is never written. Only its owner may read or write it.
class NewOutputFile : public std::streambuf {
  public:
    explicit NewOutputFile(const std::filesystem::path& path);
    ~NewOutputFile() override;
    NewOutputFile(const NewOutputFile&) = delete;
    NewOutputFile& operator=(const NewOutputFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Closes the file. False when a write or the close failed (or the file never opened).
    bool close();

  protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int_type overflow(int_type byte) override;

  private:
    int fd_ = -1;
    bool failed_ = false;
};

// The whole run in `folder`: removes an old OUTPUT.USR, then runs as runOnNewOutput. Returns the process
// exit status: 0 after an orderly end (nothing printed), 1 after a failure, which is reported on `console`;
// OUTPUT.USR then holds the lines written so far.
int runTool(const std::filesystem::path& folder, std::ostream& console);

// The run once an old OUTPUT.USR is gone: creates OUTPUT.USR as a NewOutputFile (so that a file or link put
// there since is reported as a failure, never written through), then reads the grid, then INPUT.USR, and
// writes the results. Exit status and reports as runTool.
int runOnNewOutput(const std::filesystem::path& folder, std::ostream& console);

}  // namespace ondrel
