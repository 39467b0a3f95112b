#include "BWXmlDecoder.h"
#include "Core/drawingRenderer.h"
#include "BWXmlEncoder.h"
#include "LogCapture.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBRecordSupport.h"

#include <gtest/gtest.h>

namespace {

// The "drawing" element of the note's data record as written.
QString DrawingOf(NBDrawingNote &note)
{
    SaveInfo saveInfo;
    saveInfo.storeForm = true;
    BWXmlEncoder encoder;
    EXPECT_TRUE(note.saveToXml(encoder, saveInfo));
    const QString &xml = encoder.xml();
    const qsizetype start = xml.indexOf(QStringLiteral("<drawing>"));
    const qsizetype end = xml.indexOf(QStringLiteral("</drawing>"));
    return start < 0 || end < 0 ? QString() : xml.mid(start, end + 10 - start);
}

// A shape read from a "drawing" element; null when it does not read.
std::unique_ptr<NBDrawingNote> ReadDrawing(const QString &children)
{
    const std::unique_ptr<BWXmlDecoder> decoder =
        RecordDecoder(QStringLiteral("<drawing>%1</drawing>").arg(children));
    auto note = std::make_unique<NBDrawingNote>(QString());
    return decoder && note->loadDataFromXml(*decoder) ? std::move(note) : nullptr;
}

QString Squeezed(QString xml)
{
    return xml.remove(u'\n').remove(u'\t');
}

} // namespace

// Each setting is written only away from its default, in the record's
// units, and reads back to the same value.
TEST(NBDrawingNote, ShapeRecords)
{
    const struct {
        const char *name;
        std::function<void(NBDrawingNote &)> set;
        const char *written;  // between <size> and <points>
    } rows[] = {
        {"defaults", nullptr, ""},
        {"width 2.5 in half points", [](NBDrawingNote &n) { n.setLineWidth(2.5); }, "<width>5</width>"},
        {"style", [](NBDrawingNote &n) { n.setLineStyle(3); }, "<style>3</style>"},
        {"turned", [](NBDrawingNote &n) {
             n.setRotation(30 * 12700);
             n.setRotatedRect(QRectF(-5, -5, 110, 60));
         }, "<rotate2>381000</rotate2><rotatedRect>{{-5, -5}, {110, 60}}</rotatedRect>"},
        {"curved line with arrows", [](NBDrawingNote &n) {
             n.setCurved(true);
             n.setUnderConstruction(true);  // no room made for the arrows
             n.setArrowOnStart(true);
             n.setArrowOnEnd(true);
             n.setUnderConstruction(false);
         }, "<arrow0>1</arrow0><arrow1>1</arrow1><curve>1</curve>"},
        {"colours", [](NBDrawingNote &n) {
             n.setLineKolor(Kolor(1, 2, 3, 100));
             n.setFillKolor(Kolor(4, 5, 6, 50));
         }, "<lineColor>{1, 2, 3}</lineColor><color>{4, 5, 6, 50}</color>"},
        {"shadow in quarter points", [](NBDrawingNote &n) {
             n.setShadowKolor(Kolor(0, 0, 0, 40));
             n.setShadowOffset(3);
             n.setShadowBlur(1.5);
             n.setShadowAngle(135);
         }, "<shadowColor>{0, 0, 0, 40}</shadowColor><offset>12</offset><blur>6</blur><angle>135</angle>"
            "<angleNorth>135</angleNorth>"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        NBDrawingNote note{QString()};
        note.setDrawingType(kDrawingLine);
        note.setNativeSize(QSizeF(100, 50));
        note.setPoint(QPointF(0, 0), 0);
        note.setPoint(QPointF(100, 50.25), 1);
        if (row.set)
            row.set(note);
        const QString drawing = DrawingOf(note);
        EXPECT_EQ(Squeezed(drawing), QStringLiteral("<drawing><type>line</type><size>{100, 50}</size>%1"
                                                    "<points><point>{0, 0}</point><point>{100, 50.25}</point>"
                                                    "</points></drawing>")
                                         .arg(QString::fromLatin1(row.written)));
        const std::unique_ptr<NBDrawingNote> back = ReadDrawing(drawing.mid(9, drawing.size() - 19));
        ASSERT_TRUE(back);
        EXPECT_EQ(DrawingOf(*back), drawing);
        EXPECT_EQ(back->lineWidth(), note.lineWidth());
        EXPECT_EQ(back->shadowOffset(), note.shadowOffset());
    }
}

// Older records: "rotate" in whole degrees, a shadow angle measured from
// east, a rotated rectangle without size.
TEST(NBDrawingNote, OlderRecordsReadAsToday)
{
    const struct {
        const char *children;
        int32_t rotation;
        uint64_t shadowAngle;
        QSizeF rotatedSize;
    } rows[] = {
        {"<type>oval</type><size>{100, 50}</size><shadowColor>{0, 0, 0}</shadowColor><angle>0</angle>", 0, 90,
         QSizeF(100, 50)},
        {"<type>OVAL</type><size>{100, 50}</size><shadowColor>{0, 0, 0}</shadowColor><angle>0</angle>"
         "<angleNorth>0</angleNorth>", 0, 0, QSizeF(100, 50)},
        {"<type>oval</type><size>{100, 50}</size><rotate>90</rotate><rotatedRect>{{0, 0}, {0, 0}}</rotatedRect>",
         90 * 12700, 0, QSizeF(100, 50)},
        {"<type>oval</type><size>{100, 50}</size><rotatedRect>{{-1, -2}, {80, 70}}</rotatedRect>", 0, 0,
         QSizeF(80, 70)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.children);
        const std::unique_ptr<NBDrawingNote> note = ReadDrawing(QString::fromLatin1(row.children));
        ASSERT_TRUE(note);
        EXPECT_EQ(note->drawingType(), kDrawingOval);
        EXPECT_EQ(note->rotation(), row.rotation);
        EXPECT_EQ(note->shadowAngle(), row.shadowAngle);
        EXPECT_EQ(note->rotatedRect().size(), row.rotatedSize);
    }
}

TEST(NBDrawingNote, PointsBeyondTheFourth)
{
    NBDrawingNote note{QString()};
    for (int index = 0; index < 4; ++index)
        note.setPoint(QPointF(index, -index), uint64_t(index));
    note.setPoint(QPointF(9, 9), 4);
    ASSERT_EQ(note.pointCount(), 5u);
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(note.pointAtIndex(uint64_t(index)), QPointF(index, -index));
    // A point set past the end fills the gap with zero points.
    note.setPoint(QPointF(1, 1), 7);
    EXPECT_EQ(note.pointCount(), 8u);
    EXPECT_EQ(note.pointAtIndex(6), QPointF(0, 0));
    LogCapture log;
    EXPECT_EQ(note.pointAtIndex(8), QPointF(1, 1));
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Bad point index")));
}

// The first arrow makes room of 24 points on every side; the second changes
// nothing; without arrows the line shrinks back.
TEST(NBDrawingNote, ArrowsMakeRoom)
{
    NBDrawingNote note{QString()};
    note.setFrame(QRectF(100, 100, 50, 20));
    note.setNativeSize(QSizeF(50, 20));
    note.setPoint(QPointF(0, 0), 0);
    note.setPoint(QPointF(50, 20), 1);
    note.setArrowOnEnd(true);
    EXPECT_EQ(note.frame(), QRectF(76, 76, 98, 68));
    EXPECT_EQ(note.nativeSize(), QSizeF(98, 68));
    EXPECT_EQ(note.pointAtIndex(1), QPointF(74, 44));
    note.setArrowOnStart(true);
    EXPECT_EQ(note.frame(), QRectF(76, 76, 98, 68));
    note.setArrowOnStart(false);
    note.setArrowOnEnd(false);
    EXPECT_EQ(note.frame(), QRectF(100, 100, 50, 20));
    EXPECT_EQ(note.pointAtIndex(0), QPointF(0, 0));
}

// The rotated rectangle follows the room the arrows make, so that turning
// the drawing again scales its frame from the right size: recomputing the
// rotation right after an arrow change keeps the frame.
TEST(NBDrawingNote, ArrowRoomKeepsTheRotatedRectangle)
{
    for (const int32_t degrees : {0, 30, 90}) {
        SCOPED_TRACE(degrees);
        NBDrawingNote note{QString()};
        note.setNativeSize(QSizeF(80, 30));
        note.setPoint(QPointF(0, 0), 0);
        note.setPoint(QPointF(80, 30), 1);
        note.setRotation(degrees * 12700);
        note.setFrame(ApplyRotation(note, QRectF(100, 100, 80, 30)));
        for (const bool on : {true, false}) {
            note.setArrowOnEnd(on);
            const QRectF frame = note.frame();
            const QRectF rotated = note.rotatedRect();
            EXPECT_EQ(ApplyRotation(note, frame), frame) << "arrow " << on;
            EXPECT_EQ(note.rotatedRect(), rotated) << "arrow " << on;
        }
    }
}

// Every save of an unchanged shape writes the same record, and a copy keeps
// the shape.
TEST(NBDrawingNote, SavesAreStable)
{
    NBDrawingNote note{QString()};
    note.setDrawingType(kDrawingTriangle);
    note.setPoint(QPointF(1, 2), 0);
    SaveInfo saveInfo;
    saveInfo.storeForm = true;
    BWXmlEncoder first;
    BWXmlEncoder second;
    ASSERT_TRUE(note.saveToXml(first, saveInfo));
    const std::shared_ptr<NBElement> copy = note.copy();
    ASSERT_TRUE(copy->saveToXml(second, saveInfo));
    EXPECT_EQ(first.xml(), second.xml());
}
