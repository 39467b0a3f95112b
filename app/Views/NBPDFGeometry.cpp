/*
 * Works out how PDF pages are laid out and converts points between the view and the page. Zoom and
 * page position come first, since PDFPageGeometry relies on the final pageRect and zoom.
 * FindImplicitRotation detects text that runs turned within its page; the point conversions then
 * use the angle and offset it found.
 */
#include "Views/NBPDFGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSmallestPDFZoom = 0.1;
constexpr double kLargestPDFZoom = 16.0;
// Around each page a layout leaves 8 points per column and 8 between pages.
constexpr double kFitMarginOneColumn = 16;
constexpr double kFitMarginTwoColumns = 24;
// Above a page shown alone.
constexpr double kSolePageMargin = 3;
// Sampling the characters of a page: at k × (n div 6) for k = 1 to 5.
constexpr int32_t kRotationSamples = 5;

} // namespace

PDFDisplayMode EffectiveDisplayMode(PDFDisplayMode chosen, uint64_t pageCount)
{
    // One page has nothing to scroll to or pair with, and two pages already fit one spread. A
    // count of 0 keeps the chosen mode.
    if (pageCount == 1)
        return PDFDisplayMode::singlePage;
    if (pageCount == 2 && chosen == PDFDisplayMode::twoUpContinuous)
        return PDFDisplayMode::twoUp;
    return chosen;
}

bool ShowsOnePageColumn(PDFDisplayMode mode)
{
    return mode == PDFDisplayMode::singlePage || mode == PDFDisplayMode::singlePageContinuous;
}

bool ShowsContinuousPages(PDFDisplayMode mode)
{
    return mode == PDFDisplayMode::singlePageContinuous || mode == PDFDisplayMode::twoUpContinuous;
}

QRectF TurnedMediaBox(const QRectF &mediaBox, int32_t rotation)
{
    // The angle must already be one of 0, 90, 180 or 270: -90 or 450 would count as unturned. A
    // 612 × 792 box turned by 90 becomes 792 × 612 at the same origin.
    if (rotation != 90 && rotation != 270)
        return mediaBox;
    return QRectF(mediaBox.topLeft(), mediaBox.size().transposed());
}

double FitWidthZoom(const QSizeF &pageSize, const QSizeF &layoutSize, PDFDisplayMode mode)
{
    // A page 612 wide reaches zoom 1 in a layout 628 wide for one column, or 1248 wide for two (2
    // × 612 + 24).
    double zoom = ShowsOnePageColumn(mode) ? layoutSize.width() / (pageSize.width() + kFitMarginOneColumn)
                                           : layoutSize.width() / (2 * pageSize.width() + kFitMarginTwoColumns);
    if (!ShowsContinuousPages(mode)) {
        // Without continuous scrolling the whole page has to fit, so the smaller zoom wins. A page
        // 792 high needs 811 for zoom 1.
        const double byHeight = layoutSize.height() / (pageSize.height() + kSolePageMargin + kFitMarginOneColumn);
        if (float(byHeight) < float(zoom))
            zoom = byHeight;
    }
    // The negated comparison also catches NaN, as from 0 / 0, and gives the smallest zoom.
    if (!(float(zoom) >= float(kSmallestPDFZoom)))
        return kSmallestPDFZoom;
    return float(zoom) > float(kLargestPDFZoom) ? kLargestPDFZoom : zoom;
}

void PositionSolePage(PDFPageInfo &info, const QSizeF &layoutSize, double effectiveZoom, double zoomValue,
                      bool autoScales)
{
    const double margin = autoScales ? kSolePageMargin : kSolePageMargin / zoomValue;
    // Scales the rect's present size, so the rect must come in unscaled; a second call would scale
    // it again. With autoScales, a 612 × 792 page at zoom 1 in an 800 × 900 layout lands at x = 94
    // and y = 3 + floor(52.5) = 55. A side that does not fit starts at 1.
    const QSizeF size = info.pageRect.size() * effectiveZoom;
    const double x = size.width() > layoutSize.width() ? 1 : std::floor((layoutSize.width() - size.width()) / 2);
    const double y = margin + size.height() > layoutSize.height()
                         ? 1
                         : margin + std::floor((layoutSize.height() - size.height() - margin) / 2);
    info.pageRect = QRectF(QPointF(x, y), size);
}

ImplicitRotation FindImplicitRotation(int32_t characterCount, const std::function<QRectF(int32_t)> &characterBounds,
                                      const QRectF &mediaBox)
{
    ImplicitRotation found;
    if (characterCount <= 0)
        return found;
    int32_t negativeX = 0;
    int32_t negativeY = 0;
    for (int32_t k = 1; k <= kRotationSamples; ++k) {
        // With 20 characters the step is 3 and the samples are 3, 6, 9, 12 and 15. Below 6
        // characters the step is 0, so character 0 is read five times. The index stays below the
        // count.
        const QRectF bounds = characterBounds(k * (characterCount / 6));
        negativeX += bounds.x() < 0 ? 1 : 0;
        negativeY += bounds.y() < 0 ? 1 : 0;
    }
    // A majority means at least 3 of the 5 samples.
    const bool mostlyNegativeX = negativeX > kRotationSamples - negativeX;
    const bool mostlyNegativeY = negativeY > kRotationSamples - negativeY;
    if (mostlyNegativeX && mostlyNegativeY) {
        found.rotation = 180;
        // The offset brings the negative character coordinates back into the page's range;
        // characterPoint adds it and toPage takes it off again.
        found.textOffset = QPointF(mediaBox.width(), mediaBox.height());
    } else if (mostlyNegativeX) {
        found.rotation = 90;
        found.textOffset = QPointF(mediaBox.height(), 0);
    } else if (mostlyNegativeY) {
        found.rotation = 270;
        found.textOffset = QPointF(0, mediaBox.width());
    }
    return found;
}

// The page is placed turned by its angle, with the media box's top left (as
// turned) at its pageRect's origin: v below is unscaled and y downward from
// there. The media box's origin is kept, so that a box that does not start at
// (0, 0) converts both ways alike.
QPointF PDFPageGeometry::toPage(const QPointF &viewPoint, QPointF *characterPoint) const
{
    const QRectF &b = mediaBox;
    // For an unturned 612 × 792 box at (0, 0), zoom 2 and pageRect at (10, 10), the view point
    // (110, 210) gives v = (50, 100) and q = (50, 692).
    const QPointF v = (viewPoint - info.pageRect.topLeft()) / zoom;
    QPointF q;
    switch (rotation) {
    case 90:
        q = QPointF(b.x() + v.y(), b.y() + v.x());
        break;
    case 180:
        q = QPointF(b.x() + b.width() - v.x(), b.y() + v.y());
        break;
    case 270:
        q = QPointF(b.x() + b.width() - v.y(), b.y() + b.height() - v.x());
        break;
    default:
        q = QPointF(b.x() + v.x(), b.y() + b.height() - v.y());
        break;
    }
    // Without an implicit rotation both results are the same point. Otherwise characterPoint stays
    // in the text's own coordinates, less the offset, while the returned point has the implicit
    // turn taken out.
    if (!characterPoint || info.implicitRotation == 0) {
        if (characterPoint)
            *characterPoint = q;
        return q;
    }
    *characterPoint = q - info.textOffset;
    switch (info.implicitRotation) {
    case 90:
        return {q.y(), b.y() + b.height() - q.x()};
    case 180:
        return {b.x() + b.width() - q.x(), b.y() + b.height() - q.y()};
    case 270:
        return {b.x() + b.width() - q.y(), q.x()};
    default:
        return q;
    }
}

QTransform PDFPageGeometry::pageToView() const
{
    const QRectF &b = mediaBox;
    QTransform turn;
    // Uses ownRotation, where toPage uses rotation and then removes the implicit part. With the
    // box at (0, 0) and both rotation and implicitRotation 90, toPage yields (v.x, height - v.y),
    // which matches the default case here.
    switch (ownRotation) {
    case 90:
        turn = QTransform(0, 1, 1, 0, -b.y(), -b.x());
        break;
    case 180:
        turn = QTransform(-1, 0, 0, 1, b.x() + b.width(), -b.y());
        break;
    case 270:
        turn = QTransform(0, -1, -1, 0, b.y() + b.height(), b.x() + b.width());
        break;
    default:
        turn = QTransform(1, 0, 0, -1, -b.x(), b.y() + b.height());
        break;
    }
    // Qt applies the left factor first: turn, then scale, then move. The example in toPage runs
    // back as (50, 692), (50, 100), (100, 200), (110, 210).
    return turn * QTransform::fromScale(zoom, zoom) *
           QTransform::fromTranslate(info.pageRect.x(), info.pageRect.y());
}

QPointF PDFPageGeometry::toView(const QPointF &pagePoint) const
{
    return pageToView().map(pagePoint);
}

QPointF PDFPageGeometry::characterPoint(const QRectF &characterBounds, bool rightEdge) const
{
    const QRectF &b = mediaBox;
    // Takes the middle of the character's left or right edge and turns it into page coordinates.
    // At 180 on a 612 × 792 box at (0, 0), bounds (-100, -50, 10, 12) give x0 = 512 and y0 = 748,
    // so the left edge maps to (100, 44).
    const double x0 = (rightEdge ? characterBounds.x() + characterBounds.width() : characterBounds.x()) +
                      info.textOffset.x();
    const double y0 = characterBounds.y() + characterBounds.height() / 2 + info.textOffset.y();
    switch (info.implicitRotation) {
    case 90:
        return {y0, b.y() + b.height() - x0};
    case 180:
        return {b.x() + b.width() - x0, b.y() + b.height() - y0};
    case 270:
        return {b.x() + b.width() - y0, x0};
    default:
        return {x0, y0};
    }
}

int32_t CpFromPoint(const QPointF &pagePoint, const QRectF &rect)
{
    const double top = rect.y() + rect.height();
    // Packs a point into one number that grows down the page and then to the right. With the top
    // at 792, (100.7, 700.2) gives 91 × 65536 + 100 = 5963876. The order holds while x is from 0
    // to below 65536, and the narrowing to 32 bits limits the depth to 32767 whole units.
    return int32_t(65536 * int64_t(std::trunc(top - pagePoint.y())) + int64_t(std::trunc(pagePoint.x())));
}
