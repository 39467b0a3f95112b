#include "bwEmfOpenRecords.h"

#include "bwFonts.h"
#include "bwTextDrawing.h"
#include "bwTextEncoding.h"

#include <QByteArrayView>
#include <QFontMetricsF>

namespace {

enum : uint32_t {
    kExtTextOutA = 83,
    kExtTextOutW = 84,
    kPolyTextOutA = 96,
    kPolyTextOutW = 97,
    kSmallTextOut = 108,
};

// Text of single bytes in Windows-1252 (in the small text record, the 8-bit
// characters).
constexpr uint32_t kByteCharacters = 0x200;
// The small text record carries no clipping rectangle.
constexpr uint32_t kNoRect = 0x100;
constexpr int64_t kTextBlockBytes = 40;

// What a text block gives: where, how many characters, where they are in the
// record and how they are stored.
struct TextBlock
{
    QPointF reference;
    int64_t count = 0;
    int64_t stringOffset = 0;
    uint32_t options = 0;
};

// The EMRTEXT at offset, which the record holds whole.
TextBlock TextBlockAt(const EmfRecord &record, int64_t offset)
{
    return {record.point(offset, true), record.u32(offset + 8), record.u32(offset + 12), record.u32(offset + 16)};
}

// The block's string, or nothing when it runs past the record or is not of
// its encoding.
std::optional<QString> StringOf(EmfImportState &state, const EmfRecord &record, const TextBlock &block, bool wide)
{
    const bool bytes = !wide || (block.options & kByteCharacters);
    const int64_t length = block.count * (bytes ? 1 : 2);
    if (!record.has(block.stringOffset, length)) {
        state.note("Bad count", "_DrawText");
        return std::nullopt;
    }
    const auto *start = reinterpret_cast<const char *>(record.bytes + block.stringOffset);
    if (block.options & kByteCharacters)
        return DecodeText(QByteArrayView(start, length), TextEncoding::WindowsLatin1);
    if (bytes)
        return DecodeText(QByteArrayView(start, length), TextEncoding::ASCII);
    QString text;
    text.reserve(block.count);
    for (int64_t unit = 0; unit < block.count; ++unit)
        text.append(QChar(record.u16(block.stringOffset + 2 * unit)));
    return text;
}

void _DrawText(EmfImportState &state, const EmfRecord &record, const TextBlock &block, bool wide)
{
    if (!state.drawState.font)
        return;
    const std::optional<QString> text = StringOf(state, record, block, wide);
    if (!text || text->isEmpty())
        return;
    const QFont &font = *state.drawState.font;
    const QSizeF size = SizeOfTextInFont(*text, font);
    QPointF point = state.text.updatesPosition ? state.position : state.transformed(block.reference);
    const double width = size.width();
    switch (state.text.align) {
    case EmfTextAlign::kRight: point.rx() -= width; break;
    case EmfTextAlign::kCenter: point.rx() -= width / 2; break;
    case EmfTextAlign::kLeft: break;
    }
    // The text's bottom stands on the point, or its baseline with the
    // baseline alignment.
    double top = point.y() - size.height();
    if (state.text.baseline)
        top = point.y() - QFontMetricsF(font, TypesettingDevice()).ascent();
    if (state.text.updatesPosition) {
        switch (state.text.align) {
        case EmfTextAlign::kRight: state.position.rx() -= width; break;
        case EmfTextAlign::kCenter: state.position.rx() -= width / 2; break;
        case EmfTextAlign::kLeft: state.position.rx() += width; break;
        }
    }
    EmfDrawing drawing;
    drawing.action = EmfRecordAction::kText;
    drawing.rect = QRectF(point.x(), top, width, size.height());
    drawing.text = *text;
    if (ReachesPage(drawing.rect))
        _PdfDelegate(drawing, state.drawState, state.target);
}

} // namespace

void HandleTextRecord(EmfImportState &state, const EmfRecord &record)
{
    switch (record.type) {
    case kExtTextOutA:
    case kExtTextOutW:
        _DrawText(state, record, TextBlockAt(record, 36), record.type == kExtTextOutW);
        break;
    case kPolyTextOutA:
    case kPolyTextOutW:
        state.note("Untested code", "_DrawMultiText");
        if (record.u32(36) >= 1 && record.has(40, kTextBlockBytes))
            _DrawText(state, record, TextBlockAt(record, 40), record.type == kPolyTextOutW);
        break;
    case kSmallTextOut: {
        state.note("Untested code", "_DrawText");
        TextBlock block;
        block.reference = record.point(8, true);
        block.count = record.u32(16);
        block.options = record.u32(20);
        block.stringOffset = (block.options & kNoRect) ? 36 : 52;
        _DrawText(state, record, block, true);
        break;
    }
    default: break;
    }
}
