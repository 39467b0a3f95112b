#pragma once

#include "BWBitmapContext.h"
#include "bwKolor.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QSizeF>

#include <cstdint>
#include <memory>

class BWImage;

// A pixel buffer read and written one pixel at a time as Kolor values, in the
// library's bitmap (BWBitmapContext): a pixel value is red << 24 | green << 16
// | blue << 8 | alpha with the colours premultiplied by alpha. Rows count in
// memory order, the top row first.
class BWPixmap
{
public:
    // Reads as usual, or (mask mode) every pixel as the opaque grey 255 - alpha,
    // so that transparency shows white and opacity black.
    enum PixmapMode : int32_t { kPixmapNormal = 0, kPixmapMask = 1 };

    // A transparent pixmap of the size truncated to whole pixels; none for an
    // empty size or one the library does not allocate.
    static std::unique_ptr<BWPixmap> initWithSize(const QSizeF &size);
    // A pixmap of the image's size in points with the image drawn in whole.
    static std::unique_ptr<BWPixmap> initWithImage(const BWImage &image);
    // A pixmap of the pixels' size holding them.
    static std::unique_ptr<BWPixmap> initWithQuartzImage(const QImage &pixels);
    // A new pixmap with a copy of the pixels.
    std::unique_ptr<BWPixmap> copy() const;

    // The pixel at a column and row; outside, 0 and false.
    bool getPixelColor(uint32_t &pixel, int32_t x, int32_t y) const;
    // The colour at the point (truncated), un-premultiplied: no colour where
    // alpha is 0 or outside; alpha 255 is 100 percent, else the opacity is
    // alpha * 100 / 255 rounded down.
    Kolor kolorAtPoint(const QPointF &point) const;
    // Sets the pixel at the point (truncated) to the colour; outside nothing.
    // The cached transparency answer stays as it was.
    void setColor(Kolor kolor, const QPointF &point);
    // Copies the other bitmap's pixels when it has the same width, height and
    // row bytes (else logs "Bitmaps not same size") and drops the cached
    // transparency answer.
    void copyPixelsFromBitmap(const BWBitmapContext &other);

    QSize size() const { return QSize(m_bitmap->width(), m_bitmap->height()); }
    // Whether any pixel is not opaque: worked out once and cached.
    bool hasAlpha();
    // With transparency cached: the pixels that are not fully transparent; else
    // every pixel. Ask hasAlpha first.
    int64_t pixelCount() const;
    // With transparency cached: the mean column and row of the pixels that are
    // not fully transparent, rounded down (0, 0 for none); else the middle.
    QPoint centerOfMass() const;

    // The current pixels as a new image of the pixmap's size, or as pixels.
    std::unique_ptr<BWImage> createImage() const;
    QImage createCGImage() const;

    BWBitmapContext &bitmap() { return *m_bitmap; }
    const BWBitmapContext &bitmap() const { return *m_bitmap; }
    int32_t pixmapMode() const { return m_pixmapMode; }
    void setPixmapMode(int32_t mode) { m_pixmapMode = mode; }

private:
    explicit BWPixmap(std::unique_ptr<BWBitmapContext> bitmap);
    bool transparencyKnown() const { return m_alphaSet && m_hasAlpha; }

    std::unique_ptr<BWBitmapContext> m_bitmap;
    int32_t m_pixmapMode = kPixmapNormal;
    bool m_alphaSet = false;
    bool m_hasAlpha = false;
};

// The pixel value of a colour: 0 for no colour; else alpha = opacity * 255 /
// 100 and each colour byte times alpha / 255, rounded down (an opaque colour
// keeps its bytes).
uint32_t PixelFromKolor(Kolor kolor);
