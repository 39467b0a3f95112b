/*
 * Exercises a notebook and the sections and pages in it: names, lock status, passwords, the GUID
 * registry, message masks, undo records and syncing. Elements are built bare and linked by hand,
 * so each test sets up just the tree it needs. Storage, alerts and the log are replaced by
 * recorders, and the tests read from them what was saved, deleted, shown or logged. Password
 * changes and undo records get the closest look, because a failure there must leave the element as
 * it was.
 */
#include "ControllerFixture.h"
#include "LogCapture.h"
#include "NotebookFixture.h"
#include "Model/NBScrambler.h"
#include "NotificationCenter.h"

#include <gtest/gtest.h>

namespace NBNotebookTests {

namespace {

// The keychain test expects the remembered password under this GUID, and the sync test gives it to
// both copies of the notebook.
const QString kNotebookGuid = QStringLiteral("2B3C4D5E-6F70-4A1B-8C2D-3E4F5A6B7C8D");

// The element is neither linked nor registered. Without a name argument it has a null name, which
// is treated like an empty one.
std::shared_ptr<NBContainerElement> Container(int32_t type, const QString &name = QString())
{
    auto element = std::make_shared<NBContainerElement>();
    element->setElementType(type);
    element->setName(name);
    return element;
}

// Links both ways, since lock status is found through the parent while relocking starts from the
// notebook and has to reach its sections. The child is not registered; tests that look it up by
// GUID do that themselves.
void Adopt(const std::shared_ptr<NBElement> &parent, const std::shared_ptr<NBElement> &child)
{
    child->setParent(parent);
    parent->children().push_back(child);
}

class NotebookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        notebook->setStorage(&storage);
        BWAlertService::setSharedService(&alerts);
    }
    // The alert service is global and points at a member of this fixture, so it has to be reset
    // before the fixture is destroyed.
    void TearDown() override { BWAlertService::setSharedService(nullptr); }

    std::shared_ptr<NBNotebook> notebook = std::make_shared<NBNotebook>(kNotebookGuid);
    TestStorage storage;
    AlertRecorder alerts;
    LogCapture log;
};

} // namespace

TEST(NBContainerElement, SafeAndConflictNames)
{
    EXPECT_EQ(Container(kElementSection, QStringLiteral(""))->safeName(), QStringLiteral("Untitled"));
    EXPECT_EQ(Container(kElementSection)->safeName(), QStringLiteral("Untitled"));
    EXPECT_EQ(Container(kElementPage, QStringLiteral("Monday"))->safeName(), QStringLiteral("Monday"));
    // The other user's name is appended to the element's own name, so both versions can be told
    // apart.
    EXPECT_EQ(Container(kElementPage, QStringLiteral("Monday"))->conflictName(QStringLiteral("Ann Lee")),
              QStringLiteral("Monday \u2014 Conflict With Ann Lee"));
}

// Pages, and sections without a password of their own, answer their parent's status.
TEST(NBContainerElement, LockStatusFollowsThePasswordThatApplies)
{
    // In the fourth row only the section has a password: the notebook stays at none, while the
    // page reports the section's locked status. In the second row the notebook's status passes
    // through the section down to the page.
    const struct {
        bool notebookPassword, notebookUnlocked, sectionPassword, sectionUnlocked;
        int32_t notebook, section, page;
    } cases[] = {
        {false, false, false, false, kLockStatusNone, kLockStatusNone, kLockStatusNone},
        {true, false, false, false, kLockStatusNotebookLocked, kLockStatusNotebookLocked, kLockStatusNotebookLocked},
        {true, true, false, false, kLockStatusNotebookUnlocked, kLockStatusNotebookUnlocked,
         kLockStatusNotebookUnlocked},
        {false, false, true, false, kLockStatusNone, kLockStatusSectionLocked, kLockStatusSectionLocked},
        {false, false, true, true, kLockStatusNone, kLockStatusSectionUnlocked, kLockStatusSectionUnlocked},
    };
    for (const auto &test : cases) {
        const auto notebook = std::make_shared<NBNotebook>();
        const auto section = Container(kElementSection);
        const auto page = Container(kElementPage);
        Adopt(notebook, section);
        Adopt(section, page);
        // No password is checked against these texts, so anything that is not empty will do as a
        // hash.
        notebook->setPassword(test.notebookPassword ? QStringLiteral("hash1234567") : QString());
        notebook->setPasswordUnlocked(test.notebookUnlocked);
        section->setPassword(test.sectionPassword ? QStringLiteral("hash7654321") : QString());
        section->setPasswordUnlocked(test.sectionUnlocked);
        EXPECT_EQ(notebook->lockStatus(), test.notebook);
        EXPECT_EQ(section->lockStatus(), test.section);
        EXPECT_EQ(page->lockStatus(), test.page);
    }
}

// The whole notebook is saved while the new hash is in force and the old one
// is kept for reading; a failed save leaves the old password and hint.
TEST_F(NotebookTest, ChangingPasswords)
{
    const QString oldHash = HashPassword(QStringLiteral("old secret")).value();
    // Comparing with this value later relies on the same password giving the same hash each time.
    const QString newHash = HashPassword(QStringLiteral("new secret")).value();
    const struct {
        const char *title;
        int32_t type;
        QString hashBefore;
        // No value means that the password is to be removed.
        std::optional<QString> password;
        QString hint;
        bool saves;
        // The failure text is just the end of the alert's sentence; it differs by element type and
        // by whether a password was set, changed or removed.
        QString hashAfter, hintAfter, failure;
    } cases[] = {
        {"set with hint", kElementNotebook, QString(), QStringLiteral("new secret"), QStringLiteral("new"), true,
         newHash, QStringLiteral("new"), QString()},
        {"set without hint", kElementSection, QString(), QStringLiteral("new secret"), QString(), true, newHash,
         QString(), QString()},
        {"removed, hint and all", kElementNotebook, oldHash, std::nullopt, QStringLiteral("ignored"), true,
         QString(), QString(), QString()},
        {"notebook not protected", kElementNotebook, QString(), QStringLiteral("new secret"), QStringLiteral("h"),
         false, QString(), QStringLiteral("before"), QStringLiteral("notebook could not be password protected")},
        {"section not protected", kElementSection, QString(), QStringLiteral("new secret"), QStringLiteral("h"),
         false, QString(), QStringLiteral("before"), QStringLiteral("section could not be password protected")},
        {"not changed", kElementSection, oldHash, QStringLiteral("new secret"), QStringLiteral("h"), false, oldHash,
         QStringLiteral("before"), QStringLiteral("password could not be changed")},
        {"not removed", kElementNotebook, oldHash, std::nullopt, QString(), false, oldHash, QStringLiteral("before"),
         QStringLiteral("password could not be removed")},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        alerts.alerts.clear();
        // The notebook is shared by all rows, so the section and the password left by the previous
        // row are taken away first.
        notebook->children().clear();
        notebook->setPassword(QString());
        std::shared_ptr<NBContainerElement> element = notebook;
        if (test.type == kElementSection) {
            element = Container(kElementSection);
            Adopt(notebook, element);
        }
        element->setPassword(test.hashBefore);
        // A hint known beforehand shows what became of it: it survives a failed save, and is
        // cleared when a password is removed or is set without a hint.
        element->setPasswordHint(QStringLiteral("before"));
        QString savedWith, readWith;
        storage.saveSucceeds = test.saves;
        // Runs in the middle of setNewPassword, the one moment at which the new and the old hash
        // can be seen side by side. For a section, too, it is the notebook that gets saved.
        storage.onSave = [&](NBNotebook &) {
            EXPECT_TRUE(element->passwordChanging());
            savedWith = element->password();
            readWith = element->oldPassword();
            return test.saves;
        };
        EXPECT_EQ(element->setNewPassword(test.password, test.hint), test.saves);
        // Holds for the failing rows as well: the new hash was already in place during the save
        // and was taken back afterwards. In the "not changed" row the save sees the new hash, and
        // the element ends with the old one.
        EXPECT_EQ(savedWith, test.password ? newHash : QString());
        EXPECT_EQ(readWith, test.hashBefore);
        EXPECT_EQ(element->password(), test.hashAfter);
        EXPECT_EQ(element->passwordHint(), test.hintAfter);
        // The old hash is needed only while the save runs, so it must be gone after success and
        // failure alike.
        EXPECT_TRUE(element->oldPassword().isEmpty());
        EXPECT_FALSE(element->passwordChanging());
        if (test.saves) {
            EXPECT_TRUE(alerts.alerts.empty());
            // Whoever has just set a password need not enter it again, so the element stays
            // unlocked. After a removal there is nothing to unlock, and the flag is false.
            EXPECT_EQ(element->passwordUnlocked(), test.password.has_value());
        } else {
            ASSERT_EQ(alerts.alerts.size(), 1u);
            EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Password not changed."));
            // For the "not changed" row this gives "Because the file could not be saved, the
            // password could not be changed."
            EXPECT_EQ(alerts.alerts[0].moreInfo,
                      QStringLiteral("Because the file could not be saved, the %1.").arg(test.failure));
        }
        // Neither the passwords, which both contain "secret", nor their hashes may reach the log.
        // The log is not cleared between rows, so each round also checks the records of the
        // earlier ones.
        for (const QString &record : log.records())
            EXPECT_FALSE(record.contains(QLatin1String("secret")) || record.contains(newHash) ||
                         record.contains(oldHash));
    }
    const auto page = Container(kElementPage);
    Adopt(notebook, page);
    // Cleared so that the assertion found below must come from the call on the page.
    log.clear();
    EXPECT_FALSE(page->setNewPassword(QStringLiteral("new secret"), QString()));
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Not valid for pages")));
    EXPECT_TRUE(page->password().isEmpty());
}

// A remembered password is used only when it matches the stored hash; a
// stale one is removed, and the user is asked again.
TEST_F(NotebookTest, RememberedPasswordsAreChecked)
{
    // Puts a keychain in memory in place of the real one while the test runs, and lists the calls
    // made to it.
    ScopedMemoryPasswords passwords;
    EXPECT_EQ(notebook->passwordFromKeychain(), std::nullopt) << "no password, no look-up";
    EXPECT_TRUE(passwords.keychain.calls.isEmpty());

    notebook->setPassword(HashPassword(QStringLiteral("right one")).value());
    notebook->storePasswordInKeychain(QStringLiteral("right one"));
    EXPECT_EQ(passwords.keychain.items.value({QStringLiteral("com.harrowfen.quilo"), kNotebookGuid}),
              QStringLiteral("right one"));
    EXPECT_EQ(notebook->passwordFromKeychain(), QStringLiteral("right one"));

    // Stands for a password changed on another device: the keychain still holds "right one", which
    // no longer fits the hash. The look-up has to return nothing and delete the entry as well.
    notebook->setPassword(HashPassword(QStringLiteral("changed elsewhere")).value());
    EXPECT_EQ(notebook->passwordFromKeychain(), std::nullopt);
    EXPECT_TRUE(passwords.keychain.items.isEmpty());
}

TEST_F(NotebookTest, NamesAreWrittenPlainEncipheredOrScrambled)
{
    const QString hash = HashPassword(QStringLiteral("secret")).value();
    // Writes the name and reads it back, so that tag and text can be compared without depending on
    // the XML layout. If the output cannot be decoded, two empty strings come back and the
    // comparison fails without a crash.
    const auto write = [](const NBContainerElement &element, const QString &passwordHash) {
        BWXmlEncoder encoder;
        element.saveNameToXml(encoder, passwordHash);
        const std::unique_ptr<BWXmlDecoder> decoder = DecoderOn(encoder.xml());
        return decoder ? std::pair{decoder->xmlTag(), decoder->value()} : std::pair{QString(), QString()};
    };
    const auto page = Container(kElementPage, QStringLiteral("Monday 3"));
    const auto section = Container(kElementSection);
    EXPECT_EQ(write(*page, QString()), (std::pair{QStringLiteral("title"), QStringLiteral("Monday 3")}));
    // A page's name goes into a title tag and a section's into a name tag. An unnamed element is
    // written under its safe name, not as an empty text.
    EXPECT_EQ(write(*section, QString()), (std::pair{QStringLiteral("name"), QStringLiteral("Untitled")}));
    const auto [tag, enciphered] = write(*page, hash);
    EXPECT_EQ(tag, QStringLiteral("title"));
    EXPECT_EQ(DecipherWithHash(enciphered, hash), QStringLiteral("Monday 3"));

    SetScrambleEnabled(true);
    const QString scrambled = write(*page, QString()).second;
    const QString scrambledEnciphered = write(*page, hash).second;
    // The switch is global, so it is turned off as soon as both names are written, before anything
    // is checked.
    SetScrambleEnabled(false);
    // "Monday 3" has eight characters, with the space at index 6 and the digit at index 7.
    // Scrambling keeps the length, the space and the kind of character, so the layout stays
    // realistic while the text is hidden.
    EXPECT_EQ(scrambled.size(), 8);
    EXPECT_EQ(scrambled[6], QLatin1Char(' '));
    EXPECT_TRUE(scrambled[7].isDigit());
    // Scrambling comes before enciphering: even with the right hash only a scrambled text of eight
    // characters comes out.
    EXPECT_NE(DecipherWithHash(scrambledEnciphered, hash), QStringLiteral("Monday 3"));
    EXPECT_EQ(DecipherWithHash(scrambledEnciphered, hash).value_or(QString()).size(), 8);
}

TEST_F(NotebookTest, LockReasonsNeverWeaken)
{
    // Reasons are set from left to right and the stronger one stays. A password lock wins over a
    // user lock in either order, and setting none after a file lock does not lift it.
    const struct {
        std::vector<int32_t> reasons;
        int32_t expected;
    } cases[] = {
        {{}, kLockReasonNone},
        {{kLockReasonPassword, kLockReasonUserLocked}, kLockReasonPassword},
        {{kLockReasonUserLocked, kLockReasonPassword}, kLockReasonPassword},
        {{kLockReasonFileLocked, kLockReasonNone}, kLockReasonFileLocked},
        {{kLockReasonNoPermission, kLockReasonBackupCopy}, kLockReasonNoPermission},
    };
    for (const auto &test : cases) {
        const auto fresh = std::make_shared<NBNotebook>();
        for (int32_t reason : test.reasons)
            fresh->setLockReason(reason);
        EXPECT_EQ(fresh->lockReason(), test.expected);
        EXPECT_EQ(fresh->locked(), test.expected != kLockReasonNone);
        EXPECT_EQ(fresh->isLocked(), test.expected != kLockReasonNone);
    }
    // A password locks the notebook until it is unlocked, without any lock reason being set. The
    // user's own lock is separate and holds even when the password has been entered.
    notebook->setPassword(QStringLiteral("hash1234567"));
    EXPECT_TRUE(notebook->isLocked());
    notebook->setPasswordUnlocked(true);
    EXPECT_FALSE(notebook->isLocked());
    notebook->setUserLocked(true);
    EXPECT_TRUE(notebook->isLocked());
}

TEST_F(NotebookTest, RelockingPasswordProtectedElements)
{
    const auto section = Container(kElementSection);
    Adopt(notebook, section);
    section->setPassword(QStringLiteral("hash7654321"));
    section->setPasswordUnlocked(true);
    int relocks = 0;
    auto &center = platform::NotificationCenter::defaultCenter();
    // The observer refers to a local counter, so it has to be removed before the test ends.
    center.addObserver(this, QStringLiteral("hfquilo.relockSection"), nullptr, [&](const auto &) { ++relocks; });
    notebook->lockPasswordProtectedElements();
    EXPECT_FALSE(section->passwordUnlocked());
    // Only the section had a password, so locking it again must not give the notebook a lock
    // reason.
    EXPECT_EQ(notebook->lockReason(), kLockReasonNone);

    notebook->setPassword(QStringLiteral("hash1234567"));
    notebook->setPasswordUnlocked(true);
    notebook->lockPasswordProtectedElements();
    EXPECT_FALSE(notebook->passwordUnlocked());
    EXPECT_EQ(notebook->lockReason(), kLockReasonPassword);
    // The total over both calls, one for the section alone and one after the notebook got its own
    // password.
    EXPECT_EQ(relocks, 2);
    center.removeObserver(this);
}

TEST_F(NotebookTest, Registry)
{
    const auto page = Container(kElementPage);
    EXPECT_TRUE(notebook->registerElement(page));
    // Type 0 accepts an element of any type. Any other value must match, or the look-up logs a
    // message and finds nothing, as with the note type below.
    EXPECT_EQ(notebook->elementForGuid(page->guid(), 0), page);
    EXPECT_EQ(notebook->elementForGuid(page->guid(), kElementPage), page);
    EXPECT_EQ(notebook->elementForGuid(page->guid(), kElementNote), nullptr);
    EXPECT_TRUE(log.records().contains(QStringLiteral("Wrong element type")));
    // The notebook answers to its own GUID although the test never registered it.
    EXPECT_EQ(notebook->elementForGuid(kNotebookGuid, kElementNotebook), notebook);
    EXPECT_EQ(notebook->elementForGuid(QStringLiteral("unknown"), 0), nullptr);

    // Two file references under one GUID: the first stays.
    const auto first = std::make_shared<NBElement>(QStringLiteral("3C4D5E6F-0000-4000-8000-000000000001"));
    first->setElementType(kElementFileRef);
    const auto second = std::make_shared<NBElement>(first->guid());
    second->setElementType(kElementFileRef);
    EXPECT_TRUE(notebook->registerElement(first));
    EXPECT_FALSE(notebook->registerElement(second));
    EXPECT_TRUE(log.records().contains(QStringLiteral("Duplicate file ref")));
    EXPECT_EQ(notebook->elementForGuid(first->guid(), kElementFileRef), first);
    // A null element is refused with an assertion in the log, and the registry can still be used
    // afterwards.
    EXPECT_FALSE(notebook->registerElement(nullptr));
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Registering a non-element")));

    // With no new GUID given, the call supplies one and returns it. The page, the registry and the
    // vault must then all agree on it, or later look-ups would miss the page.
    const QString renamed = notebook->replaceGuid(page->guid(), QString(), page);
    EXPECT_EQ(page->guid(), renamed);
    EXPECT_EQ(notebook->elementForGuid(renamed, 0), page);
    EXPECT_TRUE(notebook->guidVault().contains(renamed));
    const qsizetype vaultSize = notebook->guidVault().size();
    EXPECT_EQ(notebook->matchingGuidFromVault(first->guid()), first->guid());
    EXPECT_EQ(notebook->guidVault().size(), vaultSize) << "a GUID met again is not entered twice";
}

TEST_F(NotebookTest, MessagesAndUndoIDs)
{
    TestWindow window;
    notebook->setWindowController(&window);
    notebook->addMessageMask(kMessageCompress);
    EXPECT_EQ(notebook->messageMask(), 8u);
    window.pageLockReason = kLockReasonPageLocked;
    // The lock bit is worked out from the window when the mask is read: 8 for compacting plus 1
    // for the locked page makes 9.
    EXPECT_EQ(notebook->messageMask(), 9u) << "the locked page shown adds the lock message";
    notebook->addMessageMask(kMessageLock);
    // Here the lock message is in the notebook's own mask, and that hides the compacting bit. The
    // bit is not lost: once the lock message is subtracted and the page is no longer locked, the
    // mask is 8 again.
    EXPECT_EQ(notebook->messageMask(), 1u) << "a locked notebook is not offered compacting";
    notebook->subtractMessageMask(kMessageLock);
    window.pageLockReason = 0;
    EXPECT_EQ(notebook->messageMask(), 8u);

    // NIL_UNDO_ID asks for a fresh ID, which becomes both the pending and the current one. Other
    // values, such as 7, are taken as they are; 0 is accepted too, but logged.
    notebook->setPendingUndoID(NIL_UNDO_ID);
    EXPECT_EQ(notebook->pendingUndoID(), 2u);
    EXPECT_EQ(notebook->currentUndoID(), 2u);
    notebook->setPendingUndoID(7);
    EXPECT_EQ(notebook->pendingUndoID(), 7u);
    notebook->setPendingUndoID(0);
    EXPECT_EQ(notebook->pendingUndoID(), 0u);
    EXPECT_TRUE(log.records().contains(QStringLiteral("Use NIL_UNDO_ID")));
}

// An undo record of a container names its children; damaged records change nothing.
TEST_F(NotebookTest, ReconnectingChildrenFromUndoRecords)
{
    const auto section = Container(kElementSection);
    Adopt(notebook, section);
    notebook->registerElement(section);
    const auto kept = Container(kElementPage, QStringLiteral("kept"));
    const auto dropped = Container(kElementPage, QStringLiteral("dropped"));
    const auto moved = Container(kElementPage, QStringLiteral("from another section"));
    for (const auto &page : {kept, dropped})
        Adopt(section, page);
    // This section stays outside the notebook and is not registered. Only its page has to be found
    // by GUID.
    const auto other = Container(kElementSection);
    Adopt(other, moved);
    for (const auto &page : {kept, dropped, moved})
        notebook->registerElement(page);

    // Writes a record naming the given children in order and feeds it to the element, as an undo
    // would.
    const auto reconnect = [&](const std::shared_ptr<NBContainerElement> &element, const QStringList &guids) {
        QString record = QStringLiteral("<?xml version=\"1.0\"?>\n<children>");
        for (const QString &guid : guids)
            record += QStringLiteral("<child>%1</child>").arg(guid);
        record += QStringLiteral("</children>");
        const std::unique_ptr<BWXmlDecoder> decoder = DecoderOn(record);
        return element->connectUnarchivedChilden(*decoder, *notebook, true);
    };
    // Names in their current order, since a record sets the order of the children as well as which
    // ones there are.
    const auto pages = [&] {
        QStringList names;
        for (const auto &page : section->children())
            names.append(std::static_pointer_cast<NBContainerElement>(page)->name());
        return names;
    };

    // The first GUID is known and the second is not. One unknown child is enough to refuse the
    // whole record, so it must be checked in full before anything is changed.
    EXPECT_FALSE(reconnect(section, {kept->guid(), QStringLiteral("3C4D5E6F-0000-4000-8000-0000000000EE")}));
    EXPECT_TRUE(log.records().contains(QStringLiteral("Child GUID not found")));
    // A section may not end up without pages, so an empty record is refused; a page without
    // children is accepted at the end.
    EXPECT_FALSE(reconnect(section, {}));
    EXPECT_TRUE(log.records().contains(QStringLiteral("No children")));
    EXPECT_EQ(pages(), (QStringList{QStringLiteral("kept"), QStringLiteral("dropped")}));
    EXPECT_TRUE(storage.deleted.isEmpty()) << "a refused record deletes nothing";

    // The record takes over completely: its order becomes the order of the pages, a page from
    // elsewhere is moved in, and a page it does not name is deleted from storage and from the
    // registry.
    ASSERT_TRUE(reconnect(section, {moved->guid(), kept->guid()}));
    EXPECT_EQ(pages(), (QStringList{QStringLiteral("from another section"), QStringLiteral("kept")}));
    // The parent must change along with the child list, because a page gets its lock status from
    // its parent.
    EXPECT_EQ(moved->parent(), section);
    EXPECT_EQ(storage.deleted, QStringList{dropped->guid()});
    EXPECT_EQ(notebook->elementForGuid(dropped->guid(), 0), nullptr);
    EXPECT_EQ(storage.saved, QStringList{moved->guid()}) << "the page taken from another section is saved";

    // A page may be left without zidir.
    EXPECT_TRUE(reconnect(kept, {}));
    EXPECT_TRUE(kept->children().empty());
}

TEST_F(NotebookTest, SyncTakesNewerNamesButTheNotebookKeepsItsOwn)
{
    const auto mine = Container(kElementSection, QStringLiteral("Mine"));
    const auto theirs = Container(kElementSection, QStringLiteral("Theirs"));
    // The later modification time decides: 200 beats 100, so the other section's name, modifier
    // and remarks are taken over.
    mine->setModificationTime(100);
    theirs->setModificationTime(200);
    theirs->setModifier(QStringLiteral("Other User"));
    theirs->setRemarks(QStringLiteral("their remarks"));
    NBSyncRecord here, there;
    there.element = theirs;
    EXPECT_TRUE(mine->sync(here, there));
    EXPECT_EQ(mine->name(), QStringLiteral("Theirs"));
    EXPECT_EQ(mine->modifier(), QStringLiteral("Other User"));
    EXPECT_EQ(mine->remarks(), QStringLiteral("their remarks"));
    // The values taken over still have to be saved here, hence the dirty mark. The modification
    // time becomes the other side's 200, not the time of the sync.
    EXPECT_TRUE(mine->dirty());
    EXPECT_EQ(mine->modificationTime(), 200u);

    notebook->setName(QStringLiteral("Local name"));
    notebook->setModificationTime(100);
    const auto master = std::make_shared<NBNotebook>(kNotebookGuid);
    master->setName(QStringLiteral("Master name"));
    master->setModificationTime(200);
    // The records hold plain pointers, so both notebooks have to outlive the call; the fixture and
    // the local variable keep them alive.
    here.notebook = notebook.get();
    here.isLocal = true;
    there.notebook = master.get();
    there.element = master;
    EXPECT_TRUE(notebook->sync(here, there));
    // The master is newer and the sync succeeds, yet the name stays: unlike a section, a notebook
    // does not take its name from the other copy.
    EXPECT_EQ(notebook->name(), QStringLiteral("Local name"));
}

} // namespace NBNotebookTests
