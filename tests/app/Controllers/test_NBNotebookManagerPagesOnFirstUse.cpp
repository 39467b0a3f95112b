#include "BWFileSystem.h"
#include "Core/backups.h"
#include "ElementRecords.h"
#include "IndependentQ3Reader.h"
#include "ManagerFixture.h"
#include "NoteKindsOnPage.h"
#include "Model/NBPlaceholderNotes.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "Model/NBUndo.h"
#include "TestFiles.h"
#include "TextEngine.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>

// A notebook opened from its file reads a page's zidir when the page is first
// used; a page never used still saves, backs up and undoes exactly as before.

namespace {

// A damaged note record: no "id", an odd frame, cut off inside its data.
const QString kDamagedRecord = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<note>\n"
                                              "\t<type>image</type>\n\t<frame>{{x}}</frame>\n\t<data id=\"D2\">");

std::shared_ptr<NBTextNote> AddText(NBPage &page, const QString &text)
{
    auto note = std::static_pointer_cast<NBTextNote>(page.createNote(QString(), kNoteTypeText));
    note->setFrame(QRectF(45, 80, 300, 60));
    note->setLumx(NBTextNote::lumxFromString(text).value_or(QString()));
    return note;
}

// The texts of the page's text zidir that hold any.
QString PageText(const NBPage &page)
{
    QStringList texts;
    for (const std::shared_ptr<NBNote> &note : page.notes())
        if (auto text = std::dynamic_pointer_cast<NBTextNote>(note); text && note->noteType() == kNoteTypeText)
            if (const QString plain = text->plainTextString().trimmed(); !plain.isEmpty())
                texts.append(plain);
    return texts.join(u'|');
}

std::map<QByteArray, QByteArray> StoredContents(const QString &path)
{
    const std::optional<QByteArray> bytes = ReadTestFile(path);
    const std::optional<independent::Container> container =
        bytes ? independent::Read(*bytes) : std::optional<independent::Container>();
    return container ? independent::Contents(*container) : std::map<QByteArray, QByteArray>();
}

class PagesOnFirstUseTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        ASSERT_TRUE(engine.started);
    }

    // The notebook "name" of one section: page "Near" with a text note, page
    // "Far" with a note of every kind (their data stored in the file), page
    // "Last" with a text note; committed and closed. With damaged, the first
    // text notes of Far and Last are stored as a damaged record.
    void makeStored(const QString &name, bool damaged = false)
    {
        path = notebookPath(name);
        std::shared_ptr<NBNotebook> notebook = makeNotebook(path);
        ASSERT_TRUE(notebook);
        notebookGuid = notebook->guid();
        const auto section = std::static_pointer_cast<NBSection>(notebook->children().front());
        const std::shared_ptr<NBPage> near = section->pages().front();
        near->setName(QStringLiteral("Near"));
        AddText(*near, QStringLiteral("near text"));
        const std::shared_ptr<NBPage> far = section->createPage(QString(), QStringLiteral("Far"), true);
        const NotesOfEachKind kinds = AddNoteOfEachKind(*notebook, *far, [](NBNotebook &owner, const QString &extension) {
            return NBFileRef::fileRefWithData("bytes of " + extension.toLatin1(), owner, QString(), extension);
        });
        AddText(*far, QStringLiteral("far text"));
        const std::shared_ptr<NBPage> last = section->createPage(QString(), QStringLiteral("Last"), true);
        const std::shared_ptr<NBTextNote> lastText = AddText(*last, QStringLiteral("last text"));
        StoreEveryElement(*notebook);
        pictureGuid = kinds.image->fileRef()->guid();
        farTextGuid = kinds.text->guid();
        lastTextGuid = lastText->guid();
        farKinds.clear();
        for (const std::shared_ptr<NBNote> &note : far->notes()) {
            const NBNote &element = *note;
            farKinds[note->guid()] = &typeid(element);
        }
        runIdle();
        saved = ElementRecords(*notebook);
        if (damaged)
            for (const QString &guid : {farTextGuid, lastTextGuid})
                notebook->storage()->saveElement(std::make_shared<NBOpaqueNote>(guid, kDamagedRecord));
        manager.saveNotebook(notebook.get());
        manager.closeNotebook(notebook.get(), true);
        stored = StoredContents(path);
        ASSERT_FALSE(stored.empty());
    }

    std::shared_ptr<NBNotebook> reopen(const QString &at = QString())
    {
        std::shared_ptr<NBNotebook> notebook =
            manager.openNotebook(at.isEmpty() ? path : at, kNotebookTypeUser, true);
        EXPECT_TRUE(notebook) << (alerts.alerts.empty() ? std::string() : alerts.alerts[0].moreInfo.toStdString());
        return notebook;
    }

    static std::shared_ptr<NBPage> page(NBNotebook &notebook, const QString &name)
    {
        for (const std::shared_ptr<NBPage> &page :
             std::static_pointer_cast<NBSection>(notebook.children().front())->pages())
            if (page->name() == name)
                return page;
        return nullptr;
    }

    // The names of the pages whose zidir are not read yet.
    static QStringList unread(NBNotebook &notebook)
    {
        QStringList names;
        for (const std::shared_ptr<NBPage> &page :
             std::static_pointer_cast<NBSection>(notebook.children().front())->pages())
            if (page->childrenPending())
                names.append(page->name());
        return names;
    }

    TextEngine engine;
    QString path;
    QString notebookGuid;
    QString pictureGuid;
    QString farTextGuid;
    QString lastTextGuid;
    std::map<QString, const std::type_info *> farKinds;
    std::map<QString, QString> saved;
    std::map<QByteArray, QByteArray> stored;
};

} // namespace

// Opening reads no page's zidir. A page's zidir are read when the page is
// used, or when one of its notes is looked up by GUID, and then only that
// page's; a GUID no element has reads nothing. Read late, every element is
// what it was when it was saved.
TEST_F(PagesOnFirstUseTest, APageIsReadWhenItIsFirstUsed)
{
    makeStored(QStringLiteral("Used"));
    const std::shared_ptr<NBNotebook> notebook = reopen();
    ASSERT_TRUE(notebook);
    EXPECT_EQ(unread(*notebook), (QStringList{QStringLiteral("Near"), QStringLiteral("Far"), QStringLiteral("Last")}));

    EXPECT_FALSE(notebook->elementForGuid(QStringLiteral("0F0F0F0F-0000-4000-8000-000000000000"), 0));
    EXPECT_EQ(unread(*notebook).size(), 3);

    const auto lastText = std::dynamic_pointer_cast<NBTextNote>(notebook->elementForGuid(lastTextGuid, kElementNote));
    ASSERT_TRUE(lastText);
    EXPECT_EQ(lastText->parent(), page(*notebook, QStringLiteral("Last")));
    EXPECT_EQ(unread(*notebook), (QStringList{QStringLiteral("Near"), QStringLiteral("Far")}));

    EXPECT_EQ(PageText(*page(*notebook, QStringLiteral("Near"))), QStringLiteral("near text"));
    EXPECT_EQ(unread(*notebook), QStringList{QStringLiteral("Far")});

    // The data of a note not read yet is found: its page is read for it.
    const auto picture = std::dynamic_pointer_cast<NBFileRef>(notebook->elementForGuid(pictureGuid, kElementFileRef));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->copyFileContents(nullptr), QByteArray("bytes of png"));
    EXPECT_TRUE(unread(*notebook).isEmpty());
    for (const std::shared_ptr<NBNote> &note : page(*notebook, QStringLiteral("Far"))->notes()) {
        ASSERT_TRUE(farKinds.count(note->guid()));
        const NBNote &element = *note;
        EXPECT_EQ(typeid(element), *farKinds[note->guid()]);
        EXPECT_EQ(notebook->elementForGuid(note->guid(), kElementNote), note);
    }
    EXPECT_EQ(ElementRecords(*notebook), saved);
    EXPECT_TRUE(alerts.alerts.empty());
    manager.closeNotebook(notebook.get(), true);
}

// A page never used keeps its zidir and their data, byte for byte, when the
// notebook is committed after another page changed, written whole again, or
// backed up; saved under another name, its copy holds the same zidir.
TEST_F(PagesOnFirstUseTest, APageNeverUsedSavesAndBacksUpWhole)
{
    const struct {
        const char *name;
        // Acts on the open notebook; the file that results.
        std::function<QString(NBNotebook &, const QString &)> act;
    } cases[] = {
        {"commit after another page changed",
         [&](NBNotebook &notebook, const QString &file) {
             const std::shared_ptr<NBPage> near = page(notebook, QStringLiteral("Near"));
             near->setReady(true);
             const std::shared_ptr<NBTextNote> added = AddText(*near, QStringLiteral("more"));
             notebook.storage()->saveElement(added);
             notebook.storage()->saveElement(near);
             near->setReady(false);
             runIdle();
             manager.saveNotebook(&notebook);
             return file;
         }},
        {"whole file written again",
         [](NBNotebook &notebook, const QString &file) {
             EXPECT_TRUE(notebook.saveTo(QString(), true));
             return file;
         }},
        {"backup",
         [](NBNotebook &notebook, const QString &) {
             EXPECT_TRUE(EnsureBackupFolder());
             notebook.backup();
             const std::vector<NBBackupEntry> backups =
                 CreateBackupList(BWFileSystem::defaultFileSystem(), notebook.guid()).value_or(std::vector<NBBackupEntry>());
             return backups.empty() ? QString() : backups.front().path;
         }},
    };
    int made = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeStored(QStringLiteral("Whole %1").arg(++made));
        const std::shared_ptr<NBNotebook> notebook = reopen();
        ASSERT_TRUE(notebook);
        const QString result = c.act(*notebook, path);
        manager.closeNotebook(notebook.get(), true);
        const std::map<QByteArray, QByteArray> after = StoredContents(result);
        ASSERT_FALSE(after.empty());
        QStringList farGuids{pictureGuid};
        for (const auto &[guid, kind] : farKinds)
            farGuids.append(guid);
        for (const QString &guid : farGuids) {
            const QByteArray key = guid.toLatin1();
            ASSERT_TRUE(stored.count(key)) << key.constData();
            EXPECT_EQ(after.count(key) ? after.at(key) : QByteArray(), stored.at(key)) << key.constData();
        }
        const std::shared_ptr<NBNotebook> again = reopen(result);
        ASSERT_TRUE(again);
        EXPECT_EQ(ElementRecords(*again).size(), saved.size() + (made == 1 ? 1 : 0));
        EXPECT_EQ(PageText(*page(*again, QStringLiteral("Far"))), QStringLiteral("far text"));
        manager.closeNotebook(again.get(), true);
    }

    // Saved under another name every element takes a new GUID: the copy's
    // far page holds the same kinds, text and data.
    makeStored(QStringLiteral("Original"));
    const std::shared_ptr<NBNotebook> notebook = reopen();
    ASSERT_TRUE(notebook);
    const QString copy = notebookPath(QStringLiteral("Copy"));
    ASSERT_TRUE(notebook->saveTo(copy, false));
    manager.closeNotebook(notebook.get(), true);
    const std::shared_ptr<NBNotebook> copied = reopen(copy);
    ASSERT_TRUE(copied);
    const std::shared_ptr<NBPage> far = page(*copied, QStringLiteral("Far"));
    ASSERT_TRUE(far);
    EXPECT_EQ(PageText(*far), QStringLiteral("far text"));
    std::multiset<std::string> kinds;
    std::multiset<std::string> copiedKinds;
    for (const auto &[guid, kind] : farKinds)
        kinds.insert(kind->name());
    for (const std::shared_ptr<NBNote> &note : far->notes()) {
        const NBNote &element = *note;
        copiedKinds.insert(typeid(element).name());
        EXPECT_FALSE(farKinds.count(note->guid()));
    }
    EXPECT_EQ(copiedKinds, kinds);
    bool pictureCopied = false;
    for (const std::shared_ptr<NBNote> &note : far->notes())
        if (auto image = std::dynamic_pointer_cast<NBImageNote>(note)) {
            const auto picture = std::dynamic_pointer_cast<NBFileRef>(image->fileRef());
            pictureCopied = picture && picture->copyFileContents(nullptr) == QByteArray("bytes of png");
        }
    EXPECT_TRUE(pictureCopied);
    EXPECT_TRUE(alerts.alerts.empty());
    manager.closeNotebook(copied.get(), true);
}

// A damaged note record on a page is found when the page is first used: the
// user hears of it once for the notebook, however many pages hold one; the
// page's other zidir are read, and the damaged record is kept as it is and
// written back unchanged.
TEST_F(PagesOnFirstUseTest, ADamagedNoteFoundAtFirstUseLosesNothingElse)
{
    makeStored(QStringLiteral("Damaged"), true);
    const std::shared_ptr<NBNotebook> notebook = reopen();
    ASSERT_TRUE(notebook);
    EXPECT_TRUE(alerts.alerts.empty()) << "nothing damaged was read at opening";

    const std::shared_ptr<NBPage> far = page(*notebook, QStringLiteral("Far"));
    const std::vector<std::shared_ptr<NBNote>> notes = far->notes();
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts.front().message, QStringLiteral("Some zidir can't be read."));
    ASSERT_EQ(notes.size(), farKinds.size());
    for (const std::shared_ptr<NBNote> &note : notes) {
        const NBNote &element = *note;
        if (note->guid() == farTextGuid)
            EXPECT_TRUE(dynamic_cast<const NBOpaqueNote *>(&element));
        else
            EXPECT_EQ(typeid(element), *farKinds[note->guid()]);
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<NBOpaqueNote>(page(*notebook, QStringLiteral("Last"))->notes().front()));
    EXPECT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(PageText(*page(*notebook, QStringLiteral("Near"))), QStringLiteral("near text"));

    ASSERT_TRUE(notebook->saveTo(QString(), true));
    manager.closeNotebook(notebook.get(), true);
    const std::map<QByteArray, QByteArray> after = StoredContents(path);
    for (const QString &guid : {farTextGuid, lastTextGuid})
        EXPECT_EQ(after.count(guid.toLatin1()) ? after.at(guid.toLatin1()) : QByteArray(),
                  stored.at(guid.toLatin1()));
    EXPECT_EQ(after.at(pictureGuid.toLatin1()), stored.at(pictureGuid.toLatin1()));
}

// A page never used, deleted and brought back by undo, comes back with its
// zidir, which the file then still holds.
TEST_F(PagesOnFirstUseTest, APageNeverUsedDeletedAndUndoneComesBackWhole)
{
    makeStored(QStringLiteral("Undone"));
    const std::shared_ptr<NBNotebook> notebook = reopen();
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> far = page(*notebook, QStringLiteral("Far"));
    ASSERT_TRUE(far && far->childrenPending());
    const QString farGuid = far->guid();
    std::static_pointer_cast<NBSection>(notebook->children().front())->deletePageWithUndo(far);
    EXPECT_FALSE(page(*notebook, QStringLiteral("Far")));
    for (const auto &[guid, kind] : farKinds)
        EXPECT_FALSE(notebook->elementForGuid(guid, 0)) << kind->name();
    ASSERT_TRUE(UndoEdit(*notebook));
    const std::shared_ptr<NBPage> back = page(*notebook, QStringLiteral("Far"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->guid(), farGuid);
    EXPECT_EQ(back->notes().size(), farKinds.size());
    runIdle();
    manager.saveNotebook(notebook.get());
    manager.closeNotebook(notebook.get(), true);

    // The section took the change (its modification time); everything
    // below it is as it was saved.
    const std::shared_ptr<NBNotebook> again = reopen();
    ASSERT_TRUE(again);
    std::map<QString, QString> records = ElementRecords(*again);
    std::map<QString, QString> expected = saved;
    const QString sectionGuid = again->children().front()->guid();
    records.erase(sectionGuid);
    expected.erase(sectionGuid);
    EXPECT_EQ(records, expected);
    manager.closeNotebook(again.get(), true);
}
