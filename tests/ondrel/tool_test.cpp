/*
 * Tests the position tool at three levels. processPositions is run on in-memory streams against a
 * planar grid whose value at any node is easy to compute. runTool and runOnNewOutput are run on a
 * temporary folder holding the grid copy "ondrel", INPUT.USR and OUTPUT.USR. The built executable
 * is run in a child process. Input lines carry radians as text, and each one yields one
 * fixed-width output line: undulation, latitude and longitude in degrees, or 999999.000 when no
 * value can be given. The folder tests also check exit codes, console messages, file modes and
 * that links at the output name are not followed.
 */
#include "ondrel/tool.h"

#include "ondrel/constants.h"
#include "ondrel/usrfiles.h"
#include "test_grid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <functional>
#include <sstream>

namespace ondrel {
namespace {

using test::GridSpec;
using test::readFile;
using test::TempFolder;
using test::TestGrid;
using test::writeFile;

// A plane over 5 x 5 nodes (50..51 N, 10..12 E): 42 m in the south-west, +1 m per row north (4 m per degree),
// +0.5 m per column east (1 m per degree).
TestGrid planeGrid() {
    // Stored values are in units of 0.1 mm: row 5, column 1 gives 420000 (42 m); row 3, column 3,
    // that is 50.5 N 11 E, gives 420000 + 20000 + 10000 = 450000, the 45.000 expected below.
    return TestGrid(GridSpec{}, [](int r, int c) { return 420000 + 10000 * (5 - r) + 5000 * (c - 1); });
}

// Radians text of a position in degrees, as the main program writes it.
std::string radians(double degrees) {
    char text[40];
    // to_chars without a format writes the shortest text that reads back as the same double, so
    // the tool parses exactly the radians computed here.
    const auto result = std::to_chars(text, text + sizeof text, degrees * kInvRho);
    return std::string(text, result.ptr);
}

std::string inputLine(double latitude, double longitude, const char* end = "\r\n") {
    return radians(latitude) + " " + radians(longitude) + end;
}

// Cuts at the fixed width rather than at CR LF, so a line of wrong length shows up as misaligned
// pieces; a short last piece is kept as it is.
std::vector<std::string> outputLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size(); at += kOutputLineLength) {
        lines.push_back(text.substr(at, kOutputLineLength));
    }
    return lines;
}

std::string process(const std::string& input, const GeoidGrid& grid) {
    std::istringstream in(input);
    std::ostringstream out;
    // Every caller thereby also asserts that processing reported success.
    EXPECT_TRUE(processPositions(in, grid, out));
    return out.str();
}

TEST(OndrelPositions, EmptyInputGivesEmptyOutput) {
    EXPECT_EQ(process("", planeGrid().grid()), "");
}

TEST(OndrelPositions, EveryInputLineGetsItsOwnOutputLine) {
    // In order: a node inside the grid, text, an empty line, a single number, 52 N north of the 51
    // N edge, 51.000001 N just past it, and the north-west corner with no line end at all. Line
    // ends CR LF, LF and CR are mixed, yet every output line must end in CR LF.
    const std::string input = inputLine(50.5, 11.0) + "garbage\r\n" + "\r\n" + "0.88\r\n" +
                              inputLine(52.0, 11.0, "\n") + inputLine(51.000001, 11.0, "\r") +
                              inputLine(51.0, 10.0, "");
    EXPECT_EQ(outputLines(process(input, planeGrid().grid())), (std::vector<std::string>{
                                                                   "    45.000 50.500000 11.000000\r\n",
                                                                   "999999.000                    \r\n",
                                                                   "999999.000                    \r\n",
                                                                   "999999.000                    \r\n",
                                                                   "999999.000 52.000000 11.000000\r\n",
                                                                   "999999.000 51.000001 11.000000\r\n",
                                                                   "    46.000 51.000000 10.000000\r\n",
                                                               }));
}

TEST(OndrelPositions, ManyLinesKeepTheirOrder) {
    std::string input;
    constexpr int kCount = 100000;  // more than one output block
    for (int i = 0; i < kCount; ++i)
        input += inputLine(50.0 + (i % 100) * 0.01, 11.0);
    const std::vector<std::string> lines = outputLines(process(input, planeGrid().grid()));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kCount));
    // Samples the first lines, lines just past 2^15 and 2^16, and the last one; i % 100 steps
    // latitude by 0.01 degree, so each sample has its own expected value.
    for (const int i : {0, 1, 57, 99, 32768, 65537, kCount - 1}) {
        const double latitude = 50.0 + (i % 100) * 0.01;
        char expected[kOutputLineLength];
        // At 11 E the column adds 1 m to the 42 m south edge and latitude adds 4 m per degree,
        // e.g. i = 57 gives 50.57 N and 43 + 0.57 × 4 = 45.28 m.
        formatOutputLine(43.0 + (latitude - 50.0) * 4, Position{latitude, 11.0}, expected);
        EXPECT_EQ(lines[static_cast<std::size_t>(i)], std::string(expected, kOutputLineLength)) << i;
    }
}

// The tool in a folder of its own: the grid copy as the main program makes it (the bytes and CR LF).
class OndrelFolder : public testing::Test {
  public:
    void writeGrid(const std::vector<unsigned char>& bytes) {
        writeFile(folder.path() / "ondrel", std::string(bytes.begin(), bytes.end()) + "\r\n");
    }
    void writeInput(const std::string& text) { writeFile(folder.path() / "INPUT.USR", text); }
    std::string output() const { return readFile(folder.path() / "OUTPUT.USR"); }

    TempFolder folder;
    std::ostringstream console;
};

TEST_F(OndrelFolder, OrderlyRunWritesOutputAndNothingOnTheConsole) {
    writeGrid(planeGrid().bytes());
    writeInput(inputLine(50.5, 11.0) + inputLine(60.0, 11.0));
    // An old OUTPUT.USR longer than the new output must not leave its tail behind; the run has to
    // replace it.
    writeFile(folder.path() / "OUTPUT.USR",
              "an old file with more bytes than the new one has lines\r\n\r\n\r\n");
    EXPECT_EQ(runTool(folder.path(), console), 0);
    EXPECT_EQ(console.str(), "");
    // 60 N lies outside the grid, so its line carries 999999.000 but still shows the position.
    EXPECT_EQ(output(), "    45.000 50.500000 11.000000\r\n999999.000 60.000000 11.000000\r\n");
}

// OUTPUT.USR holds the positions: a new file readable by its owner only, whatever the mask allows and
// however readable an old file of that name was; the process's mask stays as it was.
TEST_F(OndrelFolder, OutputIsReadableByItsOwnerOnly) {
    const struct {
        const char* what;
        int oldMode;  // -1: no old file
        mode_t mask;
    } cases[] = {
        {"new file, mask 022", -1, 022},
        {"new file, no mask", -1, 0},
        {"old file 0644", 0644, 022},
        {"old file 0666", 0666, 0},
    };
    writeGrid(planeGrid().bytes());
    writeInput(inputLine(50.5, 11.0));
    const std::filesystem::path path = folder.path() / "OUTPUT.USR";
    for (const auto& c : cases) {
        std::filesystem::remove(path);
        if (c.oldMode >= 0) {
            writeFile(path, "old");
            ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.oldMode)), 0) << c.what;
        }
        const mode_t saved = ::umask(c.mask);
        EXPECT_EQ(runTool(folder.path(), console), 0) << c.what;
        // umask sets the saved mask back and returns the one in force after the run, so comparing
        // it with c.mask checks that runTool left the process mask unchanged.
        EXPECT_EQ(::umask(saved), c.mask) << c.what;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << c.what;
        // 07777 keeps the permission and special bits and drops the file-type bits, so a mode of
        // exactly 0600 is required.
        EXPECT_EQ(st.st_mode & 07777, 0600u) << c.what;
        EXPECT_EQ(output(), "    45.000 50.500000 11.000000\r\n") << c.what;
    }
}

TEST_F(OndrelFolder, FailuresEndWithAMessageAndAnEmptyOutput) {
    struct Case {
        const char* name;
        std::function<void(OndrelFolder&)> prepare;
        const char* message;
    };
    const std::vector<unsigned char> good = planeGrid().bytes();
    const Case cases[] = {
        {"grid missing", [](OndrelFolder& f) { f.writeInput("0.88 0.19\r\n"); }, "\"ondrel\" fehlt"},
        {"INPUT.USR missing", [&](OndrelFolder& f) { f.writeGrid(good); }, "INPUT.USR fehlt"},
        {"grid short",
         [&](OndrelFolder& f) {
             f.writeGrid({good.begin(), good.end() - 8});  // with its CR LF still 2 bytes short
             f.writeInput("0.88 0.19\r\n");
         },
         "zu kurz"},
        {"grid header only",
         [&](OndrelFolder& f) {
             // 72 bytes are exactly the 18 header records, so this grid has no node at all.
             f.writeGrid({good.begin(), good.begin() + 72});
             f.writeInput("0.88 0.19\r\n");
         },
         "zu kurz"},
        {"grid is a folder",
         [](OndrelFolder& f) {
             std::filesystem::create_directory(f.folder.path() / "ondrel");
             f.writeInput("0.88 0.19\r\n");
         },
         "\"ondrel\" ist ein Ordner, keine lesbare Datei."},
    };
    for (const Case& c : cases) {
        // Each case starts with neither input file present and an old OUTPUT.USR, so it sees only
        // what its prepare step writes; the cleared console lets the message checks see only this
        // run.
        std::filesystem::remove(folder.path() / "ondrel");
        std::filesystem::remove(folder.path() / "INPUT.USR");
        writeFile(folder.path() / "OUTPUT.USR", "old\r\n");
        console.str("");
        c.prepare(*this);
        EXPECT_EQ(runTool(folder.path(), console), 1) << c.name;
        EXPECT_THAT(console.str(), testing::StartsWith("ondrel: ")) << c.name;
        EXPECT_THAT(console.str(), testing::HasSubstr(c.message)) << c.name;
        EXPECT_EQ(output(), "") << c.name << ": OUTPUT.USR is opened first and replaced";
    }
}

// Whatever lies at the name OUTPUT.USR once the old file is gone (a link to another file, a dangling link, a
// file put there by anyone) is never written and never followed: the run ends with its usual report. An old
// link that is there when the run begins is removed, not followed.
TEST_F(OndrelFolder, OutputIsNeverWrittenThroughALinkOrAFileAtItsName) {
    writeGrid(planeGrid().bytes());
    writeInput(inputLine(50.5, 11.0));
    // Link targets lie in a separate temporary folder, so any write through a link would land
    // outside the tool's folder.
    const TempFolder elsewhere;
    const std::filesystem::path target = elsewhere.path() / "fremd";
    const std::filesystem::path missing = elsewhere.path() / "fehlt";
    const std::filesystem::path path = folder.path() / "OUTPUT.USR";
    const struct {
        const char* what;
        bool link;
        std::function<void()> plant;
    } cases[] = {
        {"link to a file", true, [&] { std::filesystem::create_symlink(target, path); }},
        {"dangling link", true, [&] { std::filesystem::create_symlink(missing, path); }},
        {"file", false, [&] { writeFile(path, "fremd\r\n"); }},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(path);
        // The target is rewritten each round, so a write through the link in an earlier case
        // cannot hide a later one.
        writeFile(target, "fremd\r\n");
        console.str("");
        c.plant();
        EXPECT_EQ(runOnNewOutput(folder.path(), console), 1) << c.what;
        EXPECT_EQ(console.str(), "ondrel: OUTPUT.USR kann nicht angelegt werden.\n") << c.what;
        EXPECT_EQ(readFile(target), "fremd\r\n") << c.what;
        // symlink_status also catches a link, so nothing at all may have been created at the
        // dangling link's target.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(missing))) << c.what;
        // What was planted stays as it was.
        EXPECT_EQ(std::filesystem::is_symlink(path), c.link) << c.what;
        if (!c.link) {
            EXPECT_EQ(readFile(path), "fremd\r\n") << c.what;
        }
    }

    // Here the link already exists when the run begins: runTool must remove it, write a regular
    // OUTPUT.USR and leave the target untouched.
    std::filesystem::remove(path);
    std::filesystem::create_symlink(target, path);
    console.str("");
    EXPECT_EQ(runTool(folder.path(), console), 0);
    EXPECT_EQ(console.str(), "");
    EXPECT_EQ(readFile(target), "fremd\r\n");
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(output(), "    45.000 50.500000 11.000000\r\n");
}

// The built program, run in a folder of its own with no arguments.
struct ExeResult {
    int exitCode = -1;
    std::string console;  // standard output and standard error
};

ExeResult runExe(const std::filesystem::path& folder) {
    // VERMALTO_DATA_DIR is joined to the name by string-literal concatenation, so the macro must
    // expand to a string literal.
    const std::string exe = VERMALTO_DATA_DIR "/ondrel.exe";
    int pipeEnds[2];
    // If the pipe cannot be made, the result keeps exitCode -1 and an empty console.
    if (pipe(pipeEnds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        // Standard output and standard error both go into the one pipe, so the console text keeps
        // the order in which the program wrote it.
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        // Exit codes 126 and 127 mark a failed chdir or execv in the child.
        if (chdir(folder.c_str()) != 0) _exit(126);
        char* const argv[] = {const_cast<char*>(exe.c_str()), nullptr};
        execv(exe.c_str(), argv);
        _exit(127);
    }
    // The write end is closed here so that read sees end of file once the child exits. Reading
    // everything before waitpid keeps a child that writes more than the pipe holds from blocking.
    close(pipeEnds[1]);
    ExeResult result;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        result.console.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    // exitCode stays -1 when fork failed, waiting failed or the child ended through a signal.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

TEST_F(OndrelFolder, BuiltProgramWithTheShippedGrid) {
    const std::string shipped = readFile(std::filesystem::path(VERMALTO_SOURCE_DIR) /
                                         "data/Vermalto-Datenbanken/EGM96_Deutschland.ogr");
    // CR LF is appended, as the main program does when it makes the copy.
    writeFile(folder.path() / "ondrel", shipped + "\r\n");
    struct Place {
        const char* name;
        double latitude, longitude;
    };
    constexpr Place places[] = {
        {"Flensburg", 54.79, 9.44}, {"Rostock", 54.09, 12.13},  {"Hamburg", 53.55, 9.99},
        {"Berlin", 52.52, 13.40},   {"Görlitz", 51.15, 14.99},  {"Köln", 50.94, 6.96},
        {"Aachen", 50.78, 6.08},    {"Frankfurt", 50.11, 8.68}, {"Dresden", 51.05, 13.74},
        {"Stuttgart", 48.78, 9.18}, {"München", 48.14, 11.58},  {"Garmisch", 47.49, 11.10},
        {"Passau", 48.57, 13.43},   {"Freiburg", 47.99, 7.85},
    };
    std::string input;
    for (const Place& p : places)
        input += inputLine(p.latitude, p.longitude);
    // A text line and a point at 46.9 N are expected to give the two no-value lines checked at the
    // end.
    input += "kein Punkt\r\n";
    input += inputLine(46.9, 10.0);
    writeInput(input);

    const ExeResult result = runExe(folder.path());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.console, "");
    const std::string text = output();
    // 14 places plus the two extra lines make 16 output lines of kOutputLineLength bytes.
    ASSERT_EQ(text.size(), (std::size(places) + 2) * kOutputLineLength);
    const std::vector<std::string> lines = outputLines(text);
    for (std::size_t i = 0; i < std::size(places); ++i) {
        const std::string& line = lines[i];
        // Fields are ten characters wide: undulation 0–9, latitude 10–19, longitude 20–29, then CR
        // LF at 30 and 31.
        EXPECT_EQ(line.substr(30), "\r\n");
        const double n = std::stod(line.substr(0, 10));
        // EGM96 undulations in Germany lie between about 36 and 50 m.
        EXPECT_GT(n, 36.0) << places[i].name;
        EXPECT_LT(n, 50.0) << places[i].name;
        // Places have two decimals and the output prints six, so the trip through radians must
        // give them back unchanged.
        EXPECT_NEAR(std::stod(line.substr(10, 10)), places[i].latitude, 1e-9) << places[i].name;
        EXPECT_NEAR(std::stod(line.substr(20, 10)), places[i].longitude, 1e-9) << places[i].name;
    }
    EXPECT_EQ(lines[std::size(places)], "999999.000                    \r\n");
    EXPECT_EQ(lines[std::size(places) + 1], "999999.000 46.900000 10.000000\r\n");
}

TEST_F(OndrelFolder, BuiltProgramReportsAMissingGrid) {
    writeInput("0.88 0.19\r\n");
    const ExeResult result = runExe(folder.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.console, testing::HasSubstr("\"ondrel\" fehlt"));
    // The output file is created empty even though the run fails.
    EXPECT_EQ(output(), "");
}

}  // namespace
}  // namespace ondrel
