#pragma once
// Plain file input for the benchmarks' floors.

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vermalto {

// The lines of a file (without their line ends), read in blocks of a megabyte with plain file I/O. A line
// stays valid until the next call.
class FileLines {
  public:
    explicit FileLines(const std::string& path)
        : file_(std::fopen(path.c_str(), "rb")), buffer_(std::size_t{1} << 20) {
        if (!file_) throw std::runtime_error("cannot read " + path);
    }
    ~FileLines() { std::fclose(file_); }
    FileLines(const FileLines&) = delete;
    FileLines& operator=(const FileLines&) = delete;

    bool Next(std::string_view& line) {
        for (;;) {
            const char* const begin = buffer_.data() + begin_;
            const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', end_ - begin_));
            if (newline || (atEnd_ && begin_ < end_)) {
                const char* const stop = newline ? newline : buffer_.data() + end_;
                line = std::string_view(begin, static_cast<std::size_t>(stop - begin));
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                begin_ = newline ? static_cast<std::size_t>(newline + 1 - buffer_.data()) : end_;
                return true;
            }
            if (atEnd_) return false;
            std::memmove(buffer_.data(), begin, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
            if (end_ == buffer_.size()) buffer_.resize(2 * buffer_.size());
            const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
            end_ += got;
            atEnd_ = got == 0;
        }
    }

  private:
    std::FILE* file_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    bool atEnd_ = false;
};

}  // namespace vermalto
