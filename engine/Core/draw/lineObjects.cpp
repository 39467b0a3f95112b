#include "draw/lineObjects.h"

#include "BWArrayCP.h"
#include "BWImage.h"
#include "bwLog.h"
#include "borders/borderDrawing.h"
#include "document/textFetch.h"
#include "draw/drawPrimitives.h"
#include "draw/lineRuns.h"
#include "draw/marks.h"
#include "draw/selectionColours.h"
#include "host/LumaretHost.h"
#include "knots/knot.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "styles/style.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Vertical alignments of a picture (the kink's extra word).
constexpr uint32_t kPictureAtBottom = 1;
constexpr uint32_t kPictureCentred = 2;
constexpr uint32_t kPictureOnBaseline = 3;

// A tag without an image: a light square in a grey frame.
constexpr Kolor kTagPlaceholderFill{0x64F0F0F0u};
constexpr Kolor kTagPlaceholderFrame{0x64C0C0C0u};

bool FetchKink(const LumaretDoc *document, uint32_t index, KinkEntry *kink)
{
    if (!document->knots || index >= document->knots->count())
        return false;
    document->knots->getEntry(kink, index);
    return true;
}

// A stored opacity word: 0 for full, else 1 more than thousandths.
double KinkOpacity(uint16_t word)
{
    return std::clamp((word - 1) / 1000.0, 0.0, 1.0);
}

}  // namespace

bool PictureBorder(const LumaretDoc *document, const KinkEntry &kink, BorderInfo *border, BorderDisplay *edges)
{
    *border = BorderInfo{};
    *edges = BorderDisplay{};
    if (kink.propertyIndex == kNoPropertyIndex)
        return false;
    const PropertyRecord record = StoredRecordAt(document, kink.propertyIndex);
    if (record.propType != kPropFrame)
        return false;
    *border = record.props.frameProps.border;
    edges->leftBorderSide = 2;
    edges->topBorderSide = border->borderKind == kBorderRow1BoxBetween ? 4 : 2;
    edges->rightBorderSide = 2;
    edges->bottomBorderSide = 2;
    edges->row = 0;
    edges->rowCount = 1;
    edges->column = 0;
    edges->columnCount = 1;
    return true;
}

void FindPictureOnLine(float runX, double lineTop, double lineHeight, QRectF *rect, const FormatLineState &state,
                       const LineRun &run, KinkEntry *kink, BorderInfo *border, BorderDisplay *edges)
{
    KinkEntry entry{};
    entry.propertyIndex = kNoPropertyIndex;
    FetchKink(state.doc, run.kinkIndex, &entry);
    BorderInfo frame{};
    BorderDisplay display{};
    QMarginsF thickness;
    if (PictureBorder(state.doc, entry, &frame, &display))
        thickness = BorderThickness(frame, display);
    // The layout gave the run the picture's width and the frame on both sides.
    const double width = run.width - 2.0 * run.borderWidth;
    const double height = run.objectHeight;
    const double shift = BaselineShiftAt(state.doc, run.firstCp);
    const double top = thickness.top();
    const double bottom = thickness.bottom();
    double y = 0;
    switch (entry.extra) {
    case kPictureAtBottom:
        y = lineTop + lineHeight - bottom - height;
        break;
    case kPictureCentred:
        y = std::floor(lineTop + state.baseline + shift + top - (height + top + bottom) / 2);
        break;
    case kPictureOnBaseline:
        y = lineTop + state.baseline - bottom + shift - height;
        break;
    default:
        y = std::floor(lineTop) + top;
        break;
    }
    if (rect)
        *rect = QRectF(std::floor(runX) + thickness.left(), y, width, height);
    if (kink)
        *kink = entry;
    if (border)
        *border = frame;
    if (edges)
        *edges = display;
}

void DrawPicture(QPainter *painter, const LumaretObject *image, const QRectF &rect, double opacity)
{
    const LumaretImage *picture = ObjectImage(image);
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setOpacity(painter->opacity() * std::clamp(opacity, 0.0, 1.0));
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (picture && !picture->image().isNull()) {
        painter->drawImage(rect, picture->image());
    } else if (const BWImage *missing = BWImage::imageNamed(QStringLiteral("MissingImage"))) {
        missing->drawInRect(*painter, rect);
    }
    painter->restore();
}

void DrawPictureRun(QPainter *painter, const FormatLineState &state, const LineRun &run, double x,
                    const QRectF &line)
{
    QRectF rect;
    KinkEntry kink{};
    BorderInfo border{};
    BorderDisplay edges{};
    FindPictureOnLine(static_cast<float>(x), line.y(), line.height(), &rect, state, run, &kink, &border, &edges);
    if (kink.propertyIndex != kNoPropertyIndex)
        DrawBorder(painter, border, true, edges, rect);
    double opacity = 1.0;
    if (run.selected && ShouldHighlightSelection(state.doc, state.pane) == kHighlightActive) {
        const Kolor tint = TextSelectionKolor(state.doc, state.pane);
        if (KolorIsValid(tint))
            painter->fillRect(rect, QColorFromKolor(tint));
        opacity = 0.5;
    }
    if (kink.half2 != 0)
        opacity = KinkOpacity(kink.half2);
    const BWArray *pictures = state.doc->pictureInfos;
    const LumaretObject *image = nullptr;
    if (pictures && kink.value < pictures->count())
        image = pictures->valueAt<PictureEntry>(kink.value).image;
    DrawPicture(painter, image, rect, opacity);
    if (!state.printing && state.pane->displayOptions.showMarks)
        _DrawOutline(painter, PaneZoom(state), rect);
}

void DrawTagRun(QPainter *painter, const FormatLineState &state, const LineRun &run, double x, double baseline)
{
    const double height = run.objectHeight;
    const QRectF rect(x, baseline + BaselineShiftAt(state.doc, run.firstCp) - height, run.width, height);
    KnotInfo tag;
    QString guid;
    if (FetchKnot(state.doc, run.firstCp, &tag, kKnotTag) && tag.limitCp - tag.firstCp > 2)
        guid = RawTextString(state.doc, tag.firstCp + 1, tag.limitCp - 1);
    LumaretHost *host = CurrentLumaretHost();
    if (!host || !host->DrawTag(painter, guid, rect, false))
        DrawRectangleCore(painter, kTagPlaceholderFrame, kTagPlaceholderFill, false, PaneZoom(state), rect);
}
