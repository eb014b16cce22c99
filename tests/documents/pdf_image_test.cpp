// Bitmaps as inline images: sample packing, run-length choice, placement, and what a renderer makes of them.

#include "documents/pdf.h"
#include "pdfsupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vermalto {
namespace {

using testing::FixedClock;
using testing::PageContent;
using testing::SaveChecked;
using testing::TempDir;

// Assumes the page has an ET, which the fixture's printed line provides.
std::string DrawingAfterText(clsPDF& pdf) {
    const std::string content = PageContent(pdf.Value(), 1);
    return content.substr(content.find("ET\r") + 3);
}

// The expected inline image: saved state, a cm matrix that maps the unit square onto the box, a BI
// header with width, height, bits and colour space, the data after ID, then EI and the state
// restore. Run-length data adds the /RL filter and the end-of-data byte 128 after the runs.
std::string Image(const std::string& cm, int w, int h, int bits, const char* space, const std::string& data,
                  bool runLength) {
    return "q\r" + cm + " cm\rBI\r/W " + std::to_string(w) + "\r/H " + std::to_string(h) + "\r/BPC " +
           std::to_string(bits) + "\r/CS " + space + "\r" + (runLength ? "/F /RL\r" : "") + "ID " + data +
           (runLength ? "\x80" : "") + "\rEI\rQ\r";
}

// A one-row bitmap with one pixel per given colour, from left to right.
MemoryBitmap Row(std::initializer_list<std::uint32_t> colours) {
    MemoryBitmap bitmap(static_cast<int>(colours.size()), 1);
    int x = 0;
    for (const std::uint32_t colour : colours)
        bitmap.SetPixel(x++, 0, colour);
    return bitmap;
}

class PdfImage : public ::testing::Test {
  protected:
    PdfImage() : pdf(FixedClock()) { pdf.PrintLine("page"); }
    clsPDF pdf;
};

TEST_F(PdfImage, FullDepthRgbStaysUnencodedWhenNothingIsSaved) {
    MemoryBitmap bitmap(3, 2);
    std::string samples;
    // Pixel i gets components 3i+1, 3i+2 and 3i+3, all different, so no run saves space and the 18
    // bytes are written raw. i % 3 and i / 3 spread the six pixels over 3 columns and 2 rows.
    for (int i = 0; i < 6; ++i) {
        bitmap.SetPixel(i % 3, i / 3, Rgb(3 * i + 1, 3 * i + 2, 3 * i + 3));
        samples += {static_cast<char>(3 * i + 1), static_cast<char>(3 * i + 2), static_cast<char>(3 * i + 3)};
    }
    pdf.DrawPicture(10, 20, 30, 40, bitmap);
    // The cm gives width 30, height 40 and the lower-left corner at x 10, y 842 - 20 - 40 = 782.
    EXPECT_EQ(DrawingAfterText(pdf), Image("30 0 0 40 10 782", 3, 2, 8, "/RGB", samples, false));
}

TEST_F(PdfImage, WhiteGreyPictureIsRunLengthEncoded) {
    // A default 100 x 100 bitmap is white, and grey mode writes one byte per pixel, so the data is
    // 10000 bytes of 255.
    pdf.DrawPicture(0, 0, 100, 100, MemoryBitmap(100, 100), true);
    std::string encoded;
    // In RunLength data, a length byte n above 128 repeats the next byte 257 - n times. So 0x81
    // gives 128 and 0xF1 gives 16, and 78 * 128 + 16 = 10000.
    for (int i = 0; i < 78; ++i)
        encoded += "\x81\xFF";  // 78 runs of 128
    encoded += "\xF1\xFF";      // and one of 16
    EXPECT_EQ(DrawingAfterText(pdf), Image("100 0 0 100 0 742", 100, 100, 8, "/G", encoded, true));
}

TEST_F(PdfImage, ReducedDepthsRoundTheWidthUp) {
    const MemoryBitmap three(3, 1, 0);
    pdf.DrawPicture4(0, 0, 3, 1, three, true);
    pdf.DrawPicture2(0, 0, 3, 1, three, true);
    pdf.DrawPicture1(0, 0, 3, 1, three, true);
    // Three black pixels, then white where the rounding reads beyond the bitmap.
    const std::string cm = "3 0 0 1 0 841";
    // Each depth pads the row to whole bytes. At 4 bits, 3 pixels round up to 4, packed two per
    // byte: black black, then black and white. At 2 bits they pad to 4 in one byte, and at 1 bit
    // to 8. /W carries the padded width while cm keeps the box width 3.
    EXPECT_EQ(DrawingAfterText(pdf), Image(cm, 4, 1, 4, "/G", std::string("\x00\x0F", 2), false) +
                                         Image(cm, 4, 1, 2, "/G", "\x03", false) +
                                         Image(cm, 8, 1, 1, "/G", "\x1F", false));
}

TEST_F(PdfImage, ReducedRgbPacksComponentsFromTheHighBits) {
    // 4 bits keeps each component's high nibble: 12 34 56 AB CD EF gives 1, 3, 5, A, C, E, packed
    // two per byte. Two pixels fill 3 bytes at 4 bits, four pixels at 2 bits, eight at 1 bit.
    pdf.DrawPicture4(0, 0, 1, 1, Row({Rgb(0x12, 0x34, 0x56), Rgb(0xAB, 0xCD, 0xEF)}));
    pdf.DrawPicture2(
        0, 0, 1, 1,
        Row({Rgb(0xC0, 0x40, 0x80), Rgb(0x00, 0xFF, 0x7F), Rgb(0x80, 0x80, 0x40), Rgb(0xFF, 0x00, 0xC0)}));
    pdf.DrawPicture1(0, 0, 1, 1,
                     Row({Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 255), Rgb(0, 0, 0),
                          Rgb(255, 255, 0), Rgb(0, 255, 255), Rgb(255, 0, 255)}));
    // Each picture gets a 1 x 1 box, so the whole padded row is scaled into one point.
    const std::string cm = "1 0 0 1 0 841";
    EXPECT_EQ(DrawingAfterText(pdf), Image(cm, 2, 1, 4, "/RGB", "\x13\x5A\xCE", false) +
                                         Image(cm, 4, 1, 2, "/RGB", "\xD8\xDA\x73", false) +
                                         Image(cm, 8, 1, 1, "/RGB", "\x88\xF1\x9D", false));
}

TEST_F(PdfImage, OneBitGreyIsLightOnlyWhenAllComponentsAre) {
    const std::uint32_t green = Rgb(0, 255, 0);
    const std::uint32_t white = Rgb(255, 255, 255);
    // At one bit, a pixel is light only when every component has its high bit set. Green lacks it
    // in red and blue, and 200,200,100 lacks it in blue. The row therefore reads 0 1 0 1 1 1 0 0,
    // which is 0x5C.
    pdf.DrawPicture1(0, 0, 8, 1, Row({green, white, green, white, white, white, green, Rgb(200, 200, 100)}),
                     true);
    EXPECT_EQ(DrawingAfterText(pdf), Image("8 0 0 1 0 841", 8, 1, 1, "/G", "\x5C", false));
}

TEST_F(PdfImage, NegativeSizesMirrorInsideTheSameBox) {
    const MemoryBitmap dot(1, 1, 0);
    // With negative sizes, cm scales by -30 and -40 and moves the origin to the opposite corner: x
    // 10 + 30 = 40 and y 842 - 20 = 822. The picture flips inside the box the positive sizes would
    // give.
    pdf.DrawPicture(10, 20, -30, -40, dot, true);
    EXPECT_EQ(DrawingAfterText(pdf), Image("-30 0 0 -40 40 822", 1, 1, 8, "/G", std::string(1, '\0'), false));
}

TEST_F(PdfImage, PictureWithoutPixelsIsRefusedBeforeAnythingIsWritten) {
    pdf.DrawLine(0, 0, 10, 10);  // its "S" stays pending
    const std::string before = pdf.Value();
    EXPECT_THROW(pdf.DrawPicture(0, 0, 10, 10, MemoryBitmap()), std::invalid_argument);
    EXPECT_THROW(pdf.DrawPicture1(0, 0, 10, 10, MemoryBitmap(0, 5)), std::invalid_argument);
    EXPECT_THROW(pdf.DrawPicture4(0, 0, 10, 10, MemoryBitmap(5, -1), true), std::invalid_argument);
    // The unchanged Value shows that the checks throw before the pending S is flushed or anything
    // is written.
    EXPECT_EQ(pdf.Value(), before);
    pdf.DrawLine(10, 10, 20, 20);  // still joined with the first line under one "S"
    EXPECT_EQ(DrawingAfterText(pdf), "0 842 m 10 832 l\r10 832 m 20 822 l\rS\r");
}

// Expected rendered level of an 8-bit component after reduction to the given depth.
int Level(std::uint32_t component, int bits) {
    // Keeps the top bits and stretches them back over 0 to 255: 200 at 2 bits gives 3, then 255,
    // and 128 at 4 bits gives 8, then 136.
    const std::uint32_t top = component >> (8 - bits);
    return static_cast<int>(top * 255 / ((1u << bits) - 1));
}

struct RenderCase {
    int bits;
    bool grey;
};

class PdfImageRendering : public ::testing::TestWithParam<RenderCase> {};

// pdftoppm draws every sample of the picture where the box puts it, at the reduced depth.
TEST_P(PdfImageRendering, RendererShowsTheReducedPixels) {
    // Plain variables, not a structured binding: the lambda below captures them.
    const int bits = GetParam().bits;
    const bool grey = GetParam().grey;
    MemoryBitmap picture(5, 2);
    const std::uint32_t colours[2][5] = {
        {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(200, 100, 50), Rgb(255, 255, 255)},
        {Rgb(0, 0, 0), Rgb(128, 128, 128), Rgb(90, 180, 30), Rgb(70, 140, 210), Rgb(255, 255, 0)}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 5; ++x)
            picture.SetPixel(x, y, colours[y][x]);
    }
    // Columns after padding to whole bytes: 8 at 1 bit, 8 at 2 bits, 6 at 4 bits and 5 at 8 bits.
    const int columns = (5 + 8 / bits - 1) / (8 / bits) * (8 / bits);  // white columns added by rounding
    clsPDF pdf(FixedClock());
    pdf.SetPaperSize(8);
    pdf.SetDropBlankPages(false);
    // Drawing in the page-started handler puts the picture on the page NewPage writes, which has
    // no text.
    pdf.SetPageStartedHandler([&] {
        switch (bits) {
            case 8:
                // 16 points per column and 40 points for the 2 rows give 16 x 20 point cells, so
                // each sample covers a block of pixels.
                pdf.DrawPicture(10, 20, 16.0f * columns, 40, picture, grey);
                break;
            case 4:
                pdf.DrawPicture4(10, 20, 16.0f * columns, 40, picture, grey);
                break;
            case 2:
                pdf.DrawPicture2(10, 20, 16.0f * columns, 40, picture, grey);
                break;
            default:
                pdf.DrawPicture1(10, 20, 16.0f * columns, 40, picture, grey);
                break;
        }
    });
    pdf.NewPage();
    TempDir dir;
    const testing::Ppm page = testing::RenderPage(SaveChecked(pdf, dir, "picture.pdf"), 72);
    // Keeps the bits that survive the reduction, for example 0xC0 at 2 bits. Components are read
    // with red in the low byte.
    const std::uint32_t mask = (0xFFu << (8 - bits)) & 0xFF;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < columns; ++x) {
            const std::uint32_t colour = x < 5 ? colours[y][x] : 0xFFFFFF;
            const std::uint32_t r = colour & mask;
            const std::uint32_t g = (colour >> 8) & mask;
            const std::uint32_t b = (colour >> 16) & mask;
            // The expected grey comes from the masked components, weighted 77, 151 and 28 out of
            // 256 and rounded, then masked again to the reduced depth.
            const std::uint32_t grayValue = ((77 * r + 151 * g + 28 * b + 127) / 256) & mask;
            const int expected[3] = {Level(grey ? grayValue : r, bits), Level(grey ? grayValue : g, bits),
                                     Level(grey ? grayValue : b, bits)};
            // Reads the centre of each cell: 8 points into the 16-wide column and 10 into the
            // 20-high row, so column 0 of row 1 is read at 18, 50.
            const int px = 10 + 16 * x + 8;
            const int py = 20 + 20 * y + 10;
            for (int c = 0; c < 3; ++c) {
                // A tolerance of 1 absorbs the renderer's rounding of the scaled levels.
                EXPECT_NEAR(page.At(px, py, c), expected[c], 1)
                    << "pixel " << x << "," << y << " component " << c;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllDepths, PdfImageRendering,
                         ::testing::Values(RenderCase{8, false}, RenderCase{8, true}, RenderCase{4, false},
                                           RenderCase{4, true}, RenderCase{2, false}, RenderCase{2, true},
                                           RenderCase{1, false}, RenderCase{1, true}),
                         [](const auto& info) {
                             // Gives names such as 4BitGrey and 1BitRgb.
                             return std::to_string(info.param.bits) +
                                    (info.param.grey ? "BitGrey" : "BitRgb");
                         });

TEST(PdfImageRenderingEncoded, RunLengthPictureAndMirroring) {
    // The left 30 columns keep the default white, which gives long runs that are worth encoding.
    MemoryBitmap picture(60, 30);  // left half white runs, right half a gradient
    for (int y = 0; y < 30; ++y) {
        for (int x = 30; x < 60; ++x)
            picture.SetPixel(x, y, Rgb(x * 4, y * 8, 128));
    }
    clsPDF pdf(FixedClock());
    // Size 6 is 421 x 596 points.
    pdf.SetPaperSize(6);
    pdf.SetDropBlankPages(false);
    // Five points a pixel: the renderer does not smooth pictures scaled up that far.
    pdf.DrawPicture(0, 0, 300, 150, picture);
    // Negative sizes place the mirrored copy in the box from x 0 to 300 and y 200 to 350, with its
    // origin at the opposite corner.
    pdf.DrawPicture(0, 200, -300, -150, picture);  // mirrored both ways in the box below
    pdf.NewPage();
    // The run-length filter is present, so the renderer has to decode the encoded data.
    EXPECT_NE(pdf.Value().find("/F /RL\rID "), std::string::npos);
    TempDir dir;
    const testing::Ppm page = testing::RenderPage(SaveChecked(pdf, dir, "encoded.pdf"), 72);
    for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {45, 29}, {59, 15}, {10, 20}}) {
        const std::uint32_t colour = picture.Pixel(x, y);
        for (int c = 0; c < 3; ++c) {
            const int expected = static_cast<int>((colour >> (8 * c)) & 0xFF);
            // Pixel x covers 5x to 5x+4, and +2 reads its middle. In the mirrored box the same
            // pixel covers 295-5x to 300-5x, read at 297-5x. Its rows cover 345-5y to 350-5y, read
            // at 347-5y.
            EXPECT_NEAR(page.At(5 * x + 2, 5 * y + 2, c), expected, 1) << x << "," << y;
            EXPECT_NEAR(page.At(297 - 5 * x, 347 - 5 * y, c), expected, 1) << "mirrored " << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace vermalto
