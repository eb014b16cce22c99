#pragma once
// JPEG test files made by the libjpeg tools, and the tools' and the bytes' own view of them.

#include "testtools.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vermalto::testing {

// cjpeg's JPEG of a small test picture, then wrjpgcom's comments added one after the other.
std::string MakeJpeg(const TempDir& dir, const std::string& name,
                     const std::vector<std::string>& cjpegArgs = {},
                     const std::vector<std::string>& comments = {});

// A marker segment: the marker, the 16-bit length (payload plus 2) and the payload.
std::string Segment(std::uint16_t marker, const std::string& payload);
// The bytes with the segments put in right after the JFIF segment that cjpeg writes first.
std::string InsertAfterApp0(const std::string& jpeg, const std::string& segments);

struct ReportedSegment {
    std::string marker;
    std::size_t start = 0;   // from 1
    std::size_t length = 0;  // the length field, as the report gives it
};
std::vector<ReportedSegment> ReportedSegments(const std::string& report);
std::vector<std::string> ReportedMarkers(const std::string& report);
// Every reported segment starts with its marker in the file's bytes, and the segments follow one another
// without a gap from the byte after the start-of-image marker to the end-of-image marker.
void ExpectReportMatchesBytes(const std::string& report, const std::string& bytes);

struct RdjpgcomView {
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<std::string> comments;  // raw bytes
};
RdjpgcomView Rdjpgcom(const std::string& path);
// djpeg's decoded pixels as PPM/PGM bytes.
std::string Decoded(const std::string& path);

}  // namespace vermalto::testing
