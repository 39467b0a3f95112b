#include "bwImageFocus.h"

#include "BWImage.h"
#include "bwGraphics.h"
#include "bwImageBitmaps.h"
#include "bwLog.h"
#include "bwThread.h"

#include <vector>

namespace {

constexpr int kImageFocusFlag = 0;

// The images locked for drawing on this thread, the last one current. The
// thread's image-focus flag is up while any is locked: an image whose unlock
// was forgotten can still be unlocked after a later one.
struct FocusedImage
{
    BWImage *image;
    std::unique_ptr<BWGraphicsContext> context;
};

std::vector<FocusedImage> &FocusStack()
{
    thread_local std::vector<FocusedImage> stack;
    return stack;
}

} // namespace

BWGraphicsContext::BWGraphicsContext(QImage bitmap) : m_bitmap(std::move(bitmap)), m_painter(&m_bitmap)
{
}

QImage BWGraphicsContext::finish()
{
    m_painter.end();
    return m_bitmap;
}

std::unique_ptr<BWGraphicsContext> GraphicsContextForImage(const BWImage *image)
{
    if (!image)
        return nullptr;
    const QSizeF size = image->size();
    QImage bitmap = CreateImageBitmap(QSize(int(size.width()), int(size.height())));
    if (bitmap.isNull())
        return nullptr;
    return std::make_unique<BWGraphicsContext>(std::move(bitmap));
}

QPainter *CurrentQuartzContext()
{
    const std::vector<FocusedImage> &stack = FocusStack();
    return stack.empty() ? nullptr : &stack.back().context->painter();
}

bool LockImageFocus(BWImage &image)
{
    uint8_t *storage = GetBWThreadStorage();
    BW_ASSERT(!storage[kImageFocusFlag], "UnlockFocus not called after last LockImageFocus");
    std::unique_ptr<BWGraphicsContext> context = GraphicsContextForImage(&image);
    if (!context)
        return false;
    const QSizeF size = image.size();
    image.drawInRect(context->painter(), QRectF(QPointF(0, 0), size));
    FocusStack().push_back(FocusedImage{&image, std::move(context)});
    storage[kImageFocusFlag] = 1;
    return true;
}

void UnlockImageFocus(BWImage &image)
{
    std::vector<FocusedImage> &stack = FocusStack();
    for (auto focused = stack.rbegin(); focused != stack.rend(); ++focused) {
        if (focused->image != &image)
            continue;
        const QSizeF size = image.size();
        image.setRepresentations({BWImageRep{focused->context->finish(), nullptr, size}});
        stack.erase(std::next(focused).base());
        GetBWThreadStorage()[kImageFocusFlag] = !stack.empty();
        return;
    }
}

std::unique_ptr<BWImage> LockImageFocusCopy(const BWImage &image)
{
    auto copy = std::make_unique<BWImage>(image);
    if (!LockImageFocus(*copy))
        return nullptr;
    return copy;
}
