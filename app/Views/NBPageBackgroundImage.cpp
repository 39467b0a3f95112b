/*
 * Keeps one page's background picture in memory between drawings: load asks the file for it again
 * only when the guid changes, and draw paints whatever load left in m_image, so load has to come
 * first.
 */
#include "Views/NBPageBackgroundImage.h"

#include "BWImage.h"
#include "Model/NBFileRef.h"
#include "Model/NBPage.h"
#include "OtherSources/uiUtilities.h"

#include <QRectF>

bool NBPageBackgroundImage::load(NBPage &page)
{
    const auto fileRef = std::dynamic_pointer_cast<NBFileRef>(page.backgroundFileRef());
    if (fileRef && page.backgroundOpacity() != 0 && page.backgroundScaling() != 0) {
        if (fileRef->guid() != m_guid) {
            const std::shared_ptr<BWImage> image = fileRef->image();
            m_image = image ? image->bitmap() : QImage();
            // Stored even when no image came back, so the same file is not asked again at each
            // load.
            m_guid = fileRef->guid();
        }
    } else {
        m_image = QImage();
        m_guid.clear();
    }
    return !m_image.isNull();
}

void NBPageBackgroundImage::draw(QPainter &painter, const NBPage &page, const QRectF &rect) const
{
    const NBPageBackground background{int32_t(page.backgroundScaling()), int32_t(page.backgroundOpacity()),
                                      page.tileBackground()};
    DrawPageBackground(painter, background, m_image, QRectF(0, 0, rect.right(), rect.bottom()), rect);
}
