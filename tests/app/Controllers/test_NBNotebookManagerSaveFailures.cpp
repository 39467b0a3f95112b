#include "SkipReport.h"
#include "IndependentQ3Reader.h"
#include "ManagerFixture.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBFileRef.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "EncodedImage.h"
#include "NoticeRecorder.h"
#include "TestFiles.h"
#include "TextTyping.h"

#include <QImage>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

// Saves that fail over a real notebook file: a note whose record cannot be
// made, and a disk that fills while a person types and pastes a picture.
// Each run of failures is told once (the notice that brings the notebook's
// alert, with the store's reason), nothing is reported saved that is not in
// the file, and Save As elsewhere keeps everything.

namespace NBNotebookManagerSaveFailuresTests {

const QString kSaveFailedNotice = QStringLiteral("hfquilo.saveError");

// The file at the path as the independent reader sees it.
std::optional<independent::Container> ReadIndependently(const QString &path)
{
    const std::optional<QByteArray> bytes = ReadTestFile(path);
    if (!bytes)
        return std::nullopt;
    QString problem;
    std::optional<independent::Container> container = independent::Read(*bytes, &problem);
    EXPECT_TRUE(container) << problem.toStdString();
    return container;
}

// A photograph's worth of PNG: noise, which does not compress, larger than the
// small disk.
QByteArray NoisePng()
{
    QImage image(420, 420, QImage::Format_RGB32);
    uint32_t state = 12345;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, state >> 8);
        }
    return EncodedImage(image);
}

bool HoldsData(const independent::Container &container, const QByteArray &data)
{
    return std::any_of(container.elements.cbegin(), container.elements.cend(),
                       [&](const auto &entry) { return entry.second.data.contains(data); });
}

class SaveFailuresTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        ASSERT_TRUE(engine.started);
        settings.count = 0;  // a backup running would hold the next save back
    }
    void TearDown() override
    {
        shell.reset();
        if (notebook)
            manager.closeNotebook(notebook.get(), false);
        notebook.reset();
        if (!mountPoint.isEmpty())
            umount2(mountPoint.constData(), MNT_DETACH);
        ManagerTest::TearDown();
    }

    // A 400 KB disk at small, where this process may mount one.
    void mountSmallDisk()
    {
        ASSERT_TRUE(small.isValid());
        const QByteArray point = QFile::encodeName(small.path());
        if (mount("tmpfs", point.constData(), "tmpfs", 0, "size=400k") != 0)
            QUILO_SKIP_WITHOUT_PRIVILEGE() << "no small tmpfs can be mounted here (" << std::strerror(errno) << ")";
        mountPoint = point;
    }

    // A notebook at the path with a page of its own, saved.
    void makeNotebookWithPage(const QString &notebookPath)
    {
        path = notebookPath;
        notebook = makeNotebook(path);
        ASSERT_TRUE(notebook);
        shell = std::make_unique<CurrentNotebookShell>(manager, notebook.get());
        notebook->makeNewSection();
        const auto section = std::dynamic_pointer_cast<NBSection>(notebook->children().back());
        ASSERT_TRUE(section);
        page = section->pages().front();
        page->setReady(true);
        notebook->storage()->saveElement(page);
        notebook->storage()->saveElement(section);
        runIdle();
        manager.saveStartingWith(notebook.get(), false);
        ASSERT_FALSE(notebook->dirty());
    }

    // The save ticks a person's pause would bring, a few seconds apart.
    void tick(int ticks)
    {
        for (int count = 0; count < ticks; ++count) {
            now = std::max(now, notebook->modificationTime()) + 3;
            manager.saveStartingWith(notebook.get(), true, now);
            runIdle();
        }
    }

    TextEngine engine;
    QTemporaryDir small;
    QByteArray mountPoint;
    QString path;
    std::shared_ptr<NBNotebook> notebook;
    std::unique_ptr<CurrentNotebookShell> shell;
    std::shared_ptr<NBPage> page;
    uint64_t now = 0;
};

// A drawing note whose shape lies in an element that cannot be read has no
// record to write: the user hears of it once however many ticks retry, the
// note and the notebook stay changed, and once the record can be made the
// next save writes it and ends the run.
TEST_F(SaveFailuresTest, ANoteWhoseRecordCannotBeMadeSaysSoAndStaysChanged)
{
    makeNotebookWithPage(notebookPath(QStringLiteral("Drawings")));
    const auto drawing = std::dynamic_pointer_cast<NBDrawingNote>(page->createNote(QString(), kNoteTypeDrawing));
    ASSERT_TRUE(drawing);
    drawing->setReady(true);
    drawing->setFileRef(NBFileRef::fileRefWithNotebook(*notebook, QString()));
    const NoticeRecorder failures(kSaveFailedNotice);

    notebook->storage()->saveElement(drawing);
    notebook->storage()->saveElement(page);
    tick(4);
    EXPECT_TRUE(notebook->dirty()) << "a save reported success without the note";
    EXPECT_TRUE(drawing->dirty());
    EXPECT_TRUE(alerts.alerts.empty()) << "the store held every window with an alert of its own";
    EXPECT_EQ(failures.posted(), QStringList{kSaveFailedNotice});
    EXPECT_EQ(notebook->fileController()->failure(), kFileErrorCantEncodeItem);
    const std::optional<independent::Container> failed = ReadIndependently(path);
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->elements.count(drawing->guid().toLatin1()));

    // The shape can be written again (as while a person draws it).
    drawing->setUnderConstruction(true);
    tick(1);
    EXPECT_FALSE(notebook->dirty());
    EXPECT_EQ(notebook->fileController()->failure(), 0);
    const std::optional<independent::Container> saved = ReadIndependently(path);
    ASSERT_TRUE(saved);
    const auto record = saved->elements.find(drawing->guid().toLatin1());
    ASSERT_NE(record, saved->elements.end()) << "the note's record is not in the file";
    EXPECT_EQ(record->second.entryType, "NOTE");
}

// A notebook on a small disk that typing fills: the failing saves are told
// once, with the disk full as their reason; a photograph pasted meanwhile
// does not fit either; Save As to a roomy folder keeps the words and the
// picture's bytes.
TEST_F(SaveFailuresTest, SaveAsFromAFullDiskKeepsTheTextAndEveryPicture)
{
    ASSERT_NO_FATAL_FAILURE(mountSmallDisk());
    if (IsSkipped())
        return;
    makeNotebookWithPage(small.filePath(QStringLiteral("Full.HFquilo3")));
    const auto note = std::dynamic_pointer_cast<NBTextNote>(page->createNote(QString(), kNoteTypeText));
    ASSERT_TRUE(note);
    note->setReady(true);
    note->setLumx(NBTextNote::lumxFromString(QStringLiteral("Notes")).value());
    NBLumaretDocument *document = OpenForTyping(*note);
    ASSERT_TRUE(document);
    const NoticeRecorder failures(kSaveFailedNotice);

    document->activeEditor().insert(Changelog(500'000), false, false);
    TypeAtEnd(*document, QStringLiteral(" zebraword"));
    note->ensureChangesAreSaved();  // as the page view hands its note over before a save
    notebook->storage()->saveElement(page);
    tick(3);
    ASSERT_TRUE(notebook->dirty()) << "500 KB were saved on a 400 KB disk";

    const QByteArray picture = NoisePng();
    ASSERT_GT(picture.size(), 400 * 1024);
    const std::shared_ptr<NBNote> image = page->createNote(QString(), kNoteTypeImage);
    image->setFrame(QRectF(400, 100, 40, 40));
    const auto pictureRef = NBFileRef::fileRefWithData(picture, *notebook, QString(), QStringLiteral("png"));
    image->setFileRef(pictureRef);
    notebook->storage()->saveElement(image);
    notebook->storage()->saveElement(page);
    tick(3);
    ASSERT_TRUE(notebook->dirty());
    ASSERT_FALSE(notebook->fileController()->isElementPresent(pictureRef->guid()))
        << "the picture was written: the disk is not full";

    EXPECT_TRUE(alerts.alerts.empty()) << "the store held every window with an alert of its own";
    EXPECT_EQ(failures.posted(), QStringList{kSaveFailedNotice});
    EXPECT_EQ(notebook->fileController()->failure(), kFileErrorDiskFull);

    const QString copy = notebookPath(QStringLiteral("Rescued"));
    ASSERT_TRUE(notebook->saveTo(copy, true));
    EXPECT_TRUE(alerts.alerts.empty());
    const std::optional<independent::Container> rescued = ReadIndependently(copy);
    ASSERT_TRUE(rescued);
    EXPECT_TRUE(HoldsData(*rescued, "zebraword")) << "the typed word is not in the copy";
    EXPECT_TRUE(HoldsData(*rescued, picture)) << "the picture is not in the copy";
}

// A note's text whose write fails on a full disk is written again from the
// failed write once there is room. Its file reference holds no copy of the
// text (the note's document does) and is not marked changed for it, which
// would ask it for data it does not have.
TEST_F(SaveFailuresTest, ATextWhoseWriteFailedIsWrittenOnceThereIsRoom)
{
    ASSERT_NO_FATAL_FAILURE(mountSmallDisk());
    if (IsSkipped())
        return;
    makeNotebookWithPage(small.filePath(QStringLiteral("Text.HFquilo3")));
    const auto note = std::dynamic_pointer_cast<NBTextNote>(page->createNote(QString(), kNoteTypeText));
    ASSERT_TRUE(note);
    note->setReady(true);
    note->setLumx(NBTextNote::lumxFromString(QStringLiteral("Notes")).value());
    NBLumaretDocument *document = OpenForTyping(*note);
    ASSERT_TRUE(document);
    note->ensureChangesAreSaved();
    notebook->storage()->saveElement(page);
    tick(1);
    ASSERT_FALSE(notebook->dirty());

    const QString filler = small.filePath(QStringLiteral("filler"));
    ASSERT_TRUE(FillDisk(filler));
    document->activeEditor().insert(Changelog(40'000), false, false);
    TypeAtEnd(*document, QStringLiteral(" zebraword"));
    note->ensureChangesAreSaved();
    tick(3);
    ASSERT_TRUE(notebook->dirty()) << "the text was saved on a full disk";
    EXPECT_EQ(notebook->fileController()->failure(), kFileErrorDiskFull);
    EXPECT_FALSE(log.records().join(u'\n').contains(QStringLiteral("No cached data")))
        << log.records().join(u'\n').toStdString();

    ASSERT_TRUE(QFile::remove(filler));
    tick(1);
    EXPECT_FALSE(notebook->dirty());
    EXPECT_FALSE(SaveError()) << "a save that wrote everything left the failure standing";
    const std::optional<independent::Container> saved = ReadIndependently(path);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(HoldsData(*saved, "zebraword")) << "the text is not in the file";
}

} // namespace NBNotebookManagerSaveFailuresTests
