/*
 * Wraps a QImage as a Bitmap whose pixels are always opaque 32-bit RGB. Because of that, Pixel can
 * read each scanline directly as QRgb values, and it reports white outside the picture.
 */
#include "documents/qtbitmap.h"

#include <QPainter>

namespace vermalto {

namespace {

// Opaque pixels; transparent parts of a picture are laid on white paper.
QImage Opaque(const QImage& image) {
    if (image.isNull()) return {};
    // Without alpha a format conversion is enough; RGB32 keeps four bytes per pixel, which the
    // scanline read in Pixel relies on.
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, image);
    painter.end();
    return paper;
}

}  // namespace

QtBitmap::QtBitmap(const QImage& image) : image_(Opaque(image)) {}

QtBitmap::QtBitmap(const QString& path) : image_(Opaque(QImage(path))) {}

std::uint32_t QtBitmap::Pixel(int x, int y) const {
    if (!image_.valid(x, y)) return kBitmapWhite;
    const QRgb rgb = reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x];
    return Rgb(static_cast<std::uint32_t>(qRed(rgb)), static_cast<std::uint32_t>(qGreen(rgb)),
               static_cast<std::uint32_t>(qBlue(rgb)));
}

}  // namespace vermalto
