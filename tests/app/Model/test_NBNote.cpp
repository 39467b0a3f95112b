/*
 * Checks what notes have in common whatever their kind: creation by type number, the XML record,
 * frames, borders, locking and the dirty mark. Many tests work on record text: a note or border is
 * set up in code, written with an encoder and compared with the expected text, then read back
 * through a decoder and written again to show that nothing is lost. The helpers in the unnamed
 * namespace build such text and do one write or one read. Values that cannot be used are followed
 * through the captured log. The dirty test also switches the sync flag, which lives outside its
 * objects, and puts it back.
 */
#include "LogCapture.h"
#include "NotebookFixture.h"
#include "Model/NBNote.h"
#include "Model/NBPage.h"
#include "Model/NBPlaceholderNotes.h"
#include "Model/NBRecordSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const QString kNoteGuid = QStringLiteral("7C1D2E3F-4A5B-4C6D-8E7F-000000000001");

// Writes one element and returns the text. The store form is the default here; without it a page
// writes its notes nested inside its own record, which is how the test of notes of no kind uses
// the encoder directly.
QString Write(NBElement &element, bool storeForm = true)
{
    SaveInfo saveInfo;
    saveInfo.storeForm = storeForm;
    BWXmlEncoder encoder;
    element.saveToXml(encoder, saveInfo);
    return encoder.xml();
}

// The note of the kind read from the record; null when it cannot be read.
std::shared_ptr<NBNote> Read(const QString &record, int32_t type)
{
    // The caller chooses the kind, since the record's own type child is not consulted before the
    // note is made. The note starts without a GUID and takes the id in the record, as CommonRecord
    // checks.
    const std::unique_ptr<BWXmlDecoder> decoder = RecordDecoder(record);
    const std::shared_ptr<NBNote> note = NBNote::createNote(QString(), type);
    OpenInfo openInfo;
    return decoder && note->loadFromXml(*decoder, openInfo) ? note : nullptr;
}

// Puts the XML header before the lines and ends each one with a newline, exactly as the encoder
// does. The same text can therefore serve as the expected output and as input for Read.
QString Lines(std::initializer_list<const char *> lines)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    for (const char *line : lines)
        text += QString::fromUtf8(line) + u'\n';
    return text;
}

} // namespace

TEST(NBNote, FactoryMakesEachKindWithItsFlags)
{
    struct Row {
        int32_t type;
        int32_t madeType;
        bool kept;  // kept by the placeholder of a kind (not a plain note, nor its own class)
        bool requiresFile, purgeIfLoadFails, resizeable, moveable, heightFixed;
    };
    // Kind 7 is made as kind 8, so its record is written as 8 from then on. The numbers 0 and 12
    // are no kind, yet the factory still returns a note that keeps the number. A bad type is thus
    // not reported at creation but refused when the note is saved, as the next test shows.
    const Row rows[] = {
        {1, 1, false, true, false, true, true, false},    {2, 2, false, false, true, true, true, false},
        {3, 3, false, true, true, false, true, false},    {4, 4, false, true, true, true, true, false},
        {5, 5, false, false, true, true, true, false},    {6, 6, false, true, true, true, true, false},
        {7, 8, false, false, true, true, true, true},     {8, 8, false, false, true, true, true, true},
        {9, 9, false, false, true, false, false, false},  {10, 10, false, true, false, true, true, false},
        {11, 11, false, false, false, true, true, false}, {0, 0, false, false, true, true, true, false},
        {12, 12, false, false, true, true, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        const std::shared_ptr<NBNote> note = NBNote::createNote(QString(), row.type);
        EXPECT_EQ(note->noteType(), row.madeType);
        EXPECT_EQ(note->elementType(), kElementNote);
        EXPECT_EQ(dynamic_cast<NBKeptNote *>(note.get()) != nullptr, row.kept);
        EXPECT_EQ(note->requiresFile(), row.requiresFile);
        EXPECT_EQ(note->purgeIfLoadFails(), row.purgeIfLoadFails);
        EXPECT_EQ(note->isResizeable(), row.resizeable);
        EXPECT_EQ(note->isMoveable(), row.moveable);
        EXPECT_EQ(note->isHeightFixed(), row.heightFixed);
        EXPECT_TRUE(note->children().empty());
        // Kind 9 starts at its fixed place on the page; the other rows start at the origin.
        EXPECT_EQ(note->frame().topLeft(), row.type == 9 ? QPointF(45, 18) : QPointF(0, 0));
    }
}

TEST(NBNote, NotesOfNoKindAreLeftOutOfTheirPage)
{
    for (const int32_t type : {0, 12}) {
        SCOPED_TRACE(type);
        LogCapture log;
        auto page = std::make_shared<NBPage>();
        // The text note beside the bad one shows that only the bad note is dropped: saving the
        // page still succeeds, and the record holds one note.
        page->createNote(QString(), kNoteTypeText);
        const std::shared_ptr<NBNote> bad = page->createNote(QString(), type);
        SaveInfo saveInfo;  // a whole record: zidir nested in their page
        BWXmlEncoder encoder;
        ASSERT_TRUE(page->saveToXml(encoder, saveInfo));
        EXPECT_EQ(encoder.xml().count(QStringLiteral("<note ")), 1);
        EXPECT_TRUE(encoder.xml().contains(QStringLiteral("<type>text</type>")));
        EXPECT_TRUE(log.records().join(u'\n').contains(
            QStringLiteral("Bad note element type (%1) for %2, note not saved").arg(type).arg(bad->guid())));
    }
}

TEST(NBNote, CommonRecord)
{
    // NBKeptNote is built directly because the record under test is the common part, without
    // children that belong to one kind.
    auto note = std::make_shared<NBKeptNote>(kNoteGuid, kNoteTypeImage);
    note->setCreationTime(1700000000);
    note->setModificationTime(1700000500);
    // A width and height that are not numbers must not reach the record: it shows 200 by 48 in
    // their place, while the given origin of 10.5, 20 is kept.
    note->setFrame(QRectF(10.5, 20, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()));
    note->setTagGuid(QStringLiteral("TAG"));
    note->setLocked(true);
    note->setConflict(true);
    // Starting from the note's own border keeps its other values, so the record shows a width of 1
    // that is not set here.
    BorderSpec border = note->borderSpec();
    border.borderType = kBorderSpecSingle;
    note->setBorderSpec(border);

    // The lock is stored under the name "background". Renaming that child to suit the property
    // would make stored notes read back unlocked.
    const QString expected = Lines({
        "<note id=\"7C1D2E3F-4A5B-4C6D-8E7F-000000000001\">",
        "\t<type>image</type>",
        "\t<created>1700000000</created>",
        "\t<modified>1700000500</modified>",
        "\t<frame>{{10.5, 20}, {200, 48}}</frame>",
        "\t<tag>TAG</tag>",
        "\t<background>1</background>",
        "\t<conflict>1</conflict>",
        "\t<border>",
        "\t\t<type>single</type>",
        "\t\t<width>1</width>",
        "\t</border>",
        "</note>",
    });
    EXPECT_EQ(Write(*note), expected);

    // Read back, a locked note stays out of the way.
    const std::shared_ptr<NBNote> read = Read(expected, kNoteTypeImage);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->guid(), kNoteGuid);
    EXPECT_EQ(read->frame(), QRectF(10.5, 20, 200, 48));
    EXPECT_TRUE(read->locked());
    EXPECT_FALSE(read->isMoveable());
    EXPECT_FALSE(read->isResizeable());
    // Selecting a locked note is ignored without an error, so callers have to ask isSelected
    // afterwards.
    read->setSelected(true);
    EXPECT_FALSE(read->isSelected());
    EXPECT_EQ(Write(*read), expected);
}

TEST(NBNote, TitleNotesStayAtTheirPlace)
{
    const QString record = Lines({
        "<note id=\"7C1D2E3F-4A5B-4C6D-8E7F-000000000001\">",
        "\t<type>title</type>",
        "\t<frame>{{10, 10}, {300, 40}}</frame>",
        "</note>",
    });
    const std::shared_ptr<NBNote> note = Read(record, kNoteTypeTitle);
    ASSERT_TRUE(note);
    // The origin of 10, 10 in the record gives way to 45, 18, but the size of 300 by 40 is taken
    // from the record.
    EXPECT_EQ(note->frame(), QRectF(45, 18, 300, 40));
}

TEST(NBNote, BorderRecords)
{
    // The three colours are line, inner and back in that order. Whether one is written depends on
    // the border type as well as on the colour being visible.
    struct Row {
        int32_t type;
        float offset;
        Kolor line, inner, back;
        QStringList children;  // as written, between <border> and </border>
    };
    const Kolor red(255, 0, 0, 100), blue(0, 0, 255, 50), invisible(0, 255, 0, 0);
    // Fractions are cut, not rounded: an offset of 3.7 is written as 3, a width of 2.9 as 2 and a
    // thickness of 5.2 as 5. A colour at full alpha (100) is written with three numbers, one at 50
    // with four, and one at 0 is left out. Type 1 leaves out its colours although they are set,
    // and the gradient writes its inner colour as "end" but no width.
    const Row rows[] = {
        {1, 0, red, red, kNoKolor, {"<type>none</type>", "<width>2</width>"}},
        {2, 0, red, kNoKolor, kNoKolor, {"<type>single</type>", "<lineColor>{255, 0, 0}</lineColor>", "<width>2</width>"}},
        {3, 3.7f, kNoKolor, kNoKolor, blue, {"<type>double</type>", "<offset>3</offset>", "<background>{0, 0, 255, 50}</background>", "<width>2</width>"}},
        {4, 0, red, kNoKolor, kNoKolor, {"<type>dot</type>", "<lineColor>{255, 0, 0}</lineColor>", "<width>2</width>"}},
        {5, 0, kNoKolor, kNoKolor, kNoKolor, {"<type>dash</type>", "<width>2</width>"}},
        {6, 0, kNoKolor, kNoKolor, kNoKolor, {"<type>serrated</type>", "<width>2</width>", "<thickness>5</thickness>"}},
        {7, 0, red, kNoKolor, kNoKolor, {"<type>scalloped</type>", "<lineColor>{255, 0, 0}</lineColor>", "<width>2</width>", "<thickness>5</thickness>"}},
        {8, 0, kNoKolor, blue, kNoKolor, {"<type>gradient</type>", "<end>{0, 0, 255, 50}</end>", "<thickness>5</thickness>"}},
        {8, 0, kNoKolor, invisible, kNoKolor, {"<type>gradient</type>", "<thickness>5</thickness>"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.children.join(QString()).toStdString());
        BorderSpec border{};
        border.borderType = row.type;
        border.lineWidth = 2.9f;
        border.thickness = 5.2f;
        border.offset = row.offset;
        border.lineKolor = row.line;
        border.innerKolor = row.inner;
        border.backKolor = row.back;
        BWXmlEncoder encoder;
        SaveNoteBorderToXml(encoder, border);
        QString expected = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<border>\n");
        for (const QString &child : row.children)
            expected += u'\t' + child + u'\n';
        expected += QStringLiteral("</border>\n");
        EXPECT_EQ(encoder.xml(), expected);

        // The second text is compared, not the fields, because the cut fractions cannot come back:
        // a width of 2.9 returns as 2. Written again, 2 must stay 2.
        const std::unique_ptr<BWXmlDecoder> decoder = RecordDecoder(expected);
        BorderSpec read{};
        LoadNoteBorderFromXml(*decoder, read);
        BWXmlEncoder again;
        SaveNoteBorderToXml(again, read);
        EXPECT_EQ(again.xml(), expected);
    }
    // A spec with nothing set writes no border element at all, which keeps it distinct from type
    // 1, whose record says "none".
    BWXmlEncoder none;
    SaveNoteBorderToXml(none, BorderSpec{});
    EXPECT_TRUE(none.isEmpty());
}

TEST(NBNote, BadBorderValuesReadAsDefaults)
{
    LogCapture log;
    const std::unique_ptr<BWXmlDecoder> decoder = RecordDecoder(Lines({
        "<border>",
        "\t<type>wavy</type>",
        "\t<lineColor>{1, 2}</lineColor>",
        "\t<shadow>1</shadow>",
        "</border>",
    }));
    BorderSpec border{};
    // The record has no offset, so the 6 put in beforehand must survive the load. Width and
    // thickness are missing too, but the loader gives those their defaults of 1 and 4, replacing
    // the zeros of the fresh spec.
    border.offset = 6;
    LoadNoteBorderFromXml(*decoder, border);
    EXPECT_EQ(border.borderType, kBorderSpecNoneGiven);
    // A colour needs more than the two numbers in "{1, 2}", so it reads as no colour.
    EXPECT_EQ(border.lineKolor, kNoKolor);
    EXPECT_EQ(border.offset, 6);
    EXPECT_EQ(border.lineWidth, 1);
    EXPECT_EQ(border.thickness, 4);
    EXPECT_TRUE(log.records().join(u'\n').contains(QStringLiteral("Border has unknown type wavy")));
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Unknown border node")));
}

TEST(NBNote, DirtyMarksNeedAShownNoteOrASync)
{
    auto page = std::make_shared<NBPage>();
    const std::shared_ptr<NBNote> note = page->createNote(QString(), kNoteTypeText);
    // A note from a template that is not shown refuses the dirty mark, so the first call has no
    // effect.
    note->setFromTemplate(true);
    note->setDirty(true);
    EXPECT_FALSE(note->dirty());
    // During a sync the same call is accepted, and it also ends the note's template state. The
    // flag is shared by the whole process, so it is switched off again before the checks.
    SetSyncInProgress(true);
    note->setDirty(true);
    SetSyncInProgress(false);
    EXPECT_TRUE(note->dirty());
    EXPECT_FALSE(note->fromTemplate());
    EXPECT_TRUE(page->dirty());
}

// The frame grows by the border's drawn width and is cut at the page's top
// and left edges, never at the right or bottom.
TEST(NBNote, AdjustedFrameCoversTheBorder)
{
    const Kolor red(255, 0, 0, 100);
    // With a line width of 2 the single border adds 2 on each side, so a frame of 100 by 50
    // becomes 104 by 54; the double border adds 6. Cutting moves only the near edge: a double
    // border at x 2 would start at -4 and starts at 0, while its right edge stays at 102 + 6,
    // giving a width of 108.
    const struct {
        const char *name;
        int32_t type;
        float offset;
        Kolor line;
        QRectF frame;
        QRectF adjusted;
    } rows[] = {
        {"no border", kBorderSpecNoneGiven, 0, red, QRectF(10, 20, 100, 50), QRectF(10, 20, 100, 50)},
        {"single", kBorderSpecSingle, 0, red, QRectF(10, 20, 100, 50), QRectF(8, 18, 104, 54)},
        {"double", kBorderSpecDouble, 0, red, QRectF(10, 20, 100, 50), QRectF(4, 14, 112, 62)},
        {"no line colour: the offset only", kBorderSpecSingle, 1, kNoKolor, QRectF(10, 20, 100, 50),
         QRectF(9, 19, 102, 52)},
        {"cut on the left", kBorderSpecDouble, 0, red, QRectF(2, 20, 100, 50), QRectF(0, 14, 108, 62)},
        {"cut on the top", kBorderSpecSingle, 0, red, QRectF(10, 1, 100, 50), QRectF(8, 0, 104, 53)},
        {"cut on both", kBorderSpecScalloped, 0, red, QRectF(0, 0, 100, 50), QRectF(0, 0, 106, 56)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::shared_ptr<NBNote> note = NBNote::createNote(kNoteGuid, kNoteTypeText);
        BorderSpec border{};
        border.borderType = row.type;
        border.lineWidth = 2;
        border.thickness = 4;
        border.offset = row.offset;
        border.lineKolor = row.line;
        note->setBorderSpec(border);
        note->setFrame(row.frame);
        EXPECT_EQ(note->adjustedFrame(), row.adjusted);
    }
}
