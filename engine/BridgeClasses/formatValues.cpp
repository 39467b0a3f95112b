#include "formatValues.h"

#include "BWArray.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kMeasurePerPoint = 12700.0;
}

int32_t QuartoForPoints(double points)
{
    const double quarto = std::trunc(points * 4.0);
    return int32_t(std::clamp(quarto, double(kMinQuarto), double(kMaxQuarto)));
}

Kolor KolorForValue(const QVariant &value)
{
    const uint32_t stored = value.toUInt();
    return stored < 0x01000000u ? kNoKolor : Kolor(stored);
}

QVariant ColourValue(Kolor kolor)
{
    return QVariant(uint(kolor.value()));
}

int32_t StoredZoom(double zoom)
{
    const int32_t whole = int32_t(std::clamp(std::trunc(zoom), 0.0, double(kMaxZoom)));
    if (whole == 0)
        return 1;
    if (whole == 1000)
        return 0;
    return whole;
}

int32_t ZoomForScale(int32_t percentMeasure)
{
    return StoredZoom(percentMeasure / kMeasurePerPoint / 100.0 * 1000.0);
}

int32_t ZoomForLength(int32_t lengthMeasure, double imagePoints)
{
    if (imagePoints <= 0)
        return 0;
    return StoredZoom(lengthMeasure / kMeasurePerPoint / imagePoints * 1000.0);
}

int32_t OpacityForPercent(int32_t percentMeasure)
{
    const int32_t tenths = int32_t(percentMeasure / kMeasurePerPoint * 10.0);
    return tenths == 1000 ? 0 : tenths + 1;
}

int32_t TableColumnsForRequest(int64_t requested)
{
    return int32_t(std::clamp<int64_t>(requested, 0, kMaxTableColumns));
}

QSizeF PictureImageSize(const LumaretDoc *document, uint32_t pictureIndex)
{
    if (!document->pictureInfos || pictureIndex >= document->pictureInfos->count())
        return {};
    const LumaretImage *image = ObjectImage(document->pictureInfos->valueAt<PictureEntry>(pictureIndex).image);
    return image && !image->image().isNull() ? QSizeF(image->image().size()) : QSizeF();
}
