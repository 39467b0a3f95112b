#include "BWXmlEncoder.h"
#include "ContainerFixture.h"
#include "Core/fileSupport.h"
#include "IndependentQ3Reader.h"
#include "ManagerFixture.h"
#include "Model/NBFileRef.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "TestFiles.h"
#include "TextTyping.h"

#include <QCryptographicHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>
#include <vector>

// Whole-file saves (in place, Save As, the one that makes a new notebook)
// and the element saves and commits after them, over real notebook files:
// whatever a person made, changed and deleted reads back after closing and
// reopening, in any order, and the file read without the project's record
// code agrees. Also a file that the earlier whole-file save left with stale
// copies of pages and notes inside their parents opens with the newer records.

namespace NBNotebookManagerFullSavesTests {

// The words typed into the protected section's notes: once it has its
// password, no element of the file holds them in the clear.
const QString kSecretWord = QStringLiteral("Rosebud");

// What a person sees of the notebook: each section's name, each page's title,
// and each note's kind, place and content (the words of a text, the bytes of
// a picture), in order.
QStringList Outline(NBNotebook &notebook)
{
    QStringList lines;
    for (const std::shared_ptr<NBElement> &child : notebook.children()) {
        auto &section = dynamic_cast<NBSection &>(*child);
        const QString protection = section.password().isEmpty() ? QString() : QStringLiteral(" protected");
        lines.append(QStringLiteral("section %1%2").arg(section.name(), protection));
        for (const std::shared_ptr<NBPage> &page : section.pages()) {
            lines.append(QStringLiteral("  page %1").arg(page->name()));
            for (const std::shared_ptr<NBNote> &note : page->notes()) {
                QString content;
                if (auto *text = dynamic_cast<NBTextNote *>(note.get()))
                    content = text->plainTextString();
                else if (auto *data = dynamic_cast<NBFileReference *>(note->fileRef().get()))
                    content = QString::fromLatin1(QCryptographicHash::hash(
                        data->copyFileContents(nullptr).value_or("none"), QCryptographicHash::Md5).toHex());
                lines.append(QStringLiteral("    kind %1 at %2,%3: %4")
                                 .arg(note->noteType())
                                 .arg(note->frame().x())
                                 .arg(note->frame().y())
                                 .arg(content));
            }
        }
    }
    return lines;
}

enum class Step {
    Type,         // on the first page: the title typed, notes made, moved and deleted
    Add,          // pages made with notes and a picture, also in the protected section
    Commit,       // the element saves made durable
    Reopen,       // closed and opened again
    SaveInPlace,  // the whole file written again in place
    SaveAs,       // saved as another file, which is opened in its place
    Protect,      // the second section gets a (new) password: a whole-file save in place
};

const char *StepName(Step step)
{
    switch (step) {
    case Step::Type:
        return "type";
    case Step::Add:
        return "add";
    case Step::Commit:
        return "commit";
    case Step::Reopen:
        return "reopen";
    case Step::SaveInPlace:
        return "save in place";
    case Step::SaveAs:
        return "save as";
    case Step::Protect:
        return "protect";
    }
    return "?";
}

class FullSaveTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        ASSERT_TRUE(engine.started);
    }
    void TearDown() override
    {
        if (notebook)
            manager.closeNotebook(notebook.get(), true);
        notebook.reset();
        ManagerTest::TearDown();
    }

    std::shared_ptr<NBSection> section(size_t index) const
    {
        return std::dynamic_pointer_cast<NBSection>(notebook->children().at(index));
    }
    // A text note typed into (made first when none is given), saved as the
    // text view saves it; the page is saved too, as it may list a new note
    // or carry a new title.
    std::shared_ptr<NBTextNote> type(NBPage &page, const QString &text, std::shared_ptr<NBTextNote> note = nullptr)
    {
        if (!note) {
            note = std::dynamic_pointer_cast<NBTextNote>(page.createNote(QString(), kNoteTypeText));
            EXPECT_TRUE(note);
            if (!note)
                return nullptr;
            note->setFrame(QRectF(45, 100 + 70 * double(page.notes().size()), 300, 60));
            // An empty text, as the page view gives a note it makes for typing.
            note->setLumx(NBTextNote::lumxFromString(QStringLiteral("")).value_or(QString()));
        }
        note->setReady(true);
        NBLumaretDocument *document = OpenForTyping(*note);
        EXPECT_TRUE(document);
        if (!document)
            return note;
        const QString before = note->plainTextString();
        TypeAtEnd(*document, text);
        EXPECT_EQ(note->plainTextString(), before + text);
        note->ensureChangesAreSaved();
        notebook->storage()->saveElement(page.shared_from_this());
        return note;
    }
    void addPicture(NBPage &page, uint32_t colour)
    {
        const std::shared_ptr<NBNote> note = page.createNote(QString(), kNoteTypeImage);
        note->setFrame(QRectF(400, 100, 40, 40));
        note->setFileRef(NBFileRef::fileRefWithData(SmallPng(colour), *notebook, QString(), QStringLiteral("png")));
        notebook->storage()->saveElement(note);
        notebook->storage()->saveElement(page.shared_from_this());
    }
    static std::shared_ptr<NBTextNote> noteSaying(NBPage &page, const QString &words)
    {
        for (const std::shared_ptr<NBNote> &note : page.notes())
            if (auto text = std::dynamic_pointer_cast<NBTextNote>(note);
                text && note->noteType() == kNoteTypeText && text->plainTextString().contains(words))
                return text;
        return nullptr;
    }

    // On the first page (made with the notebook): the title typed, two notes
    // made, the second note of the last time deleted and its first moved.
    // Only the notes and the page are saved.
    void typeOnFirstPage()
    {
        const QString n = QString::number(typed);
        const std::shared_ptr<NBPage> first = section(0)->pages().front();
        auto title = std::dynamic_pointer_cast<NBTextNote>(first->titleNote());
        ASSERT_TRUE(title);
        const QString name = first->name();
        type(*first, QStringLiteral(" r") + n, title);
        EXPECT_EQ(first->name(), name + QStringLiteral(" r") + n);
        type(*first, QStringLiteral("Alpha") + n);
        type(*first, QStringLiteral("Beta") + n);
        if (typed > 0) {
            const std::shared_ptr<NBTextNote> doomed = noteSaying(*first, QStringLiteral("Beta%1").arg(typed - 1));
            const std::shared_ptr<NBTextNote> moved = noteSaying(*first, QStringLiteral("Alpha%1").arg(typed - 1));
            ASSERT_TRUE(doomed && moved);
            first->deleteNote(doomed);
            moved->setFrame(moved->frame().translated(200, 15));
            notebook->storage()->saveElement(moved);
            notebook->storage()->saveElement(first);
        }
        ++typed;
        runIdle();
    }
    // A new page with a note and a picture; in the second section a note on
    // its first page and a new page with a note.
    void addPages()
    {
        const QString n = QString::number(added);
        const std::shared_ptr<NBPage> extra = section(0)->createPage(QString(), QStringLiteral("Extra ") + n, true);
        extra->setDefaultOptions();
        type(*extra, QStringLiteral("Gamma") + n);
        addPicture(*extra, 0xFF203040u + uint32_t(added));
        notebook->storage()->saveElement(section(0));

        const std::shared_ptr<NBSection> vault = section(1);
        type(*vault->pages().front(), kSecretWord + QStringLiteral("Old") + n);
        const std::shared_ptr<NBPage> hidden = vault->createPage(QString(), QStringLiteral("Hidden ") + n, true);
        hidden->setDefaultOptions();
        type(*hidden, kSecretWord + QStringLiteral("New") + n);
        notebook->storage()->saveElement(vault);
        ++added;
        runIdle();
    }

    void open()
    {
        notebook = manager.openNotebook(path, kNotebookTypeUser, true);
        ASSERT_TRUE(notebook) << (alerts.alerts.empty() ? log.records().join(u'\n') : alerts.alerts[0].moreInfo)
                                     .toStdString();
        // Opening may start a backup, and a save in place waits for none:
        // it is refused until the backup ends.
        manager.operationQueue().waitForDone();
        runIdle();
        // The user gives the section's password.
        for (const std::shared_ptr<NBElement> &child : notebook->children())
            if (auto *protectedSection = dynamic_cast<NBSection *>(child.get());
                protectedSection && !protectedSection->password().isEmpty())
                protectedSection->setPasswordUnlocked(true);
    }
    // Closes the notebook and opens its file (or the one given) again: it
    // reads back what it was.
    void reopen(const QString &other = QString())
    {
        runIdle();
        const QStringList before = Outline(*notebook);
        manager.closeNotebook(notebook.get(), true);
        notebook.reset();
        if (!other.isEmpty())
            path = other;
        open();
        ASSERT_TRUE(notebook);
        EXPECT_EQ(Outline(*notebook).join(u'\n').toStdString(), before.join(u'\n').toStdString());
    }

    void run(Step step, int round)
    {
        switch (step) {
        case Step::Type:
            typeOnFirstPage();
            break;
        case Step::Add:
            addPages();
            break;
        case Step::Commit:
            runIdle();
            EXPECT_TRUE(notebook->storage()->commit(*notebook, true));
            break;
        case Step::Reopen:
            reopen();
            break;
        case Step::SaveInPlace:
            runIdle();
            ASSERT_TRUE(notebook->saveTo(QString(), true));
            break;
        case Step::SaveAs: {
            runIdle();
            const QString copy = notebookPath(QStringLiteral("Copy %1").arg(++copies));
            ASSERT_TRUE(notebook->saveTo(copy, true));
            reopen(copy);
            break;
        }
        case Step::Protect:
            ASSERT_TRUE(section(1)->setNewPassword(QStringLiteral("sesame") + QString::number(round), QString()));
            isProtected = true;
            break;
        }
    }

    // The file as the independent reader sees it agrees with the notebook:
    // every record lists its children by GUID and names its data by GUID only;
    // each text note's words are stored once; every picture keeps its bytes;
    // the protected section's words are nowhere in the clear.
    void checkFile()
    {
        const std::optional<QByteArray> bytes = ReadTestFile(path);
        ASSERT_TRUE(bytes);
        QString problem;
        const std::optional<independent::Container> file = independent::Read(*bytes, &problem);
        ASSERT_TRUE(file) << problem.toStdString();
        for (const auto &[guid, element] : file->elements) {
            const std::string what = (element.entryType + ' ' + guid).toStdString();
            if (element.entryType == "SECT")
                EXPECT_FALSE(element.data.contains("<page ")) << what;
            if (element.entryType == "PAGE")
                EXPECT_FALSE(element.data.contains("<note ")) << what;
            if (element.entryType == "NOTE")
                EXPECT_FALSE(element.data.contains("<lumaret") || element.data.contains(" file=\"")) << what;
            if (isProtected)
                EXPECT_FALSE(element.data.contains(kSecretWord.toUtf8())) << what;
        }
        for (const std::shared_ptr<NBElement> &child : notebook->children()) {
            const auto &sectionElement = dynamic_cast<NBSection &>(*child);
            for (const std::shared_ptr<NBPage> &page : sectionElement.pages())
                for (const std::shared_ptr<NBNote> &note : page->notes()) {
                    const QByteArray words = note->noteType() == kNoteTypeText
                                                 ? dynamic_cast<NBTextNote &>(*note).plainTextString().toUtf8()
                                                 : QByteArray();
                    if (!words.isEmpty() && sectionElement.password().isEmpty()) {
                        const auto holding =
                            std::count_if(file->elements.cbegin(), file->elements.cend(),
                                          [&](const auto &entry) { return entry.second.data.contains(words); });
                        EXPECT_EQ(holding, 1) << words.toStdString();
                    }
                    if (note->noteType() == kNoteTypeImage) {
                        ASSERT_TRUE(note->fileRef());
                        const auto found = file->elements.find(note->fileRef()->guid().toLatin1());
                        ASSERT_NE(found, file->elements.end());
                        EXPECT_EQ(found->second.entryType, "DATA");
                        EXPECT_EQ(found->second.data,
                                  dynamic_cast<NBFileReference &>(*note->fileRef()).copyFileContents(nullptr));
                    }
                }
        }
    }

    TextEngine engine;
    std::shared_ptr<NBNotebook> notebook;
    QString path;
    bool isProtected = false;
    int copies = 0;
    int typed = 0;
    int added = 0;
};

// A new notebook (written whole when it is made) with a second section, then
// the steps of each row, twice over: after every step the file agrees with
// the notebook, and each reopening reads back what was there before.
TEST_F(FullSaveTest, WhatIsMadeAfterAnyWholeFileSaveReadsBackInEveryOrder)
{
    const struct {
        const char *name;
        std::vector<Step> steps;
    } rows[] = {
        {"the first session of a new notebook", {Step::Type, Step::Reopen}},
        {"committed before closing", {Step::Type, Step::Add, Step::Commit, Step::Reopen}},
        {"saved in place, then changed", {Step::SaveInPlace, Step::Type, Step::Add, Step::Commit, Step::Reopen}},
        {"changed on both sides of a save in place",
         {Step::Type, Step::SaveInPlace, Step::Add, Step::Type, Step::Reopen}},
        {"protected, then changed", {Step::Protect, Step::Add, Step::Type, Step::Reopen}},
        {"changed, then protected", {Step::Add, Step::Type, Step::Protect, Step::Reopen}},
        {"saved as, changed on both sides", {Step::Add, Step::SaveAs, Step::Type, Step::Commit, Step::Reopen}},
        {"saved as and in place in two sessions",
         {Step::SaveAs, Step::Add, Step::Reopen, Step::SaveInPlace, Step::Type, Step::Reopen}},
    };
    int made = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        path = notebookPath(QStringLiteral("Row %1").arg(++made));
        notebook = makeNotebook(path);
        ASSERT_TRUE(notebook);
        section(notebook->makeNewSection())->setName(QStringLiteral("Vault"));
        notebook->storage()->saveElement(section(1));
        runIdle();
        isProtected = false;
        typed = added = 0;
        for (int round = 0; round < 2; ++round)
            for (const Step step : row.steps) {
                SCOPED_TRACE(QStringLiteral("round %1, %2").arg(round).arg(QLatin1String(StepName(step))).toStdString());
                run(step, round);
                ASSERT_TRUE(notebook);
                if (step != Step::Type && step != Step::Add)
                    checkFile();
            }
        manager.closeNotebook(notebook.get(), true);
        notebook.reset();
    }
}

// Pictures that only a text holds, one ending the text, one before its
// words: every whole-file save, in place and as another file, keeps their
// bytes, and a text without pictures beside them changes nothing.
TEST_F(FullSaveTest, PicturesHeldOnlyByATextKeepTheirBytes)
{
    path = notebookPath(QStringLiteral("Pictures in texts"));
    notebook = makeNotebook(path);
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> page = section(0)->pages().front();
    type(*page, QStringLiteral("Plain words"));
    QList<QByteArray> pictures;
    for (const bool wordsAfter : {false, true}) {
        const QByteArray png = SmallPng(wordsAfter ? 0xFF604020u : 0xFF206040u);
        const auto picture = NBFileRef::fileRefWithData(png, *notebook, QString(), QStringLiteral("png"));
        ASSERT_TRUE(picture);
        const auto note = std::dynamic_pointer_cast<NBTextNote>(page->createNote(QString(), kNoteTypeText));
        ASSERT_TRUE(note);
        note->setFrame(QRectF(45, 300 + 100 * pictures.size(), 300, 60));
        note->setLumx(LumxNamingPicture(picture->guid(), png));
        if (wordsAfter)
            type(*page, QStringLiteral(" after"), note);
        notebook->storage()->saveElement(note);
        pictures.append(png);
    }
    notebook->storage()->saveElement(page);
    runIdle();
    const auto holdsEveryPicture = [&](const QString &file) {
        const std::optional<QByteArray> bytes = ReadTestFile(file);
        const std::optional<independent::Container> container = bytes ? independent::Read(*bytes) : std::nullopt;
        EXPECT_TRUE(container);
        for (const QByteArray &png : std::as_const(pictures))
            EXPECT_TRUE(container && std::any_of(container->elements.cbegin(), container->elements.cend(),
                                                 [&](const auto &entry) {
                                                     return entry.second.entryType == "DATA" && entry.second.data == png;
                                                 }))
                << "picture " << pictures.indexOf(png) << " lost in " << file.toStdString();
    };
    ASSERT_TRUE(notebook->saveTo(QString(), true));
    holdsEveryPicture(path);
    const QString copy = notebookPath(QStringLiteral("Pictures in texts, copy"));
    ASSERT_TRUE(notebook->saveTo(copy, true));
    holdsEveryPicture(copy);
}

// A text holding nothing but a picture, given to a new note and saved only
// with the note's record, as a page makes a note from a ready text: after the
// notebook is closed and opened again, a commit, a save in place and a Save
// As each keep the text, and the picture it names keeps its bytes.
TEST_F(FullSaveTest, ATextThatIsOnlyAPictureOutlivesReopeningAndEverySave)
{
    const struct {
        const char *name;
        std::optional<Step> save;  // none: the element saves committed
    } rows[] = {{"committed", std::nullopt}, {"saved in place", Step::SaveInPlace}, {"saved as", Step::SaveAs}};
    const QByteArray png = SmallPng(0xFF405060u);
    // The text of the page's only text note names a picture whose bytes are
    // the ones made.
    const auto checkText = [&] {
        std::shared_ptr<NBTextNote> text;
        for (const std::shared_ptr<NBNote> &note : section(0)->pages().front()->notes())
            if (note->noteType() == kNoteTypeText)
                text = std::dynamic_pointer_cast<NBTextNote>(note);
        ASSERT_TRUE(text);
        const QRegularExpressionMatch named =
            QRegularExpression(QStringLiteral("<image [^>]*>([0-9A-F-]{36})")).match(text->lumx());
        ASSERT_TRUE(named.hasMatch()) << text->lumx().toStdString();
        const auto picture =
            std::dynamic_pointer_cast<NBFileReference>(notebook->elementForGuid(named.captured(1), kElementFileRef));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->copyFileContents(nullptr), png);
    };
    int made = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        path = notebookPath(QStringLiteral("Only a picture %1").arg(++made));
        notebook = makeNotebook(path);
        ASSERT_TRUE(notebook);
        const std::shared_ptr<NBPage> page = section(0)->pages().front();
        const auto picture = NBFileRef::fileRefWithData(png, *notebook, QString(), QStringLiteral("png"));
        ASSERT_TRUE(picture);
        const auto note = std::dynamic_pointer_cast<NBTextNote>(page->createNote(QString(), kNoteTypeText));
        ASSERT_TRUE(note);
        note->setFrame(QRectF(45, 300, 300, 60));
        note->setLumx(LumxNamingPicture(picture->guid(), png));
        notebook->storage()->saveElement(note);
        notebook->storage()->saveElement(page);
        reopen();
        checkText();
        if (row.save) {
            run(*row.save, 0);
        } else {
            runIdle();
            EXPECT_TRUE(notebook->storage()->commit(*notebook, true));
        }
        reopen();
        checkText();
        manager.closeNotebook(notebook.get(), true);
        notebook.reset();
    }
}

// The records the earlier whole-file save wrote: each section nests full
// copies of its pages and their notes, each page of its notes; every note
// carries its text inline or names its picture as "GUID.png".
std::map<QString, QString> NestedFormRecords(NBNotebook &notebook)
{
    SaveInfo saveInfo;
    SetupSaveInfo(saveInfo, &notebook, kSaveModeFull, true);
    saveInfo.path = notebook.notebookPath();
    std::map<QString, QString> records;
    const auto keep = [&](NBElement &element) {
        BWXmlEncoder encoder;
        if (element.saveToXml(encoder, saveInfo))
            records[element.guid()] = encoder.xml();
    };
    for (const std::shared_ptr<NBElement> &section : notebook.children()) {
        keep(*section);
        for (const std::shared_ptr<NBElement> &page : section->children()) {
            keep(*page);
            for (const std::shared_ptr<NBElement> &note : page->children())
                keep(*note);
        }
    }
    return records;
}

// The file as that save left it: the given records in place of the stored
// ones, and the texts only inside their notes' records.
void RewriteInNestedForm(const QString &path, const std::map<QString, QString> &records,
                         const QSet<QByteArray> &textGuids)
{
    const std::optional<QByteArray> bytes = ReadTestFile(path);
    ASSERT_TRUE(bytes);
    const std::optional<independent::Container> file = independent::Read(*bytes);
    ASSERT_TRUE(file);
    std::vector<fixture::Element> elements;
    for (const QByteArray &guid : file->entryOrder) {
        if (textGuids.contains(guid))
            continue;
        const independent::Element &element = file->elements.at(guid);
        const auto record = records.find(QString::fromLatin1(guid));
        elements.push_back({element.entryType.constData(), element.format.constData(), guid,
                            record == records.end() ? element.data : record->second.toUtf8(), element.extension, 0,
                            uint8_t(element.embedded), element.time});
    }
    ASSERT_TRUE(WriteTestFile(path, fixture::Build(elements, file->guid).bytes));
}

// A file whose sections and pages still hold the copies that the earlier
// whole-file save nested in them, while the pages' and notes' own records
// were written later: it opens with the later title and notes, and its
// picture keeps its bytes through whole-file saves in two sessions.
TEST_F(FullSaveTest, AFileWithStaleNestedCopiesOpensWithTheNewerRecords)
{
    path = notebookPath(QStringLiteral("Nested"));
    notebook = makeNotebook(path);
    ASSERT_TRUE(notebook);
    std::shared_ptr<NBPage> page = section(0)->pages().front();
    type(*page, QStringLiteral(" Monday"), std::dynamic_pointer_cast<NBTextNote>(page->titleNote()));
    type(*page, QStringLiteral("Alpha"));
    addPicture(*page, 0xFF336699u);
    runIdle();
    ASSERT_TRUE(notebook->storage()->commit(*notebook, true));
    const std::map<QString, QString> records = NestedFormRecords(*notebook);
    QSet<QByteArray> textGuids;
    for (const std::shared_ptr<NBNote> &note : page->notes())
        if (dynamic_cast<NBTextNote *>(note.get()) && note->fileRef())
            textGuids.insert(note->fileRef()->guid().toLatin1());
    ASSERT_EQ(textGuids.size(), 2);
    const QStringList made = Outline(*notebook);
    manager.closeNotebook(notebook.get(), true);
    notebook.reset();
    RewriteInNestedForm(path, records, textGuids);

    open();
    ASSERT_TRUE(notebook);
    EXPECT_EQ(Outline(*notebook), made);
    page = section(0)->pages().front();
    type(*page, QStringLiteral(" and Tuesday"), std::dynamic_pointer_cast<NBTextNote>(page->titleNote()));
    type(*page, QStringLiteral(" more"), noteSaying(*page, QStringLiteral("Alpha")));
    type(*page, QStringLiteral("Beta"));
    reopen();
    EXPECT_EQ(section(0)->pages().front()->name(), QStringLiteral("Untitled Monday and Tuesday"));

    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE(session);
        runIdle();
        ASSERT_TRUE(notebook->saveTo(QString(), true));
        checkFile();
        reopen();
        checkFile();
    }
}

} // namespace NBNotebookManagerFullSavesTests
