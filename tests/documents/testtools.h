#pragma once
// Test helpers: a temporary folder, whole-file access and the outside tools (qpdf, poppler, libjpeg) started
// with an argument list, never through a shell.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vermalto::testing {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // A path inside the folder.
    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

struct ToolResult {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};
// Runs a program found on PATH with its arguments; stdinPath, when given, feeds its standard input.
ToolResult RunTool(const std::string& program, const std::vector<std::string>& args,
                   const std::string& stdinPath = {});

// A binary PPM image (P6) as the libjpeg tools read and write it.
struct Ppm {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // row by row from the top
    std::uint8_t At(int x, int y, int component) const {
        return rgb[(static_cast<std::size_t>(y) * width + x) * 3 + component];
    }
};
std::string PpmBytes(const Ppm& image);
// Parses P6 (and P5 grey, given as three equal components) with a maximum value of 255.
Ppm ParsePpm(const std::string& bytes);

}  // namespace vermalto::testing
