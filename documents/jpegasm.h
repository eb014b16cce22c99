#pragma once
// clsJPEGasm reads a JPEG file whole, walks its marker segments, reports them, keeps its comments and writes
// a copy with new comments and chosen segments dropped. Every failure is a false result with a text in
// ErrorMsg; a failed read leaves what was found so far readable.
//
// Texts (paths, comments, the report) are UTF-8; comments are stored in the file in Windows-1252, characters
// outside it become "?".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vermalto {

class clsJPEGasm {
  public:
    // The report groups thousands with this separator.
    explicit clsJPEGasm(std::string thousandsSeparator = ",");

    // True when the file was found, read and walked.
    bool ReadInJPEGfile(const std::string& pathFilename);
    // Empties everything this instance knows.
    void Clear();
    // The new comment's number, or 0 when the text is empty or has 65,534 characters or more.
    std::int32_t AddComment(std::string_view sNewComment);
    void RemoveAllComments();
    // Writes the source with the current comments right after the start-of-image marker, without its old
    // comments and without the segments the remove switches drop.
    bool WriteOutJPEGfile(const std::string& sPathFilename);

    bool HasPhotoShopComments() const { return hasPhotoShop_; }
    bool HasEXIFHeader() const { return hasExif_; }
    bool HasPreview() const { return hasPreview_; }
    // The walk ended on the end-of-image marker.
    bool ParsedWithoutProblems() const { return parsedWithoutProblems_; }
    const std::string& SourceFilename() const { return sourceFilename_; }
    std::int32_t FileSizeSourceJPEG() const { return fileSizeSource_; }
    const std::string& DestinationFilename() const { return destinationFilename_; }
    const std::string& JPEGVersion() const { return jpegVersion_; }
    std::int32_t HowManyComments() const { return static_cast<std::int32_t>(comments_.size()); }
    const std::string& Resolution() const { return resolution_; }
    const std::string& FullReport() const { return fullReport_; }
    std::int32_t XsizePicture() const { return xsizePicture_; }
    std::int32_t YsizePicture() const { return ysizePicture_; }
    std::int32_t XsizePreview() const { return xsizePreview_; }
    std::int32_t YsizePreview() const { return ysizePreview_; }
    std::int32_t ColorDepthInBit() const { return colorDepthInBit_; }
    const std::string& ColorDepthAsText() const { return colorDepthAsText_; }
    const std::string& ErrorMsg() const { return errorMsg_; }

    // Comment number lIndex from 1; the empty text when there is none.
    std::string Comment(std::int32_t lIndex) const;
    // Replaces comment lIndex, or deletes it when the text is empty; a number outside the list changes
    // nothing.
    void SetComment(std::int32_t lIndex, std::string_view text);

    // Segments WriteOutJPEGfile drops; reading a file sets all three back to false.
    bool RemoveAllAppHeaders() const { return removeAllAppHeaders_; }  // APP0, APP2 to APP12, APP15
    void SetRemoveAllAppHeaders(bool remove) { removeAllAppHeaders_ = remove; }
    bool RemovePhotoShopHeader() const { return removePhotoShopHeader_; }  // APP13, APP14
    void SetRemovePhotoShopHeader(bool remove) { removePhotoShopHeader_ = remove; }
    bool RemoveExifHeader() const { return removeExifHeader_; }  // APP1
    void SetRemoveExifHeader(bool remove) { removeExifHeader_ = remove; }

  private:
    struct JpegSegment {
        std::uint16_t marker;
        std::size_t start;   // position of the marker's first byte, from 1
        std::size_t length;  // all bytes of the segment, the marker included
    };

    void ResetInfo();
    bool ReadFileIntoBuffer(const std::string& path);
    bool ParseFile();
    void WalkSegments();
    std::size_t ScanDataEnd(std::size_t p, std::size_t length) const;
    std::string SegmentEntry(std::uint16_t marker, std::size_t p, std::size_t length);
    std::string ApplicationEntry(std::size_t p, std::size_t length);
    std::string FrameEntry(std::size_t p, std::size_t length);
    std::string CommentEntry(std::size_t p, std::size_t length);

    std::uint8_t Byte(std::size_t p) const;
    std::uint16_t ReadWordBE(std::size_t p) const;
    std::string MarkerHex(std::size_t p) const;
    std::string Grouped(std::size_t value) const;
    std::string SegmentInfoText(std::size_t start, std::size_t length) const;
    void AddReportLine(std::string_view text);
    std::int32_t AddCommentToList(std::string ansi);

    bool WriteNewFile();
    bool WriteSegments(int handle);
    bool WriteBlockOfData(const std::vector<std::uint8_t>& buffer, std::size_t start, std::size_t count,
                          int handle);
    bool DropsSegment(std::uint16_t marker) const;

    std::string thousandsSeparator_;
    std::vector<std::uint8_t> fileBuffer_;

    bool hasPreview_ = false;
    bool hasExif_ = false;
    bool hasPhotoShop_ = false;
    bool parsedWithoutProblems_ = false;
    std::string sourceFilename_;
    std::int32_t fileSizeSource_ = 0;
    std::string destinationFilename_;
    std::string jpegVersion_;
    std::vector<std::string> comments_;  // Windows-1252
    std::string fullReport_;
    std::string resolution_;
    std::int32_t xsizePreview_ = 0;
    std::int32_t ysizePreview_ = 0;
    std::int32_t xsizePicture_ = 0;
    std::int32_t ysizePicture_ = 0;
    std::int32_t colorDepthInBit_ = 0;
    std::string colorDepthAsText_;
    std::string errorMsg_;
    bool removeExifHeader_ = false;
    bool removePhotoShopHeader_ = false;
    bool removeAllAppHeaders_ = false;
    std::vector<JpegSegment> segments_;
};

}  // namespace vermalto
