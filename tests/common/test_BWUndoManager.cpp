/*
 * Checks an undo stack from the outside, through a delegate that stamps a serial number into the
 * data of the records it accepts. The manager calls the delegate to fill, replay, enumerate and
 * free records, and the delegate logs those calls so that a test can compare serials and their
 * order. A second test double counts beeps and popover closes. The fixture connects these before
 * each test, while tests that loop over cases or need an unconfigured manager build their own. A
 * manager needs both a delegate and a buffer size before it records anything.
 */
#include "BWUndoManager.h"
#include "LogCapture.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

// Each record's data holds the serial number of the change that made it; the
// delegate remembers which serials are alive so that a leak or a double free shows.
class RecordingDelegate : public BWUndoDelegate
{
public:
    bool acceptRecords = true;
    bool acceptCoalescing = true;
    bool performSteps = true;
    bool enumerates = true;
    int32_t actionAfterUndo = 0;  // non-zero: undoOrRedo rewrites the record's action
    uint32_t nextSerial = 1;
    std::set<uint32_t> alive;
    std::vector<uint32_t> freed;
    std::vector<uint32_t> popped;
    std::vector<std::pair<uint32_t, bool>> performed;  // serial, isRedo
    std::vector<std::pair<int32_t, uint32_t>> enumerated;  // action, serial (0 for a free slot)
    int coalesced = 0;

    // Copies the bytes out rather than casting, because a void pointer promises no alignment for a
    // uint32_t. The buffer must hold at least four bytes, which is why the tests set a buffer size
    // of 4.
    static uint32_t serialOf(const void *data)
    {
        uint32_t serial;
        std::memcpy(&serial, data, sizeof serial);
        return serial;
    }

    // A refusal returns before the counter moves, so it uses up no serial and leaves the data
    // unwritten.
    bool setUndoAction(int32_t, int32_t, void *data, uint64_t) override
    {
        if (!acceptRecords)
            return false;
        const uint32_t serial = nextSerial++;
        std::memcpy(data, &serial, sizeof serial);
        alive.insert(serial);
        return true;
    }
    // The step is logged before the result is returned, so a refused undo or redo still appears in
    // performed.
    bool undoOrRedo(int32_t *action, int32_t, void *data, bool isRedo) override
    {
        performed.emplace_back(serialOf(data), isRedo);
        if (actionAfterUndo)
            *action = actionAfterUndo;
        return performSteps;
    }
    // Descriptor 1 gives "Typing" and any other value gives "Formatting". Title tests therefore
    // need one record with descriptor 1 and one without.
    QString undoActionName(int32_t descriptor, const void *) override
    {
        return descriptor == 1 ? QStringLiteral("Typing") : QStringLiteral("Formatting");
    }
    // Leaves the data alone, so a merged change keeps the serial of the record it joined and takes
    // no new one.
    bool coalesceUndoAction(int32_t, int32_t, void *, uint64_t) override
    {
        if (acceptCoalescing)
            ++coalesced;
        return acceptCoalescing;
    }
    bool handlesEnumeration() const override { return enumerates; }
    // Action 0 marks a free slot, whose data is not read. Serials start at 1, so the 0 logged for
    // it cannot be mistaken for a record.
    void enumeratedUndoAction(int32_t action, int32_t, void *data, uint64_t) override
    {
        enumerated.emplace_back(action, action ? serialOf(data) : 0);
    }
    void freeUndoAction(int32_t action, int32_t, void *data, bool) override
    {
        if (!action)
            return;  // a free slot holds nothing
        const uint32_t serial = serialOf(data);
        // erase() returns how many elements it removed: 1 for a live serial, 0 for one that is
        // already gone or was never handed out.
        EXPECT_EQ(alive.erase(serial), 1u) << "record " << serial << " freed twice";
        freed.push_back(serial);
    }
    void didPopUndoAction(int32_t, int32_t, void *data) override { popped.push_back(serialOf(data)); }
};

class RecordingInterface : public BWUndoInterface
{
public:
    int beeps = 0;
    int popoverCloses = 0;
    bool modal = false;
    void beep() override { ++beeps; }
    bool isModalWindowRunning() override { return modal; }
    void closePopovers() override { ++popoverCloses; }
};

// The answer of isUndoEdit() selects the undo or the redo side, and validateMenuItem() writes the
// resulting title back into the item.
class MenuItem : public BWUndoMenuItem
{
public:
    explicit MenuItem(bool undo) : m_undo(undo) {}
    bool isUndoEdit() const override { return m_undo; }
    void setTitle(const QString &title) override { this->title = title; }
    QString title;

private:
    bool m_undo;
};

class BWUndoManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared interface is a plain pointer to a fixture member. TearDown() clears it before
        // that member is destroyed, so no later test can reach a dead object.
        BWUndoInterface::setSharedInterface(&interface);
        delegate.acceptCoalescing = false;  // each change its own record
        manager.setDelegate(&delegate);
        manager.setBufferSize(4);
    }
    void TearDown() override { BWUndoInterface::setSharedInterface(nullptr); }

    // Serials of the undo records, bottom first.
    std::vector<uint32_t> undoSerials()
    {
        // Enumerated entries come oldest first, and currentEntry() is the index of the newest undo
        // record. With three records it is 2, so indexes 0 to 2 are collected. The
        // isUndoAvailable() condition is what gives an empty list when nothing can be undone.
        delegate.enumerated.clear();
        manager.enumerate(false, 0);
        std::vector<uint32_t> serials;
        for (uint32_t i = 0; i <= manager.currentEntry() && manager.isUndoAvailable(); ++i)
            serials.push_back(delegate.enumerated[i].second);
        return serials;
    }

    QString title(bool isUndo)
    {
        QString text;
        manager.validateState(isUndo, &text);
        return text;
    }

    RecordingInterface interface;
    RecordingDelegate delegate;
    // Must stay below the delegate: members are destroyed in reverse order, and the manager frees
    // its remaining records through the delegate while being destroyed.
    BWUndoManager manager;
};

} // namespace

TEST_F(BWUndoManagerTest, NewManagerHasNothingToUndoOrRedo)
{
    EXPECT_FALSE(manager.isUndoAvailable());
    EXPECT_FALSE(manager.isRedoAvailable());
    MenuItem undoItem(true), redoItem(false);
    EXPECT_FALSE(manager.validateMenuItem(undoItem));
    EXPECT_FALSE(manager.validateMenuItem(redoItem));
    EXPECT_EQ(undoItem.title, "Undo");
    EXPECT_EQ(redoItem.title, "Redo");
    // One close for each validation, even though both items end up disabled.
    EXPECT_EQ(interface.popoverCloses, 2);
}

TEST_F(BWUndoManagerTest, MenuTitlesNameTheRecordsAndModalWindowsDisableThem)
{
    ASSERT_TRUE(manager.setNewUndoAction(14, 1));
    ASSERT_TRUE(manager.setNewUndoAction(8, 42));
    // Moves the second change, descriptor 42, to the redo side and leaves descriptor 1 on the undo
    // side, so each title comes from a different record.
    manager.undo();
    MenuItem undoItem(true), redoItem(false);
    EXPECT_TRUE(manager.validateMenuItem(undoItem));
    EXPECT_TRUE(manager.validateMenuItem(redoItem));
    EXPECT_EQ(undoItem.title, "Undo Typing");
    EXPECT_EQ(redoItem.title, "Redo Formatting");

    // A modal window only disables the item; the title still names the record.
    interface.modal = true;
    EXPECT_FALSE(manager.validateMenuItem(undoItem));
    EXPECT_EQ(undoItem.title, "Undo Typing");
}

TEST_F(BWUndoManagerTest, CoalescingNeedsTheSameKindGroupingAndTheDelegate)
{
    struct Case {
        const char *name;
        int32_t secondAction;
        int32_t secondDescriptor;
        bool suppress;
        bool undoBetween;
        bool delegateAgrees;
        uint32_t records;
    };
    // The first change is always action 7 with descriptor 6. The first row meets every condition
    // for merging, and each later row breaks just one of them, so a wrong count points at that
    // condition.
    const Case cases[] = {
        {"same kind", 7, 6, false, false, true, 1},
        {"other action", 14, 6, false, false, true, 2},
        {"other descriptor", 7, 5, false, false, true, 2},
        {"suppressed", 7, 6, true, false, true, 2},
        {"delegate refuses", 7, 6, false, false, false, 2},
        {"after an undo and redo", 7, 6, false, true, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Hides the fixture's delegate and manager so that no row inherits records from the one
        // before. The delegate is declared first because it has to outlive the manager.
        RecordingDelegate delegate;
        delegate.acceptCoalescing = c.delegateAgrees;
        BWUndoManager manager;
        manager.setDelegate(&delegate);
        manager.setBufferSize(4);
        ASSERT_TRUE(manager.setUndoAction(7, 6, 0));
        if (c.suppress)
            manager.suppressCoalescing();
        if (c.undoBetween) {
            manager.undo();
            manager.redo();
        }
        ASSERT_TRUE(manager.setUndoAction(c.secondAction, c.secondDescriptor, 0));
        EXPECT_EQ(manager.inUseCount(), c.records);
        // Entries count from zero: one merged record gives 0, two separate records give 1.
        EXPECT_EQ(manager.currentEntry(), c.records - 1);
        // Holds for the suppressed row too: suppression lasts for one change, and recording that
        // change allows grouping again.
        EXPECT_TRUE(manager.okToGroup());
        // The merged change has the top record's data; a new one has its own.
        int32_t action = 0;
        EXPECT_NE(manager.dataForCurrentUndoAction(&action, nullptr), nullptr);
        EXPECT_EQ(action, c.records == 1 ? 7 : c.secondAction);
    }
}

TEST_F(BWUndoManagerTest, CapacityRecyclesTheOldestRecordThroughTheDelegate)
{
    // With three slots, the fourth change has to displace serial 1, which must be freed through
    // the delegate before its slot is reused.
    manager.setCapacity(3);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(manager.setNewUndoAction(7, 4));
    EXPECT_EQ(manager.slotCount(), 3u);
    EXPECT_EQ(delegate.freed, std::vector<uint32_t>{1});
    EXPECT_EQ(undoSerials(), (std::vector<uint32_t>{2, 3, 4}));
    // The position counts from the oldest surviving record, so it stays at 2 after the
    // displacement.
    EXPECT_EQ(manager.currentEntry(), 2u);

    // Undo walks down from the newest; the recycled record is gone.
    for (int i = 0; i < 3; ++i)
        manager.undo();
    EXPECT_EQ(delegate.performed,
              (std::vector<std::pair<uint32_t, bool>>{{4, false}, {3, false}, {2, false}}));
    EXPECT_FALSE(manager.isUndoAvailable());
    // A fourth undo finds nothing left and beeps. The total of 1 also shows that the three
    // successful undos were silent.
    manager.undo();
    EXPECT_EQ(interface.beeps, 1);
}

TEST_F(BWUndoManagerTest, WithoutCapacityTheStackGrowsPastItsFirstSlots)
{
    for (int i = 0; i < 26; ++i)
        ASSERT_TRUE(manager.setNewUndoAction(7, 4));
    // A manager without a capacity has 25 slots at first, as the enumeration test below shows, so
    // the 26th record forces growth. Nothing may be freed to make room.
    EXPECT_GT(manager.slotCount(), BWUndoManager::kUnboundedSlots);
    EXPECT_EQ(manager.inUseCount(), 26u);
    EXPECT_TRUE(delegate.freed.empty());
    manager.undo();
    EXPECT_EQ(delegate.performed.back().first, 26u);
}

TEST_F(BWUndoManagerTest, ANewChangeAfterUndoFreesTheRedoRecords)
{
    ASSERT_TRUE(manager.setNewUndoAction(7, 4));
    ASSERT_TRUE(manager.setNewUndoAction(7, 4));
    // Serial 2 is now the redo record. The next change takes serial 3 and must free 2, which
    // leaves 1 and 3 to undo.
    manager.undo();
    EXPECT_TRUE(manager.isRedoAvailable());
    ASSERT_TRUE(manager.setNewUndoAction(8, 42));
    EXPECT_EQ(delegate.freed, std::vector<uint32_t>{2});
    EXPECT_FALSE(manager.isRedoAvailable());
    EXPECT_EQ(undoSerials(), (std::vector<uint32_t>{1, 3}));
}

TEST_F(BWUndoManagerTest, UndoAndRedoPassTheRecordAndKeepTheDelegatesAction)
{
    ASSERT_TRUE(manager.setNewUndoAction(7, 4));
    // The delegate may rewrite the action through the pointer it is given. The manager has to
    // store the new value, so enumeration later reports 13 instead of 7. It must not be 0, which
    // would mark the slot as free.
    delegate.actionAfterUndo = 13;
    manager.undo();
    manager.redo();
    EXPECT_EQ(delegate.performed, (std::vector<std::pair<uint32_t, bool>>{{1, false}, {1, true}}));
    delegate.enumerated.clear();
    manager.enumerate(false, 0);
    ASSERT_EQ(delegate.enumerated.size(), 1u);
    EXPECT_EQ(delegate.enumerated[0].first, 13);
    // The only record is already redone, so this call beeps and does not reach the delegate.
    manager.redo();
    EXPECT_EQ(interface.beeps, 1);
}

TEST_F(BWUndoManagerTest, UndoIDsMakeOneRecordPerGesture)
{
    const uint32_t gesture = manager.newUndoID();
    ASSERT_TRUE(manager.setUndoID(gesture, 101, 0));
    // The ID is still active, so the second call succeeds without a new record. The fixture's
    // delegate refuses coalescing, so the single record is not due to a merge there.
    ASSERT_TRUE(manager.setUndoID(gesture, 101, 0));
    EXPECT_TRUE(manager.isUndoIDActive(gesture));
    EXPECT_EQ(manager.inUseCount(), 1u);

    manager.suppressCoalescing();
    ASSERT_TRUE(manager.setUndoID(BWUndoManager::kNewUndoID, 101, 0));
    manager.suppressCoalescing();
    ASSERT_TRUE(manager.setUndoID(BWUndoManager::kNewUndoID, 101, 0));
    EXPECT_EQ(manager.inUseCount(), 3u);
    EXPECT_FALSE(manager.isUndoIDActive(gesture));
    // The two kNewUndoID calls each used up an ID, gesture + 1 and gesture + 2, so the next one is
    // gesture + 3.
    EXPECT_EQ(manager.newUndoID(), gesture + 3);
}

TEST_F(BWUndoManagerTest, PopUndoWithdrawsOnlyAJustMadeRecord)
{
    ASSERT_TRUE(manager.setNewUndoAction(7, 4));
    ASSERT_TRUE(manager.setNewUndoAction(8, 42));
    ASSERT_NE(manager.dataForPreviousUndoAction(nullptr, nullptr), nullptr);
    manager.popUndo();
    EXPECT_EQ(delegate.popped, std::vector<uint32_t>{2});
    // A withdrawn record is reported as popped and also freed; unlike an undone one, it never
    // reaches the redo side.
    EXPECT_EQ(delegate.freed, std::vector<uint32_t>{2});
    EXPECT_FALSE(manager.isRedoAvailable());
    // Record 1 is still on the stack, but it does not count as the current action, because that
    // means a record that was just made.
    EXPECT_EQ(manager.dataForCurrentUndoAction(nullptr, nullptr), nullptr);

    manager.popUndo();  // the record below was not just made
    EXPECT_EQ(manager.inUseCount(), 1u);

    ASSERT_TRUE(manager.setNewUndoAction(8, 42));
    manager.undo();
    // The undo ended the just-made state, so this pop changes nothing: the redo record survives
    // and popped keeps its single entry.
    manager.popUndo();
    EXPECT_TRUE(manager.isRedoAvailable());
    EXPECT_EQ(delegate.popped.size(), 1u);
}

TEST_F(BWUndoManagerTest, UpdatesReachOnlyTheJustMadeRecord)
{
    ASSERT_TRUE(manager.setNewUndoAction(7, 4));
    manager.updateCurrentAction(3);
    manager.updateCurrentDescriptor(30);
    int32_t action = 0, descriptor = 0;
    ASSERT_NE(manager.dataForCurrentUndoAction(&action, &descriptor), nullptr);
    EXPECT_EQ(action, 3);
    EXPECT_EQ(descriptor, 30);

    manager.undo();
    // After an undo there is no just-made record, so this must have no effect. Had the 1 been
    // stored, the title after the redo would read "Typing"; descriptor 30 gives "Formatting".
    manager.updateCurrentDescriptor(1);
    manager.redo();
    QString text;
    manager.validateState(true, &text);
    EXPECT_EQ(text, "Undo Formatting");
}

TEST_F(BWUndoManagerTest, ADelegateThatFailsEmptiesTheHistory)
{
    struct Case {
        const char *name;
        bool failRecord;
        bool failUndo;
        bool redo;
    };
    const Case cases[] = {
        {"record not filled", true, false, false},
        {"undo refused", false, true, false},
        {"redo refused", false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Lives outside the inner block so that its alive set can still be checked once the
        // manager has been destroyed.
        RecordingDelegate delegate;
        {
            BWUndoManager manager;
            manager.setDelegate(&delegate);
            manager.setBufferSize(4);
            ASSERT_TRUE(manager.setNewUndoAction(7, 4));
            ASSERT_TRUE(manager.setNewUndoAction(8, 42));
            // Tested before failUndo because the redo row sets both flags. Its undo must succeed
            // first, so performSteps is turned off only afterwards.
            if (c.redo) {
                manager.undo();
                delegate.performSteps = false;
                manager.redo();
            } else if (c.failUndo) {
                delegate.performSteps = false;
                manager.undo();
            } else {
                delegate.acceptRecords = false;
                EXPECT_FALSE(manager.setNewUndoAction(8, 43));
            }
            // One failure discards both records, not just the one that failed, and frees them
            // through the delegate.
            EXPECT_FALSE(manager.isUndoAvailable());
            EXPECT_FALSE(manager.isRedoAvailable());
            EXPECT_TRUE(delegate.alive.empty());

            // The emptied manager must remain usable without being set up again: the next change
            // is its only record.
            delegate.acceptRecords = true;
            delegate.performSteps = true;
            ASSERT_TRUE(manager.setNewUndoAction(7, 4));
            EXPECT_EQ(manager.inUseCount(), 1u);
        }
        EXPECT_TRUE(delegate.alive.empty()) << "destroying the manager frees every record";
    }
}

TEST_F(BWUndoManagerTest, EnumerationOfEveryEntryIncludesFreeSlots)
{
    ASSERT_TRUE(manager.setNewUndoAction(7, 4));
    ASSERT_TRUE(manager.setNewUndoAction(14, 1));
    manager.undo();
    delegate.enumerated.clear();
    // Without free slots, enumeration still covers the redo side, so the undone record 2 is
    // listed. With them, all 25 slots are reported, and those from index 2 on have action 0.
    manager.enumerate(false, 0);
    EXPECT_EQ(delegate.enumerated,
              (std::vector<std::pair<int32_t, uint32_t>>{{7, 1}, {14, 2}}));

    delegate.enumerated.clear();
    manager.enumerate(true, 0);
    ASSERT_EQ(delegate.enumerated.size(), 25u);
    EXPECT_EQ(delegate.enumerated[1].first, 14);
    for (size_t i = 2; i < 25; ++i)
        EXPECT_EQ(delegate.enumerated[i].first, 0) << i;
}

TEST_F(BWUndoManagerTest, MisuseAssertsAndRecordsNothing)
{
    LogCapture capture;
    BWUndoManager bare;
    // Fails for lack of a delegate; the second attempt, after one is set, fails for lack of a
    // buffer size. Both log the same assertion.
    EXPECT_FALSE(bare.setUndoAction(7, 4, 0));
    bare.setDelegate(&delegate);
    EXPECT_FALSE(bare.setUndoAction(7, 4, 0));
    bare.undo();
    bare.redo();
    bare.popUndo();
    bare.setBufferSize(4);
    ASSERT_TRUE(bare.setUndoAction(7, 4, 0));
    // The manager is fully set up by now, so only the delegate's answer can stop the enumeration,
    // and no entry may reach it.
    delegate.enumerates = false;
    bare.enumerate(true, 0);
    EXPECT_EQ(capture.assertions(),
              (QStringList{"Delegate and buffer size are required", "Delegate and buffer size are required",
                           "Undo not setup", "Undo not setup", "Undo not setup",
                           "Delegate must handle enumeration"}));
    EXPECT_TRUE(delegate.enumerated.empty());
}
