/*
 * Counts, lists, looks up and adds the document's pictures; an absent picture table counts as
 * empty, which keeps the loop and the lookup within bounds.
 */
#include "LBDocument.h"

#include "BWArray.h"
#include "knots/picture.h"
#include "knots/pictureRecords.h"

uint64_t LBDocument::pictureCount() const
{
    return m_lumaretDoc->pictureInfos ? m_lumaretDoc->pictureInfos->count() : 0;
}

std::vector<LumaretObject *> LBDocument::pictures() const
{
    std::vector<LumaretObject *> images;
    for (uint64_t i = 0; i < pictureCount(); ++i)
        images.push_back(pictureForIndex(i));
    return images;
}

LumaretObject *LBDocument::pictureForIndex(uint64_t index) const
{
    // An index past the end, or a document without pictures, gives null.
    if (index >= pictureCount())
        return nullptr;
    return m_lumaretDoc->pictureInfos->valueAt<PictureEntry>(index).image;
}

uint32_t LBDocument::addPicture(LumaretObject *image)
{
    return StorePicture(m_lumaretDoc, image, QString());
}
