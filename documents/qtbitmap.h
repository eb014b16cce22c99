#pragma once
// The bitmap of a real picture, through Qt's image loading. Kept apart from the documents library, which uses
// the C++ standard library only.

#include "documents/bitmap.h"

#include <QImage>
#include <QString>

namespace vermalto {

class QtBitmap final : public Bitmap {
  public:
    // An image as it is; a null image gives an empty bitmap.
    explicit QtBitmap(const QImage& image);
    // A picture file in any format Qt reads; a file that cannot be loaded gives an empty bitmap.
    explicit QtBitmap(const QString& path);

    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    std::uint32_t Pixel(int x, int y) const override;
    // True when the picture has pixels.
    bool IsLoaded() const { return !image_.isNull(); }

  private:
    QImage image_;  // opaque 32-bit pixels
};

}  // namespace vermalto
