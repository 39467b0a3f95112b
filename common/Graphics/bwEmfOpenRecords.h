#pragma once

#include "BWGradient.h"
#include "bwKolor.h"

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QPainter;

// The metafile interpreter's shared state and steps, for the files of
// bwEmfOpen: the record loop (bwEmfOpen), the drawing state and objects
// (bwEmfOpenObjects), paths, shapes and gradients (bwEmfOpenPaths), text
// (bwEmfOpenText), bitmaps (bwEmfOpenBitmaps) and the PDF target
// (bwEmfOpenTarget).
//
// Each record is read through EmfRecord, whose every read is checked against
// the record's own size: the loop hands a record on only when it lies wholly
// inside the data and holds the fixed fields of its type.

// The measured bounds before anything is drawn: the largest single-precision
// float as origin, no size.
inline constexpr double kUnmeasuredCorner = 3.4028234663852886e38;

// Where the drawing goes: nothing but the bounds in the measuring pass (no
// context), the page in the drawing pass.
struct PdfTarget
{
    QPainter *context = nullptr;
    QString error;
    QRectF measuredBounds{kUnmeasuredCorner, kUnmeasuredCorner, 0, 0};
};

inline constexpr Kolor kEmfBlack{0x64000000u};
inline constexpr Kolor kEmfWhite{0x64FFFFFFu};

enum class EmfRecordAction { kFill = 1, kImage = 2, kStroke = 3, kFillAndStroke = 4, kText = 5 };
enum class EmfRecordShape { kNone = 0, kEllipse = 1, kPath = 2, kRect = 3, kRoundRect = 4 };

// The attributes of a pen, as pen objects hold them and the drawing state
// uses them.
struct EmfPen
{
    std::vector<double> dashLengths;  // absolute page units; empty: solid
    Kolor strokeColor = kEmfBlack;     // also the text colour
    double lineWidth = 1.0;
    double miterLimit = 10.0;
    Qt::PenCapStyle lineCap = Qt::FlatCap;
    Qt::PenJoinStyle lineJoin = Qt::MiterJoin;
    bool insideFrame = false;  // kept from the pen; nothing reads it
};

// The attributes handed to the drawing target with each drawing.
struct EmfDrawState
{
    std::optional<BWGradient> fillGradient;  // only while a gradient record draws
    Kolor fillColor = kNoKolor;              // the brush and the background colour
    bool evenOdd = false;
    EmfPen pen;
    std::optional<QFont> font;  // none for a font of a character set not drawn
    bool underline = false;
    bool strikeOut = false;
};

enum class EmfTextAlign { kLeft = 100, kCenter = 101, kRight = 102 };

struct EmfTextState
{
    EmfTextAlign align = EmfTextAlign::kLeft;
    bool updatesPosition = false;
    bool baseline = false;
};

// One drawing handed to the target: what, as which shape, in which rectangle
// of the page, with the path, corner radii, image or text it needs.
struct EmfDrawing
{
    EmfRecordAction action = EmfRecordAction::kFill;
    EmfRecordShape shape = EmfRecordShape::kNone;
    QRectF rect;
    const QPainterPath *path = nullptr;
    QSizeF radii;
    const QImage *image = nullptr;
    QString text;
};

enum class EmfObjectKind { kEmpty = 0, kBrush = 1, kFont = 2, kPen = 3 };

// An entry of the object table.
struct EmfDrawObject
{
    EmfObjectKind kind = EmfObjectKind::kEmpty;
    Kolor brushColor = kNoKolor;
    EmfPen pen;
    std::optional<QFont> font;
    bool underline = false;
    bool strikeOut = false;
};

struct EmfSavedState
{
    EmfDrawState drawState;
    EmfTextState text;
    QTransform worldTransform;
};

// One record: its bytes, type and size (at least 8, all inside the data).
struct EmfRecord
{
    const uint8_t *bytes = nullptr;
    uint32_t type = 0;
    uint32_t size = 0;

    bool has(int64_t offset, int64_t count) const
    {
        return offset >= 0 && count >= 0 && offset <= int64_t(size) - count;
    }
    uint8_t u8(int64_t offset) const { return bytes[offset]; }
    uint16_t u16(int64_t offset) const { return uint16_t(bytes[offset] | bytes[offset + 1] << 8); }
    int16_t s16(int64_t offset) const { return int16_t(u16(offset)); }
    uint32_t u32(int64_t offset) const { return uint32_t(u16(offset)) | uint32_t(u16(offset + 2)) << 16; }
    int32_t s32(int64_t offset) const { return int32_t(u32(offset)); }
    float f32(int64_t offset) const
    {
        const uint32_t bits = u32(offset);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A point of two signed 32-bit or, in the 16-bit records, 16-bit values.
    QPointF point(int64_t offset, bool wide) const
    {
        return wide ? QPointF(s32(offset), s32(offset + 4)) : QPointF(s16(offset), s16(offset + 2));
    }
    static int pointBytes(bool wide) { return wide ? 8 : 4; }
};

// The state of one pass over the metafile.
struct EmfImportState
{
    explicit EmfImportState(PdfTarget &drawingTarget) : target(drawingTarget) {}

    PdfTarget &target;
    std::optional<QPainterPath> currentPath;
    uint64_t pathSerial = 0;        // names the current path; a new path gets a new one
    bool pathEndsClosed = false;    // the current figure was just closed
    QPointF position;
    QPointF lastPoint;
    QPointF figureStart;
    EmfDrawState drawState;
    EmfTextState text;
    QTransform worldTransform;
    std::vector<EmfSavedState> savedStates;
    // Indexes at or beyond the header's handle count are ignored, so the
    // table never grows beyond it.
    std::vector<EmfDrawObject> objects;
    uint32_t handleCount = 0;
    QFont initialFont;
    std::array<std::optional<uint32_t>, 4> selected;  // by EmfObjectKind
    uint64_t lastPassedPath = 0;
    std::optional<EmfRecordAction> lastPassedAction;
    bool newFigure = false;
    bool inPathBracket = false;
    std::set<std::pair<const char *, const char *>> noted;

    QPointF transformed(const QPointF &point) const { return worldTransform.map(point); }
    bool measuring() const { return target.context == nullptr; }
    // Logs an assertion record once a conversion: in the measuring pass, the
    // first time the procedure meets it.
    void note(const char *message, const char *procedure);
};

// Plays the metafile onto the target; false, with the error text, only when
// the data is not a metafile.
bool ImportEmf(const uint8_t *bytes, uint64_t length, PdfTarget &target, QString *error);

// The record handlers, by concern; each takes the record types the record
// table sends it.
void HandleStateRecord(EmfImportState &state, const EmfRecord &record);
void HandleObjectRecord(EmfImportState &state, const EmfRecord &record);
void HandlePathRecord(EmfImportState &state, const EmfRecord &record);
void HandleGradientRecord(EmfImportState &state, const EmfRecord &record);
void HandleTextRecord(EmfImportState &state, const EmfRecord &record);
void HandleBitmapRecord(EmfImportState &state, const EmfRecord &record);

// The initial font: the user's default font at 12 points.
QFont EmfInitialFont();

// Hands a drawing to the target.
void _PdfDelegate(const EmfDrawing &drawing, const EmfDrawState &drawState, PdfTarget &target);

// Whether a rectangle reaches into the page's positive quarter: its right and
// bottom edges above 0. Drawings that do not are skipped.
inline bool ReachesPage(const QRectF &rect)
{
    return rect.x() + rect.width() > 0 && rect.y() + rect.height() > 0;
}

// The stroke is drawn: a width and a visible colour.
inline bool StrokeVisible(const EmfPen &pen)
{
    return pen.lineWidth != 0 && KolorIsValid(pen.strokeColor);
}

// A COLORREF (red in the low byte) as an opaque Kolor.
inline Kolor KolorFromColorRef(uint32_t colorRef)
{
    return Kolor((colorRef & 0x00FFFFFFu) | 0x64000000u);
}
