/*
 * Builds JPEG files with the libjpeg command-line tools and checks what those tools report about
 * them against the files' bytes. MakeJpeg writes a generated PPM picture into the temp directory
 * and runs cjpeg on it. It then passes the result through wrjpgcom once per comment, and each
 * round writes a new file. Segment and InsertAfterApp0 splice hand-made marker segments into such
 * a file. ReportedSegments parses a segment report into marker, start and length, and
 * ExpectReportMatchesBytes walks those entries along the bytes. Tool failures are recorded with
 * non-fatal gtest checks, so callers still get a value back.
 */
#include "jpegsupport.h"

#include <gtest/gtest.h>

#include <regex>

namespace vermalto::testing {

namespace {
// Gives two upper-case hex digits, matching the report's marker format. The cast to unsigned char
// stops bytes above 0x7F from turning negative, so 0xFF indexes "F" twice instead of going out of
// range.
std::string Hex(char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto b = static_cast<unsigned char>(byte);
    return {kDigits[b >> 4], kDigits[b & 0x0F]};
}
}  // namespace

std::string MakeJpeg(const TempDir& dir, const std::string& name, const std::vector<std::string>& cjpegArgs,
                     const std::vector<std::string>& comments) {
    Ppm picture;
    picture.width = 48;
    picture.height = 32;
    // Each channel follows its own formula, so the picture has detail to encode. The uint8_t cast
    // wraps values modulo 256: x 47 gives red 235, and y 31 gives green 217.
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            picture.rgb.push_back(static_cast<std::uint8_t>(x * 5));
            picture.rgb.push_back(static_cast<std::uint8_t>(y * 7));
            picture.rgb.push_back(static_cast<std::uint8_t>((x * y * 3) ^ (x << 4)));
        }
    }
    const std::string ppm = dir.File(name + ".ppm");
    WriteBytes(ppm, PpmBytes(picture));
    std::string path = dir.File(name);
    std::vector<std::string> args = cjpegArgs;
    // cjpeg takes its options first and the input file last, so the output option and the PPM go
    // after the caller's arguments.
    args.insert(args.end(), {"-outfile", path, ppm});
    const ToolResult made = RunTool("cjpeg", args);
    EXPECT_EQ(made.exitCode, 0) << made.err;
    // wrjpgcom writes the commented JPEG to standard output, so each round saves it as path.c0,
    // path.c1 and so on, and the next comment is added to that file. The returned path is the last
    // file written, or the plain cjpeg output when there are no comments.
    for (std::size_t i = 0; i < comments.size(); ++i) {
        const std::string next = path + ".c" + std::to_string(i);
        const ToolResult commented = RunTool("wrjpgcom", {"-comment", comments[i], path});
        EXPECT_EQ(commented.exitCode, 0) << commented.err;
        WriteBytes(next, commented.out);
        path = next;
    }
    return path;
}

// The length counts its own two bytes but not the marker, so a 3-byte payload gives length 5. Only
// the low 16 bits are written, so payloads must stay at or below 65533 bytes.
std::string Segment(std::uint16_t marker, const std::string& payload) {
    const std::size_t length = payload.size() + 2;
    std::string bytes{static_cast<char>(marker >> 8), static_cast<char>(marker & 0xFF),
                      static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
    return bytes + payload;
}

std::string InsertAfterApp0(const std::string& jpeg, const std::string& segments) {
    // APP0 must follow the two-byte start-of-image marker. Its length field at bytes 4 and 5
    // counts from byte 4, so a length of 16 puts the insertion point at byte 20.
    EXPECT_EQ(jpeg.substr(2, 2), "\xFF\xE0");
    const std::size_t app0End =
        4 + static_cast<unsigned char>(jpeg[4]) * 256 + static_cast<unsigned char>(jpeg[5]);
    return jpeg.substr(0, app0End) + segments + jpeg.substr(app0End);
}

std::vector<ReportedSegment> ReportedSegments(const std::string& report) {
    // Each entry gives the marker in hex, then the start and the length, each in hex and again in
    // comma-grouped decimal. Both forms are captured so that each can be checked against the
    // other.
    static const std::regex entry(
        "(?:^|\n)([0-9A-F]{4}) - [^\r\n]*? starts at: 0x([0-9A-F]+) / ([0-9,]+)  Seg\\.length: 0x([0-9A-F]+) "
        "/ "
        "([0-9,]+) bytes");
    // Drops the thousands separators before parsing, so "1,234" becomes 1234.
    const auto plain = [](std::string grouped) {
        std::erase(grouped, ',');
        return std::stoul(grouped);
    };
    std::vector<ReportedSegment> segments;
    for (auto it = std::sregex_iterator(report.begin(), report.end(), entry); it != std::sregex_iterator();
         ++it) {
        const auto& m = *it;
        // Start and length come from the hex columns. The decimal columns serve only as a
        // cross-check.
        ReportedSegment segment{m[1].str(), std::stoul(m[2].str(), nullptr, 16),
                                std::stoul(m[4].str(), nullptr, 16)};
        EXPECT_EQ(plain(m[3].str()), segment.start);
        EXPECT_EQ(plain(m[5].str()), segment.length);
        segments.push_back(segment);
    }
    return segments;
}

std::vector<std::string> ReportedMarkers(const std::string& report) {
    std::vector<std::string> markers;
    for (const ReportedSegment& segment : ReportedSegments(report))
        markers.push_back(segment.marker);
    return markers;
}

void ExpectReportMatchesBytes(const std::string& report, const std::string& bytes) {
    const std::vector<ReportedSegment> segments = ReportedSegments(report);
    ASSERT_FALSE(segments.empty());
    // start is the 1-based position of the marker's first byte, so bytes[start-1] and bytes[start]
    // are the two marker bytes and the length field follows at start+1. After the two-byte
    // start-of-image marker, the first segment begins at 3.
    std::size_t expectedStart = 3;
    for (const ReportedSegment& segment : segments) {
        EXPECT_EQ(segment.start, expectedStart) << segment.marker;
        ASSERT_LE(segment.start + 1, bytes.size());
        EXPECT_EQ(segment.marker, Hex(bytes[segment.start - 1]) + Hex(bytes[segment.start]))
            << "at " << segment.start;
        if (segment.marker != "FFDA") {  // a scan's length also covers its entropy-coded data
            const std::size_t field = static_cast<unsigned char>(bytes[segment.start + 1]) * 256u +
                                      static_cast<unsigned char>(bytes[segment.start + 2]);
            EXPECT_EQ(segment.length, field) << segment.marker;
        }
        // The next segment begins after this one's two marker bytes plus the bytes its length
        // counts. A segment at 3 with length 16 puts the next one at 21.
        expectedStart = segment.start + segment.length + 2;
    }
    EXPECT_EQ(expectedStart, bytes.size() - 1);  // the end-of-image marker follows the last segment
}

RdjpgcomView Rdjpgcom(const std::string& path) {
    // -raw prints comments unescaped, and -verbose adds the size line that anchors the parse
    // below.
    const ToolResult result = RunTool("rdjpgcom", {"-raw", "-verbose", path});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    static const std::regex size("JPEG image is (\\d+)w \\* (\\d+)h, (\\d+) color components");
    RdjpgcomView view;
    std::smatch m;
    if (std::regex_search(result.out, m, size)) {
        view.width = std::stoi(m[1].str());
        view.height = std::stoi(m[2].str());
        view.components = std::stoi(m[3].str());
        // Everything before the size line is comment text. Each line becomes one entry, so a
        // comment containing a newline yields several entries.
        std::string comments = m.prefix().str();
        std::size_t pos = 0;
        while (pos < comments.size()) {
            const std::size_t end = comments.find('\n', pos);
            view.comments.push_back(comments.substr(pos, end - pos));
            pos = end + 1;
        }
    } else {
        // The failure is recorded without stopping the test, and the zeroed view is returned.
        ADD_FAILURE() << "rdjpgcom: " << result.out;
    }
    return view;
}

std::string Decoded(const std::string& path) {
    // -pnm writes PPM or PGM to standard output, and that output is returned for byte comparison.
    const ToolResult decoded = RunTool("djpeg", {"-pnm", path});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_FALSE(decoded.out.empty());
    return decoded.out;
}

}  // namespace vermalto::testing
