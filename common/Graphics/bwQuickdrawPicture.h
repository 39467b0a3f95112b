#pragma once

#include "bwKolor.h"

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>

class QPainter;

// The QuickDraw picture interpreter's shared state and steps, for the files
// of bwQuickdrawImport: the opcodes (bwQuickdrawOpcodes), the shapes and text
// they draw (bwQuickdrawShapes) and the bitmaps (bwQuickdrawPixMaps).
//
// Every place in the picture is an offset from its start (behind the file
// header), checked against the picture's size before any byte is read.

// The first opcode follows the picture size word and the frame.
inline constexpr int64_t kPictureOpcodesOffset = 10;
// "Not yet known" for PictureStatus::version.
inline constexpr uint8_t kVersionUnknown = 23;

struct PictureStatus
{
    const uint8_t *start = nullptr;
    int64_t size = 0;       // bytes from start to the end of the data
    int64_t position = 0;   // the opcode being read
    QPainter *painter = nullptr;
    QRectF frame;           // the page; grows to take in bitmaps
    QRectF lastRect;        // of the last rectangle, oval, rounded rectangle or arc
    Kolor foreColor{0x64000000u};
    Kolor backColor{0x64FFFFFFu};
    Kolor textColor{0x64000000u};
    double bkPatDensity = 1.0;
    double penPatDensity = 1.0;
    double fillPatDensity = 1.0;
    double penSize = 1.0;
    QPointF penLocation;
    QPointF textLocation;   // where the last text run began
    double ovalSize = 0;
    QString fontName = QStringLiteral("Helvetica");
    std::optional<QFont> font;  // made for the next run; cleared by every font change
    double textSize = 12.0;
    double charExtra = 0;
    double textRatio = 1.0;
    bool bold = false;
    bool italic = false;
    bool expanded = false;
    bool condensed = false;
    bool underline = false;
    bool outline = false;
    bool shadow = false;
    uint8_t version = kVersionUnknown;  // 0: version 1, 1: version 2
    bool failed = false;
    bool drewSomething = false;
    QString failure;

    bool has(int64_t offset, int64_t count) const { return offset >= 0 && count >= 0 && offset <= size - count; }
    uint8_t byteAt(int64_t offset) const { return start[offset]; }
    uint16_t u16At(int64_t offset) const { return uint16_t(start[offset] << 8 | start[offset + 1]); }
    int16_t s16At(int64_t offset) const { return int16_t(u16At(offset)); }
    int32_t s32At(int64_t offset) const { return int32_t(uint32_t(u16At(offset)) << 16 | u16At(offset + 2)); }
    // The rectangle stored as top, left, bottom, right.
    QRectF rectAt(int64_t offset) const
    {
        return QRectF(QPointF(s16At(offset + 2), s16At(offset)), QPointF(s16At(offset + 6), s16At(offset + 4)));
    }
    // A point stored as v, h.
    QPointF pointAt(int64_t offset) const { return QPointF(s16At(offset + 2), s16At(offset)); }
    bool evenOffset(int64_t offset) const { return (offset & 1) == 0; }

    // Ends the pass; the first reason is kept.
    void fail(const QString &why);
};

// Interprets the opcodes from kPictureOpcodesOffset onto status.painter.
void RunPictureOpcodes(PictureStatus &status);

// The offset after a bit map or pixel map record at offset (with source and
// destination rectangles, mask region and base address as its opcode has
// them), or -1 after failing the pass.
int64_t SkipPixMap(PictureStatus &status, int64_t offset, bool hasRects, bool hasMask, bool hasBase);

// Draws BitsRect, BitsRgn, PackBitsRect, PackBitsRgn, DirectBitsRect or
// DirectBitsRgn whose data starts at dataOffset and whose opcode ends at
// opcodeEnd.
void DrawPictureBitmap(PictureStatus &status, uint16_t opcode, int64_t dataOffset, int64_t opcodeEnd);

// The shapes: how is the opcode's low three bits (0 frame, 1 paint, 2 erase,
// 3 invert, 4 fill); invert draws nothing.
enum class ShapeKind { kRect, kRoundRect, kOval, kArc };
void DrawPictureShape(PictureStatus &status, ShapeKind kind, int how, const QRectF &rect, int startAngle = 0,
                      int arcAngle = 0);
void DrawPicturePolygon(PictureStatus &status, int how, int64_t dataOffset);
void DrawPictureLine(PictureStatus &status, QPointF from, QPointF to);
void DrawPictureText(PictureStatus &status, const QString &text);

// The share of set bits in an 8-byte pattern.
double PatternDensity(const PictureStatus &status, int64_t offset);
// The colours of the old eight-colour system.
Kolor KolorFromNaiveColorCode(int32_t code);
