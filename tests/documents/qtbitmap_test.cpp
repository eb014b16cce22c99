// Real picture files through Qt, drawn into a PDF that poppler renders.

#include "documents/qtbitmap.h"
#include "documents/pdf.h"
#include "pdfsupport.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <stdexcept>

namespace vermalto {
namespace {

using testing::FixedClock;
using testing::TempDir;

// Qt and QtBitmap take paths as QString, so a temporary file's std::string path is converted here.
QString Path(const TempDir& dir, const std::string& name) {
    return QString::fromStdString(dir.File(name));
}

TEST(QtBitmap, ReadsPixelsOfAPictureFile) {
    TempDir dir;
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(1, 0, QColor(255, 0, 0));
    // QtBitmap reports a fully transparent pixel as kBitmapWhite.
    image.setPixelColor(2, 1, QColor(0, 0, 0, 0));  // transparent: the paper shows through
    ASSERT_TRUE(image.save(Path(dir, "p.png")));

    const QtBitmap bitmap(Path(dir, "p.png"));
    ASSERT_TRUE(bitmap.IsLoaded());
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.Pixel(0, 0), Rgb(10, 20, 30));
    EXPECT_EQ(bitmap.Pixel(1, 0), Rgb(255, 0, 0));
    EXPECT_EQ(bitmap.Pixel(2, 1), kBitmapWhite);
    // Each coordinate lies just outside one edge, and all four read as white rather than failing.
    for (const auto& [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}})
        EXPECT_EQ(bitmap.Pixel(x, y), kBitmapWhite);
}

TEST(QtBitmap, UnreadablePictureIsEmptyAndRefused) {
    TempDir dir;
    testing::WriteBytes(dir.File("broken.png"), "not a picture");
    clsPDF pdf(FixedClock());
    pdf.PrintLine("x");
    const std::string before = pdf.Value();
    // The two files cover a missing file and one that exists but holds no picture. Comparing
    // Value() before and after shows that the throwing DrawPicture calls add nothing to the
    // document.
    for (const char* name : {"missing.png", "broken.png"}) {
        const QtBitmap bitmap(Path(dir, name));
        EXPECT_FALSE(bitmap.IsLoaded());
        EXPECT_EQ(bitmap.Width(), 0);
        EXPECT_THROW(pdf.DrawPicture(0, 0, 10, 10, bitmap), std::invalid_argument);
    }
    EXPECT_EQ(pdf.Value(), before);
}

TEST(QtBitmap, PictureFileRendersAsItIs) {
    TempDir dir;
    QImage image(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            image.setPixelColor(x, y, QColor(x * 80, y * 80, 200 - 40 * x));
    }
    ASSERT_TRUE(image.save(Path(dir, "grid.png")));
    const QtBitmap bitmap(Path(dir, "grid.png"));
    clsPDF pdf(FixedClock());
    pdf.SetPaperSize(8);
    pdf.DrawPicture(20, 40, 80, 80, bitmap);
    pdf.PrintLine("Bild");
    // At 72 dpi one point maps to one pixel, so the 80×80-point picture covers 80×80 pixels, 20
    // per source pixel.
    const testing::Ppm page = testing::RenderPage(testing::SaveChecked(pdf, dir, "picture.pdf"), 72);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const QColor expected = image.pixelColor(x, y);
            // Sampling at the centre of each 20-pixel cell avoids edge blending. For x=1 that is
            // 20+20+10 = 50. A tolerance of 1 absorbs rounding in the colour conversion.
            const int px = 20 + 20 * x + 10;
            const int py = 40 + 20 * y + 10;
            EXPECT_NEAR(page.At(px, py, 0), expected.red(), 1) << x << "," << y;
            EXPECT_NEAR(page.At(px, py, 1), expected.green(), 1) << x << "," << y;
            EXPECT_NEAR(page.At(px, py, 2), expected.blue(), 1) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace vermalto
