/*
 * Keeps an image note's rotation and opacity as whole numbers and turns them into what drawing
 * needs. The picture itself stays with the file reference, and a new bitmap is drawn only for a
 * turned picture. Both fields pass through the defaults, the copy, the save and the load, so a
 * further field needs a place in each of them.
 */
#include "Model/NBImageNote.h"

#include "BWImage.h"
#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Core/xmlFileKeys.h"
#include "Model/NBFileRef.h"
#include "bwGraphics.h"
#include "bwLog.h"
#include "bwMeasure.h"

#include <QPainter>

#include <algorithm>

NBImageNote::NBImageNote(const QString &guid) : NBNote(guid, kNoteTypeImage) {}

void NBImageNote::setDefaults()
{
    NBNote::setDefaults();
    m_rotation = m_opacity = 0;
}

std::shared_ptr<NBElement> NBImageNote::copy() const
{
    auto note = std::make_shared<NBImageNote>(guid());
    copyNoteInto(*note);
    note->m_opacity = m_opacity;
    note->m_rotation = m_rotation;
    return note;
}

double NBImageNote::effectiveOpacity() const
{
    // The stored value is one above the scaled percent, which frees 0 to mean opaque: 635001 gives
    // 635000 / 12700 = 50 percent, so 0.5, while 1 gives 0.0. The 64-bit subtraction cannot
    // overflow, even at the lowest int32_t.
    if (m_opacity == 0)
        return 1.0;
    // Values from elsewhere may lie outside the scale; drawing takes 0 to 1.
    const float percent = float(int64_t(m_opacity) - 1) / float(kEmuPerPoint);
    return std::clamp(double(percent) / 100, 0.0, 1.0);
}

std::shared_ptr<BWImage> NBImageNote::rotatedImage()
{
    auto *file = dynamic_cast<NBFileRef *>(fileRef().get());
    std::shared_ptr<BWImage> image = file ? file->image() : nullptr;
    if (!image || m_rotation == 0)
        return image;
    const QSizeF size = frame().size();
    // A frame this small may round to a bitmap without pixels, on which no painter can work, so
    // the unturned image is returned.
    if (size.width() < 1 || size.height() < 1)
        return image;
    const double degrees = double(m_rotation) / kEmuPerPoint;
    const QRectF bounds(QPointF(0, 0), size);
    QPointF center;
    const QRectF drawn = FrameForRotatedImage(image->size(), degrees, bounds, &center);
    QImage pixels(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    {
        // The block ends the painter before the bitmap is passed on.
        QPainter painter(&pixels);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // y grows downwards here, so Qt's positive angle already turns clockwise.
        painter.translate(center);
        painter.rotate(degrees);
        // Qt applies the last transform first: the centre moves to the origin, the picture turns
        // there, then it moves back.
        painter.translate(-center);
        image->drawInRect(painter, drawn);
    }
    return std::shared_ptr<BWImage>(BWImage::initWithCGImage(pixels, size));
}

bool NBImageNote::ensureDataLoaded()
{
    auto *file = dynamic_cast<NBFileRef *>(fileRef().get());
    // Only a missing reference purges the note; one whose image fails to load keeps its note.
    if (!fileRef()) {
        setPurge(true);
        return false;
    }
    if (file && file->image())
        return true;
    LogString(QStringLiteral("Image %1 not found or couldn't be loaded for note %2").arg(fileRef()->guid(), guid()));
    return false;
}

void NBImageNote::saveSpecialToXml(BWXmlEncoder &encoder, SaveInfo &)
{
    if (m_opacity != 0)
        encoder.addTag(QStringLiteral("opacity"), m_opacity);
    if (m_rotation != 0)
        encoder.addTag(QStringLiteral("rotate2"), m_rotation);
}

void NBImageNote::loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    switch (decoder.key()) {
    case kNBKeyOpacity:
        m_opacity = decoder.integerValue();
        break;
    case kNBKeyRotate2:
        m_rotation = decoder.integerValue();
        break;
    default:
        NBNote::loadSpecialFromXml(decoder, openInfo);
        break;
    }
}
