/*
 * Keeps one vector shape of a page and moves it between memory and its XML record. The points are
 * either held here or still lie in a record of their own behind the note's file reference;
 * ensureDrawingLoaded fetches them, and saving calls it before it writes. Writer and reader mirror
 * each other: writeDrawing leaves out settings at their default, and loadDataFromXml reads into a
 * fresh shape, whose defaults stand for the absent tags, before it takes the fields over.
 * Switching arrow heads changes frame, native size, rotated bounds and points together.
 */
#include "Model/NBDrawingNote.h"

#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Core/fileSupport.h"
#include "Core/xmlFileKeys.h"
#include "Model/NBFileRef.h"
#include "Model/NBNotebook.h"
#include "Model/NBRecordSupport.h"
#include "bwFileSupportCore.h"
#include "bwKolorString.h"
#include "bwLog.h"
#include "bwMeasure.h"
#include "bwStrings.h"
#include "bwWholeFile.h"


#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {


// The most bytes a drawing's record kept in a file of its own may hold: some
// millions of points, far more than any hand draws.
constexpr int64_t kMaxDrawingRecordBytes = 64'000'000;

// Drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2. NaN, infinity and magnitudes
// from 1e15 up give 0, because casting a double that the integer type can't hold is undefined in
// C++.
int64_t Truncated(double value)
{
    const double whole = std::trunc(value);
    return std::isfinite(whole) && std::abs(whole) < 1e15 ? int64_t(whole) : 0;
}

} // namespace

const QStringList &DrawingTypeNames()
{
    // The index of a name is the NBDrawingType value, so a new kind goes at the same place in
    // both. The list is static: readDrawingChild takes iterators from separate calls and subtracts
    // them, which needs one and the same list.
    static const QStringList names{QStringLiteral("diamond"),   QStringLiteral("oval"),
                                   QStringLiteral("line"),      QStringLiteral("rectangle"),
                                   QStringLiteral("rhomboid"),  QStringLiteral("roundrect"),
                                   QStringLiteral("triangle")};
    return names;
}

NBDrawingNote::NBDrawingNote(const QString &guid) : NBNote(guid, kNoteTypeDrawing) {}

// Emptying the points also makes ensureDrawingLoaded read the shape from its file reference again,
// unless it is under construction. The drawing type, native size, rotated bounds, shadow measures
// and m_dataGuid keep their values.
void NBDrawingNote::setDefaults()
{
    NBNote::setDefaults();
    m_lineWidth = 1;
    m_lineStyle = 0;
    m_lineKolor = m_fillKolor = m_shadowKolor = kNoKolor;
    m_points.clear();
    m_rotation = 0;
    m_curved = m_arrowOnStart = m_arrowOnEnd = false;
}

std::shared_ptr<NBElement> NBDrawingNote::copy() const
{
    auto note = std::make_shared<NBDrawingNote>(guid());
    // While this flag is set, ensureDrawingLoaded on the half-filled copy answers true without
    // reading a file, and adjustForArrows leaves the geometry alone.
    note->m_underConstruction = true;
    copyNoteInto(*note);
    note->m_drawingType = m_drawingType;
    note->m_nativeSize = m_nativeSize;
    // The arrow flags are assigned directly, not through their setters: frame and points are
    // copied with the arrow room already in them, and a setter could add it twice.
    note->m_arrowOnStart = m_arrowOnStart;
    note->m_arrowOnEnd = m_arrowOnEnd;
    note->m_curved = m_curved;
    note->m_lineKolor = m_lineKolor;
    note->m_fillKolor = m_fillKolor;
    note->m_lineWidth = m_lineWidth;
    note->m_lineStyle = m_lineStyle;
    note->m_rotation = m_rotation;
    note->m_rotatedRect = m_rotatedRect;
    note->m_shadowKolor = m_shadowKolor;
    note->m_shadowAngle = m_shadowAngle;
    note->m_shadowOffset = m_shadowOffset;
    note->m_shadowBlur = m_shadowBlur;
    note->m_points = m_points;
    // The copy saves under the same data GUID, since it stands for the same note.
    note->m_dataGuid = m_dataGuid;
    // The copy ends as a finished shape, whatever the flag of the source. If no points were
    // copied, its first use reads them through the file reference.
    note->m_underConstruction = false;
    return note;
}

QPointF NBDrawingNote::pointAtIndex(uint64_t index) const
{
    BW_ASSERT(index < m_points.size(), "Bad point index",
              return m_points.empty() ? QPointF() : m_points.back());
    return m_points[index];
}

void NBDrawingNote::setPoint(const QPointF &point, uint64_t index)
{
    // With 2 points held, index 4 grows the list to 5: points 2 and 3 become zero points and point
    // 4 is then set.
    if (index >= m_points.size())
        m_points.resize(index + 1, QPointF());
    m_points[index] = point;
}

void NBDrawingNote::setArrowOnStart(bool on)
{
    // Taken before the flag changes; afterwards adjustForArrows could no longer tell whether the
    // first arrow came or the last one went.
    const bool hadArrows = m_arrowOnStart || m_arrowOnEnd;
    m_arrowOnStart = on;
    adjustForArrows(hadArrows);
}

void NBDrawingNote::setArrowOnEnd(bool on)
{
    const bool hadArrows = m_arrowOnStart || m_arrowOnEnd;
    m_arrowOnEnd = on;
    adjustForArrows(hadArrows);
}

void NBDrawingNote::adjustForArrows(bool hadArrows)
{
    const bool hasArrows = m_arrowOnStart || m_arrowOnEnd;
    // Only the step between no arrow and some arrow counts, so a second arrow, or setting a flag
    // to the value it has, must not add the room again.
    if (m_underConstruction || m_points.size() > 3 || hasArrows == hadArrows)
        return;
    // The sign makes one set of lines both grow and shrink. A frame at (10, 10) of 100 by 50
    // becomes (-14, -14) of 148 by 98, and the last arrow going off brings it back.
    const double room = hasArrows ? kArrowRoom : -kArrowRoom;
    setFrame(frame().adjusted(-room, -room, room, room));
    m_nativeSize += QSizeF(2 * room, 2 * room);
    // The rotated points move with the centre by the room, and their bounds
    // gain or lose the room on every side: the origin stays.
    m_rotatedRect.adjust(0, 0, 2 * room, 2 * room);
    // The frame's origin moved out by the room, so the points move in by as much and the line
    // stays where it was on the page: 10 + 5 before equals -14 + 29 after.
    for (QPointF &point : m_points)
        point += QPointF(room, room);
}

bool NBDrawingNote::ensureDrawingLoaded()
{
    // A shape being drawn may have no points yet and must not be replaced by a stored one. For any
    // other shape, points in memory are the sign that it was read.
    if (m_underConstruction || !m_points.empty())
        return true;
    // The cast gives null both for no reference and for an element of another class.
    auto *file = dynamic_cast<NBFileRef *>(fileRef().get());
    if (!file)
        return false;
    std::optional<QString> record;
    // A reference with a path names an outside file; one without a path has its record in the
    // notebook's storage, under the reference's GUID.
    if (!file->path().isEmpty()) {
        const WholeFileData source = ReadWholeFile(file->path(), kMaxDrawingRecordBytes);
        if (!source.ok()) {
            LogString(QStringLiteral("Can't load XML for drawing %1 in file %2. %3")
                          .arg(guid(), file->path(), WholeFileFailureReason(source, kMaxDrawingRecordBytes)));
            return false;
        }
        record = QString::fromUtf8(source.data);
    } else if (auto *owner = file->notebookElement(); owner && owner->storage()) {
        record = owner->storage()->copyString(file->guid());
    }
    const std::unique_ptr<BWXmlDecoder> decoder = record ? RecordDecoder(*record) : nullptr;
    // A record that is absent, starts with another element or does not read gives false, and the
    // shape stays without points, so the next call tries again.
    return decoder && decoder->key() == kNBKeyDrawing && loadDataFromXml(*decoder);
}

void NBDrawingNote::writeDrawing(BWXmlEncoder &encoder) const
{
    encoder.openTag(QStringLiteral("drawing"));
    // A type outside the list is written as the first name, "diamond", since the reader refuses a
    // drawing whose type name it doesn't know.
    encoder.addTag(QStringLiteral("type"), DrawingTypeNames().value(m_drawingType, DrawingTypeNames().first()));
    encoder.addTag(QStringLiteral("size"), SizeText(m_nativeSize));
    // The record holds whole half points: 1.5 is written as 3 and read back as 1.5, while 1.7
    // gives 3.4, is cut to 3 and also comes back as 1.5.
    if (m_lineWidth != 1)
        encoder.addTag(QStringLiteral("width"), Truncated(m_lineWidth * 2));
    if (m_lineStyle != 0)
        encoder.addTag(QStringLiteral("style"), m_lineStyle);
    // Without a rotation the bounds are left out too; on reading, their empty size is then filled
    // from the native size.
    if (m_rotation != 0) {
        encoder.addTag(QStringLiteral("rotate2"), m_rotation);
        encoder.addTag(QStringLiteral("rotatedRect"), RectText(m_rotatedRect));
    }
    if (m_arrowOnStart)
        encoder.addTag(QStringLiteral("arrow0"), 1);
    if (m_arrowOnEnd)
        encoder.addTag(QStringLiteral("arrow1"), 1);
    if (m_curved)
        encoder.addTag(QStringLiteral("curve"), 1);
    if (KolorIsValid(m_lineKolor))
        encoder.addTag(QStringLiteral("lineColor"), NewKolorString(m_lineKolor));
    if (KolorIsValid(m_fillKolor))
        encoder.addTag(QStringLiteral("color"), NewKolorString(m_fillKolor));
    if (KolorIsValid(m_shadowKolor)) {
        encoder.addTag(QStringLiteral("shadowColor"), NewKolorString(m_shadowKolor));
        // Offset and blur are kept in quarters: 2.5 is written as 10 and read back as 2.5.
        encoder.addTag(QStringLiteral("offset"), Truncated(m_shadowOffset * 4));
        encoder.addTag(QStringLiteral("blur"), Truncated(m_shadowBlur * 4));
        // Both tags carry the same angle. The presence of angleNorth tells loadDataFromXml not to
        // turn the value by 90 degrees.
        encoder.addTag(QStringLiteral("angle"), int64_t(m_shadowAngle));
        encoder.addTag(QStringLiteral("angleNorth"), int64_t(m_shadowAngle));
    }
    encoder.openTag(QStringLiteral("points"));
    for (const QPointF &point : m_points)
        encoder.addTag(QStringLiteral("point"), PointText(point));
    encoder.closeTag(QStringLiteral("points"));
    encoder.closeTag(QStringLiteral("drawing"));
}

bool NBDrawingNote::saveDataToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo)
{
    // The GUID of an existing file reference comes first, then the one kept from reading or an
    // earlier save; a new one is made only when there is neither.
    if (const std::shared_ptr<NBElement> &file = fileRef())
        m_dataGuid = file->guid();
    else if (m_dataGuid.isEmpty())
        m_dataGuid = guidString();
    encoder.addAttribute(QStringLiteral("id"), saveInfo.archiveForm ? m_dataGuid : StoreAndRemapGuid(saveInfo, m_dataGuid));
    if (!ensureDrawingLoaded()) {
        // The empty element still carries the id, the form loadData takes as a reference to a
        // record elsewhere. The false tells the caller that the shape was not written.
        encoder.openAndCloseTag(QStringLiteral("data"));
        return false;
    }
    encoder.openTag(QStringLiteral("data"));
    writeDrawing(encoder);
    encoder.closeTag(QStringLiteral("data"));
    return true;
}

bool NBDrawingNote::loadData(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    // An empty "data" element only names the record by its id; one with content holds the shape
    // inline.
    const QString id = decoder.stringAttributeForTag(u"id");
    if (decoder.endTag()) {
        // The shape lies in an element of its own, read on first use.
        NBNotebook *owner = NotebookOf(openInfo);
        if (id.isEmpty() || !owner)
            return false;
        // An element the notebook already has under this id is used again; a new reference is made
        // only when there is none.
        std::shared_ptr<NBElement> file = owner->elementForGuid(id, kElementFileRef);
        if (!file) {
            std::shared_ptr<NBFileRef> made = NBFileRef::fileRefWithNotebook(*owner, id);
            if (made)
                made->setExtension(QStringLiteral("xml"));
            file = made;
        }
        setFileRef(std::move(file));
        return fileRef() != nullptr;
    }
    // When GUIDs are being remapped the old id is dropped, so that the next save of an inline
    // shape gets a GUID of its own.
    m_dataGuid = openInfo.guidMap ? QString() : id;
    bool loaded = false;
    if (!ForEachChild(decoder, [&] {
            // Exactly one drawing is accepted: a second one, or any other child, ends the reading
            // as failed. A "data" element in which none was found fails at the end as well.
            if (loaded || decoder.key() != kNBKeyDrawing)
                return false;
            loaded = loadDataFromXml(decoder);
            return loaded;
        }))
        return false;
    return loaded;
}

bool NBDrawingNote::loadDataFromXml(BWXmlDecoder &decoder)
{
    if (decoder.integerAttributeForTag(u"version") > 1) {
        LogString(QStringLiteral("Drawing node version mismatch %1").arg(decoder.stringAttributeForTag(u"guid")));
        // Moves the decoder past the refused element, so that the caller can go on behind it.
        SkipElement(decoder);
        return false;
    }
    // Read into a copy, so that a shape that does not read leaves this one as it was.
    NBDrawingNote shape(guid());
    // Both angle tags fill the same field, so only this flag tells afterwards from which direction
    // the angle was measured.
    bool angleNorthRead = false;
    if (!ForEachChild(decoder, [&] { return shape.readDrawingChild(decoder, angleNorthRead); }))
        return false;
    if (shape.m_rotatedRect.width() == 0 || shape.m_rotatedRect.height() == 0)
        shape.m_rotatedRect.setSize(shape.m_nativeSize);
    // Older records measured the shadow's angle from east.
    if (KolorIsValid(shape.m_shadowKolor) && !angleNorthRead)
        shape.m_shadowAngle = (shape.m_shadowAngle + 90) % 360;
    // The construction flag, the data GUID and what the base class holds belong to this note, not
    // to the record, and are not taken over.
    m_drawingType = shape.m_drawingType;
    m_nativeSize = shape.m_nativeSize;
    m_lineWidth = shape.m_lineWidth;
    m_lineStyle = shape.m_lineStyle;
    m_rotation = shape.m_rotation;
    m_rotatedRect = shape.m_rotatedRect;
    m_arrowOnStart = shape.m_arrowOnStart;
    m_arrowOnEnd = shape.m_arrowOnEnd;
    m_curved = shape.m_curved;
    m_lineKolor = shape.m_lineKolor;
    m_fillKolor = shape.m_fillKolor;
    m_shadowKolor = shape.m_shadowKolor;
    m_shadowOffset = shape.m_shadowOffset;
    m_shadowBlur = shape.m_shadowBlur;
    m_shadowAngle = shape.m_shadowAngle;
    m_points = std::move(shape.m_points);
    return true;
}

// One child of "drawing"; false ends the reading as damaged.
bool NBDrawingNote::readDrawingChild(BWXmlDecoder &decoder, bool &angleNorthRead)
{
    switch (decoder.key()) {
    case kNBKeyType: {
        // A shape of no known kind would be drawn as another one.
        const QString name = decoder.value().trimmed();
        const auto found = std::find_if(DrawingTypeNames().cbegin(), DrawingTypeNames().cend(), [&](const QString &known) {
            return known.compare(name, Qt::CaseInsensitive) == 0;
        });
        // The position in the list is the type: "Line" matches "line" whatever its case and gives
        // 2.
        const qsizetype type = found == DrawingTypeNames().cend() ? -1 : found - DrawingTypeNames().cbegin();
        if (type < 0) {
            LogString(QStringLiteral("Drawing has unknown type %1").arg(decoder.value()));
            return false;
        }
        m_drawingType = int32_t(type);
        break;
    }
    case kNBKeySize:
        m_nativeSize = SizeFromText(decoder.value());
        break;
    case kNBKeyWidth:
        m_lineWidth = decoder.integerValue() * 0.5;
        break;
    case kNBKeyStyle:
        m_lineStyle = decoder.integerValue();
        break;
    case kNBKeyRotate2:
        m_rotation = decoder.integerValue();
        break;
    case kNBKeyRotate:
        // This tag counts in a coarser unit than rotate2. The product is formed in 64 bits and
        // held to the 32-bit range, so that a large value stops at the limit instead of wrapping.
        m_rotation = int32_t(std::clamp<int64_t>(int64_t(decoder.integerValue()) * kEmuPerPoint, INT32_MIN, INT32_MAX));
        break;
    case kNBKeyRotatedRect:
        m_rotatedRect = RectFromText(decoder.value());
        break;
    case kNBKeyArrow0:
        m_arrowOnStart = decoder.integerValue() != 0;
        break;
    case kNBKeyArrow1:
        m_arrowOnEnd = decoder.integerValue() != 0;
        break;
    case kNBKeyCurve:
        m_curved = decoder.integerValue() != 0;
        break;
    case kNBKeyLineColor:
        m_lineKolor = KolorFromString(decoder.value());
        break;
    case kNBKeyColor:
        m_fillKolor = KolorFromString(decoder.value());
        break;
    case kNBKeyShadowColor:
        m_shadowKolor = KolorFromString(decoder.value());
        break;
    case kNBKeyOffset:
        m_shadowOffset = decoder.integerValue() * 0.25;
        break;
    case kNBKeyBlur:
        m_shadowBlur = decoder.integerValue() * 0.25;
        break;
    case kNBKeyAngle:
        // A negative angle becomes 0 before the cast, which would otherwise turn it into a huge
        // unsigned number.
        m_shadowAngle = uint64_t(std::max<int64_t>(decoder.longValue(), 0));
        break;
    case kNBKeyAngleNorth:
        m_shadowAngle = uint64_t(std::max<int64_t>(decoder.longValue(), 0));
        angleNorthRead = true;
        break;
    case kNBKeyPoints:
        return ForEachChild(decoder, [&] {
            if (decoder.key() != kNBKeyPoint) {
                SkipElement(decoder);
                return true;
            }
            const QPointF point = PointFromText(decoder.value());
            // One NaN or infinite coordinate fails the whole drawing, and loadDataFromXml then
            // discards everything read so far.
            if (!std::isfinite(point.x()) || !std::isfinite(point.y())) {
                LogString(QStringLiteral("Drawing has a bad point %1").arg(decoder.value()));
                return false;
            }
            m_points.push_back(point);
            return true;
        });
    default:
        // An unknown setting is skipped and the rest still read, unlike an unknown type, which
        // fails the drawing.
        BW_ASSERT_FAILED("Unknown drawing node");
        SkipElement(decoder);
        break;
    }
    return true;
}

// Two drawings with, say, 2 and 5 points conflict at once, without a look at lastSync. Equal
// counts, or another note that is no drawing, leave the answer to the base class.
bool NBDrawingNote::seriousConflictWith(NBNote &other, uint64_t lastSync)
{
    auto *theirs = dynamic_cast<NBDrawingNote *>(&other);
    if (theirs && pointCount() != theirs->pointCount())
        return true;
    return NBNote::seriousConflictWith(other, lastSync);
}
