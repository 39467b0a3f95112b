/*
 * Checks what each kind of note adds to the common record: its settings, its data, and what
 * happens when that data is damaged. The fixture gives each test a section with one page in a
 * notebook whose records are kept in memory. Notes are made on that page, written to text, and
 * read back either one by one or by reopening the notebook from the stored records. NoteRecord
 * builds the expected text, so its times and frame have to agree with those the fixture gives to a
 * new note. Recording, pasting and files in the home folder each need extra state, which their
 * tests set up themselves.
 */
#include "Model/NBPlaceholderNotes.h"
#include "NoteKindsOnPage.h"
#include "SectionFixture.h"
#include "bwFileSupportCore.h"

#include <functional>
#include <typeinfo>

namespace NBNoteKindsTests {

namespace {

// Notes made by the fixture share the one note GUID, so tests that make several in a loop delete
// each before the next.
const QString kSection = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-00000000006A");
const QString kPage = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-0000000006A1");
const QString kNote = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-0000000006B1");

// The note record of the kind around its own children, as the store keeps it.
QString NoteRecord(const QString &type, const QStringList &children)
{
    // The times and the frame repeat the values set in make below; change them in both places or
    // the comparisons of whole records fail.
    QStringList lines{QStringLiteral("<note id=\"%1\">").arg(kNote), QStringLiteral("\t<type>%1</type>").arg(type),
                      QStringLiteral("\t<created>100</created>"), QStringLiteral("\t<modified>200</modified>"),
                      QStringLiteral("\t<frame>{{10, 20}, {300, 40}}</frame>")};
    // Children come in one tab deep. Deeper levels bring their own further tabs, since the text is
    // compared exactly.
    for (const QString &child : children)
        lines.append(u'\t' + child);
    lines.append(QStringLiteral("</note>"));
    return RecordLines(lines);
}

// Notes of every kind on one page of a notebook whose records live in memory.
class NoteKindsTest : public SectionTest
{
protected:
    void SetUp() override
    {
        SectionTest::SetUp();
        section = addSection(kSection, QStringLiteral("S"));
        page = section->createPage(kPage, QStringLiteral("P"), true);
    }

    template <class Note>
    std::shared_ptr<Note> make(int32_t type)
    {
        // The note is created through the page, so it belongs to the notebook, and is then cast to
        // the class the test asks for. With NBNote as the class, any kind passes.
        auto note = std::dynamic_pointer_cast<Note>(page->createNote(kNote, type));
        EXPECT_TRUE(note);
        note->setCreationTime(100);
        note->setModificationTime(200);
        note->setFrame(QRectF(10, 20, 300, 40));
        return note;
    }
    // The note read from the record onto the page; null when it is not made.
    std::shared_ptr<NBNote> read(const QString &record, int32_t type, OpenInfo openInfo = OpenInfo())
    {
        const std::unique_ptr<BWXmlDecoder> decoder = RecordDecoder(record);
        std::shared_ptr<NBNote> note = NBNote::createNote(QString(), type);
        // The note gets its page before it is loaded, and the notebook is filled into the caller's
        // OpenInfo, which is taken by value for that reason. A test can thus pass only what it
        // cares about, such as a GUID map.
        note->setParent(page);
        openInfo.notebook = notebook.get();
        return decoder && note->loadFromXml(*decoder, openInfo) ? note : nullptr;
    }

    std::shared_ptr<NBSection> section;
    std::shared_ptr<NBPage> page;
};

} // namespace

TEST(NBNoteKinds, FactoryMakesEachKindsClass)
{
    const struct {
        int32_t type;
        const std::type_info &made;
    } rows[] = {
        {kNoteTypeAudio, typeid(NBAudioNote)}, {kNoteTypeDrawing, typeid(NBDrawingNote)},
        {kNoteTypeFile, typeid(NBFileNote)},   {kNoteTypeImage, typeid(NBImageNote)},
        {kNoteTypeLink, typeid(NBLinkNote)},   {kNoteTypePDF, typeid(NBPDFNote)},
        {kNoteTypeVideo, typeid(NBVideoNote)}, {kNoteTypeWeb, typeid(NBWebNote)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type);
        const std::shared_ptr<NBNote> note = NBNote::createNote(QString(), row.type);
        // typeid gives the class of the actual object only for an expression of a polymorphic
        // class type; applied to the shared pointer it would name the pointer's type.
        const NBNote &made = *note;
        EXPECT_EQ(typeid(made), row.made);
        EXPECT_EQ(note->noteType(), row.type);
        // A copy is of the same kind.
        const std::shared_ptr<NBElement> copy = note->copy();
        const NBElement &copied = *copy;
        EXPECT_EQ(typeid(copied), row.made);
    }
}

// Every setting of every kind: at its default nothing is written; set, it
// is written as the record keeps it and reads back to the same record.
TEST_F(NoteKindsTest, SettingsAreWrittenOnlyWhenNotDefault)
{
    // A row without a setter leaves the note as created, so its children list is what the kind
    // writes at its defaults. Web, link and file notes do write some children then, such as a zoom
    // of 100 or an icon size of 128.
    struct Row {
        const char *name;
        int32_t type;
        std::function<void(NBNote &)> set;
        QStringList children;  // the kind's own children as written in the store
    };
    // Opacity and rotation are kept in steps of 12700 to a percent or degree. Half opacity is 1 +
    // 50 * 12700 = 635001, with the extra 1 keeping full transparency apart from 0, which stands
    // for not set; a quarter turn is 90 * 12700 = 1143000. Zoom is a factor in memory and a
    // percentage in the record, so 1.5 is written as 150. A PDF scroll position is written only
    // when its x is not 0.
    const Row rows[] = {
        {"image at its defaults", kNoteTypeImage, nullptr, {}},
        {"image half transparent and turned", kNoteTypeImage,
         [](NBNote &note) {
             // The cast is unchecked, so a row's type number has to match the class its setter
             // casts to.
             auto &image = static_cast<NBImageNote &>(note);
             image.setOpacity(1 + 50 * 12700);
             image.setRotation(90 * 12700);
         },
         {"<opacity>635001</opacity>", "<rotate2>1143000</rotate2>"}},
        {"pdf at its defaults", kNoteTypePDF, nullptr, {}},
        {"pdf viewed", kNoteTypePDF,
         [](NBNote &note) {
             auto &pdf = static_cast<NBPDFNote &>(note);
             pdf.setAnnotationTime(1700000000);
             pdf.setDisplayMode(2);
             pdf.setZoomValue(1.5);
             pdf.setAutoScales(false);
             pdf.setHideAnnotations(true);
             pdf.setScrollPosition(QPointF(10, 350));
         },
         {"<annotation>1700000000</annotation>", "<display>2</display>", "<zoom>150</zoom>",
          "<autoScale>0</autoScale>", "<hide>1</hide>", "<scroll>{10, 350}</scroll>"}},
        {"pdf scrolled at x 0", kNoteTypePDF,
         [](NBNote &note) { static_cast<NBPDFNote &>(note).setScrollPosition(QPointF(0, 350)); }, {}},
        {"web at its defaults", kNoteTypeWeb, nullptr, {"<link/>", "<zoom>100</zoom>"}},
        {"web zoomed", kNoteTypeWeb,
         [](NBNote &note) {
             auto &web = static_cast<NBWebNote &>(note);
             web.setUrlOnly(QStringLiteral("https://example.org/a b"));
             web.setZoomValue(1.5);
         },
         {"<link>https://example.org/a b</link>", "<zoom>150</zoom>"}},
        {"link at its defaults", kNoteTypeLink, nullptr, {"<data size=\"12\"/>"}},
        {"link shown", kNoteTypeLink,
         [](NBNote &note) {
             auto &link = static_cast<NBLinkNote &>(note);
             link.setUrlOnly(QStringLiteral("https://example.org/?a=1&b=2"));
             link.setDisplayText(QStringLiteral("Example"));
             link.setFontSize(18);
         },
         {"<displayAs>Example</displayAs>", "<data link=\"https://example.org/?a=1&amp;b=2\" size=\"18\"/>"}},
        {"file at its defaults", kNoteTypeFile, nullptr, {"<size>128</size>"}},
        {"file titled", kNoteTypeFile,
         [](NBNote &note) {
             auto &file = static_cast<NBFileNote &>(note);
             file.setDisplayText(QStringLiteral("Plan"));
             file.setFileIconSize(64);
         },
         {"<displayAs>Plan</displayAs>", "<size>64</size>"}},
        {"video at its defaults", kNoteTypeVideo, nullptr, {}},
        {"video to be sized", kNoteTypeVideo,
         [](NBNote &note) {
             auto &video = static_cast<NBVideoNote &>(note);
             video.setNeedsSizeSet(true);
             video.setIgnoreCheckpoints(true);
             video.setRecording(true);  // written in undo records only
         },
         {"<resize>1</resize>", "<ignore>1</ignore>"}},
        {"audio titled", kNoteTypeAudio,
         [](NBNote &note) { static_cast<NBAudioNote &>(note).setDisplayText(QStringLiteral("Talk")); },
         {"<displayAs>Talk</displayAs>"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::shared_ptr<NBNote> note = make<NBNote>(row.type);
        if (row.set)
            row.set(*note);
        // The text is compared twice: with the expected record, and with what the note read from
        // it writes. The second comparison catches a setting that is written but not read.
        const QString record = storeRecord(*note);
        EXPECT_EQ(record, NoteRecord(NoteTypeNames().at(row.type), row.children));
        const std::shared_ptr<NBNote> back = read(record, row.type);
        ASSERT_TRUE(back);
        EXPECT_EQ(storeRecord(*back), record);
        // The next row makes its note with the same GUID, so this one has to leave the page first.
        page->deleteNote(note);
    }
}

// What the settings read back as, where the record's form differs from the value.
TEST_F(NoteKindsTest, SettingsReadBackAsTheirValues)
{
    // The record holds a scroll position at x 0, which is accepted on reading but not written
    // again, so only the zoom returns.
    const auto pdf = std::static_pointer_cast<NBPDFNote>(read(
        NoteRecord(QStringLiteral("pdf"), {"<zoom>150</zoom>", "<scroll>{0, 350}</scroll>"}), kNoteTypePDF));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->zoomValue(), 1.5);
    EXPECT_EQ(storeRecord(*pdf), NoteRecord(QStringLiteral("pdf"), {"<zoom>150</zoom>"}));

    const auto web = std::static_pointer_cast<NBWebNote>(
        read(NoteRecord(QStringLiteral("web"), {"<link>x</link>", "<zoom>150</zoom>"}), kNoteTypeWeb));
    ASSERT_TRUE(web);
    EXPECT_EQ(web->zoomValue(), 1.5);

    // The older "rotate" is not an image note's: it is logged and dropped.
    const auto image = std::static_pointer_cast<NBImageNote>(read(
        NoteRecord(QStringLiteral("image"), {"<rotate>90</rotate>", "<rotate2>1143000</rotate2>"}), kNoteTypeImage));
    ASSERT_TRUE(image);
    // The value comes from "rotate2" alone, in the stored unit and not in degrees.
    EXPECT_EQ(image->rotation(), 90 * 12700);
    EXPECT_TRUE(log.records().join(u'\n').contains(QStringLiteral("Unknown note node \"rotate\"")));
}

TEST(NBImageNote, OpacityFractions)
{
    // The fraction is (stored - 1) / 12700 / 100, with 0 meaning not set and so fully opaque. For
    // example 635001 gives 635000 / 12700 = 50 percent, or 0.5. The result is held between 0 and
    // 1, so 300 percent draws as 1. The smallest 32-bit number is included because taking 1 from
    // it does not fit in 32 bits.
    const struct {
        int32_t stored;
        double fraction;
    } rows[] = {
        {0, 1.0}, {1, 0.0}, {1 + 50 * 12700, 0.5}, {1 + 100 * 12700, 1.0},
        // Values from elsewhere are kept, and drawn within 0 to 1.
        {1 + 300 * 12700, 1.0}, {-5, 0.0}, {INT32_MIN, 0.0},
    };
    for (const auto &row : rows) {
        NBImageNote note{QString()};
        note.setOpacity(row.stored);
        EXPECT_NEAR(note.effectiveOpacity(), row.fraction, 1e-6) << row.stored;
    }
}

// Checkpoints are written in whole hundredths, and only for notes that still exist.
TEST_F(NoteKindsTest, CheckpointsOfARecording)
{
    const std::shared_ptr<NBNote> written = page->createNote(QStringLiteral("TEXT-1"), kNoteTypeText);
    const auto audio = make<NBAudioNote>(kNoteTypeAudio);
    // The two times together pin down how hundredths are made. 12.345 must give 1234, which rules
    // out rounding the half up, and 0.29 must give 29, although 0.29 * 100 falls just below 29 in
    // double arithmetic and plain cutting would give 28.
    audio->newCheckpoint(written->guid(), 12.345);
    audio->newCheckpoint(QStringLiteral("DELETED"), 20);
    audio->newCheckpoint(written->guid(), 0.29);
    const QString record = storeRecord(*audio);
    // The checkpoints keep the order in which they were added, so 1234 comes before 29. The one
    // for the GUID "DELETED" is missing because no such note exists.
    EXPECT_EQ(record, NoteRecord(QStringLiteral("audio"),
                                 {"<checks>", "\t<check id=\"TEXT-1\" time=\"1234\"/>",
                                  "\t<check id=\"TEXT-1\" time=\"29\"/>", "</checks>"}));
    const auto back = std::static_pointer_cast<NBAudioNote>(read(record, kNoteTypeAudio));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->checkpoints().size(), 2u);
    EXPECT_DOUBLE_EQ(back->checkpoints()[0].time, 12.34);
    EXPECT_EQ(back->checkpoints()[0].noteGuid, QStringLiteral("TEXT-1"));
    EXPECT_DOUBLE_EQ(back->checkpoints()[1].time, 0.29);

    // Pasted, the checkpoints follow the notes to their new GUIDs.
    OpenInfo paste;
    // No note with the GUID "TEXT-2" is made here, and the checkpoint is still read. Checkpoints
    // without a note are dropped when writing, not when reading.
    paste.guidMap = GuidMap{{QStringLiteral("TEXT-1"), QStringLiteral("TEXT-2")}};
    const auto pasted = std::static_pointer_cast<NBAudioNote>(read(record, kNoteTypeAudio, paste));
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->checkpoints()[0].noteGuid, QStringLiteral("TEXT-2"));
}

namespace {

// Stands in for the recorder that notes ask which of them is being recorded. It registers itself
// for its own lifetime and takes itself off again, since a host pointer left behind would point to
// a destroyed object. An empty GUID means that nothing is being recorded.
class TestRecorder : public NBRecordingHost
{
public:
    TestRecorder() { SetRecordingHost(this); }
    ~TestRecorder() override { SetRecordingHost(nullptr); }
    QString recordingNoteGuid() const override { return recording; }
    QString recording;
};

} // namespace

// While a sound is recorded, its title is "Recording…" and its own title is
// not written; an undo record claims the recording only while it runs.
TEST_F(NoteKindsTest, NotesBeingRecorded)
{
    TestRecorder recorder;
    const auto audio = make<NBAudioNote>(kNoteTypeAudio);
    audio->setDisplayText(QStringLiteral("Talk"));
    EXPECT_EQ(audio->displayName(), QStringLiteral("Talk"));
    // The host's GUID and the note's own flag are both set, as they are for a running recording.
    recorder.recording = kNote;
    audio->setRecording(true);
    EXPECT_EQ(audio->displayName(), QStringLiteral("Recording…"));
    // The title "Talk" is still held by the note, but the record has no child for it, nor one for
    // the recording itself.
    EXPECT_EQ(storeRecord(*audio), NoteRecord(QStringLiteral("audio"), {}));

    // Undo records, unlike store records, carry the recording flag.
    const std::optional<QString> undo = audio->archiveForUndo();
    ASSERT_TRUE(undo);
    EXPECT_TRUE(undo->contains(QStringLiteral("<recording>1</recording>")));
    for (const bool running : {true, false}) {
        // The same undo text is read twice, and only the host differs. With the note's GUID in the
        // host the note comes back as recording; with an empty one the flag in the record is
        // ignored, so undo cannot revive a recording that has ended.
        recorder.recording = running ? kNote : QString();
        const std::unique_ptr<BWXmlDecoder> decoder = RecordDecoder(*undo);
        const auto back = std::make_shared<NBAudioNote>(kNote);
        ASSERT_TRUE(back->unarchiveFromUndo(*decoder, notebook.get()));
        EXPECT_EQ(back->isRecording(), running);
    }
}

// A note of each kind, with its data, survives a whole-file save and a
// reopening byte for byte.
TEST_F(NoteKindsTest, EachKindSurvivesSaveAndReopen)
{
    // The callback supplies the data for notes that need a file: a reference in the notebook that
    // gets only the extension asked for.
    const NotesOfEachKind notes =
        AddNoteOfEachKind(*notebook, *page, [](NBNotebook &owner, const QString &extension) {
            std::shared_ptr<NBFileRef> data = NBFileRef::fileRefWithNotebook(owner, QString());
            data->setExtension(extension);
            return data;
        });

    // The whole file: every element in the form the store keeps.
    const auto save = [this](NBSection &from) {
        storage.records.clear();
        store(from);
        for (const auto &pageElement : from.children())
            for (const auto &note : pageElement->children()) {
                SaveInfo saveInfo;
                // Each note is written again in full save mode, and insert replaces a record
                // already stored under its GUID. The store form is set as well, so that each note
                // has a record of its own.
                SetupSaveInfo(saveInfo, notebook.get(), kSaveModeFull, false);
                saveInfo.storeForm = true;
                BWXmlEncoder encoder;
                EXPECT_TRUE(note->saveToXml(encoder, saveInfo)) << note->guid().toStdString();
                storage.records.insert(note->guid(), encoder.xml());
            }
        return storage.records;
    };
    const QMap<QString, QString> saved = save(*section);
    EXPECT_EQ(saved.size(), 12);  // section, page and ten notes

    std::shared_ptr<NBNotebook> reopened;
    const std::shared_ptr<NBSection> back = readBack(kSection, reopened);
    ASSERT_TRUE(back);
    // The save function above works with the fixture's notebook, so the reopened one has to take
    // its place before the second save. Otherwise the notes read back would be written in the
    // context of the old notebook.
    notebook = reopened;
    const auto backPage = std::dynamic_pointer_cast<NBPage>(back->children().at(0));
    ASSERT_TRUE(backPage);
    // Comparing the bytes is not enough by itself: a note that could not be read is kept as an
    // opaque note and writes its record back unchanged. This check makes sure that real notes were
    // made.
    for (const auto &note : backPage->children())
        EXPECT_FALSE(dynamic_cast<NBOpaqueNote *>(note.get())) << note->guid().toStdString();
    EXPECT_EQ(save(*back), saved);

    // The values are also read from the reopened objects, because two equal records do not show
    // that a point or a preview landed in the right property.
    const auto drawn = std::dynamic_pointer_cast<NBDrawingNote>(reopened->elementForGuid(notes.drawing->guid(), 0));
    ASSERT_TRUE(drawn);
    ASSERT_EQ(drawn->pointCount(), 6u);
    EXPECT_EQ(drawn->pointAtIndex(5), QPointF(50, 27.5));
    const auto reopenedFile = std::dynamic_pointer_cast<NBFileNote>(reopened->elementForGuid(notes.file->guid(), 0));
    ASSERT_TRUE(reopenedFile && reopenedFile->previewFileRef());
    EXPECT_EQ(reopenedFile->previewFileRef()->guid(), notes.file->previewFileRef()->guid());
    EXPECT_EQ(reopenedFile->previewTime(), 1700000123u);
}

// A damaged record of a kind is not made into a note: the page keeps the
// record as it stands (and writes it back unchanged), says why in the log,
// and keeps its other zidir.
TEST_F(NoteKindsTest, DamagedRecordsAreKeptAsTheyStand)
{
    // Each row breaks the data at a different depth: the missing id, the XML itself, the base64
    // text, the drawing's type, version or point, and the kind of data. The last field is the part
    // of the log message that names the cause.
    const struct {
        const char *name;
        const char *type;
        QStringList children;
        const char *logged;
    } rows[] = {
        {"image data without id", "image", {"<data file=\"x.png\"/>"}, "has no data ID"},
        {"pdf record cut short", "pdf", {"<data id=\"D\">", "\t<data>"}, "Can't load XML for note"},
        {"video data without id", "video", {"<data file=\"/x/y.mov\"/>"}, "has no data ID"},
        {"file bytes not base64", "file", {"<data id=\"D\" type=\"txt\">", "\t<data>@@@</data>", "</data>"},
         "can't be decoded"},
        {"drawing of no known type", "drawing",
         {"<data id=\"D\">", "\t<drawing>", "\t\t<type>spiral</type>", "\t</drawing>", "</data>"},
         "Drawing has unknown type spiral"},
        {"drawing of a later version", "drawing",
         {"<data id=\"D\">", "\t<drawing version=\"2\" guid=\"G\">", "\t\t<type>oval</type>", "\t</drawing>", "</data>"},
         "Drawing node version mismatch G"},
        {"drawing point not a point", "drawing",
         {"<data id=\"D\">", "\t<drawing>", "\t\t<type>line</type>", "\t\t<points>", "\t\t\t<point>{a, b}</point>",
          "\t\t</points>", "\t</drawing>", "</data>"},
         "Drawing has a bad point {a, b}"},
        {"drawing data of something else", "drawing", {"<data id=\"D\">", "\t<text>x</text>", "</data>"},
         "Can't create data for note"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Several rows expect the same message, so one left over from an earlier row would let a
        // later row pass.
        log.clear();
        const QString record = NoteRecord(QString::fromLatin1(row.type), row.children);
        // The page names both zidir; the first one's record is the damaged one.
        const std::shared_ptr<NBNote> damaged = page->createNote(kNote, kNoteTypeText);
        const std::shared_ptr<NBNote> kept = page->createNote(QStringLiteral("KEPT"), kNoteTypeText);
        storage.records.clear();
        store(*section);
        storage.records.insert(kNote, record);
        std::shared_ptr<NBNotebook> reopened;
        const std::shared_ptr<NBSection> back = readBack(kSection, reopened);
        ASSERT_TRUE(back);
        const auto backPage = std::dynamic_pointer_cast<NBPage>(back->children().at(0));
        ASSERT_TRUE(backPage);
        // Both notes are still counted, in their old order, so a record that cannot be read does
        // not shift or remove its neighbour.
        ASSERT_EQ(backPage->children().size(), 2u);
        const auto *opaque = dynamic_cast<NBOpaqueNote *>(backPage->children().at(0).get());
        ASSERT_TRUE(opaque);
        EXPECT_EQ(opaque->record(), record);
        EXPECT_FALSE(dynamic_cast<NBOpaqueNote *>(backPage->children().at(1).get()));
        EXPECT_TRUE(log.records().join(u'\n').contains(QString::fromLatin1(row.logged)));
        // Writing the opaque note must give the very text that was read, even for the record cut
        // short, which is not well-formed XML.
        BWXmlEncoder encoder;
        SaveInfo saveInfo;
        saveInfo.storeForm = true;
        backPage->children().at(0)->saveToXml(encoder, saveInfo);
        EXPECT_EQ(encoder.xml(), record);
        // The next row creates both GUIDs again on the same page.
        page->deleteNote(kept);
        page->deleteNote(damaged);
    }
}

// Outside files of a note's data record are written with the home folder as
// "~", whatever the kind of note, and read back in either form, also when the
// record is pasted (its data GUIDs then change, its outside paths do not).
TEST_F(NoteKindsTest, OutsideFilesAreWrittenFromTheHomeFolder)
{
    const QString home = HomeFolderPath();
    const std::shared_ptr<NBAudioNote> audio = make<NBAudioNote>(kNoteTypeAudio);
    audio->setFileRef(NBFileRef::fileRefWithPath(home + QStringLiteral("/Music/a.m4a"), *notebook, QString(), QString()));
    const std::shared_ptr<NBFileNote> file = make<NBFileNote>(kNoteTypeFile);
    file->setFileRef(NBFileRef::fileRefWithPath(home + QStringLiteral("/Docs/a.pdf"), *notebook, QString(), QString()));
    for (const std::shared_ptr<NBNote> &note : {std::shared_ptr<NBNote>(audio), std::shared_ptr<NBNote>(file)}) {
        // The store form stays off here, so this covers the record of a whole-file save, data
        // included.
        SaveInfo saveInfo;
        SetupSaveInfo(saveInfo, notebook.get(), kSaveModeFull, false);
        BWXmlEncoder encoder;
        ASSERT_TRUE(note->saveToXml(encoder, saveInfo));
        // Two checks are needed: the first shows that the short form is there, the second that the
        // full home path appears nowhere else in the record.
        EXPECT_TRUE(encoder.xml().contains(QStringLiteral("file=\"~/"))) << encoder.xml().toStdString();
        EXPECT_FALSE(encoder.xml().contains(home)) << encoder.xml().toStdString();
    }

    // Both spellings of the path have to end at the same file. The pasted rows cover the case
    // where GUIDs are exchanged on reading, which must leave the path alone.
    const struct {
        const char *type;
        int32_t noteType;
        QString file;
        bool pasted;
    } rows[] = {
        {"audio", kNoteTypeAudio, QStringLiteral("~/Music/b.m4a"), false},
        {"audio", kNoteTypeAudio, home + QStringLiteral("/Music/b.m4a"), false},
        {"audio", kNoteTypeAudio, QStringLiteral("~/Music/b.m4a"), true},
        {"file", kNoteTypeFile, QStringLiteral("~/Music/b.m4a"), true},
        {"file", kNoteTypeFile, home + QStringLiteral("/Music/b.m4a"), true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + row.file.toStdString() + (row.pasted ? " pasted" : ""));
        // The distance of the row from the start of the table gives each row its own data id, D0
        // to D4, so no row can find the file reference of an earlier one in the shared notebook.
        const QString record = NoteRecord(QString::fromLatin1(row.type),
                                          {QStringLiteral("<data id=\"D%1\" file=\"%2\"/>").arg(&row - rows).arg(row.file)});
        OpenInfo openInfo;
        if (row.pasted)
            openInfo.guidMap = GuidMap();
        const std::shared_ptr<NBNote> note = read(record, row.noteType, openInfo);
        ASSERT_TRUE(note);
        // The note hands out its data under a more general type, so the cast also checks that an
        // outside file was really made into a file reference.
        const auto *ref = dynamic_cast<const NBFileRef *>(note->fileRef().get());
        ASSERT_TRUE(ref);
        EXPECT_EQ(ref->path(), home + QStringLiteral("/Music/b.m4a"));
        // The domain must say that the file lies outside the notebook; the path alone would not
        // show how the reference was classed.
        EXPECT_EQ(ref->domain(), kFileDomainOutside);
    }
}

} // namespace NBNoteKindsTests
