/*
 * Turns metafile records that make, select and delete drawing objects, or set drawing state, into
 * changes of one shared EmfImportState; nothing is drawn here. Two entry points switch on the
 * record type and pass over types they do not know. A create record is read at fixed byte offsets
 * into an object stored in state.objects under the record's index. Selecting copies that object's
 * values into state.drawState and notes its index in state.selected, so a created object has no
 * effect until it is selected. Deleting a selected object puts its part of the draw state back to
 * a default.
 */
#include "bwEmfOpenRecords.h"

#include "bwFonts.h"
#include "bwTextDrawing.h"

#include <QFontDatabase>

#include <algorithm>
#include <cmath>

namespace {

enum : uint32_t {
    kSetPolyFillMode = 19,
    kSetTextAlign = 22,
    kSetTextColor = 24,
    kSetBkColor = 25,
    kSaveDC = 33,
    kRestoreDC = 34,
    kSetWorldTransform = 35,
    kModifyWorldTransform = 36,
    kSelectObject = 37,
    kCreatePen = 38,
    kCreateBrushIndirect = 39,
    kDeleteObject = 40,
    kSetMiterLimit = 58,
    kExtCreateFontIndirectW = 82,
    kExtCreatePen = 95,
};

// An object index with this bit names a stock object by its low bits.
constexpr uint32_t kStockObjectBit = 0x80000000u;
// Saved states kept at most: each is a few hundred bytes, and a metafile of
// nothing but saves must not take gigabytes.
constexpr size_t kMostSavedStates = 65535;


// A pen as the extended pen record describes it.
struct PenDescription
{
    // Several fields packed in one number: the low byte is the dash kind, bits 0x100 and 0x200
    // choose the cap, 0x1000 and 0x2000 the join.
    uint32_t style = 0;
    uint32_t width = 0;
    // The plain pen record carries no brush style and leaves this at 0, which KolorForBrushStyle
    // reads as solid, so such a pen gets its own colour.
    uint32_t brushStyle = 0;
    uint32_t color = 0;
    // Filled for dash kind 7 alone, whose lengths come from the record itself.
    std::vector<double> styleEntries;
};

// A brush or pen colour by its brush style: solid and hatched (drawn solid)
// give the colour, the null brush none, the rest black.
Kolor KolorForBrushStyle(uint32_t brushStyle, uint32_t colorRef)
{
    switch (brushStyle) {
    case 0:
    case 2: return KolorFromColorRef(colorRef);
    case 1: return kNoKolor;
    default: return kEmfBlack;
    }
}

// Line and gap lengths by turns, chosen by the low byte of the style. Style 0x2203 has the low
// byte 3 and gives 5, 2, 1, 2; the cap and join bits above it play no part. Kinds without a
// pattern, such as 0, 5 and 6, give an empty list.
std::vector<double> DashesOfStyle(const PenDescription &description)
{
    switch (description.style & 0xFF) {
    case 1: return {5, 2};
    case 2: return {1, 2};
    case 3: return {5, 2, 1, 2};
    case 4: return {5, 2, 1, 2, 1, 2};
    case 7: return description.styleEntries;
    case 8: return {1, 1};
    default: return {};
    }
}

EmfPen PenFromDescription(EmfImportState &state, const PenDescription &description)
{
    EmfPen pen;
    pen.lineWidth = description.width;
    pen.miterLimit = 0;
    constexpr uint32_t kNullPen = 5;
    // The null pen wins over the brush style: it has no colour even when the description names a
    // solid brush and a colour.
    pen.strokeColor = (description.style & 0xFF) == kNullPen ? kNoKolor
                                                              : KolorForBrushStyle(description.brushStyle, description.color);
    // The bits are tested one after the other, and round is what remains when neither is set.
    // Style 0x2200 thus gives a flat cap and a miter join, style 0 round for both.
    if (description.style & 0x100)
        pen.lineCap = Qt::SquareCap;
    else if (description.style & 0x200)
        pen.lineCap = Qt::FlatCap;
    else
        pen.lineCap = Qt::RoundCap;
    if (description.style & 0x1000)
        pen.lineJoin = Qt::BevelJoin;
    else if (description.style & 0x2000)
        pen.lineJoin = Qt::MiterJoin;
    else
        pen.lineJoin = Qt::RoundJoin;
    constexpr uint32_t kInsideFrame = 6;
    pen.insideFrame = (description.style & 0xFF) == kInsideFrame;
    pen.dashLengths = DashesOfStyle(description);
    if (!pen.dashLengths.empty())
        state.note("Untested code", "_CreateExtendedPen");
    return pen;
}

// The index of an object record, when the header's handle count allows it.
std::optional<uint32_t> ObjectIndex(EmfImportState &state, const EmfRecord &record)
{
    const uint32_t index = record.u32(8);
    // This bound also limits how far _StoreDrawObject can grow the table, since the index comes
    // straight from the record and the table is resized to reach it.
    if (index >= state.handleCount) {
        state.note("Bad object index", "_StoreDrawObject");
        return std::nullopt;
    }
    return index;
}

// Stores the object under an index the caller has already checked with ObjectIndex. The table
// grows on demand: storing at 5 in a table of 2 makes it 6 long, with default objects in between.
// An object already there is replaced, which leaves the draw state alone because selecting copies
// values out of the table.
void _StoreDrawObject(EmfImportState &state, uint32_t index, EmfDrawObject object)
{
    if (index >= state.objects.size())
        state.objects.resize(size_t(index) + 1);
    state.objects[index] = std::move(object);
}

void _CreateExtendedPen(EmfImportState &state, const PenDescription &description, uint32_t index)
{
    EmfDrawObject object;
    object.kind = EmfObjectKind::kPen;
    object.pen = PenFromDescription(state, description);
    _StoreDrawObject(state, index, std::move(object));
}

// The text of up to count UTF-16 units at offset, ending at the first 0.
QString StringAt(const EmfRecord &record, int64_t offset, int count)
{
    QString text;
    // A string without a closing 0 ends at count units or at the end of the record, whichever
    // comes first, so a truncated record yields the part it holds.
    for (int unit = 0; unit < count && record.has(offset + 2 * unit, 2); ++unit) {
        const char16_t character = record.u16(offset + 2 * unit);
        if (character == 0)
            break;
        text.append(QChar(character));
    }
    return text;
}

// Points from a font's height in logical units, to the half point.
double FontSizeOfHeight(int32_t height)
{
    if (height == 0)
        return 12;
    // The sign of the height is dropped, after the change to double so that the lowest int32 has
    // an absolute value. A height of -16 gives 16 / 1.388 + 0.49 = 12.02, which rounds to 12; a
    // height of 3 gives 2.5 and is raised to 4.
    const double size = std::round((std::abs(double(height)) / 1.388 + 0.49) * 2) / 2;
    return std::clamp(size, 4.0, kLargestTextSize);
}

// The font manager's weight (5 regular, 9 bold ...) of a LOGFONT weight.
int ManagerWeightOf(int32_t weight)
{
    if (weight == 0 || weight == 400)
        return 5;
    // Weights below 400 scale onto 0 to 5, so 200 gives 2.5, rounded to 3; a negative weight stops
    // at 0.
    if (weight < 400)
        return std::max(0, int(std::lround(weight * 5.0 / 400)));
    // Above 400 each 60 units add one step: 700 gives 5 + 5 = 10, and 900 gives 8 + 5 = 13, one
    // past the end of the table in QtWeightOf, which clamps it.
    return int(std::lround((weight - 400) * 10.0 / 600)) + 5;
}

QFont::Weight QtWeightOf(int managerWeight)
{
    static constexpr QFont::Weight kWeights[] = {
        QFont::Thin,     QFont::Thin,     QFont::ExtraLight, QFont::Light, QFont::Normal, QFont::Normal,
        QFont::Medium,   QFont::DemiBold, QFont::DemiBold,   QFont::Bold,  QFont::Bold,   QFont::ExtraBold,
        QFont::Black,
    };
    return kWeights[std::clamp(managerWeight, 0, int(std::size(kWeights)) - 1)];
}

// The name is mapped first and the mapped name looked up among the installed families. When that
// finds none, the replacement font gets the size but not the weight, slant or pitch.
QFont FontOfFamily(const QString &name, double size, int managerWeight, bool italic, bool fixedPitch)
{
    const QString mapped = MapFontName(name);
    const QString family = InstalledFamily(mapped);
    if (family.isEmpty())
        return InstalledFont(mapped, size).value_or(DefaultUserFontOfSize(size));
    QFont font(family);
    font.setPointSizeF(size);
    font.setWeight(QtWeightOf(managerWeight));
    font.setItalic(italic);
    font.setFixedPitch(fixedPitch);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void CreateFont(EmfImportState &state, const EmfRecord &record)
{
    const std::optional<uint32_t> index = ObjectIndex(state, record);
    if (!index)
        return;
    constexpr int64_t kLogFont = 12;
    // The LOGFONT starts at 12 and its face name lies 28 bytes in, 32 units of 2 bytes each. It
    // ends at 12 + 28 + 64 = 104, where the full name begins.
    constexpr int64_t kFullName = 104;
    constexpr uint32_t kPanoseRecordSize = 332;
    QString name;
    // The longer full name is preferred, but it is read only from a record larger than 332 bytes
    // and when its first unit is not 0; otherwise the face name serves.
    if (record.size > kPanoseRecordSize && record.u16(kFullName) != 0)
        name = StringAt(record, kFullName, 64);
    else
        name = StringAt(record, kLogFont + 28, 32);
    if (name.isEmpty())
        name = QStringLiteral("Helvetica");
    EmfDrawObject object;
    object.kind = EmfObjectKind::kFont;
    object.underline = record.u8(kLogFont + 21) != 0;
    object.strikeOut = record.u8(kLogFont + 22) != 0;
    const uint8_t charSet = record.u8(kLogFont + 23);
    // For other character sets the object is still stored, with its kind, underline and strikeout,
    // while its font stays as EmfDrawObject constructs it.
    if (charSet == 0 || charSet == 1 || charSet == 2 || charSet == 77) {
        const bool italic = record.u8(kLogFont + 20) != 0;
        const bool fixedPitch = record.u8(kLogFont + 27) & 1;
        object.font = FontOfFamily(name, FontSizeOfHeight(record.s32(kLogFont)), ManagerWeightOf(record.s32(kLogFont + 16)),
                                   italic, fixedPitch);
    }
    _StoreDrawObject(state, *index, std::move(object));
}

// Reads both pen records into one PenDescription so that they share the path through
// PenFromDescription. A record with a bad index or a bad entry count stores nothing and leaves the
// table entry as it was.
void CreatePenRecord(EmfImportState &state, const EmfRecord &record)
{
    const std::optional<uint32_t> index = ObjectIndex(state, record);
    if (!index)
        return;
    PenDescription description;
    if (record.type == kCreatePen) {
        description.style = record.u32(12);
        description.width = record.u32(16);
        // The width is a point of two 32-bit values at 16 and 20; its x is the width, and the
        // colour follows the unused y at 24.
        description.color = record.u32(24);
    } else {
        constexpr int64_t kLogPenEx = 28;
        description.style = record.u32(kLogPenEx);
        description.width = record.u32(kLogPenEx + 4);
        description.brushStyle = record.u32(kLogPenEx + 8);
        description.color = record.u32(kLogPenEx + 12);
        constexpr uint32_t kUserStyle = 7;
        if ((description.style & 0xFF) == kUserStyle) {
            const int64_t count = record.u32(kLogPenEx + 20);
            const int64_t entries = kLogPenEx + 24;
            // The check comes before the loop because the count is read from the record and
            // decides how far the list grows. It is held in 64 bits, so 4 * count cannot overflow.
            if (!record.has(entries, 4 * count)) {
                state.note("Bad count", "_CreateExtendedPen");
                return;
            }
            for (int64_t entry = 0; entry < count; ++entry)
                description.styleEntries.push_back(record.u32(entries + 4 * entry));
        }
    }
    _CreateExtendedPen(state, description, *index);
}

void CreateBrush(EmfImportState &state, const EmfRecord &record)
{
    const std::optional<uint32_t> index = ObjectIndex(state, record);
    if (!index)
        return;
    EmfDrawObject object;
    object.kind = EmfObjectKind::kBrush;
    object.brushColor = KolorForBrushStyle(record.u32(12), record.u32(16));
    _StoreDrawObject(state, *index, std::move(object));
}

EmfDrawObject StockPen(Kolor kolor)
{
    EmfDrawObject object;
    object.kind = EmfObjectKind::kPen;
    object.pen.strokeColor = kolor;
    return object;
}

EmfDrawObject StockBrush(Kolor kolor)
{
    EmfDrawObject object;
    object.kind = EmfObjectKind::kBrush;
    object.brushColor = kolor;
    return object;
}

EmfDrawObject StockFont(const QFont &font)
{
    EmfDrawObject object;
    object.kind = EmfObjectKind::kFont;
    object.font = font;
    return object;
}

// The stock object of that number, or nothing for a palette or an unknown
// number.
std::optional<EmfDrawObject> StockObject(const EmfImportState &state, uint32_t number)
{
    switch (number) {
    case 0: return StockBrush(Kolor(0x64FFFFFFu));
    case 1: return StockBrush(Kolor(0x64C0C0C0u));
    case 2: return StockBrush(Kolor(0x64808080u));
    case 3: return StockBrush(Kolor(0x64404040u));
    case 4: return StockBrush(kEmfBlack);
    case 5: return StockBrush(kNoKolor);
    case 6: return StockPen(Kolor(0x64FFFFFFu));
    case 7: return StockPen(kEmfBlack);
    case 8: return StockPen(kNoKolor);
    case 10:
    case 11:
    case 16: return StockFont(InstalledFont(QStringLiteral("Courier"), 12).value_or(DefaultUserFontOfSize(12)));
    case 12:
    case 14: return StockFont(state.initialFont);
    case 13:
    case 17: return StockFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // Numbers 18 and 19 answer with the current fill colour and pen, so selecting them keeps these
    // values and merely records the selection.
    case 18: return StockBrush(state.drawState.fillColor);
    case 19: {
        EmfDrawObject object;
        object.kind = EmfObjectKind::kPen;
        object.pen = state.drawState.pen;
        return object;
    }
    default: return std::nullopt;
    }
}

// The object an index names: a stock object, or a filled entry of the table
// above 0.
std::optional<EmfDrawObject> ObjectNamed(const EmfImportState &state, uint32_t index)
{
    // Index 0x80000005 loses its top bit and asks for stock object 5, the brush without colour.
    // Stock objects need no entry in the table.
    if (index & kStockObjectBit)
        return StockObject(state, index & ~kStockObjectBit);
    // Entry 0 stands for the metafile itself in the format and is never handed out as a drawing
    // object.
    if (index == 0 || index >= state.objects.size() || state.objects[index].kind == EmfObjectKind::kEmpty)
        return std::nullopt;
    return state.objects[index];
}

void SelectObject(EmfImportState &state, uint32_t index)
{
    const std::optional<EmfDrawObject> object = ObjectNamed(state, index);
    if (!object)
        return;
    EmfDrawState &drawState = state.drawState;
    switch (object->kind) {
    case EmfObjectKind::kBrush: drawState.fillColor = object->brushColor; break;
    case EmfObjectKind::kFont:
        drawState.font = object->font;
        drawState.underline = object->underline;
        drawState.strikeOut = object->strikeOut;
        break;
    case EmfObjectKind::kPen: drawState.pen = object->pen; break;
    case EmfObjectKind::kEmpty: return;
    }
    // Kept per kind, with the stock bit still in the index, so that DeleteObject can tell by a
    // plain comparison whether the object it removes is in use.
    state.selected[size_t(object->kind)] = index;
}

void DeleteObject(EmfImportState &state, uint32_t index)
{
    // This is a copy, so its kind can still be read below after the table entry has been emptied.
    const std::optional<EmfDrawObject> object = ObjectNamed(state, index);
    if (!object)
        return;
    if (!(index & kStockObjectBit))
        state.objects[index] = EmfDrawObject();
    std::optional<uint32_t> &selected = state.selected[size_t(object->kind)];
    // An empty optional also differs from any index, so this returns when nothing of the kind is
    // selected.
    if (selected != index)
        return;
    switch (object->kind) {
    case EmfObjectKind::kPen: state.drawState.pen = EmfPen(); break;
    case EmfObjectKind::kFont: state.drawState.font = state.initialFont; break;
    case EmfObjectKind::kBrush: state.drawState.fillColor = kNoKolor; break;
    case EmfObjectKind::kEmpty: break;
    }
    selected.reset();
}

// The record's XFORM, or nothing when a value is not a finite number.
std::optional<QTransform> TransformAt(const EmfRecord &record, int64_t offset)
{
    float values[6];
    for (int index = 0; index < 6; ++index) {
        values[index] = record.f32(offset + 4 * index);
        if (!std::isfinite(values[index]))
            return std::nullopt;
    }
    // The record's order, four matrix values and then the two offsets, is the order this
    // constructor takes.
    return QTransform(values[0], values[1], values[2], values[3], values[4], values[5]);
}

void ModifyWorldTransform(EmfImportState &state, const EmfRecord &record)
{
    const std::optional<QTransform> transform = TransformAt(record, 8);
    if (!transform) {
        state.note("Bad transform", "_HandleRecord");
        return;
    }
    // The set record has no mode field and is treated as mode 4, which replaces the transform. In
    // the modify record the mode follows the six floats: 8 + 24 = 32.
    switch (record.type == kSetWorldTransform ? 4 : record.u32(32)) {
    case 1: state.worldTransform = QTransform(); break;
    // In a QTransform product the left factor applies first. With a world transform that doubles
    // and a record that moves by 10, mode 2 takes 0 to 20, while mode 3 takes it to 10.
    case 2: state.worldTransform = *transform * state.worldTransform; break;
    case 3: state.worldTransform = state.worldTransform * *transform; break;
    case 4: state.worldTransform = *transform; break;
    default: break;
    }
}

} // namespace

QFont EmfInitialFont()
{
    return DefaultUserFontOfSize(12);
}

void HandleStateRecord(EmfImportState &state, const EmfRecord &record)
{
    switch (record.type) {
    case kSetPolyFillMode: state.drawState.evenOdd = record.u32(8) == 1; break;
    case kSetTextAlign: {
        const uint32_t flags = record.u32(8);
        state.text.updatesPosition = flags & 0x01;
        state.text.baseline = flags & 0x10;
        // Centre (6) contains the bit of right (2), so the two bits are compared together; a test
        // for 2 alone would also match centred text.
        switch (flags & 0x06) {
        case 0x06: state.text.align = EmfTextAlign::kCenter; break;
        case 0x02: state.text.align = EmfTextAlign::kRight; break;
        default: state.text.align = EmfTextAlign::kLeft; break;
        }
        break;
    }
    // Text and background colours share the pen's stroke colour and the fill colour, so whichever
    // comes last, the colour record or a selected pen or brush, takes effect.
    case kSetTextColor: state.drawState.pen.strokeColor = KolorFromColorRef(record.u32(8)); break;
    case kSetBkColor: state.drawState.fillColor = KolorFromColorRef(record.u32(8)); break;
    case kSetMiterLimit: state.drawState.pen.miterLimit = record.u32(8); break;
    case kSaveDC:
        if (state.savedStates.size() >= kMostSavedStates) {
            state.note("Too many saved states", "_HandleRecord");
            break;
        }
        state.savedStates.push_back({state.drawState, state.text, state.worldTransform});
        break;
    case kRestoreDC:
        if (!state.savedStates.empty()) {
            EmfSavedState &saved = state.savedStates.back();
            // The entry is a reference into the stack, so it is emptied first and popped last.
            state.drawState = std::move(saved.drawState);
            state.text = saved.text;
            state.worldTransform = saved.worldTransform;
            state.savedStates.pop_back();
        }
        break;
    case kSetWorldTransform:
    case kModifyWorldTransform: ModifyWorldTransform(state, record); break;
    default: break;
    }
}

void HandleObjectRecord(EmfImportState &state, const EmfRecord &record)
{
    switch (record.type) {
    // Select and delete pass the index on without ObjectIndex, as ObjectNamed does its own range
    // check and accepts stock numbers, which lie far above the handle count.
    case kSelectObject: SelectObject(state, record.u32(8)); break;
    case kDeleteObject: DeleteObject(state, record.u32(8)); break;
    case kCreatePen:
    case kExtCreatePen: CreatePenRecord(state, record); break;
    case kCreateBrushIndirect: CreateBrush(state, record); break;
    case kExtCreateFontIndirectW: CreateFont(state, record); break;
    default: break;
    }
}
