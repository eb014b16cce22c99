#pragma once
// The picture source of the PDF writer's inline images: a size and a pixel query, nothing else.

#include <cstdint>
#include <vector>

namespace vermalto {

// Colours are 32-bit values with red in bits 0 to 7, green in bits 8 to 15 and blue in bits 16 to 23.
inline constexpr std::uint32_t kBitmapWhite = 0xFFFFFF;

class Bitmap {
  public:
    virtual ~Bitmap() = default;
    // Size in pixels; 0 for a bitmap without pixels (an unreadable picture).
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Colour of the pixel at column x, row y (row 0 at the top); white outside the picture.
    virtual std::uint32_t Pixel(int x, int y) const = 0;
};

// A bitmap held in memory, filled by the caller pixel by pixel.
class MemoryBitmap final : public Bitmap {
  public:
    MemoryBitmap() = default;
    // A width x height bitmap of one colour; a size below 1 in either direction gives an empty bitmap.
    MemoryBitmap(int width, int height, std::uint32_t colour = kBitmapWhite);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    std::uint32_t Pixel(int x, int y) const override;
    // Ignored outside the bitmap.
    void SetPixel(int x, int y, std::uint32_t colour);

  private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

// Packs 8-bit components into a colour value.
constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

}  // namespace vermalto
