#include "bwQuickdrawPicture.h"

#include "bwFonts.h"
#include "bwTextEncoding.h"

#include <QByteArrayView>

#include <algorithm>
#include <cmath>

namespace {

const QString kBadFormat = QStringLiteral("Unknown opcode, bad format, or unexpected data");

// How an opcode's length is found: a fixed part, then what it says follows.
enum class LengthKind {
    kFixed,
    kByteCount,     // + the unsigned byte that ends the fixed part (text)
    kWordCount,     // + the signed word that ends the fixed part
    kLongCount,     // + the signed 32-bit value that ends the fixed part
    kSizeWord,      // + the size word after the fixed part, counting itself (regions, polygons)
    kVersion,
    kPixPattern,
    kDirectBits,    // pixel map with base address; version 2 only
    kDirectBitsRgn,
    kBits,          // bit map or pixel map without base address
    kBitsRgn,
};

struct OpcodeDesc
{
    int fixedData;  // data bytes of the fixed part, in version 1
    LengthKind kind;
};

OpcodeDesc DescOf(uint8_t op)
{
    using K = LengthKind;
    static constexpr int8_t kLowData[0x20] = {0, 0, 8, 2, 1, 2, 4, 4, 2, 8, 8, 4, 4, 2, 4, 4,
                                              8, 1, 0, 0, 0, 2, 2, 0, 0, 0, 6, 6, 0, 6, 0, 6};
    switch (op) {
    case 0x01: return {0, K::kSizeWord};
    case 0x11: return {1, K::kVersion};
    case 0x12: case 0x13: case 0x14: return {0, K::kPixPattern};
    case 0x20: return {8, K::kFixed};
    case 0x21: return {4, K::kFixed};
    case 0x22: return {6, K::kFixed};
    case 0x23: return {2, K::kFixed};
    case 0x28: return {5, K::kByteCount};
    case 0x29: case 0x2A: return {2, K::kByteCount};
    case 0x2B: return {3, K::kByteCount};
    case 0x90: case 0x98: return {0, K::kBits};
    case 0x91: case 0x99: return {0, K::kBitsRgn};
    case 0x9A: return {0, K::kDirectBits};
    case 0x9B: return {0, K::kDirectBitsRgn};
    case 0xA0: return {2, K::kFixed};
    case 0xA1: return {4, K::kWordCount};
    case 0xFF: return {0, K::kFixed};
    default: break;
    }
    if (op < 0x20)
        return {kLowData[op], K::kFixed};
    if (op <= 0x2F)  // reserved, fontName, lineJustify, glyphState
        return {2, K::kWordCount};
    if (op <= 0x6F) {
        // Rectangles, rounded rectangles, ovals and arcs: their shape, or
        // nothing for the Same opcodes; arcs add the two angles.
        const bool same = (op & 0x08) != 0;
        const int angles = op >= 0x60 ? 4 : 0;
        return {(same ? 0 : 8) + angles, K::kFixed};
    }
    if (op <= 0x8F)  // polygons and regions, then their Same opcodes
        return (op & 0x08) ? OpcodeDesc{0, K::kFixed} : OpcodeDesc{0, K::kSizeWord};
    if (op <= 0xAF)
        return {2, K::kWordCount};
    if (op <= 0xCF)
        return {0, K::kFixed};
    return {4, K::kLongCount};
}

// The opcode at status.position: its code, where its data starts and its
// whole length (alignment included); length 0 after failing the pass.
struct Opcode
{
    uint16_t code = 0;
    int64_t data = 0;
    int64_t length = 0;
};

int64_t Fail(PictureStatus &status, const QString &why = kBadFormat)
{
    status.fail(why);
    return 0;
}

// The length of the version-2 opcodes from 0x0100 on, which carry their data
// length in their code (or, from 0x8100, in a 32-bit word).
int64_t HighOpcodeLength(PictureStatus &status, uint16_t code, int64_t data)
{
    if (code == 0x8200 || code == 0x8201)
        return Fail(status, QStringLiteral("QuickTime pictures are not read"));
    if (code <= 0x01FF)
        return 4;
    if (code <= 0x0BFF)
        return 6;
    if (code <= 0x7EFF)
        return 26;
    if (code <= 0x7FFF)
        return 256;
    if (code <= 0x80FF)
        return 2;
    if (!status.has(data, 4))
        return Fail(status);
    const int32_t count = status.s32At(data);
    return count < 0 ? Fail(status) : 6 + int64_t(count);
}

// The total length of an opcode below 0x100 whose data starts at data;
// opcodeBytes is 1 in version 1, 2 in version 2.
int64_t LowOpcodeLength(PictureStatus &status, uint8_t op, int64_t data, int opcodeBytes)
{
    const OpcodeDesc desc = DescOf(op);
    const int64_t fixed = opcodeBytes + desc.fixedData;
    const int64_t fixedEnd = data + desc.fixedData;
    const auto after = [&](int64_t next) { return next < 0 ? Fail(status) : next - (data - opcodeBytes); };
    switch (desc.kind) {
    case LengthKind::kFixed: return fixed;
    case LengthKind::kByteCount:
        return status.has(data, desc.fixedData) ? fixed + status.byteAt(fixedEnd - 1) : Fail(status);
    case LengthKind::kWordCount:
        return status.has(data, desc.fixedData) ? fixed + status.s16At(fixedEnd - 2) : Fail(status);
    case LengthKind::kLongCount:
        return status.has(data, desc.fixedData) ? fixed + status.s32At(fixedEnd - 4) : Fail(status);
    case LengthKind::kSizeWord:
        return status.has(fixedEnd, 2) ? fixed + status.s16At(fixedEnd) : Fail(status);
    case LengthKind::kVersion:
        if (status.version != kVersionUnknown || !status.has(data, 1))
            return Fail(status);
        status.version = status.byteAt(data) == 2 ? 1 : 0;
        return fixed;
    case LengthKind::kPixPattern: {
        if (!status.has(data, 2))
            return Fail(status);
        const uint16_t type = status.u16At(data);
        if (type == 2)
            return fixed + 16;
        if (type != 1)
            return Fail(status);
        return after(SkipPixMap(status, data + 10, false, false, false));
    }
    case LengthKind::kDirectBits:
    case LengthKind::kDirectBitsRgn:
        if (status.version != 1)
            return Fail(status);
        return after(SkipPixMap(status, data, true, desc.kind == LengthKind::kDirectBitsRgn, true));
    case LengthKind::kBits:
    case LengthKind::kBitsRgn: {
        if (!status.has(data, 2))
            return Fail(status);
        // BitsRect and BitsRgn hold short rows unpacked, the packed ones
        // longer rows: a row length on the wrong side is not this opcode's.
        const bool packedOpcode = op >= 0x98;
        if (((status.u16At(data) & 0x7FFF) >= 8) != packedOpcode)
            return Fail(status);
        return after(SkipPixMap(status, data, true, desc.kind == LengthKind::kBitsRgn, false));
    }
    }
    return Fail(status);
}

Opcode ParseOpcode(PictureStatus &status)
{
    Opcode opcode;
    const int64_t at = status.position;
    if (status.version == 1) {
        if (!status.evenOffset(at) || !status.has(at, 2))
            return Fail(status), opcode;
        opcode.code = status.u16At(at);
        opcode.data = at + 2;
        opcode.length = opcode.code < 0x100 ? LowOpcodeLength(status, uint8_t(opcode.code), opcode.data, 2)
                                            : HighOpcodeLength(status, opcode.code, opcode.data);
    } else {
        if (!status.has(at, 1))
            return Fail(status), opcode;
        opcode.code = status.byteAt(at);
        opcode.data = at + 1;
        opcode.length = LowOpcodeLength(status, uint8_t(opcode.code), opcode.data, 1);
    }
    // A version-2 picture keeps every opcode at an even offset.
    if (status.version == 1)
        opcode.length += (at + opcode.length) & 1;
    if (status.failed || opcode.length <= 0 || !status.has(at, opcode.length)) {
        status.fail(kBadFormat);
        opcode.length = 0;
    }
    return opcode;
}

// The text of a text opcode: count bytes at offset, in Mac OS Roman.
void DrawTextRun(PictureStatus &status, int64_t offset)
{
    const uint8_t count = status.byteAt(offset);
    const std::optional<QString> text =
        DecodeText(QByteArrayView(status.start + offset + 1, count), TextEncoding::MacRoman);
    if (text)
        DrawPictureText(status, *text);
}

void SetFontName(PictureStatus &status, int64_t data, int64_t end)
{
    if (!status.has(data, 5) || data + 5 > end)
        return;
    const uint8_t length = status.byteAt(data + 4);
    if (data + 5 + length > end)
        return;
    const std::optional<QString> name =
        DecodeText(QByteArrayView(status.start + data + 5, length), TextEncoding::MacRoman);
    if (!name)
        return;
    status.fontName = MapFontName(*name);
    status.font.reset();
}

void SetTextFace(PictureStatus &status, uint8_t face)
{
    status.bold = face & 0x01;
    status.italic = face & 0x02;
    status.underline = face & 0x04;
    status.outline = face & 0x08;
    status.shadow = face & 0x10;
    status.condensed = face & 0x20;
    status.expanded = face & 0x40;
    status.font.reset();
}

// numerator v, h then denominator v, h; the larger ratio, the vertical one
// where the horizontal is not a number.
void SetTextRatio(PictureStatus &status, int64_t data)
{
    const QPointF numerator = status.pointAt(data);
    const QPointF denominator = status.pointAt(data + 4);
    const double vertical = numerator.y() / denominator.y();
    const double horizontal = numerator.x() / denominator.x();
    status.textRatio = std::isnan(horizontal) ? vertical : std::max(vertical, horizontal);
    status.font.reset();
}

Kolor WithRgb(Kolor kolor, const PictureStatus &status, int64_t data)
{
    kolor.red = status.byteAt(data);
    kolor.green = status.byteAt(data + 2);
    kolor.blue = status.byteAt(data + 4);
    return kolor;
}

// The rectangle of a shape opcode: its own, or for the Same opcodes the last.
QRectF ShapeRect(PictureStatus &status, uint8_t op, int64_t data)
{
    if ((op & 0x08) == 0)
        status.lastRect = status.rectAt(data);
    return status.lastRect;
}

// Runs one opcode below 0x100 whose data starts at data; end is where the
// opcode ends. Answers false after the end of the picture.
bool RunOpcode(PictureStatus &status, uint8_t op, int64_t data, int64_t end)
{
    if (op >= 0x30 && op <= 0x6F) {
        const int how = op & 0x07;
        if (how > 4)
            return true;
        const ShapeKind kinds[] = {ShapeKind::kRect, ShapeKind::kRoundRect, ShapeKind::kOval, ShapeKind::kArc};
        const ShapeKind kind = kinds[(op - 0x30) >> 4];
        const QRectF rect = ShapeRect(status, op, data);
        if (kind == ShapeKind::kArc) {
            const int64_t angles = (op & 0x08) ? data : data + 8;
            DrawPictureShape(status, kind, how, rect, status.s16At(angles), status.s16At(angles + 2));
        } else {
            DrawPictureShape(status, kind, how, rect);
        }
        return true;
    }
    if (op >= 0x70 && op <= 0x74 && op != 0x73) {
        DrawPicturePolygon(status, op & 0x07, data);
        return true;
    }
    switch (op) {
    case 0x02: status.bkPatDensity = PatternDensity(status, data); break;
    case 0x04: SetTextFace(status, status.byteAt(data)); break;
    case 0x07: {
        const QPointF size = status.pointAt(data);
        status.penSize = std::max(0.0, std::min(size.x(), size.y()));
        break;
    }
    case 0x09: status.penPatDensity = PatternDensity(status, data); break;
    case 0x0A: status.fillPatDensity = PatternDensity(status, data); break;
    case 0x0B: {
        const QPointF size = status.pointAt(data);
        status.ovalSize = std::min(size.x(), size.y());
        break;
    }
    case 0x0D:
        status.textSize = status.s16At(data);
        status.font.reset();
        break;
    case 0x0E: status.foreColor = KolorFromNaiveColorCode(status.s32At(data)); break;
    case 0x0F: status.backColor = KolorFromNaiveColorCode(status.s32At(data)); break;
    case 0x10: SetTextRatio(status, data); break;
    case 0x16: status.charExtra = status.s16At(data); break;
    case 0x1A: status.foreColor = WithRgb(status.foreColor, status, data); break;
    case 0x1B: status.backColor = WithRgb(status.backColor, status, data); break;
    case 0x20: DrawPictureLine(status, status.pointAt(data), status.pointAt(data + 4)); break;
    case 0x21: DrawPictureLine(status, status.penLocation, status.pointAt(data)); break;
    case 0x22: {
        const QPointF from = status.pointAt(data);
        const QPointF by(int8_t(status.byteAt(data + 4)), int8_t(status.byteAt(data + 5)));
        DrawPictureLine(status, from, from + by);
        break;
    }
    case 0x23: {
        const QPointF by(int8_t(status.byteAt(data)), int8_t(status.byteAt(data + 1)));
        DrawPictureLine(status, status.penLocation, status.penLocation + by);
        break;
    }
    case 0x28:
        status.penLocation = status.pointAt(data);
        DrawTextRun(status, data + 4);
        break;
    case 0x29:
        status.penLocation = status.textLocation + QPointF(status.byteAt(data), 0);
        DrawTextRun(status, data + 1);
        break;
    case 0x2A:
        status.penLocation = status.textLocation + QPointF(0, status.byteAt(data));
        DrawTextRun(status, data + 1);
        break;
    case 0x2B:
        status.penLocation = status.textLocation + QPointF(status.byteAt(data), status.byteAt(data + 1));
        DrawTextRun(status, data + 2);
        break;
    case 0x2C: SetFontName(status, data, end); break;
    case 0x90:
    case 0x91:
    case 0x98:
    case 0x99:
    case 0x9A:
    case 0x9B: DrawPictureBitmap(status, op, data, end); break;
    case 0xFF: return false;
    default: break;
    }
    return true;
}

} // namespace

void RunPictureOpcodes(PictureStatus &status)
{
    status.position = kPictureOpcodesOffset;
    while (!status.failed) {
        const Opcode opcode = ParseOpcode(status);
        if (opcode.length == 0)
            return;
        const int64_t end = status.position + opcode.length;
        const bool more = opcode.code >= 0x100 || RunOpcode(status, uint8_t(opcode.code), opcode.data, end);
        status.position = end;
        if (!more)
            return;
    }
}

void PictureStatus::fail(const QString &why)
{
    if (!failed)
        failure = why;
    failed = true;
}
