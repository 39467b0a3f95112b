#pragma once

#include "BWPDFText.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <limits>

// The geometry of the PDF page view as plain functions over page records, so
// that it is checked without a view. Three spaces meet here:
// - view space: the view's points, y downward, a page occupying its pageRect;
// - page space: the PDF's points, y upward, in the media box's coordinates;
// - character space: page space less the record's textOffset, where the text
//   of a page whose text runs against the page reports its character boxes.

inline constexpr uint64_t kPDFNotFound = std::numeric_limits<uint64_t>::max();

// The display modes, by the values the note stores.
enum class PDFDisplayMode : int32_t {
    singlePage = 0,
    singlePageContinuous = 1,
    twoUp = 2,
    twoUpContinuous = 3,
};

// The mode laid out for a document: a single page for one page, two pages
// side by side without scrolling for two pages in the continuous two-page mode.
PDFDisplayMode EffectiveDisplayMode(PDFDisplayMode chosen, uint64_t pageCount);
bool ShowsOnePageColumn(PDFDisplayMode mode);
bool ShowsContinuousPages(PDFDisplayMode mode);

// The layout record of one page.
struct PDFPageInfo
{
    QRectF pageRect;
    QPointF textOffset;
    uint64_t implicitRotation = 0;
    double pageRotation = 0;
    bool rotationKnown = false;
};

// One end of a text selection.
struct PDFSelectionPoint
{
    uint64_t pageIndex = kPDFNotFound;
    QPointF pagePoint;
    QPointF endPagePoint;
    QPointF characterPoint;
    QPointF viewPoint;
    BWPDFRange wordRange{-1, 0};

    bool hasWord() const { return wordRange.location >= 0; }
};

// The media box turned with the page: width and height exchanged at 90 and 270.
QRectF TurnedMediaBox(const QRectF &mediaBox, int32_t rotation);

// The zoom that fits pages of the size to the layout's width (and, when the
// pages are not continuous, its height), held to 0.1 to 16.
double FitWidthZoom(const QSizeF &pageSize, const QSizeF &layoutSize, PDFDisplayMode mode);

// Sizes and places the one page a non-continuous mode shows; the record's
// pageRect holds the unscaled size on entry.
void PositionSolePage(PDFPageInfo &info, const QSizeF &layoutSize, double effectiveZoom, double zoomValue,
                      bool autoScales);

// The rotation of a page's text found by sampling its character boxes: 0, 90,
// 180 or 270, with the offset its character space has in page space.
struct ImplicitRotation
{
    uint64_t rotation = 0;
    QPointF textOffset;
};
ImplicitRotation FindImplicitRotation(int32_t characterCount, const std::function<QRectF(int32_t)> &characterBounds,
                                      const QRectF &mediaBox);

// The conversions, by the page's whole rotation (its own plus the implicit
// one) where they say so. z is the effective zoom.
struct PDFPageGeometry
{
    const PDFPageInfo &info;
    QRectF mediaBox;
    int32_t rotation;  // own + implicit, modulo 360
    int32_t ownRotation;
    double zoom;

    // A view point in page space; the character point, when asked for, in
    // character space.
    QPointF toPage(const QPointF &viewPoint, QPointF *characterPoint = nullptr) const;
    // A page point in view space (by the page's own rotation only).
    QPointF toView(const QPointF &pagePoint) const;
    // The page point of a character's left (or right) edge at mid height.
    QPointF characterPoint(const QRectF &characterBounds, bool rightEdge) const;
    // Page space onto view space, for drawing in page coordinates.
    QTransform pageToView() const;
};

// The reading-order key of a page point within a rectangle: rows from the top,
// then x.
int32_t CpFromPoint(const QPointF &pagePoint, const QRectF &rect);
