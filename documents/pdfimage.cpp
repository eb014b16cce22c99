// The bitmap members of clsPDF: a bitmap as an inline image of 8, 4, 2 or 1 bits per component.

#include "documents/pdf.h"
#include "documents/pdftext.h"
#include "documents/runlength.h"

#include <stdexcept>

namespace vermalto {

namespace {

// Packs samples of a few bits each into bytes, the first sample in the highest bits.
class SamplePacker {
  public:
    // The reserved count is exact for ReadSamples, whose rows always end on a byte boundary, so no
    // sample is left waiting in pending_ at the end.
    SamplePacker(int bits, std::size_t byteCount) : bits_(bits) { bytes_.reserve(byteCount); }

    // Takes a component already masked to its top bits and shifts it down to bits wide: at 4 bits,
    // 0xAB masked to 0xA0 adds 0xA. A byte is pushed once 8 bits have gathered, which lands
    // exactly because bits is 1, 2, 4 or 8.
    void Add(std::uint32_t reduced) {
        pending_ = (pending_ << bits_) | (reduced >> (8 - bits_));
        filled_ += bits_;
        if (filled_ == 8) {
            bytes_.push_back(static_cast<std::uint8_t>(pending_));
            pending_ = 0;
            filled_ = 0;
        }
    }
    std::vector<std::uint8_t>& Bytes() { return bytes_; }

  private:
    int bits_;
    std::uint32_t pending_ = 0;
    int filled_ = 0;
    std::vector<std::uint8_t> bytes_;
};

// Samples row by row from the top; the width is already rounded up to whole bytes per row.
std::vector<std::uint8_t> ReadSamples(const Bitmap& pic, int bits, int width, int height, bool grey) {
    // Keeps the top bits of each 8-bit component: 0xF0 for 4 bits, 0x80 for 1 bit, 0xFF for 8.
    const std::uint32_t mask = (0xFFu << (8 - bits)) & 0xFFu;
    const std::size_t pixelBits = static_cast<std::size_t>(grey ? bits : 3 * bits);
    // Rows hold whole bytes, so this product is the exact byte count: 16 RGB pixels in one row at
    // 1 bit take 16 * 3 / 8 = 6 bytes.
    SamplePacker packer(bits,
                        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * pixelBits / 8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t colour = pic.Pixel(x, y);
            const std::uint32_t r = colour & mask;
            const std::uint32_t g = (colour >> 8) & mask;
            const std::uint32_t b = (colour >> 16) & mask;
            if (grey) {
                // The weights 77 + 151 + 28 add up to 256, so dividing by 256 keeps the range and
                // +127 rounds: white at 8 bits gives (256 * 255 + 127) / 256 = 255. Masking again
                // hands the packer only the kept bits.
                packer.Add(((77 * r + 151 * g + 28 * b + 127) / 256) & mask);
            } else {
                packer.Add(r);
                packer.Add(g);
                packer.Add(b);
            }
        }
    }
    return std::move(packer.Bytes());
}

}  // namespace

// The four public picture members differ only in the bits per component they pass on.
void clsPDF::DrawPicture(float x, float y, float width, float height, const Bitmap& pic, bool forceGrey) {
    DrawPictureBits(8, x, y, width, height, pic, forceGrey);
}

void clsPDF::DrawPicture4(float x, float y, float width, float height, const Bitmap& pic, bool forceGrey) {
    DrawPictureBits(4, x, y, width, height, pic, forceGrey);
}

void clsPDF::DrawPicture2(float x, float y, float width, float height, const Bitmap& pic, bool forceGrey) {
    DrawPictureBits(2, x, y, width, height, pic, forceGrey);
}

void clsPDF::DrawPicture1(float x, float y, float width, float height, const Bitmap& pic, bool forceGrey) {
    DrawPictureBits(1, x, y, width, height, pic, forceGrey);
}

void clsPDF::DrawPictureBits(int bits, float x, float y, float width, float height, const Bitmap& pic,
                             bool forceGrey) {
    using pdftext::NumToPdf;
    // Coordinates are checked before anything is written, and the pixel check below also comes
    // before any output, so a refused call leaves the page as it was.
    CheckCoordinates({x, y, width, height});
    // Negative sizes mirror the image inside the same box.
    const float left = width < 0 ? x - width : x;
    const float top = height < 0 ? y - height : y;
    // The box's lower edge measured up from the page bottom: with page height 842, y 100 and
    // height 50 it is 692. With height -50, top is 150 and bottom comes out as 742, and the
    // negative scale in cm maps the image down to 692, the same band flipped.
    const float bottom = Height() - top - height;

    const int pixelsPerByte = 8 / bits;
    const int pictureWidth = pic.Width();
    const int pictureHeight = pic.Height();
    if (pictureWidth < 1 || pictureHeight < 1) {
        throw std::invalid_argument("The picture has no pixels (" + std::to_string(pictureWidth) + " x " +
                                    std::to_string(pictureHeight) + ")");
    }
    // Each row of samples fills whole bytes.
    const int rowWidth = (pictureWidth + pixelsPerByte - 1) / pixelsPerByte * pixelsPerByte;

    // A paint operator still pending for the path drawn before is written first, so that path is
    // painted before the image's q ... Q block.
    FlushPendingOperator();
    AddGraphics("q");
    // The cm matrix scales the unit square of image space to the box and moves it to (left,
    // bottom).
    AddGraphics(NumToPdf(width) + " 0 0 " + NumToPdf(height) + " " + NumToPdf(left) + " " + NumToPdf(bottom) +
                " cm");
    AddGraphics("BI");
    // The padded width is given, so the bytes per row match what a reader expects.
    AddGraphics("/W " + std::to_string(rowWidth));
    AddGraphics("/H " + std::to_string(pictureHeight));
    AddGraphics("/BPC " + std::to_string(bits));
    AddGraphics(forceGrey ? "/CS /G" : "/CS /RGB");

    const std::vector<std::uint8_t> samples = ReadSamples(pic, bits, rowWidth, pictureHeight, forceGrey);
    const std::vector<std::uint8_t> encoded = RunLengthEncode(samples);
    // Full-depth images take the encoded form only when it saves at least 7 bytes.
    const bool useRunLength =
        bits == 8 ? encoded.size() + 6 < samples.size() : encoded.size() <= samples.size();
    const std::vector<std::uint8_t>& data = useRunLength ? encoded : samples;
    // The filter entry has to stand in the inline image dictionary, before ID.
    if (useRunLength) AddGraphics("/F /RL");
    std::string line = "ID ";
    line.reserve(data.size() + 4);
    line.append(data.begin(), data.end());
    if (useRunLength) line += '\x80';  // end of data
    AddGraphics(line);
    AddGraphics("EI");
    AddGraphics("Q");
    // The content stream has no current point after the image block, so the flag is cleared to
    // match.
    ForgetCurrentPoint();
}

}  // namespace vermalto
