#pragma once

#include <QImage>

class QPainter;

#include <cstdint>
#include <functional>
#include <memory>

// The library's RGBA bitmap: 4 bytes per pixel, premultiplied, in memory alpha
// first, then blue, green and red, so that a pixel read as a 32-bit
// little-endian value is red << 24 | green << 16 | blue << 8 | alpha; rows are
// padded to a multiple of 16 bytes. Code that builds pictures pixel by pixel
// reads and writes this memory directly. It owns its zeroed memory.
class BWBitmapContext
{
public:
    ~BWBitmapContext();
    BWBitmapContext(const BWBitmapContext &) = delete;
    BWBitmapContext &operator=(const BWBitmapContext &) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    int rowBytes() const { return m_rowBytes; }
    uint8_t *pixels() { return m_pixels; }
    const uint8_t *pixels() const { return m_pixels; }

    // The pixel value at a column and row inside the bitmap.
    uint32_t pixelAt(int x, int y) const;
    void setPixelAt(int x, int y, uint32_t pixel);

    // A copy of the pixels as an image.
    QImage image() const;
    // Runs the drawing with a painter over the pixels.
    void paint(const std::function<void(QPainter &painter)> &drawing);

private:
    friend std::unique_ptr<BWBitmapContext> CreateQuartzBitmap(int width, int height);
    BWBitmapContext(int width, int height, int rowBytes, uint8_t *pixels);

    int m_width;
    int m_height;
    int m_rowBytes;
    uint8_t *m_pixels;
};

// A new transparent bitmap of that many pixels; none when the size is empty or
// over the library's limits, or when its memory cannot be had.
std::unique_ptr<BWBitmapContext> CreateQuartzBitmap(int width, int height);
