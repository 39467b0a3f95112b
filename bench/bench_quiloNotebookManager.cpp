// Opening a notebook of 1,000 pages and 10,000 notes through the notebook
// manager until its first page stands in the model (no window), and closing
// it again; beside it SQLite reading the same records (one table GUID ->
// record text) into memory and closing the database. Opening notebooks that
// list many sections or many pages, at two sizes ten times apart, beside the
// peer reading as many records. Pasting a page of 6 and of 60 large
// pictures beside Qt decoding the same pictures. Committing one changed
// element in notebooks of the model of growing size. And what the file of
// the notebook of 1,000 pages holds after its full save and after many
// commits of small changes: its size against the sum of its elements, what
// lies beyond them and the other directory slot against the live elements
// ("over_live%"), and the entries that no element of the model names any more.

#include "BWKernel.h"
#include "Controllers/NBNotebookManager.h"
#include "Controllers/Q3FileController.h"
#include "Core/fileSupport.h"
#include "IndependentQ3Reader.h"
#include "Model/NBFileRef.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "benchLargeNotebook.h"
#include "benchNotebookManager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

namespace QuiloNotebookManagerBench {

namespace {

void Fail(const char *what)
{
    std::fprintf(stderr, "bench_quilo_model: %s\n", what);
    std::abort();
}

// The notebook file and the database of its records, made once.
struct Notebook {
    Notebook()
        : folder(SharedBenchManager().folder), manager(SharedBenchManager().manager),
          path(NotebookFolderPath() + QStringLiteral("/Large.HFquilo3")),
          database(folder.filePath(QStringLiteral("records.sqlite")))
    {
        make();
    }

    void make()
    {
        const std::shared_ptr<NBNotebook> notebook = MakeLargeNotebook(*manager, path);
        if (!notebook)
            Fail("can't make the notebook");
        writeDatabase(*notebook);
        notebook->prepareToClose(false);
    }

    // Every record the notebook file holds, in the peer's table.
    void writeDatabase(NBNotebook &notebook)
    {
        sqlite3 *db = nullptr;
        if (sqlite3_open(database.toUtf8().constData(), &db) != SQLITE_OK ||
            sqlite3_exec(db, "CREATE TABLE records (guid TEXT PRIMARY KEY, record TEXT); BEGIN", nullptr, nullptr,
                         nullptr) != SQLITE_OK)
            Fail("can't make the database");
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO records VALUES (?, ?)", -1, &insert, nullptr);
        Q3FileController &controller = *notebook.fileController();
        for (auto entry = controller.directory().cbegin(); entry != controller.directory().cend(); ++entry) {
            const QByteArray guid = entry.key().toLatin1();
            const QByteArray record = controller.copyString(entry.key()).value_or(QString()).toUtf8();
            sqlite3_bind_text(insert, 1, guid.constData(), int(guid.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, record.constData(), int(record.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    const QTemporaryDir &folder;
    const std::unique_ptr<NBNotebookManager> &manager;
    QString path;
    QString database;
};

Notebook &SharedNotebook()
{
    static Notebook notebook;
    return notebook;
}

void BM_OpenToFirstPageAndClose(benchmark::State &state)
{
    Notebook &notebook = SharedNotebook();
    for (auto _ : state) {
        const std::shared_ptr<NBNotebook> open = notebook.manager->openNotebook(notebook.path, kNotebookTypeUser, false);
        if (!open)
            Fail("can't open the notebook");
        const std::shared_ptr<NBElement> page = open->elementForGuid(open->firstPageGuid(), kElementPage);
        if (!page || page->children().size() < size_t(kNotesPerPage))
            Fail("the first page is not whole");
        benchmark::DoNotOptimize(page);
        notebook.manager->closeNotebookCore(open.get());
    }
    state.counters["pages"] = kSectionCount * kPagesPerSection;
    state.counters["notes"] = kSectionCount * kPagesPerSection * kNotesPerPage;
}
BENCHMARK(BM_OpenToFirstPageAndClose)->Unit(benchmark::kMillisecond);

void BM_SqliteReadAllRecords(benchmark::State &state)
{
    Notebook &notebook = SharedNotebook();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(notebook.database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            Fail("can't open the database");
        sqlite3_stmt *select = nullptr;
        sqlite3_prepare_v2(db, "SELECT guid, record FROM records", -1, &select, nullptr);
        QHash<QString, QString> records;
        while (sqlite3_step(select) == SQLITE_ROW)
            records.insert(QString::fromLatin1(reinterpret_cast<const char *>(sqlite3_column_text(select, 0))),
                           QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 1)),
                                             sqlite3_column_bytes(select, 1)));
        sqlite3_finalize(select);
        sqlite3_close(db);
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(BM_SqliteReadAllRecords)->Unit(benchmark::kMillisecond);

// A notebook of count sections of one page, or of one section of count
// pages, written once per shape and size.
enum class Shape { Sections, Pages };

const QString &WideNotebook(Shape shape, int count)
{
    static std::map<std::pair<Shape, int>, QString> made;
    QString &path = made[{shape, count}];
    if (!path.isEmpty())
        return path;
    Notebook &shared = SharedNotebook();
    path = shared.folder.filePath(QStringLiteral("Wide-%1-%2.HFquilo3").arg(int(shape)).arg(count));
    const std::shared_ptr<NBNotebook> notebook = shared.manager->createNotebookFile(path, kNotebookTypeUser);
    if (!notebook)
        Fail("can't make the wide notebook");
    auto &first = dynamic_cast<NBSection &>(*notebook->children().front());
    for (int index = 1; index < count; ++index) {
        if (shape == Shape::Sections)
            notebook->createSection(QString(), QStringLiteral("Section %1").arg(index))
                ->createPage(QString(), QStringLiteral("Page"), true);
        else
            first.createPage(QString(), QStringLiteral("Page %1").arg(index), true);
    }
    if (!notebook->saveTo(QString(), false))
        Fail("can't save the wide notebook");
    notebook->prepareToClose(false);
    return path;
}

void OpenWideNotebook(benchmark::State &state, Shape shape)
{
    const int count = int(state.range(0));
    const QString &path = WideNotebook(shape, count);
    NBNotebookManager &manager = *SharedNotebook().manager;
    for (auto _ : state) {
        const std::shared_ptr<NBNotebook> open = manager.openNotebook(path, kNotebookTypeUser, false);
        if (!open)
            Fail("can't open the wide notebook");
        const size_t listed = shape == Shape::Sections ? open->children().size()
                                                       : open->children().front()->children().size();
        if (listed != size_t(count))
            Fail("the wide notebook lost children");
        manager.closeNotebookCore(open.get());
    }
    state.SetComplexityN(count);
}

void BM_OpenNotebookOfManySections(benchmark::State &state)
{
    OpenWideNotebook(state, Shape::Sections);
}
BENCHMARK(BM_OpenNotebookOfManySections)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_OpenNotebookOfManyPages(benchmark::State &state)
{
    OpenWideNotebook(state, Shape::Pages);
}
BENCHMARK(BM_OpenNotebookOfManyPages)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

// A PNG of 2,000 by 2,000 pixels of a gradient, about as large as a photo on
// a page.
QByteArray LargePng()
{
    QImage image(2000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(x % 256, y % 256, (x * y) % 256);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The archive of a page of count picture notes, each with its own picture.
QString PictureArchive(int count)
{
    static const QByteArray png = LargePng();
    static std::map<int, QString> made;
    QString &archive = made[count];
    if (!archive.isEmpty())
        return archive;
    NBNotebookManager &manager = *SharedNotebook().manager;
    QTemporaryDir folder;
    const std::shared_ptr<NBNotebook> notebook =
        manager.createNotebookFile(folder.filePath(QStringLiteral("Pictures.HFquilo3")), kNotebookTypeUser);
    if (!notebook)
        Fail("can't make the picture notebook");
    // Open as the program keeps it: elements outside the tree (the pictures'
    // data) find their notebook through the manager.
    manager.addNotebook(notebook);
    auto &section = dynamic_cast<NBSection &>(*notebook->children().front());
    const std::shared_ptr<NBPage> page = section.createPage(QString(), QStringLiteral("Pictures"), true);
    for (int index = 0; index < count; ++index) {
        QByteArray bytes = png;
        bytes.append(char(index));  // a picture of its own, after the PNG's end
        const std::shared_ptr<NBNote> note = page->createNote(QString(), kNoteTypeImage);
        note->setFileRef(NBFileRef::fileRefWithData(bytes, *notebook, QString(), QStringLiteral("png")));
    }
    archive = page->archive().value_or(QString());
    manager.closeNotebookCore(notebook.get());
    if (archive.isEmpty())
        Fail("can't archive the picture page");
    return archive;
}

void BM_PastePageOfPictures(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString archive = PictureArchive(count);
    Notebook &shared = SharedNotebook();
    QTemporaryDir folder;
    const std::shared_ptr<NBNotebook> notebook =
        shared.manager->createNotebookFile(folder.filePath(QStringLiteral("Target.HFquilo3")), kNotebookTypeUser);
    if (!notebook)
        Fail("can't make the target notebook");
    shared.manager->addNotebook(notebook);
    auto &section = dynamic_cast<NBSection &>(*notebook->children().front());
    for (auto _ : state) {
        const std::shared_ptr<NBPage> pasted = section.loadPageFromArchive(archive, kArchiveSourceClipboard);
        if (!pasted || pasted->children().size() != size_t(count))
            Fail("the page was not pasted whole");
    }
    shared.manager->closeNotebookCore(notebook.get());
    state.SetComplexityN(count);
}
BENCHMARK(BM_PastePageOfPictures)->Arg(6)->Arg(60)->Unit(benchmark::kMillisecond)->Complexity();

// The peer: decoding the same pictures whole, as a check by loading does.
void BM_QtDecodePictures(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QByteArray png = LargePng();
    for (auto _ : state)
        for (int index = 0; index < count; ++index)
            if (QImage::fromData(png).isNull())
                Fail("the picture does not decode");
    state.SetComplexityN(count);
}
BENCHMARK(BM_QtDecodePictures)->Arg(6)->Arg(60)->Unit(benchmark::kMillisecond)->Complexity();

// Committing one changed element of 1 KB in a notebook of the model of
// about count elements: pages of ten picture notes, each with its own data in
// the notebook's file. The peer is the container benchmark's update of one
// row of 1 KB in a database of as many rows.
constexpr int kPictureNotesPerPage = 10;

void BM_CommitOneElementOfANotebook(benchmark::State &state)
{
    Notebook &shared = SharedNotebook();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Pictures.HFquilo3"));
    const std::shared_ptr<NBNotebook> notebook = shared.manager->createNotebookFile(path, kNotebookTypeUser);
    if (!notebook)
        Fail("can't make the notebook");
    shared.manager->addNotebook(notebook);
    NBNotebookStorage &storage = *notebook->storage();
    auto &section = dynamic_cast<NBSection &>(*notebook->children().front());
    std::shared_ptr<NBFileRef> changed;
    const int elementsPerPage = 1 + 2 * kPictureNotesPerPage;
    for (int64_t pages = state.range(0) / elementsPerPage; pages > 0; --pages) {
        const bool lastOfBatch = pages % 100 == 1;
        const std::shared_ptr<NBPage> page = section.createPage(QString(), QStringLiteral("Pictures"), true);
        for (int index = 0; index < kPictureNotesPerPage; ++index) {
            const std::shared_ptr<NBNote> note = page->createNote(QString(), kNoteTypeImage);
            note->setFrame(QRectF(45, 20 + 70 * index, 60, 60));
            changed = NBFileRef::fileRefWithData(QByteArray(200, 'p'), *notebook, QString(), QStringLiteral("png"));
            note->setFileRef(changed);
            storage.saveElement(note);
        }
        storage.saveElement(page);
        // Written a hundred pages at a time.
        if (lastOfBatch && !storage.commit(*notebook, true))
            Fail("can't write the pages");
    }
    storage.saveElement(section.shared_from_this());
    // The first commits of a session write the whole directory into each of
    // its two slots; measured are those that follow.
    QByteArray data(1024, 'x');
    const auto commitOne = [&] {
        data[0] = char(data[0] + 1);
        if (!changed || !changed->storeData(data) || !storage.commit(*notebook, true))
            Fail("the commit failed");
    };
    commitOne();
    commitOne();
    for (auto _ : state)
        commitOne();
    state.counters["elements"] = double(notebook->fileController()->directory().size());
    shared.manager->closeNotebookCore(notebook.get());
}
BENCHMARK(BM_CommitOneElementOfANotebook)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The bytes of a notebook file that its live elements take (each with its
// prefix, and the directory with the file prefix), read without the
// project's record code; the rest is free, wasted or lost.
struct FileUse {
    double file = 0;
    double elements = 0;
    double directory = 0;  // the committed one's bytes, among the elements'
    double freeShare() const { return file > 0 ? (file - elements) / file : 0; }
    // The bytes beyond the live elements and the room of the other
    // directory slot, as a share of the live elements (the directory left out).
    double overLive() const
    {
        const double live = elements - directory;
        return live > 0 ? (file - elements - directory) / live : 0;
    }
};

FileUse UseOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail("can't read the notebook file");
    const QByteArray bytes = file.readAll();
    const std::optional<independent::Container> container = independent::Read(bytes);
    if (!container)
        Fail("the notebook file does not read");
    FileUse use;
    use.file = double(bytes.size());
    use.directory = double(container->logicalSize - container->directoryOffset);
    use.elements = kQ3RecordSize + use.directory;
    for (const auto &[guid, element] : container->elements)
        use.elements += double(kQ3RecordSize + element.extension.size() + element.data.size());
    return use;
}

// The GUIDs that the notebook's model reaches from its root: every element
// below it and the data each note names.
void CollectNamed(const NBElement &element, QSet<QString> &named)
{
    named.insert(element.guid());
    if (const auto *note = dynamic_cast<const NBNote *>(&element); note && note->fileRef())
        named.insert(note->fileRef()->guid());
    for (const std::shared_ptr<NBElement> &child : element.children())
        CollectNamed(*child, named);
}

// The directory entries of the open notebook that nothing of its model names.
int OrphansOf(NBNotebook &notebook)
{
    QSet<QString> named;
    CollectNamed(notebook, named);
    const Q3FileController &controller = *notebook.fileController();
    int orphans = 0;
    for (auto entry = controller.directory().cbegin(); entry != controller.directory().cend(); ++entry)
        if (!named.contains(entry.key()) && entry.key() != controller.previewGuid())
            ++orphans;
    return orphans;
}

// Sessions of commits of small changes across the large notebook: on each
// page in turn a note moved, a picture note made and the one made before
// deleted, and now and then a new page.
constexpr int kSizeCommits = 2000;
constexpr int kCommitsPerSession = 100;

void ChangeAndCommit(NBNotebook &notebook, int commit)
{
    NBNotebookStorage &storage = *notebook.storage();
    auto &section = dynamic_cast<NBSection &>(*notebook.children().at(size_t(commit) % notebook.children().size()));
    const std::vector<std::shared_ptr<NBPage>> pages = section.pages();
    const std::shared_ptr<NBPage> &page = pages.at(size_t(commit / int(notebook.children().size())) % pages.size());
    const std::vector<std::shared_ptr<NBNote>> notes = page->notes();
    if (!notes.empty()) {
        const std::shared_ptr<NBNote> &moved = notes.front();
        moved->setFrame(moved->frame().translated(commit % 2 == 0 ? 5 : -5, 0));
        storage.saveElement(moved);
    }
    for (const std::shared_ptr<NBNote> &note : notes)
        if (note->noteType() == kNoteTypeImage)
            page->deleteNote(note);
    const std::shared_ptr<NBNote> picture = page->createNote(QString(), kNoteTypeImage);
    picture->setFrame(QRectF(500, 20, 60, 60));
    picture->setFileRef(NBFileRef::fileRefWithData(QByteArray(1000 + commit % 3000, 'p'), notebook, QString(),
                                                   QStringLiteral("png")));
    storage.saveElement(picture);
    storage.saveElement(page);
    if (commit % 100 == 99) {
        section.createPage(QString(), QStringLiteral("Added"), true)->setDefaultOptions();
        storage.saveElement(section.shared_from_this());
    }
    if (!storage.commit(notebook, true))
        Fail("a commit failed");
}

void BM_SizeAgainstElements(benchmark::State &state)
{
    Notebook &shared = SharedNotebook();
    for (auto _ : state) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Sized.HFquilo3"));
        const std::shared_ptr<NBNotebook> made = MakeLargeNotebook(*shared.manager, path);
        if (!made)
            Fail("can't make the notebook");
        made->prepareToClose(false);
        const FileUse saved = UseOf(path);
        state.counters["saved_file"] = saved.file;
        state.counters["saved_elements"] = saved.elements;
        state.counters["saved_free%"] = 100 * saved.freeShare();

        std::shared_ptr<NBNotebook> notebook = shared.manager->openNotebook(path, kNotebookTypeUser, false);
        if (!notebook)
            Fail("can't open the notebook");
        state.counters["saved_orphans"] = OrphansOf(*notebook);
        for (int commit = 0; commit < kSizeCommits; ++commit) {
            // Blocks freed in a session are reused from the next one on.
            if (commit > 0 && commit % kCommitsPerSession == 0) {
                shared.manager->closeNotebook(notebook.get(), false);
                notebook = shared.manager->openNotebook(path, kNotebookTypeUser, false);
                if (!notebook)
                    Fail("can't open the notebook for a session");
            }
            ChangeAndCommit(*notebook, commit);
        }
        shared.manager->closeNotebook(notebook.get(), false);
        const FileUse committed = UseOf(path);
        state.counters["committed_file"] = committed.file;
        state.counters["committed_elements"] = committed.elements;
        state.counters["committed_free%"] = 100 * committed.freeShare();
        state.counters["committed_over_live%"] = 100 * committed.overLive();

        notebook = shared.manager->openNotebook(path, kNotebookTypeUser, false);
        if (!notebook)
            Fail("can't open the notebook again");
        state.counters["committed_orphans"] = OrphansOf(*notebook);
        shared.manager->closeNotebookCore(notebook.get());
    }
    state.counters["commits"] = kSizeCommits;
    state.counters["sessions"] = kSizeCommits / kCommitsPerSession;
}
BENCHMARK(BM_SizeAgainstElements)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

} // namespace QuiloNotebookManagerBench

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Notebooks and sections record the version of the program that wrote them.
    g_appVersionString = QStringLiteral(QUILO_VERSION);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
