/*
 * Reads a JPEG file into memory, walks its marker segments into a text report with version,
 * resolution, size, colour depth and comments, and writes a copy with a new comment list and
 * chosen application segments left out. Buffer positions are 1-based: Byte(p) reads fileBuffer_[p
 * - 1] and throws WalkError past either end, which ParseFile turns into errorMsg_. The walk keeps
 * each segment's marker, start and full length in segments_, and WriteSegments copies those ranges
 * from fileBuffer_. WriteOutJPEGfile needs a ReadInJPEGfile whose walk reached the end marker, and
 * since reading clears the removal flags they must be set afterwards.
 */
#include "documents/jpegasm.h"

#include "documents/ansitext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <stdexcept>

namespace vermalto {

namespace {

// Line end of every report line; a text that itself ends in kEnd leaves an empty line after it.
constexpr const char* kEnd = "\r\n";
constexpr std::size_t kMinimumFileSize = 250;
// A comment segment's 16-bit length counts the text, its closing zero byte and the two length bytes.
constexpr std::size_t kLongestWritableComment = 65532;
// Comments of this many bytes or more never enter the list, so a 65533-byte comment is listed but
// makes WriteOutJPEGfile refuse.
constexpr std::size_t kCommentLimit = 65534;

// A fault found while walking the segments; its text goes between the brackets of the error message.
class WalkError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Owns a POSIX descriptor and closes it when it leaves scope; a negative descriptor marks a failed
// open or a handle already closed.
class FileHandle {
  public:
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { Close(); }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // False when closing reports a failure (a delayed write error).
    bool Close() {
        // Closing twice is harmless because the first call sets fd_ to -1, which lets
        // WriteNewFile's cleanup call it after a successful close.
        if (fd_ < 0) return true;
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0;
    }

  private:
    int fd_;
};

// Uppercase hexadecimal without leading zeros, built from the lowest digit up; the do loop gives
// "0" for 0, and 700 gives "2BC".
std::string Hex(std::size_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    return text;
}

// Pads to two digits so a marker reads as four: 0xD8 gives "D8", 0x08 gives "08".
std::string HexByte(std::uint8_t value) {
    std::string text = Hex(value);
    return text.size() < 2 ? "0" + text : text;
}

// Start-of-frame markers whose segments FrameEntry reads: C0 to C3 and C5 to C7, leaving out C4,
// the Huffman table.
bool IsFrameMarker(std::uint16_t marker) {
    switch (marker) {
        case 0xFFC0:
        case 0xFFC1:
        case 0xFFC2:
        case 0xFFC3:
        case 0xFFC5:
        case 0xFFC6:
        case 0xFFC7:
            return true;
        default:
            return false;
    }
}

bool IsUsuallyUnsupported(std::uint16_t marker) {
    return (marker >= 0xFFC8 && marker <= 0xFFCF) || marker == 0xFFDC || marker == 0xFFDE ||
           marker == 0xFFDF || marker == 0xFFF0 || marker == 0xFFFD;
}

// APP2 to APP12 and APP15; APP0, APP1, APP13 and APP14 have their own branches in SegmentEntry and
// DropsSegment.
bool IsOtherApplicationMarker(std::uint16_t marker) {
    return (marker >= 0xFFE2 && marker <= 0xFFEC) || marker == 0xFFEF;
}

// Inside scan data, 0xFF followed by 0 is a stuffed data byte and 0xFF followed by D0 to D7 is a
// restart marker; neither ends the data.
bool IsRestartOrStuffing(std::uint8_t next) {
    return next == 0 || (next >= 0xD0 && next <= 0xD7);
}

// The depth is the frame's component count times 8, so 1, 3 and 4 components are named and any
// other count is reported by its bits.
std::string DepthText(std::int32_t depth) {
    switch (depth) {
        case 8:
            return "Grayscale 8 Bit";
        case 24:
            return "RGB 24 Bit";
        case 32:
            return "CMYK 32 Bit";
        default:
            return "Unknown format with " + std::to_string(depth) + " Bit";
    }
}

}  // namespace

// The separator goes between groups of three digits in the report's numbers and may be any text,
// even empty.
clsJPEGasm::clsJPEGasm(std::string thousandsSeparator) : thousandsSeparator_(std::move(thousandsSeparator)) {}

// ---- reading ----

bool clsJPEGasm::ReadInJPEGfile(const std::string& pathFilename) {
    // Clears everything from an earlier file first, the removal flags included; sourceFilename_ is
    // set after it because ResetInfo empties it.
    ResetInfo();
    sourceFilename_ = pathFilename;
    std::error_code ec;
    // The error_code form does not throw; a missing path gives a status for which exists is false,
    // so it gets the same message as a directory.
    const auto status = std::filesystem::status(pathFilename, ec);
    if (pathFilename.empty() || !std::filesystem::exists(status) || std::filesystem::is_directory(status)) {
        errorMsg_ = "Not a valid file:  '" + pathFilename + "' !";
        return false;
    }
    return ReadFileIntoBuffer(pathFilename) && ParseFile();
}

void clsJPEGasm::Clear() {
    ResetInfo();
}

void clsJPEGasm::ResetInfo() {
    hasPreview_ = hasExif_ = hasPhotoShop_ = parsedWithoutProblems_ = false;
    sourceFilename_.clear();
    fileSizeSource_ = 0;
    destinationFilename_.clear();
    jpegVersion_.clear();
    comments_.clear();
    fullReport_.clear();
    resolution_.clear();
    xsizePreview_ = ysizePreview_ = xsizePicture_ = ysizePicture_ = colorDepthInBit_ = 0;
    colorDepthAsText_.clear();
    errorMsg_.clear();
    removeExifHeader_ = removePhotoShopHeader_ = removeAllAppHeaders_ = false;
    segments_.clear();
    // Swapping with an empty vector gives back the buffer's memory, which clear alone would keep.
    std::vector<std::uint8_t>().swap(fileBuffer_);
}

bool clsJPEGasm::ReadFileIntoBuffer(const std::string& path) {
    // The descriptor is closed when file leaves scope, on every return below.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid()) {
        errorMsg_ = "Error opening file '" + path +
                    "' to READ from in procedure 'ReadFileIntoBuffer()' at class 'clsJPEGasm'";
        return false;
    }
    const auto failure = [&](const std::string& description) {
        errorMsg_ = "[" + description + "] in procedure 'ReadFileIntoBuffer()' at class clsJPEGasm";
        return false;
    };
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) return failure(std::strerror(errno));
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // fileSizeSource_ is 32-bit, so larger files are refused before the size is stored.
    if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        return failure("File of " + std::to_string(size) + " bytes is too large");
    }
    fileSizeSource_ = static_cast<std::int32_t>(size);
    // The size is stored before this check, so a refused small file still reports its size.
    if (size < kMinimumFileSize) {
        errorMsg_ = "To small to be a valid JPEG file:  '" + path + "' !";
        return false;
    }
    try {
        // A size the allocator cannot meet becomes an error message instead of an escaping
        // exception.
        fileBuffer_.resize(size);
    } catch (const std::bad_alloc&) {
        return failure("Out of memory for " + std::to_string(size) + " bytes");
    }
    std::size_t got = 0;
    // read may return fewer bytes than asked or be interrupted by a signal, so it loops until the
    // whole size is in; EINTR retries, and 0 means the file ended early.
    while (got < size) {
        const ssize_t n = ::read(file.Get(), fileBuffer_.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            errorMsg_ = "Read error on:  '" + path + "' !";
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // A file that shrank between fstat and read leaves got below size and is refused.
    if (got < size) {
        errorMsg_ = "Want to read " + std::to_string(size) + " bytes from '" + path + "', got only " +
                    std::to_string(got) + " !";
        return false;
    }
    return true;
}

// ---- buffer access, all checked ----

std::uint8_t clsJPEGasm::Byte(std::size_t p) const {
    // Positions run from 1 to the buffer size; 0 or anything past the end throws, which ends the
    // walk in ParseFile.
    if (p < 1 || p > fileBuffer_.size()) {
        throw WalkError("Read beyond the end of the file at position " + std::to_string(p));
    }
    return fileBuffer_[p - 1];
}

std::uint16_t clsJPEGasm::ReadWordBE(std::size_t p) const {
    // Big-endian: bytes 0x01 0x02 at p and p + 1 give 258; both bytes are checked, so a word
    // cannot start at the last byte.
    return static_cast<std::uint16_t>(Byte(p) * 256 + Byte(p + 1));
}

std::string clsJPEGasm::MarkerHex(std::size_t p) const {
    return HexByte(Byte(p)) + HexByte(Byte(p + 1));
}

std::string clsJPEGasm::Grouped(std::size_t value) const {
    std::string digits = std::to_string(value);
    // Inserting from the right keeps the positions still to come valid: 1234567 with "." becomes
    // "1234.567" and then "1.234.567".
    for (std::size_t pos = digits.size(); pos > 3; pos -= 3)
        digits.insert(pos - 3, thousandsSeparator_);
    return digits;
}

std::string clsJPEGasm::SegmentInfoText(std::size_t start, std::size_t length) const {
    return " starts at: 0x" + Hex(start) + " / " + Grouped(start) + "  Seg.length: 0x" + Hex(length) + " / " +
           Grouped(length) + " bytes";
}

void clsJPEGasm::AddReportLine(std::string_view text) {
    fullReport_.append(text);
    fullReport_.append(kEnd);
}

// ---- the walk ----

bool clsJPEGasm::ParseFile() {
    // These lines are written before any check, so the report holds the file's name and size even
    // when parsing fails.
    AddReportLine("Filename: " + sourceFilename_);
    AddReportLine("Filesize: " + Grouped(fileBuffer_.size()) + " bytes" + kEnd);
    try {
        const std::size_t size = fileBuffer_.size();
        // The file must begin with FF D8 and its last two bytes must be FF D9, so bytes trailing
        // the end marker fail this check.
        if (size < 4 || MarkerHex(1) != "FFD8" || MarkerHex(size - 1) != "FFD9") {
            errorMsg_ = "JPEG start (SOI-FFD8) or end markers (EOI-FFD9) not valid !";
            return false;
        }
        AddReportLine(std::string("Start-Of-Image and End-Of-Image markers are ok") + kEnd);
        // WalkSegments may leave parsedWithoutProblems_ false without throwing; ParseFile still
        // returns true then, and only WriteOutJPEGfile refuses.
        WalkSegments();
    } catch (const WalkError& error) {
        errorMsg_ = std::string("[") + error.what() + "] in procedure 'ParseFile()' at class 'clsJPEGasm'";
        return false;
    }
    return true;
}

void clsJPEGasm::WalkSegments() {
    const std::size_t size = fileBuffer_.size();
    // p points at the 0xFF of the first marker after the start marker, which fills positions 1 and
    // 2.
    std::size_t p = 3;
    // The loop stops within the last four bytes, where no marker with its length field fits; the
    // end marker is checked after it.
    while (p < size - 4) {
        // A run of extra 0xFF fill bytes is skipped so that p rests on the last 0xFF, the one
        // right before the marker code.
        if (ReadWordBE(p) == 0xFFFF) {
            while (Byte(p + 1) == 0xFF)
                ++p;  // fill bytes before a marker
        }
        const std::uint16_t marker = ReadWordBE(p);
        // The length field follows the marker and counts itself and the segment's data, not the
        // two marker bytes.
        std::size_t length = ReadWordBE(p + 2);
        // The length counts its own two bytes; anything less would never move the walk on.
        if (length < 2) {
            throw WalkError("Segment " + MarkerHex(p) + " at 0x" + Hex(p) + " has the length " +
                            std::to_string(length) + ", less than 2");
        }
        // The segment fills bytes p to p + length + 1, so that last byte must lie within the file.
        if (p + length + 1 > size) {
            throw WalkError("Segment " + MarkerHex(p) + " at 0x" + Hex(p) + " runs past the end of the file");
        }
        // For a scan the header's length is widened over the entropy-coded data up to the next
        // real marker: a header of 12 at p = 1000 with the next marker at 5000 gives 3998, a
        // stored length of 4000 and the next p 5000.
        if (marker == 0xFFDA) length = ScanDataEnd(p, length) - (p + 2);
        AddReportLine(SegmentEntry(marker, p, length));
        // The stored length adds the two marker bytes so WriteSegments copies whole segments: a
        // length of 67 at p = 3 is stored as 69 bytes and the walk moves on to 72.
        segments_.push_back({marker, p, length + 2});
        p += length + 2;
    }
    // Only a walk that lands exactly on the end marker counts as parsed.
    if (MarkerHex(p) == "FFD9") {
        parsedWithoutProblems_ = true;
        AddReportLine(std::string("--> File successfully parsed.") + kEnd);
    } else {
        parsedWithoutProblems_ = false;
        AddReportLine(
            std::string("--> File not successfully parsed! We reached the end, but parts are missing.") +
            kEnd);
    }
}

// The entropy-coded data after a scan header runs to the next marker other than a stuffed zero or a restart
// marker; the end-of-image marker at the end of the file always ends it.
std::size_t clsJPEGasm::ScanDataEnd(std::size_t p, std::size_t length) const {
    std::size_t q = p + length + 2;
    while (true) {
        if (Byte(q) != 0xFF) {
            ++q;
        } else if (IsRestartOrStuffing(Byte(q + 1))) {
            // A stuffed FF 00 or a restart FF D0 to FF D7 is passed over as a pair, so FF 00 at q
            // moves q to q + 2.
            q += 2;
        } else {
            // q is the 0xFF that starts the next marker, which becomes the next segment's p.
            return q;
        }
    }
}

std::string clsJPEGasm::SegmentEntry(std::uint16_t marker, std::size_t p, std::size_t length) {
    const std::string info = SegmentInfoText(p, length);
    std::string entry = MarkerHex(p);
    // Besides the report line the branches fill the file's fields: APP0, comment and frame
    // segments are read for their contents, APP1 sets hasExif_ and APP13 sets hasPhotoShop_.
    if (marker == 0xFFE0) {
        entry += ApplicationEntry(p, length);
    } else if (marker == 0xFFE1) {
        entry += " - Exif header" + info + kEnd;
        hasExif_ = true;
    } else if (IsOtherApplicationMarker(marker)) {
        // The APP number is the marker's low four bits: FFE2 gives APP2, FFEF gives APP15.
        entry += " - APP" + std::to_string(marker & 0x0F) + " segment" + info + kEnd;
    } else if (marker == 0xFFED) {
        entry += " - Adobe PhotoShop (TM) picture informations" + info + kEnd;
        hasPhotoShop_ = true;
    } else if (marker == 0xFFEE) {
        entry += " - #Unknown app segment - seen in JPEGs written by Adobe PhotoShop (TM)" + info + kEnd;
    } else if (marker == 0xFFFE) {
        entry += CommentEntry(p, length);
    } else if (marker == 0xFFDD) {
        entry += " - Restart interval marker" + info + " (always 4 bytes)" + kEnd;
    } else if (IsFrameMarker(marker)) {
        entry += FrameEntry(p, length);
    } else if (marker == 0xFFDA) {
        entry += " - Start of scan" + info + kEnd;
    } else if (marker == 0xFFDB) {
        entry += " - Quantization table" + info + kEnd;
    } else if (marker == 0xFFC4) {
        entry += " - Huffman table" + info + kEnd;
    } else if (IsUsuallyUnsupported(marker)) {
        entry += " - #Usually unsupported marker#" + info + kEnd;
    } else {
        entry += " - #Unknown segment type#" + info + kEnd;
    }
    return entry;
}

namespace {
// The fields of a segment must lie inside it: bytes p to p + length + 1.
void RequireFields(std::size_t p, std::size_t length, std::size_t lastOffset, std::string_view what) {
    // lastOffset is the farthest byte the caller reads, counted from p; APP0 reads up to p + 17,
    // so its length must be at least 16.
    if (lastOffset > length + 1) {
        throw WalkError(std::string(what) + " segment at 0x" + Hex(p) + " is too short for its fields");
    }
}
}  // namespace

std::string clsJPEGasm::ApplicationEntry(std::size_t p, std::size_t length) {
    RequireFields(p, length, 17, "Application");
    std::string version = std::to_string(Byte(p + 10));
    // The minor version is shown with two digits: bytes 1 and 2 give "1.02".
    if (version.size() < 2) version.insert(0, "0");
    jpegVersion_ = std::to_string(Byte(p + 9)) + "." + version;

    // The unit byte at p + 11 decides how the two words at p + 12 and p + 14 are read: as a ratio,
    // dots per inch or dots per centimetre.
    const std::uint8_t unit = Byte(p + 11);
    const std::string x = std::to_string(ReadWordBE(p + 12));
    const std::string y = std::to_string(ReadWordBE(p + 14));
    switch (unit) {
        case 0:
            resolution_ = "Aspect ratio width/height = " + x + " : " + y;
            break;
        case 1:
            resolution_ = x + " x " + y + " Dots/inch (DPI)";
            break;
        case 2:
            resolution_ = x + " x " + y + " Dots/cm";
            break;
        default:
            resolution_ = "Error resolving resolution. Opcode is " + std::to_string(unit) +
                          "Valide opcodes are 0, 1, 2";
            break;
    }

    std::string entry = " - Application marker (APP0)" + SegmentInfoText(p, length) + kEnd +
                        "    JPEG version: " + jpegVersion_ + kEnd + "    Resolution: " + resolution_ + kEnd;
    // A nonzero word at p + 16 means a preview; its width and height are then the single bytes at
    // p + 16 and p + 17.
    if (ReadWordBE(p + 16) != 0) {
        hasPreview_ = true;
        xsizePreview_ = Byte(p + 16);
        ysizePreview_ = Byte(p + 17);
        entry += "    Preview width: " + std::to_string(xsizePreview_) + " pixels" + kEnd +
                 "    Preview height: " + std::to_string(ysizePreview_) + " pixels" + kEnd;
    }
    return entry;
}

std::string clsJPEGasm::FrameEntry(std::size_t p, std::size_t length) {
    // The fields read are the height at p + 5, the width at p + 7 and the component count at p +
    // 9; three components give 24 bits and "RGB 24 Bit".
    RequireFields(p, length, 9, "Frame");
    ysizePicture_ = ReadWordBE(p + 5);
    xsizePicture_ = ReadWordBE(p + 7);
    colorDepthInBit_ = Byte(p + 9) * 8;
    colorDepthAsText_ = DepthText(colorDepthInBit_);
    return " - Start of frame" + SegmentInfoText(p, length) + kEnd + "  Length: " + Grouped(length) +
           " Bytes" + kEnd + "  Pic width: " + std::to_string(xsizePicture_) + " pixels" + kEnd +
           "  Pic height: " + std::to_string(ysizePicture_) + " pixels" + kEnd +
           "  Color depth: " + colorDepthAsText_ + kEnd;
}

std::string clsJPEGasm::CommentEntry(std::size_t p, std::size_t length) {
    // The text runs to its zero byte, but never past the segment's own end.
    std::string text;
    for (std::size_t q = p + 4; q <= p + length + 1; ++q) {
        const std::uint8_t b = Byte(q);
        if (b == 0) break;
        text += static_cast<char>(b);
    }
    // The report shows the text as UTF-8 while the list keeps the file's single bytes, so writing
    // them back gives the same bytes.
    const std::string shown = Win1252ToUtf8(text);
    // An empty comment segment is not listed, and as old comment segments are dropped on writing,
    // it does not reach the copy.
    AddCommentToList(std::move(text));
    return " - Comment header" + SegmentInfoText(p, length) + kEnd + "    Comment: '" + shown + "'" + kEnd;
}

// ---- comments ----

std::int32_t clsJPEGasm::AddCommentToList(std::string ansi) {
    // Returns 0 for a refused text, otherwise the new count, which is also the 1-based index of
    // the comment just added.
    if (ansi.empty() || ansi.size() >= kCommentLimit) return 0;
    comments_.push_back(std::move(ansi));
    return HowManyComments();
}

std::int32_t clsJPEGasm::AddComment(std::string_view sNewComment) {
    // Characters outside Windows-1252 become "?", one byte each, so the size limits count
    // characters.
    return AddCommentToList(Utf8ToWin1252(sNewComment));
}

void clsJPEGasm::RemoveAllComments() {
    comments_.clear();
}

std::string clsJPEGasm::Comment(std::int32_t lIndex) const {
    // Indexes are 1-based; an index out of range gives an empty text.
    if (lIndex < 1 || lIndex > HowManyComments()) return {};
    return Win1252ToUtf8(comments_[static_cast<std::size_t>(lIndex - 1)]);
}

void clsJPEGasm::SetComment(std::int32_t lIndex, std::string_view text) {
    if (lIndex < 1 || lIndex > HowManyComments()) return;
    const auto index = static_cast<std::size_t>(lIndex - 1);
    // An empty text removes the comment, so the index of every later comment drops by one.
    if (text.empty()) {
        comments_.erase(comments_.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
        comments_[index] = Utf8ToWin1252(text);
    }
}

// ---- writing ----

bool clsJPEGasm::WriteOutJPEGfile(const std::string& sPathFilename) {
    // Recorded before the checks, so the name is kept even for a refused write.
    destinationFilename_ = sPathFilename;
    // Only a walk that reached the end marker leaves a complete segments_ list to copy.
    if (!parsedWithoutProblems_) {
        errorMsg_ = "We have not parsed an input file successfully!";
        return false;
    }
    if (sPathFilename.empty()) {
        errorMsg_ = "We need a valid filename to write to!";
        return false;
    }
    // A comment's bytes plus its zero byte and two length bytes must fit the 16-bit length: 65532
    // + 3 = 65535.
    for (std::size_t i = 0; i < comments_.size(); ++i) {
        if (comments_[i].size() > kLongestWritableComment) {
            errorMsg_ = "Comment " + std::to_string(i + 1) + " has " + std::to_string(comments_[i].size()) +
                        " characters, more than a JPEG comment can hold (" +
                        std::to_string(kLongestWritableComment) + ")!";
            return false;
        }
    }
    return WriteNewFile();
}

bool clsJPEGasm::DropsSegment(std::uint16_t marker) const {
    if (marker == 0xFFFE) return true;  // the old comments; the current list replaces them
    if (marker == 0xFFE1) return removeExifHeader_;
    if (marker == 0xFFED || marker == 0xFFEE) return removePhotoShopHeader_;
    // removeAllAppHeaders_ covers APP0, APP2 to APP12 and APP15; APP1, APP13 and APP14 follow only
    // their own flags.
    if (marker == 0xFFE0 || IsOtherApplicationMarker(marker)) return removeAllAppHeaders_;
    return false;
}

bool clsJPEGasm::WriteNewFile() {
    // The copy is written beside the destination and renamed over it only when complete, so a failed
    // write never leaves a truncated picture behind, even when the destination is the source itself.
    const std::string workFilename = destinationFilename_ + ".~jpegasm";
    // O_TRUNC empties a work file left from an earlier failed run; 0666 leaves the final mode to
    // the process's umask.
    FileHandle file(::open(workFilename.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file.Valid()) {
        errorMsg_ = "Error opening new file '" + destinationFilename_ +
                    "' to WRITE in procedure 'WriteNewFile()' at class 'clsJPEGasm'";
        return false;
    }
    bool written = WriteSegments(file.Get());
    // close can report a write error held back until then, so a failed close counts as a failed
    // write.
    if (written && !file.Close()) {
        errorMsg_ =
            std::string("[") + std::strerror(errno) + "] in procedure 'WriteNewFile()' at class 'clsJPEGasm'";
        written = false;
    }
    if (written && ::rename(workFilename.c_str(), destinationFilename_.c_str()) != 0) {
        errorMsg_ =
            std::string("[") + std::strerror(errno) + "] in procedure 'WriteNewFile()' at class 'clsJPEGasm'";
        written = false;
    }
    // Close after a successful close does nothing; the unfinished work file is removed in every
    // failure after opening.
    if (!written) {
        file.Close();
        ::unlink(workFilename.c_str());
    }
    return written;
}

bool clsJPEGasm::WriteSegments(int handle) {
    // The copy is the start marker, then the comment list, then the kept segments in file order,
    // then the end marker from the last two bytes, so new comments come before every kept segment.
    if (!WriteBlockOfData(fileBuffer_, 1, 2, handle)) return false;
    for (const std::string& comment : comments_) {
        if (comment.empty()) continue;
        // The length counts the two length bytes and the closing zero: a 10-byte comment gives 13,
        // written as 0x00 0x0D.
        const std::size_t length = comment.size() + 3;
        std::vector<std::uint8_t> block = {0xFF, 0xFE, static_cast<std::uint8_t>(length / 256),
                                           static_cast<std::uint8_t>(length % 256)};
        block.insert(block.end(), comment.begin(), comment.end());
        block.push_back(0);
        if (!WriteBlockOfData(block, 1, block.size(), handle)) return false;
    }
    for (const JpegSegment& segment : segments_) {
        if (DropsSegment(segment.marker)) continue;
        if (!WriteBlockOfData(fileBuffer_, segment.start, segment.length, handle)) return false;
    }
    return WriteBlockOfData(fileBuffer_, fileBuffer_.size() - 1, 2, handle);
}

bool clsJPEGasm::WriteBlockOfData(const std::vector<std::uint8_t>& buffer, std::size_t start,
                                  std::size_t count, int handle) {
    // start is 1-based like Byte: a block of count bytes ends at start + count - 1, which must not
    // pass the buffer's end.
    if (start < 1 || count < 1 || start + count - 1 > buffer.size()) {
        errorMsg_ = "Wrong parameters in 'WriteBlockOfData()'! (Start= " + std::to_string(start) +
                    ", Lenght= " + std::to_string(count) + ")";
        return false;
    }
    if (handle < 0) {
        errorMsg_ = "No valid file handle in 'WriteBlockOfData()'!";
        return false;
    }
    std::size_t written = 0;
    while (written < count) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped; EINTR
        // retries, and 0 counts as a failure so the loop cannot spin.
        const ssize_t n = ::write(handle, buffer.data() + start - 1 + written, count - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            errorMsg_ = "API error on writing to new JPEG file - error #" + std::to_string(errno);
            return false;
        }
        if (n == 0) {
            errorMsg_ = "Error on writing to new JPEG file - Diff on written bytes " + std::to_string(count) +
                        "/" + std::to_string(written);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace vermalto
