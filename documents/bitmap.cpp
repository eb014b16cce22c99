/*
 * Holds a MemoryBitmap's pixels in one vector, row after row, at index y * width + x; every access
 * goes through Inside, so reads outside give white and writes outside do nothing.
 */
#include "documents/bitmap.h"

namespace vermalto {

MemoryBitmap::MemoryBitmap(int width, int height, std::uint32_t colour) {
    if (width < 1 || height < 1) return;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour);
}

std::uint32_t MemoryBitmap::Pixel(int x, int y) const {
    if (!Inside(x, y)) return kBitmapWhite;
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

void MemoryBitmap::SetPixel(int x, int y, std::uint32_t colour) {
    if (!Inside(x, y)) return;
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
        colour;
}

}  // namespace vermalto
