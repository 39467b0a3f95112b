#pragma once

#include "Model/NBNote.h"
#include "bwKolor.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

class NBLumaretDocument;

// The shapes a drawing note can be, in the order of their record names.
enum NBDrawingType : int32_t {
    kDrawingDiamond = 0,
    kDrawingOval = 1,
    kDrawingLine = 2,
    kDrawingRectangle = 3,
    kDrawingRhomboid = 4,  // a parallelogram
    kDrawingRoundRect = 5,
    kDrawingTriangle = 6,
};
const QStringList &DrawingTypeNames();

// Room on every side of a line for its arrow heads, in points.
inline constexpr double kArrowRoom = 24;

// One vector shape on a page (type 2): its points in the coordinate space of
// nativeSize (page points while underConstruction), colours, line, shadow
// and rotation. The shape travels inline in the note's "data" as one
// "drawing" element; a setting at its default is not written there.
class NBDrawingNote : public NBNote
{
public:
    // Changed on both sides, a different number of points makes a conflict page.
    bool seriousConflictWith(NBNote &other, uint64_t lastSync) override;

    explicit NBDrawingNote(const QString &guid);

    void setDefaults() override;
    std::shared_ptr<NBElement> copy() const override;
    // The drawing's picture.
    bool appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder) override;

    // True when the shape is being drawn or has its points; otherwise it is
    // read from its file reference (store data or an outside file).
    bool ensureDrawingLoaded();
    bool ensureDataLoaded() override { return ensureDrawingLoaded(); }

    // The points. Callers ask only below pointCount (asserted; the last
    // point, or the zero point, answers otherwise).
    uint64_t pointCount() const { return m_points.size(); }
    QPointF pointAtIndex(uint64_t index) const;
    // Replaces the point at the index or appends it; points missing before
    // the index become the zero point.
    void setPoint(const QPointF &point, uint64_t index);

    // Arrow heads need room: turning the first one on grows the frame by
    // 24 points on every side (points and native size follow), turning the
    // last one off shrinks it back; not while under construction, nor for
    // shapes of more than 3 points.
    void setArrowOnStart(bool on);
    void setArrowOnEnd(bool on);
    bool arrowOnStart() const { return m_arrowOnStart; }
    bool arrowOnEnd() const { return m_arrowOnEnd; }

    int32_t drawingType() const { return m_drawingType; }
    void setDrawingType(int32_t type) { m_drawingType = type; }
    const QSizeF &nativeSize() const { return m_nativeSize; }
    void setNativeSize(const QSizeF &size) { m_nativeSize = size; }
    bool underConstruction() const { return m_underConstruction; }
    void setUnderConstruction(bool value) { m_underConstruction = value; }
    bool isCurved() const { return m_curved; }
    void setCurved(bool curved) { m_curved = curved; }
    Kolor lineKolor() const { return m_lineKolor; }
    void setLineKolor(Kolor kolor) { m_lineKolor = kolor; }
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }
    int32_t lineStyle() const { return m_lineStyle; }
    void setLineStyle(int32_t style) { m_lineStyle = style; }
    Kolor fillKolor() const { return m_fillKolor; }
    void setFillKolor(Kolor kolor) { m_fillKolor = kolor; }
    int32_t rotation() const { return m_rotation; }
    void setRotation(int32_t rotation) { m_rotation = rotation; }
    const QRectF &rotatedRect() const { return m_rotatedRect; }
    void setRotatedRect(const QRectF &rect) { m_rotatedRect = rect; }
    Kolor shadowKolor() const { return m_shadowKolor; }
    void setShadowKolor(Kolor kolor) { m_shadowKolor = kolor; }
    uint64_t shadowAngle() const { return m_shadowAngle; }
    void setShadowAngle(uint64_t angle) { m_shadowAngle = angle; }
    double shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(double offset) { m_shadowOffset = offset; }
    double shadowBlur() const { return m_shadowBlur; }
    void setShadowBlur(double blur) { m_shadowBlur = blur; }

    // Reads the "drawing" the decoder stands on; false, with nothing of the
    // shape taken, when it is of a later version, of no known type, or the
    // decoder runs out inside it.
    bool loadDataFromXml(BWXmlDecoder &decoder);

protected:
    bool saveDataToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;
    bool loadData(BWXmlDecoder &decoder, OpenInfo &openInfo) override;
    bool hasData() const override { return true; }

private:
    void adjustForArrows(bool hadArrows);
    void writeDrawing(BWXmlEncoder &encoder) const;
    bool readDrawingChild(BWXmlDecoder &decoder, bool &angleNorthRead);

    int32_t m_drawingType = kDrawingDiamond;
    QSizeF m_nativeSize{0, 0};
    bool m_underConstruction = false;
    bool m_arrowOnStart = false;
    bool m_arrowOnEnd = false;
    bool m_curved = false;
    Kolor m_lineKolor = kNoKolor;
    double m_lineWidth = 1;
    int32_t m_lineStyle = 0;
    Kolor m_fillKolor = kNoKolor;
    int32_t m_rotation = 0;
    QRectF m_rotatedRect;
    Kolor m_shadowKolor = kNoKolor;
    uint64_t m_shadowAngle = 0;
    double m_shadowOffset = 0;
    double m_shadowBlur = 0;
    std::vector<QPointF> m_points;
    // The GUID the shape's data record was read or first written under,
    // so that every save of an unchanged shape writes the same record.
    QString m_dataGuid;
};
