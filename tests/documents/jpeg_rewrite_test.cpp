// Writing a JPEG copy with new comments and dropped segments; the libjpeg tools read the result.

#include "documents/jpegasm.h"
#include "jpegsupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vermalto {
namespace {

using testing::Decoded;
using testing::InsertAfterApp0;
using testing::MakeJpeg;
using testing::Rdjpgcom;
using testing::ReadBytes;
using testing::ReportedMarkers;
using testing::Segment;
using testing::TempDir;
using testing::WriteBytes;

using Markers = std::vector<std::string>;

// The segment markers of a file before its first scan, as the walk reports them.
Markers HeaderMarkers(const std::string& path) {
    // Reads the written file with a new object, so the markers come from the bytes on disk and not
    // from the writer's state.
    clsJPEGasm jpeg;
    EXPECT_TRUE(jpeg.ReadInJPEGfile(path)) << jpeg.ErrorMsg();
    EXPECT_TRUE(jpeg.ParsedWithoutProblems());
    Markers markers = ReportedMarkers(jpeg.FullReport());
    // Cuts the list at the first start of scan. If there were no FFDA, find would return end() and
    // nothing would be erased.
    markers.erase(std::find(markers.begin(), markers.end(), "FFDA"), markers.end());
    return markers;
}

// Before each test, source.jpg holds one comment, "old", and four extra application segments after
// APP0, and the fixture's jpeg has already read it. Tests write from that object.
class JpegRewrite : public ::testing::Test {
  protected:
    void SetUp() override {
        // JFIF, Exif, Photoshop and other application segments, then cjpeg's tables with wrjpgcom's comment
        // "old".
        const std::string commented = ReadBytes(MakeJpeg(dir, "old.jpg", {}, {"old"}));
        source = dir.File("source.jpg");
        // The explicit length 8 is needed because the literal holds zero bytes; a constructor
        // taking only a const char* would stop at the first one.
        WriteBytes(source, InsertAfterApp0(commented, Segment(0xFFE1, std::string("Exif\0\0II", 8)) +
                                                          Segment(0xFFE2, "ICC_PROFILE") +
                                                          Segment(0xFFED, "Photoshop 3.0") +
                                                          Segment(0xFFEE, "Adobe")));
        // ASSERT here stops the test before its body runs if the source can't be read.
        ASSERT_TRUE(jpeg.ReadInJPEGfile(source)) << jpeg.ErrorMsg();
    }

    TempDir dir;
    std::string source;
    clsJPEGasm jpeg;
};

TEST_F(JpegRewrite, CommentsComeFirstAndThePictureStays) {
    ASSERT_EQ(jpeg.HowManyComments(), 1);
    // AddComment returns the new comment count: one read from the file plus this one gives 2.
    EXPECT_EQ(jpeg.AddComment("new"), 2);
    const std::string out = dir.File("out.jpg");
    ASSERT_TRUE(jpeg.WriteOutJPEGfile(out)) << jpeg.ErrorMsg();
    EXPECT_EQ(jpeg.DestinationFilename(), out);
    // Both comment segments are written straight after SOI, ahead of APP0. The application
    // segments keep their order, and the tables follow unchanged.
    EXPECT_EQ(HeaderMarkers(out), (Markers{"FFFE", "FFFE", "FFE0", "FFE1", "FFE2", "FFED", "FFEE", "FFDB",
                                           "FFDB", "FFC0", "FFC4", "FFC4", "FFC4", "FFC4"}));
    // Written comments end with a zero byte, which rdjpgcom shows as part of the text.
    EXPECT_EQ(Rdjpgcom(out).comments,
              (std::vector<std::string>{std::string("old\0", 4), std::string("new\0", 4)}));
    // Decoded compares the pixels, so moving segments around must not change the picture.
    EXPECT_EQ(Decoded(out), Decoded(source));
    // The scan data is copied byte for byte.
    const std::string in = ReadBytes(source);
    const std::string written = ReadBytes(out);
    // Both substrings start at the first FF DA and run to the end of the file. This covers the
    // scan header, the entropy-coded data and the end marker.
    EXPECT_EQ(written.substr(written.find("\xFF\xDA")), in.substr(in.find("\xFF\xDA")));
}

TEST_F(JpegRewrite, SwitchesDropTheirSegments) {
    // One row per combination of the three remove switches, with the markers expected before the
    // scan.
    struct Case {
        const char* name;
        bool exif;
        bool photoshop;
        bool allApp;
        Markers expected;
    };
    // These are cjpeg's two quantization tables, the frame and four Huffman tables. No switch
    // touches them.
    const Markers tables{"FFDB", "FFDB", "FFC0", "FFC4", "FFC4", "FFC4", "FFC4"};
    // head is taken by value, so each case gets its own copy with the tables appended.
    const auto with = [&](Markers head) {
        head.insert(head.end(), tables.begin(), tables.end());
        return head;
    };
    const Case kCases[] = {
        {"none", false, false, false, with({"FFFE", "FFE0", "FFE1", "FFE2", "FFED", "FFEE"})},
        {"exif", true, false, false, with({"FFFE", "FFE0", "FFE2", "FFED", "FFEE"})},
        {"photoshop", false, true, false, with({"FFFE", "FFE0", "FFE1", "FFE2"})},
        {"all app", false, false, true, with({"FFFE", "FFE1", "FFED", "FFEE"})},
        {"everything", true, true, true, with({"FFFE"})},
    };
    // Every pass sets all three switches, so no setting from the previous case carries over. The
    // same read is written five times.
    for (const Case& c : kCases) {
        jpeg.SetRemoveExifHeader(c.exif);
        jpeg.SetRemovePhotoShopHeader(c.photoshop);
        jpeg.SetRemoveAllAppHeaders(c.allApp);
        const std::string out = dir.File(std::string(c.name) + ".jpg");
        ASSERT_TRUE(jpeg.WriteOutJPEGfile(out)) << jpeg.ErrorMsg();
        EXPECT_EQ(HeaderMarkers(out), c.expected) << c.name;
        EXPECT_EQ(Decoded(out), Decoded(source)) << c.name;
    }
}

TEST_F(JpegRewrite, CommentSegmentBytes) {
    // Clears the "old" comment, so the two new ones are the only comment segments and sit at known
    // offsets.
    jpeg.RemoveAllComments();
    jpeg.AddComment("Hello");
    jpeg.AddComment(std::string(300, 'c'));
    const std::string out = dir.File("bytes.jpg");
    ASSERT_TRUE(jpeg.WriteOutJPEGfile(out));
    const std::string bytes = ReadBytes(out);
    // The length 0x0008 counts the two length bytes, the five letters and the closing zero byte.
    EXPECT_EQ(bytes.substr(0, 12), std::string("\xFF\xD8\xFF\xFE\x00\x08Hello\x00", 12));
    EXPECT_EQ(bytes.substr(12, 4), std::string("\xFF\xFE\x01\x2F", 4));  // 303 = 1 * 256 + 47
    // The long text begins at 16, after its four marker and length bytes. With its zero byte it
    // ends at 317, where APP0 begins.
    EXPECT_EQ(bytes.substr(16, 301), std::string(300, 'c') + '\0');
    EXPECT_EQ(bytes.substr(317, 2), "\xFF\xE0");

    // Read back, the closing zero byte is not part of the text.
    clsJPEGasm again;
    ASSERT_TRUE(again.ReadInJPEGfile(out));
    // Indices are 1-based, in file order.
    EXPECT_EQ(again.Comment(1), "Hello");
    EXPECT_EQ(again.Comment(2), std::string(300, 'c'));
    EXPECT_NE(again.FullReport().find("    Comment: 'Hello'\r\n"), std::string::npos);
    EXPECT_EQ(Rdjpgcom(out).comments,
              (std::vector<std::string>{std::string("Hello\0", 6), std::string(300, 'c') + '\0'}));
}

TEST_F(JpegRewrite, CommentsInWindows1252) {
    // The UTF-8 text is stored in the file as Windows-1252 bytes: ü as FC, ß as DF and € as 80.
    jpeg.SetComment(1, "Gr\u00FC\u00DFe \u20AC");
    const std::string out = dir.File("ansi.jpg");
    ASSERT_TRUE(jpeg.WriteOutJPEGfile(out));
    // The literal is split because a hex escape takes every following hex digit, and "\xDFe" would
    // swallow the 'e'. The 8 bytes are seven characters plus the zero byte.
    EXPECT_EQ(Rdjpgcom(out).comments, (std::vector<std::string>{std::string("Gr\xFC\xDF"
                                                                            "e \x80\0",
                                                                            8)}));
    clsJPEGasm again;
    ASSERT_TRUE(again.ReadInJPEGfile(out));
    // Reading converts the Windows-1252 bytes back to the same UTF-8 text.
    EXPECT_EQ(again.Comment(1), "Gr\u00FC\u00DFe \u20AC");
}

TEST_F(JpegRewrite, WithoutCommentsNoCommentSegmentIsLeft) {
    // Clears the comment read from the source too, so the file must end up with no FFFE at all.
    jpeg.RemoveAllComments();
    const std::string out = dir.File("none.jpg");
    ASSERT_TRUE(jpeg.WriteOutJPEGfile(out));
    EXPECT_TRUE(Rdjpgcom(out).comments.empty());
    const Markers markers = HeaderMarkers(out);
    EXPECT_EQ(std::count(markers.begin(), markers.end(), "FFFE"), 0);
}

TEST_F(JpegRewrite, WritingTwiceGivesEqualFiles) {
    jpeg.AddComment("zweimal");
    ASSERT_TRUE(jpeg.WriteOutJPEGfile(dir.File("a.jpg")));
    ASSERT_TRUE(jpeg.WriteOutJPEGfile(dir.File("b.jpg")));
    // Writing doesn't change the object's state, so a second write yields the same bytes.
    EXPECT_EQ(ReadBytes(dir.File("a.jpg")), ReadBytes(dir.File("b.jpg")));
    // Over an existing, longer file.
    WriteBytes(dir.File("c.jpg"), std::string(100000, 'z'));
    // The 100000-byte file is longer than the output. Equality shows no trailing bytes of the old
    // content survive.
    ASSERT_TRUE(jpeg.WriteOutJPEGfile(dir.File("c.jpg")));
    EXPECT_EQ(ReadBytes(dir.File("c.jpg")), ReadBytes(dir.File("a.jpg")));
}

TEST_F(JpegRewrite, RefusedWrites) {
    // An empty name is refused before DestinationFilename is set, so it stays empty.
    EXPECT_FALSE(jpeg.WriteOutJPEGfile(""));
    EXPECT_EQ(jpeg.ErrorMsg(), "We need a valid filename to write to!");
    EXPECT_EQ(jpeg.DestinationFilename(), "");

    const std::string nowhere = dir.File("missing/out.jpg");
    // The folder "missing" doesn't exist, so opening fails. The name is still recorded as the
    // destination.
    EXPECT_FALSE(jpeg.WriteOutJPEGfile(nowhere));
    EXPECT_EQ(jpeg.ErrorMsg(), "Error opening new file '" + nowhere +
                                   "' to WRITE in procedure 'WriteNewFile()' at class 'clsJPEGasm'");
    EXPECT_EQ(jpeg.DestinationFilename(), nowhere);
}

TEST_F(JpegRewrite, OntoItsOwnSourceAndFailedWritesLeaveTheDestinationWhole) {
    jpeg.AddComment("neu");
    // The source is written over while its own bytes are the input; this succeeds.
    ASSERT_TRUE(jpeg.WriteOutJPEGfile(source)) << jpeg.ErrorMsg();
    // The source has been replaced, so the picture is compared with old.jpg, which the fixture
    // built with the same picture.
    EXPECT_EQ(Decoded(source), Decoded(dir.File("old.jpg")));
    EXPECT_EQ(Rdjpgcom(source).comments,
              (std::vector<std::string>{std::string("old\0", 4), std::string("neu\0", 4)}));

    // A destination that cannot be replaced (a folder) fails and leaves neither it nor a work file changed.
    const std::string folder = dir.File("folder.jpg");
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(jpeg.WriteOutJPEGfile(folder));
    EXPECT_FALSE(jpeg.ErrorMsg().empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The loop checks that no entry in the test folder has ".~" in its name after the failed
    // write.
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("")))
        EXPECT_EQ(entry.path().string().find(".~"), std::string::npos) << entry.path();
}

TEST_F(JpegRewrite, CommentTooLongForItsLengthFieldIsRefusedBeforeTheFileExists) {
    // 65533 text bytes plus the zero byte and two length bytes come to 65536, one more than a
    // 16-bit length field holds.
    jpeg.SetComment(1, std::string(65533, 'x'));  // the property takes any length
    const std::string out = dir.File("long.jpg");
    EXPECT_FALSE(jpeg.WriteOutJPEGfile(out));
    EXPECT_EQ(jpeg.ErrorMsg(), "Comment 1 has 65533 characters, more than a JPEG comment can hold (65532)!");
    // The check happens before the destination is opened, so no partial file appears.
    EXPECT_FALSE(std::filesystem::exists(out));

    jpeg.SetComment(1, std::string(65532, 'x'));  // the longest that fits: length field 65535
    ASSERT_TRUE(jpeg.WriteOutJPEGfile(out)) << jpeg.ErrorMsg();
    // Comments come first, so bytes 2–5 are the FFFE marker and its length 65535 = 2 + 65532 + 1.
    EXPECT_EQ(ReadBytes(out).substr(2, 4), "\xFF\xFE\xFF\xFF");
    EXPECT_EQ(Rdjpgcom(out).comments, (std::vector<std::string>{std::string(65532, 'x') + '\0'}));
    EXPECT_EQ(Decoded(out), Decoded(source));
}

}  // namespace
}  // namespace vermalto
