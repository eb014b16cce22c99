#include "ondrel/tool.h"

#include "ondrel/constants.h"
#include "ondrel/interpolation.h"
#include "ondrel/usrfiles.h"

#include <fstream>
#include <string>
#include <system_error>

#include <sys/stat.h>

namespace ondrel {

namespace {

constexpr std::size_t kOutputBlockLines = 32768;

int fail(std::ostream& console, const std::string& message) {
    console << "ondrel: " << message << '\n';
    return 1;
}

// OUTPUT.USR holds the positions: it is made anew, readable by its owner only whatever the umask. An old
// file goes first, so that neither its mode nor a reader that holds it open carries over; one that cannot
// be removed leaves the output unopened.
void createOutput(const std::filesystem::path& path, std::ofstream& output) {
    std::error_code failure;
    std::filesystem::remove(path, failure);
    if (failure) return;
    const mode_t saved = ::umask(077);
    output.open(path, std::ios::binary | std::ios::trunc);
    ::umask(saved);
}

}  // namespace

double undulationAt(const GeoidGrid& grid, double latitudeRadians, double longitudeRadians) {
    const double latitude = latitudeRadians * kRho;
    const double longitude = longitudeRadians * kRho;
    if (!isInside(grid.header(), latitude, longitude)) return kNoValue;
    return interpolateUndulation(grid, latitudeRadians, latitude, longitude);
}

bool processPositions(std::istream& input, const GeoidGrid& grid, std::ostream& output) {
    LineReader reader(input);
    std::string block;
    block.reserve(kOutputBlockLines * kOutputLineLength);
    char line[kOutputLineLength];
    std::string_view text;
    while (reader.next(text)) {
        const std::optional<Position> position = parsePosition(text);
        if (position) {
            const Position degrees{position->latitude * kRho, position->longitude * kRho};
            formatOutputLine(undulationAt(grid, position->latitude, position->longitude), degrees, line);
        } else {
            formatOutputLine(kNoValue, std::nullopt, line);
        }
        block.append(line, kOutputLineLength);
        if (block.size() >= kOutputBlockLines * kOutputLineLength) {
            output.write(block.data(), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    output.write(block.data(), static_cast<std::streamsize>(block.size()));
    return !reader.failed();
}

int runTool(const std::filesystem::path& folder, std::ostream& console) {
    std::ofstream output;
    createOutput(folder / kOutputFileName, output);
    if (!output.is_open())
        return fail(console, std::string(kOutputFileName) + " kann nicht angelegt werden.");

    GeoidGrid grid;
    try {
        grid = GeoidGrid::load(folder / kGridFileName);
    } catch (const GridError& error) {
        return fail(console, error.what());
    }

    std::ifstream input(folder / kInputFileName, std::ios::binary);
    if (!input) return fail(console, std::string(kInputFileName) + " fehlt oder kann nicht gelesen werden.");

    if (!processPositions(input, grid, output)) {
        return fail(console, std::string(kInputFileName) + " kann nicht vollständig gelesen werden.");
    }
    output.close();
    if (!output) return fail(console, std::string(kOutputFileName) + " kann nicht geschrieben werden.");
    return 0;
}

}  // namespace ondrel
