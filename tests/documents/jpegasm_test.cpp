// The JPEG segment walk, its report and the comment list, on files made by the libjpeg tools.

#include "documents/jpegasm.h"
#include "jpegsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace vermalto {
namespace {

using testing::ExpectReportMatchesBytes;
using testing::InsertAfterApp0;
using testing::MakeJpeg;
using testing::ReadBytes;
using testing::ReportedMarkers;
using testing::ReportedSegments;
using testing::Segment;
using testing::TempDir;
using testing::WriteBytes;

// Counts exact matches of one marker string in the reported list.
std::size_t CountOf(const std::vector<std::string>& markers, const std::string& marker) {
    return static_cast<std::size_t>(std::count(markers.begin(), markers.end(), marker));
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A file of exactly the given size: the start marker, one comment segment padding it out, the end marker.
std::string PaddedFile(std::size_t size) {
    // The total is 2 (SOI) + 4 (marker and length) + (size − 8) + 2 (EOI) = size. Callers pass at
    // least 8.
    return "\xFF\xD8" + Segment(0xFFFE, std::string(size - 8, 'x')) + "\xFF\xD9";
}

// A cjpeg run: the test name, cjpeg's extra arguments and the component count the picture must
// have.
struct CjpegCase {
    const char* name;
    std::vector<std::string> args;
    int components;
};

class JpegWalk : public ::testing::TestWithParam<CjpegCase> {};

TEST_P(JpegWalk, ReportAgreesWithRdjpgcomAndTheBytes) {
    const CjpegCase& c = GetParam();
    TempDir dir;
    // cjpeg output without wrjpgcom, so the file has no comments, Exif or PhotoShop segments.
    const std::string path = MakeJpeg(dir, "picture.jpg", c.args);
    clsJPEGasm jpeg;
    ASSERT_TRUE(jpeg.ReadInJPEGfile(path)) << jpeg.ErrorMsg();
    EXPECT_TRUE(jpeg.ParsedWithoutProblems());
    EXPECT_EQ(jpeg.ErrorMsg(), "");

    const testing::RdjpgcomView tool = testing::Rdjpgcom(path);
    EXPECT_EQ(jpeg.XsizePicture(), tool.width);
    EXPECT_EQ(jpeg.YsizePicture(), tool.height);
    EXPECT_EQ(tool.components, c.components);
    // Eight bits per component: 24 for RGB, 8 for grayscale.
    EXPECT_EQ(jpeg.ColorDepthInBit(), 8 * tool.components);
    EXPECT_EQ(jpeg.ColorDepthAsText(), c.components == 1 ? "Grayscale 8 Bit" : "RGB 24 Bit");
    // cjpeg writes a JFIF 1.01 segment with density unit 0 and equal densities, reported as a 1 :
    // 1 aspect ratio.
    EXPECT_EQ(jpeg.JPEGVersion(), "1.01");
    EXPECT_EQ(jpeg.Resolution(), "Aspect ratio width/height = 1 : 1");
    EXPECT_FALSE(jpeg.HasPreview());
    EXPECT_FALSE(jpeg.HasEXIFHeader());
    EXPECT_FALSE(jpeg.HasPhotoShopComments());
    EXPECT_EQ(jpeg.HowManyComments(), 0);

    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(jpeg.FileSizeSourceJPEG(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(jpeg.SourceFilename(), path);
    const std::string& report = jpeg.FullReport();
    // Only one separator is inserted, which covers sizes below 1,000,000 bytes, as these small
    // test pictures are.
    std::string grouped = std::to_string(bytes.size());
    if (grouped.size() > 3) grouped.insert(grouped.size() - 3, ",");
    EXPECT_TRUE(report.starts_with("Filename: " + path + "\r\nFilesize: " + grouped +
                                   " bytes\r\n\r\nStart-Of-Image and End-Of-Image markers are ok\r\n\r\n"))
        << report;
    EXPECT_TRUE(report.ends_with("--> File successfully parsed.\r\n\r\n"));
    ExpectReportMatchesBytes(report, bytes);

    const std::vector<std::string> markers = ReportedMarkers(report);
    EXPECT_EQ(markers.front(), "FFE0");
    EXPECT_GE(CountOf(markers, "FFDB"), 1u);
    EXPECT_GE(CountOf(markers, "FFC4"), 1u);
    EXPECT_GE(CountOf(markers, "FFDA"), 1u);
    // Exactly one frame: FFC0 for baseline and optimized files, FFC2 for progressive ones.
    EXPECT_EQ(CountOf(markers, "FFC0") + CountOf(markers, "FFC2"), 1u);
}

INSTANTIATE_TEST_SUITE_P(CjpegFiles, JpegWalk,
                         ::testing::Values(CjpegCase{"Baseline", {}, 3}, CjpegCase{"Grey", {"-grayscale"}, 1},
                                           CjpegCase{"Progressive", {"-progressive"}, 3},
                                           CjpegCase{"Restarts", {"-restart", "1B"}, 3},
                                           CjpegCase{"Optimized", {"-optimize", "-quality", "30"}, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegReport, EntriesOfTheCommonSegments) {
    TempDir dir;
    // "-restart 1B" puts a restart interval of one block into the file, so an FFDD segment
    // appears.
    const std::string path = MakeJpeg(dir, "p.jpg", {"-restart", "1B"});
    clsJPEGasm jpeg;
    ASSERT_TRUE(jpeg.ReadInJPEGfile(path));
    const std::string& report = jpeg.FullReport();
    // Start positions count one past the FF byte. APP0's FF sits at offset 2, right after SOI, so
    // it is reported at 3. Its length field, 16, includes its own two bytes.
    EXPECT_TRUE(
        Contains(report,
                 "\r\nFFE0 - Application marker (APP0) starts at: 0x3 / 3  Seg.length: 0x10 / 16 bytes\r\n"
                 "    JPEG version: 1.01\r\n    Resolution: Aspect ratio width/height = 1 : 1\r\n\r\n"));
    for (const testing::ReportedSegment& s : ReportedSegments(report)) {
        // Renders the start position as uppercase hex without leading zeros, e.g. 21 gives "15".
        // The do-while makes 0 give "0".
        const std::string info = " starts at: 0x" + [](std::size_t v) {
            std::string hex;
            do {
                hex.insert(hex.begin(), "0123456789ABCDEF"[v % 16]);
                v /= 16;
            } while (v);
            return hex;
        }(s.start);
        if (s.marker == "FFC0") {
            EXPECT_TRUE(Contains(report, "FFC0 - Start of frame" + info));
            // A frame length of 17 is 8 fixed bytes plus 3 bytes for each of 3 components. The
            // picture is the 48 × 32 one MakeJpeg makes.
            EXPECT_TRUE(Contains(report,
                                 " bytes\r\n  Length: 17 Bytes\r\n  Pic width: 48 pixels\r\n"
                                 "  Pic height: 32 pixels\r\n  Color depth: RGB 24 Bit\r\n\r\n"));
        }
        if (s.marker == "FFDD") {
            EXPECT_TRUE(Contains(report, "FFDD - Restart interval marker" + info));
        }
        if (s.marker == "FFDB") {
            EXPECT_TRUE(Contains(report, "FFDB - Quantization table" + info));
        }
        if (s.marker == "FFC4") {
            EXPECT_TRUE(Contains(report, "FFC4 - Huffman table" + info));
        }
        if (s.marker == "FFDA") {
            EXPECT_TRUE(Contains(report, "FFDA - Start of scan" + info));
        }
    }
    // The restart interval segment's length is printed with this fixed-length note.
    EXPECT_TRUE(Contains(report, "  Seg.length: 0x4 / 4 bytes (always 4 bytes)\r\n\r\n"));
    // The scan ran over its restart markers: the file holds some inside the one scan segment.
    const std::string bytes = ReadBytes(path);
    EXPECT_NE(bytes.find("\xFF\xD0"), std::string::npos);
    // The FF D0 markers inside the scan data don't show up as segments; the walk reports a single
    // start of scan.
    EXPECT_EQ(CountOf(ReportedMarkers(report), "FFDA"), 1u);
}

TEST(JpegReport, ThousandsAreGroupedWithTheGivenSeparator) {
    TempDir dir;
    const std::string path = dir.File("big.jpg");
    // The segments take 65530 and 4466 bytes; with SOI and EOI that makes 70000. The first length
    // field reads 65526 + 2 = 65528, or 0xFFF8.
    WriteBytes(path, "\xFF\xD8" + Segment(0xFFFE, std::string(65526, 'x')) +
                         Segment(0xFFFE, std::string(4462, 'y')) + "\xFF\xD9");
    clsJPEGasm comma;
    ASSERT_TRUE(comma.ReadInJPEGfile(path));
    EXPECT_TRUE(Contains(comma.FullReport(), "Filesize: 70,000 bytes\r\n"));
    // The constructor's string is the thousands separator; the default object above uses a comma.
    clsJPEGasm blank(" ");
    ASSERT_TRUE(blank.ReadInJPEGfile(path));
    EXPECT_TRUE(Contains(blank.FullReport(), "Filesize: 70 000 bytes\r\n"));
    // The separator is used for segment lengths too, not only the file size.
    EXPECT_TRUE(Contains(blank.FullReport(), "Seg.length: 0xFFF8 / 65 528 bytes"));
}

TEST(JpegReport, JfifVersionDensityAndThumbnail) {
    TempDir dir;
    const std::string base = ReadBytes(MakeJpeg(dir, "p.jpg"));
    struct Case {
        char unit;
        const char* resolution;
    };
    constexpr Case kCases[] = {{0, "Aspect ratio width/height = 72 : 72"},
                               {1, "72 x 72 Dots/inch (DPI)"},
                               {2, "72 x 72 Dots/cm"},
                               {7, "Error resolving resolution. Opcode is 7Valide opcodes are 0, 1, 2"}};
    for (const Case& c : kCases) {
        std::string bytes = base;
        // In cjpeg's APP0, offsets 11–17 hold the version, the density unit and both 16-bit
        // densities. This sets version 1.02, the unit from the case and 72 (0x0048) for each
        // density.
        bytes.replace(11, 7, std::string{'\x01', '\x02', c.unit, '\x00', '\x48', '\x00', '\x48'});
        const std::string path = dir.File("density.jpg");
        WriteBytes(path, bytes);
        clsJPEGasm jpeg;
        ASSERT_TRUE(jpeg.ReadInJPEGfile(path));
        EXPECT_EQ(jpeg.JPEGVersion(), "1.02");
        EXPECT_EQ(jpeg.Resolution(), c.resolution);
        EXPECT_TRUE(Contains(jpeg.FullReport(), std::string("    Resolution: ") + c.resolution + "\r\n\r\n"));
    }

    // A JFIF segment carrying a 2 x 1 thumbnail.
    std::string withThumbnail =
        base.substr(0, 2) +
        Segment(0xFFE0,
                std::string("JFIF\0\x01\x01\x01\x00\x60\x00\x60\x02\x01", 14) + std::string(6, '\x7F')) +
        base.substr(20);
    const std::string path = dir.File("thumb.jpg");
    WriteBytes(path, withThumbnail);
    clsJPEGasm jpeg;
    ASSERT_TRUE(jpeg.ReadInJPEGfile(path)) << jpeg.ErrorMsg();
    EXPECT_TRUE(jpeg.HasPreview());
    EXPECT_EQ(jpeg.XsizePreview(), 2);
    EXPECT_EQ(jpeg.YsizePreview(), 1);
    EXPECT_EQ(jpeg.Resolution(), "96 x 96 Dots/inch (DPI)");
    EXPECT_TRUE(Contains(jpeg.FullReport(),
                         "Dots/inch (DPI)\r\n    Preview width: 2 pixels\r\n"
                         "    Preview height: 1 pixels\r\n\r\n"));
    // The thumbnail lives only in APP0, so the main picture decodes as before.
    EXPECT_EQ(testing::Decoded(path), testing::Decoded(dir.File("p.jpg")));
}

TEST(JpegReport, ComponentCountGivesTheDepth) {
    TempDir dir;
    const std::string base = ReadBytes(MakeJpeg(dir, "p.jpg"));
    // Offset of the first FFC0. After it come the length (+2), precision (+4), height (+5), width
    // (+7) and component count (+9).
    const std::size_t frame = base.find("\xFF\xC0");
    struct Case {
        char components;
        int depth;
        const char* text;
    };
    constexpr Case kCases[] = {{1, 8, "Grayscale 8 Bit"},
                               {2, 16, "Unknown format with 16 Bit"},
                               {3, 24, "RGB 24 Bit"},
                               {4, 32, "CMYK 32 Bit"}};
    for (const Case& c : kCases) {
        std::string bytes = base;
        // Only the count byte changes. The depth is 8 bits per component, and the text is picked
        // by count, with 2 falling to "Unknown format".
        bytes[frame + 9] = c.components;
        const std::string path = dir.File("frame.jpg");
        WriteBytes(path, bytes);
        clsJPEGasm jpeg;
        ASSERT_TRUE(jpeg.ReadInJPEGfile(path));
        EXPECT_EQ(jpeg.ColorDepthInBit(), c.depth);
        EXPECT_EQ(jpeg.ColorDepthAsText(), c.text);
        EXPECT_TRUE(Contains(jpeg.FullReport(), std::string("  Color depth: ") + c.text + "\r\n"));
    }
}

TEST(JpegReport, ApplicationAndOtherSegments) {
    TempDir dir;
    const std::string base = ReadBytes(MakeJpeg(dir, "p.jpg"));
    const std::string extra = Segment(0xFFE1, std::string("Exif\0\0MM", 8)) + Segment(0xFFE2, "ICC") +
                              Segment(0xFFEC, "Ducky") + Segment(0xFFED, "Photoshop 3.0") +
                              Segment(0xFFEE, "Adobe") + Segment(0xFFEF, "x") + Segment(0xFFF0, "y") +
                              Segment(0xFFC8, "z") + Segment(0xFF02, "w");
    const std::string path = dir.File("apps.jpg");
    // Everything is inserted after APP0. The Exif segment, 2 + 8 bytes long, therefore starts
    // right after cjpeg's APP0, at 21 (0x15).
    WriteBytes(path, InsertAfterApp0(base, extra));
    clsJPEGasm jpeg;
    ASSERT_TRUE(jpeg.ReadInJPEGfile(path)) << jpeg.ErrorMsg();
    EXPECT_TRUE(jpeg.HasEXIFHeader());
    EXPECT_TRUE(jpeg.HasPhotoShopComments());
    const std::string& report = jpeg.FullReport();
    EXPECT_TRUE(
        Contains(report, "\r\nFFE1 - Exif header starts at: 0x15 / 21  Seg.length: 0xA / 10 bytes\r\n\r\n"));
    // Each marker gets its own name in the report. Markers outside the known ranges get the
    // generic texts.
    for (const char* entry :
         {"FFE2 - APP2 segment starts", "FFEC - APP12 segment starts",
          "FFED - Adobe PhotoShop (TM) picture informations starts",
          "FFEE - #Unknown app segment - seen in JPEGs written by Adobe PhotoShop (TM) starts",
          "FFEF - APP15 segment starts", "FFF0 - #Usually unsupported marker# starts",
          "FFC8 - #Usually unsupported marker# starts", "FF02 - #Unknown segment type# starts"}) {
        EXPECT_TRUE(Contains(report, entry)) << entry;
    }
    ExpectReportMatchesBytes(report, ReadBytes(path));
}

TEST(JpegReport, FillBytesBeforeAMarkerAreSkipped) {
    TempDir dir;
    const std::string base = ReadBytes(MakeJpeg(dir, "p.jpg"));
    const std::string path = dir.File("fill.jpg");
    // Two FF fill bytes go between SOI and APP0. APP0 is still found, now at 5 instead of 3.
    WriteBytes(path, base.substr(0, 2) + "\xFF\xFF" + base.substr(2));
    clsJPEGasm jpeg;
    ASSERT_TRUE(jpeg.ReadInJPEGfile(path)) << jpeg.ErrorMsg();
    EXPECT_TRUE(jpeg.ParsedWithoutProblems());
    const auto segments = ReportedSegments(jpeg.FullReport());
    EXPECT_EQ(segments.front().marker, "FFE0");
    EXPECT_EQ(segments.front().start, 5u);
}

TEST(JpegComments, ReadFromWrjpgcomFiles) {
    TempDir dir;
    const std::string path = MakeJpeg(dir, "c.jpg", {}, {"Hello", "Zweiter Kommentar"});
    clsJPEGasm jpeg;
    ASSERT_TRUE(jpeg.ReadInJPEGfile(path)) << jpeg.ErrorMsg();
    // wrjpgcom writes no closing zero byte: each text ends where its segment ends.
    ASSERT_EQ(jpeg.HowManyComments(), 2);
    EXPECT_EQ(jpeg.Comment(1), "Hello");
    EXPECT_EQ(jpeg.Comment(2), "Zweiter Kommentar");
    EXPECT_EQ(testing::Rdjpgcom(path).comments, (std::vector<std::string>{"Hello", "Zweiter Kommentar"}));
    // Each comment's text line follows its own segment line, and the next comment segment follows
    // after a blank line.
    EXPECT_TRUE(
        Contains(jpeg.FullReport(), " bytes\r\n    Comment: 'Hello'\r\n\r\nFFFE - Comment header starts"));
    EXPECT_TRUE(Contains(jpeg.FullReport(), "    Comment: 'Zweiter Kommentar'\r\n\r\n"));
    ExpectReportMatchesBytes(jpeg.FullReport(), ReadBytes(path));

    // A zero byte inside the segment ends the text there.
    const std::string zero = dir.File("zero.jpg");
    WriteBytes(
        zero, InsertAfterApp0(ReadBytes(dir.File("c.jpg")), Segment(0xFFFE, std::string("Hallo\0rest", 10))));
    ASSERT_TRUE(jpeg.ReadInJPEGfile(zero));
    EXPECT_EQ(jpeg.Comment(1), "Hallo");
}

TEST(JpegComments, ListOperations) {
    clsJPEGasm jpeg;
    // An empty text is refused: 0 is returned and nothing is added.
    EXPECT_EQ(jpeg.AddComment(""), 0);
    EXPECT_EQ(jpeg.HowManyComments(), 0);
    EXPECT_EQ(jpeg.AddComment("eins"), 1);
    EXPECT_EQ(jpeg.AddComment("zwei"), 2);
    EXPECT_EQ(jpeg.AddComment("drei \u00E4"), 3);
    // A text of 65534 characters is refused (return 0). 65533 is the longest AddComment accepts.
    EXPECT_EQ(jpeg.AddComment(std::string(65534, 'a')), 0);
    EXPECT_EQ(jpeg.AddComment(std::string(65533, 'a')), 4);
    EXPECT_EQ(jpeg.AddComment(std::string(65533, 'a') + "\u00E4"), 0);  // counted in characters
    // Indices run from 1 to the count. Anything outside gives an empty string.
    EXPECT_EQ(jpeg.Comment(0), "");
    EXPECT_EQ(jpeg.Comment(5), "");
    EXPECT_EQ(jpeg.Comment(3), "drei \u00E4");

    // Setting an empty text removes that entry, and later ones move up. After removing 4 and then
    // 1, "zwei" is comment 1.
    jpeg.SetComment(4, "");
    jpeg.SetComment(1, "");
    EXPECT_EQ(jpeg.HowManyComments(), 2);
    EXPECT_EQ(jpeg.Comment(1), "zwei");
    EXPECT_EQ(jpeg.Comment(2), "drei \u00E4");
    jpeg.SetComment(2, "neu");
    // SetComment ignores indices past the count and index 0, and adds nothing for them.
    jpeg.SetComment(3, "ignored");
    jpeg.SetComment(0, "ignored");
    EXPECT_EQ(jpeg.Comment(2), "neu");
    EXPECT_EQ(jpeg.HowManyComments(), 2);
    jpeg.RemoveAllComments();
    EXPECT_EQ(jpeg.HowManyComments(), 0);
    jpeg.AddComment("only");
    jpeg.SetComment(1, "");
    // Removing the only comment leaves an empty list, so index 1 is out of range afterwards.
    EXPECT_EQ(jpeg.HowManyComments(), 0);
    EXPECT_EQ(jpeg.Comment(1), "");
}

TEST(JpegRead, SizeLimitAndMissingFiles) {
    TempDir dir;
    const std::string small = dir.File("small.jpg");
    WriteBytes(small, PaddedFile(249));
    clsJPEGasm jpeg;
    EXPECT_FALSE(jpeg.ReadInJPEGfile(small));
    // 250 bytes is the smallest size read. The size is still recorded for the refused file.
    EXPECT_EQ(jpeg.ErrorMsg(), "To small to be a valid JPEG file:  '" + small + "' !");
    EXPECT_EQ(jpeg.FileSizeSourceJPEG(), 249);

    const std::string enough = dir.File("enough.jpg");
    WriteBytes(enough, PaddedFile(250));
    EXPECT_TRUE(jpeg.ReadInJPEGfile(enough)) << jpeg.ErrorMsg();
    EXPECT_TRUE(jpeg.ParsedWithoutProblems());
    EXPECT_EQ(jpeg.ErrorMsg(), "");

    // A missing file, the folder itself and an empty path all fail the same way, and the report is
    // emptied each time.
    for (const std::string& path : {dir.File("missing.jpg"), dir.File(""), std::string()}) {
        EXPECT_FALSE(jpeg.ReadInJPEGfile(path));
        EXPECT_EQ(jpeg.ErrorMsg(), "Not a valid file:  '" + path + "' !");
        EXPECT_EQ(jpeg.FullReport(), "");
    }

    if (geteuid() != 0) {  // root reads any file
        const std::string locked = dir.File("locked.jpg");
        WriteBytes(locked, PaddedFile(300));
        // Mode 0 takes away every permission, so the file exists but can't be opened.
        chmod(locked.c_str(), 0);
        EXPECT_FALSE(jpeg.ReadInJPEGfile(locked));
        EXPECT_EQ(jpeg.ErrorMsg(),
                  "Error opening file '" + locked +
                      "' to READ from in procedure 'ReadFileIntoBuffer()' at class 'clsJPEGasm'");
    }
}

TEST(JpegRead, StartAndEndMarkersAreRequired) {
    TempDir dir;
    const std::string bytes = ReadBytes(MakeJpeg(dir, "p.jpg"));
    // The first input lacks its last byte, so it no longer ends in FF D9. The second starts with
    // FF D9 instead of FF D8.
    for (const std::string& broken : {bytes.substr(0, bytes.size() - 1), "\xFF\xD9" + bytes.substr(2)}) {
        const std::string path = dir.File("broken.jpg");
        WriteBytes(path, broken);
        clsJPEGasm jpeg;
        EXPECT_FALSE(jpeg.ReadInJPEGfile(path));
        EXPECT_EQ(jpeg.ErrorMsg(), "JPEG start (SOI-FFD8) or end markers (EOI-FFD9) not valid !");
        // Only the file name and size lines are written to the report before the marker check
        // fails.
        EXPECT_TRUE(jpeg.FullReport().starts_with("Filename: " + path + "\r\nFilesize: "));
        EXPECT_TRUE(jpeg.FullReport().ends_with(" bytes\r\n\r\n"));
        EXPECT_FALSE(jpeg.ParsedWithoutProblems());
    }
}

TEST(JpegRead, WalkThatMissesTheEndMarker) {
    TempDir dir;
    const std::string path = dir.File("gap.jpg");
    // The 252-byte file passes the size and marker checks. After the comment, the walk meets two
    // zero bytes instead of a marker.
    WriteBytes(path, "\xFF\xD8" + Segment(0xFFFE, std::string(242, 'x')) + std::string(2, '\0') + "\xFF\xD9");
    clsJPEGasm jpeg;
    // Reading still returns true, but the parse flag and the report's last line show the walk
    // didn't finish.
    EXPECT_TRUE(jpeg.ReadInJPEGfile(path));
    EXPECT_FALSE(jpeg.ParsedWithoutProblems());
    EXPECT_TRUE(jpeg.FullReport().ends_with(
        "--> File not successfully parsed! We reached the end, but parts are missing.\r\n\r\n"));
    // Writing needs a fully parsed input, so this refusal comes before any file is opened.
    EXPECT_FALSE(jpeg.WriteOutJPEGfile(dir.File("out.jpg")));
    EXPECT_EQ(jpeg.ErrorMsg(), "We have not parsed an input file successfully!");
}

// Damaged lengths end the walk with a message; nothing is read outside the file or the segment.
TEST(JpegRead, DamagedSegmentsFailCleanly) {
    TempDir dir;
    const std::string base = ReadBytes(MakeJpeg(dir, "p.jpg"));
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // 300 filler bytes keep each damaged file above the 250-byte minimum and end it with a valid
    // EOI.
    const std::string tail = std::string(300, '\x11') + "\xFF\xD9";
    const Case kCases[] = {
        {"length 0", InsertAfterApp0(base, std::string("\xFF\xE5\x00\x00", 4)),
         "[Segment FFE5 at 0x15 has the length 0, less than 2] in procedure 'ParseFile()' at class "
         "'clsJPEGasm'"},
        {"length 1", InsertAfterApp0(base, std::string("\xFF\xE5\x00\x01", 4)),
         "[Segment FFE5 at 0x15 has the length 1, less than 2] in procedure 'ParseFile()' at class "
         "'clsJPEGasm'"},
        {"past the end", "\xFF\xD8" + std::string("\xFF\xFE\xFF\xF0", 4) + tail,
         "[Segment FFFE at 0x3 runs past the end of the file] in procedure 'ParseFile()' at class "
         "'clsJPEGasm'"},
        {"short JFIF", "\xFF\xD8" + Segment(0xFFE0, "JFIF") + tail,
         "[Application segment at 0x3 is too short for its fields] in procedure 'ParseFile()' at class "
         "'clsJPEGasm'"},
        {"short frame", "\xFF\xD8" + Segment(0xFFC0, std::string("\x08\x00", 2)) + tail,
         "[Frame segment at 0x3 is too short for its fields] in procedure 'ParseFile()' at class "
         "'clsJPEGasm'"},
        {"fill to the end",
         "\xFF\xD8" + Segment(0xFFFE, std::string(250, 'x')) + std::string(6, '\xFF') + "\xD9",
         "[Read beyond the end of the file at position 264] in procedure 'ParseFile()' at class "
         "'clsJPEGasm'"},
    };
    for (const Case& c : kCases) {
        const std::string path = dir.File("damaged.jpg");
        WriteBytes(path, c.bytes);
        clsJPEGasm jpeg;
        // Each case reads into a fresh object.
        EXPECT_FALSE(jpeg.ReadInJPEGfile(path)) << c.name;
        EXPECT_EQ(jpeg.ErrorMsg(), c.message) << c.name;
        EXPECT_FALSE(jpeg.ParsedWithoutProblems()) << c.name;
        EXPECT_TRUE(jpeg.FullReport().starts_with("Filename: ")) << c.name;
    }
}

TEST(JpegRead, ReadingStartsFromEmptyFields) {
    TempDir dir;
    const std::string commented = MakeJpeg(dir, "c.jpg", {}, {"Hello"});
    clsJPEGasm jpeg;
    ASSERT_TRUE(jpeg.ReadInJPEGfile(commented));
    jpeg.SetRemoveExifHeader(true);
    jpeg.SetRemovePhotoShopHeader(true);
    jpeg.SetRemoveAllAppHeaders(true);
    jpeg.AddComment("extra");
    // Reading again resets the three switches and the comment list. The added comment is gone, and
    // the re-read file's own comment isn't counted either.
    ASSERT_TRUE(jpeg.ReadInJPEGfile(dir.File("c.jpg")));
    EXPECT_FALSE(jpeg.RemoveExifHeader());
    EXPECT_FALSE(jpeg.RemovePhotoShopHeader());
    EXPECT_FALSE(jpeg.RemoveAllAppHeaders());
    EXPECT_EQ(jpeg.HowManyComments(), 0);

    // Clear empties the name, report, sizes and version and drops the parse flag, so a later write
    // is refused.
    jpeg.Clear();
    EXPECT_EQ(jpeg.SourceFilename(), "");
    EXPECT_EQ(jpeg.FullReport(), "");
    EXPECT_EQ(jpeg.XsizePicture(), 0);
    EXPECT_EQ(jpeg.JPEGVersion(), "");
    EXPECT_FALSE(jpeg.ParsedWithoutProblems());
    EXPECT_FALSE(jpeg.WriteOutJPEGfile(dir.File("out.jpg")));
}

}  // namespace
}  // namespace vermalto
