#pragma once

#include <QImage>
#include <QPainter>

#include <memory>

class BWImage;

// A bitmap with a painter open on it: where drawing into an image goes.
class BWGraphicsContext
{
public:
    explicit BWGraphicsContext(QImage bitmap);
    BWGraphicsContext(const BWGraphicsContext &) = delete;
    BWGraphicsContext &operator=(const BWGraphicsContext &) = delete;

    QPainter &painter() { return m_painter; }
    // Ends the painting and hands over the bitmap.
    QImage finish();

private:
    QImage m_bitmap;
    QPainter m_painter;
};

// A transparent bitmap of the image's size in points (truncated), rows padded
// to 16 bytes, with a painter open on it; none for no image or a size that is
// empty or over the library's limits.
std::unique_ptr<BWGraphicsContext> GraphicsContextForImage(const BWImage *image);

// Prepares drawing into the image on this thread: a bitmap of its size that
// starts with its content becomes the current context (CurrentQuartzContext),
// the earlier one kept. One image at a time per thread: a lock without the
// unlock of the one before is asserted ("UnlockFocus not called after last
// LockImageFocus") and goes on. False when no bitmap can be made. The image
// must outlive the lock.
bool LockImageFocus(BWImage &image);

// Ends drawing into the image: the drawing becomes the image's one
// representation and the context before it is current again. For an image
// not locked on this thread it does nothing.
void UnlockImageFocus(BWImage &image);

// A copy of the image, locked for drawing; none when the copy or the lock fails.
std::unique_ptr<BWImage> LockImageFocusCopy(const BWImage &image);
