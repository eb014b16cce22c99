/*
 * Runs the tool over one folder. runTool removes an old OUTPUT.USR, and runOnNewOutput creates it
 * exclusively as a NewOutputFile before it loads the grid and opens INPUT.USR. A failing grid or
 * input therefore leaves an empty OUTPUT.USR behind. processPositions turns each input line into
 * one fixed-width output line through parsePosition, undulationAt and formatOutputLine, and
 * collects the lines into large blocks. NewOutputFile is a streambuf without a put area, so every
 * ostream write reaches xsputn or overflow and goes to write(2); a write failure stays in failed_
 * until close reports it.
 */
#include "ondrel/tool.h"

#include "ondrel/constants.h"
#include "ondrel/interpolation.h"
#include "ondrel/usrfiles.h"

#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace ondrel {

namespace {

// Lines per block; each block is written with one call once it holds this many lines.
constexpr std::size_t kOutputBlockLines = 32768;

// Always returns 1, so callers can return its result as the exit status.
int fail(std::ostream& console, const std::string& message) {
    console << "ondrel: " << message << '\n';
    return 1;
}

}  // namespace

// When open fails, fd_ takes its -1 result, and isOpen then reports false.
NewOutputFile::NewOutputFile(const std::filesystem::path& path)
    : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)) {}

NewOutputFile::~NewOutputFile() {
    close();
}

bool NewOutputFile::close() {
    // A second close, such as the destructor's after runOnNewOutput's own call, does nothing and
    // returns false.
    if (fd_ < 0) return false;
    const bool closed = ::close(fd_) == 0;
    // Reset even when close fails, so the descriptor is never closed twice.
    fd_ = -1;
    return closed && !failed_;
}

std::streamsize NewOutputFile::xsputn(const char* bytes, std::streamsize count) {
    std::streamsize written = 0;
    // Partial writes are retried until all bytes are out; on failure the short count makes the
    // ostream set badbit.
    while (fd_ >= 0 && !failed_ && written < count) {
        const ssize_t n = ::write(fd_, bytes + written, static_cast<std::size_t>(count - written));
        if (n > 0) {
            written += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A write that returns 0 also counts as a failure, which keeps the loop from running
            // forever.
            failed_ = true;
        }
    }
    return written;
}

NewOutputFile::int_type NewOutputFile::overflow(int_type byte) {
    // An eof argument carries no character to write; a non-eof value reports success.
    if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
    const char c = traits_type::to_char_type(byte);
    return xsputn(&c, 1) == 1 ? byte : traits_type::eof();
}

double undulationAt(const GeoidGrid& grid, double latitudeRadians, double longitudeRadians) {
    // Converted with the tool's own kRho, so the bounds test and the interpolation see the same
    // degrees.
    const double latitude = latitudeRadians * kRho;
    const double longitude = longitudeRadians * kRho;
    // Positions outside the bounds never reach interpolateUndulation, whose cell search assumes a
    // position inside.
    if (!isInside(grid.header(), latitude, longitude)) return kNoValue;
    return interpolateUndulation(grid, latitudeRadians, latitude, longitude);
}

bool processPositions(std::istream& input, const GeoidGrid& grid, std::ostream& output) {
    LineReader reader(input);
    std::string block;
    // Reserved for a full block, so appending lines never reallocates.
    block.reserve(kOutputBlockLines * kOutputLineLength);
    char line[kOutputLineLength];
    std::string_view text;
    while (reader.next(text)) {
        const std::optional<Position> position = parsePosition(text);
        if (position) {
            // The degrees go to the output line; undulationAt still takes the radians as read.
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
    // Writes the last, possibly empty, partial block.
    output.write(block.data(), static_cast<std::streamsize>(block.size()));
    // Checked only after every line read has been written, so the output keeps the lines that were
    // read before the failure.
    return !reader.failed();
}

int runTool(const std::filesystem::path& folder, std::ostream& console) {
    // An old file goes first, so that neither its mode nor a reader that holds it open carries over.
    std::error_code failure;
    // A missing file sets no error; only a file that exists and cannot be removed fails.
    std::filesystem::remove(folder / kOutputFileName, failure);
    if (failure) return fail(console, std::string(kOutputFileName) + " kann nicht angelegt werden.");
    return runOnNewOutput(folder, console);
}

int runOnNewOutput(const std::filesystem::path& folder, std::ostream& console) {
    // OUTPUT.USR holds the positions: made anew, readable by its owner only whatever the umask.
    NewOutputFile file(folder / kOutputFileName);
    if (!file.isOpen()) return fail(console, std::string(kOutputFileName) + " kann nicht angelegt werden.");
    std::ostream output(&file);

    GeoidGrid grid;
    try {
        grid = GeoidGrid::load(folder / kGridFileName);
    } catch (const GridError& error) {
        return fail(console, error.what());
    }

    // Opened in binary mode, so no newline translation takes place before the lines are read.
    std::ifstream input(folder / kInputFileName, std::ios::binary);
    if (!input) return fail(console, std::string(kInputFileName) + " fehlt oder kann nicht gelesen werden.");

    if (!processPositions(input, grid, output)) {
        return fail(console, std::string(kInputFileName) + " kann nicht vollständig gelesen werden.");
    }
    // The stream state catches failed writes, and close also catches a failing close of the
    // descriptor.
    if (!output || !file.close())
        return fail(console, std::string(kOutputFileName) + " kann nicht geschrieben werden.");
    return 0;
}

}  // namespace ondrel
