/*
 * Process and file helpers for the document tests. TempDir makes a fresh directory under the
 * system temp path and removes it with its contents when destroyed. RunTool uses one such
 * directory to catch a child program's stdout and stderr in files, starts the program with
 * posix_spawnp, waits for it and reads both files back. ReadBytes and WriteBytes move whole files
 * in binary mode, and PpmBytes and ParsePpm convert between the Ppm struct and binary PPM or PGM
 * bytes.
 */
#include "testtools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace vermalto::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vermalto-docs-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern holds the created path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream bad, so a failure to open and a failure to write both end in
    // this one throw.
    if (!out) throw std::runtime_error("cannot write " + path);
}

ToolResult RunTool(const std::string& program, const std::vector<std::string>& args,
                   const std::string& stdinPath) {
    // capture lives until RunTool returns, so both files are read before its destructor deletes
    // them.
    const TempDir capture;
    const std::string outPath = capture.File("stdout");
    const std::string errPath = capture.File("stderr");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With no stdin path the child reads /dev/null, so a tool that reads input gets end of file
    // instead of waiting.
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath.empty() ? "/dev/null" : stdinPath.c_str(),
                                     O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The char pointers point into argvStrings, which must outlive the spawn call. argv[0] is the
    // program name, and the list ends with the null pointer that posix_spawnp requires.
    for (std::string& arg : argvStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawnp looks the program up through PATH, so bare tool names such as "qpdf" work.
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ToolResult result;
    if (spawned != 0) {
        result.err = "cannot start " + program;
        // When the tool cannot start, exitCode keeps its default and err carries the message.
        return result;
    }
    int status = 0;
    // waitpid is retried for as long as it returns an error, for example when a signal interrupts
    // it.
    while (waitpid(pid, &status, 0) < 0) {
    }
    // A child ended by a signal reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadBytes(outPath);
    result.err = ReadBytes(errPath);
    return result;
}

std::string PpmBytes(const Ppm& image) {
    std::string bytes = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    bytes.append(image.rgb.begin(), image.rgb.end());
    return bytes;
}

Ppm ParsePpm(const std::string& bytes) {
    std::size_t pos = 0;
    // token skips whitespace and '#' comments up to the end of their line, then returns the
    // characters up to the next whitespace.
    const auto token = [&] {
        while (pos < bytes.size() &&
               (std::isspace(static_cast<unsigned char>(bytes[pos])) || bytes[pos] == '#')) {
            if (bytes[pos] == '#') {
                while (pos < bytes.size() && bytes[pos] != '\n')
                    ++pos;
            } else {
                ++pos;
            }
        }
        const std::size_t start = pos;
        while (pos < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[pos])))
            ++pos;
        return bytes.substr(start, pos - start);
    };
    const std::string magic = token();
    if (magic != "P6" && magic != "P5") throw std::runtime_error("not a binary PPM/PGM: " + magic);
    Ppm image;
    image.width = std::stoi(token());
    image.height = std::stoi(token());
    if (std::stoi(token()) != 255) throw std::runtime_error("maximum value other than 255");
    // The header ends with exactly one whitespace byte, so pos skips it directly; token() would
    // also skip pixel bytes that happen to look like whitespace.
    ++pos;  // the single blank after the header
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    const bool grey = magic == "P5";
    // A 3×2 image needs 18 data bytes as P6 and 6 as P5.
    if (bytes.size() < pos + pixels * (grey ? 1 : 3)) throw std::runtime_error("short PPM data");
    image.rgb.resize(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
        for (int c = 0; c < 3; ++c) {
            // A grey byte is copied into all three channels, so rgb always holds RGB triples.
            image.rgb[i * 3 + c] = static_cast<std::uint8_t>(bytes[pos + (grey ? i : i * 3 + c)]);
        }
    }
    return image;
}

}  // namespace vermalto::testing
