/*
 * Checks the document around its text: page size, finds, proofing requests, Return in a list, and
 * background operations. The list tests build a list knot by hand, put the caret in an item and
 * call insertOrChangeLevel, then compare its answer, the levels or body, and the undo steps. The
 * background tests hand CountOperation to the document, which scans a copy on a worker and
 * delivers on the main thread. Delivery needs the main thread's events to run, so those tests wait
 * through WaitFor or process events themselves.
 */
#include "BridgeTest.h"

#include "BWArrayCP.h"
#include "LBBackgroundOperation.h"
#include "ListDocuments.h"
#include "TestDocuments.h"
#include "find/find.h"
#include "host/engineState.h"
#include "knots/knotEdit.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>
#include <semaphore>

class LBDocumentStructureTest : public BridgeTest
{
};
class LBDocumentListReturnTest : public BridgeTest
{
};
class LBDocumentBackgroundTest : public BridgeTest
{
};

namespace {

// A list of the items (text and level), then the paragraph "after".
struct ListItems
{
    LumaretDocPtr contents;
    DocRange knot;  // of the list, in the adopted document
    // The first cp of each item's text, in the order the items were given.
    std::vector<int32_t> itemCps;
};

// For the items "one" and "" the body becomes a start kink, "one\n", "\n", the end kink and
// "after\n". The items then start at kBodyStart + 1 and + 5, and the end kink lies at offset 6.
ListItems ListOf(const std::vector<std::pair<std::u16string, int32_t>> &items)
{
    std::u16string body(1, kKinkInLine);
    std::vector<int32_t> starts;
    for (const auto &[text, level] : items) {
        starts.push_back(kBodyStart + int32_t(body.size()));
        body += text + u"\n";
    }
    const int32_t endOffset = int32_t(body.size());
    body += u"\1after\n";
    LumaretDocPtr doc =
        DocumentWithBody(body, {{0, kKnotList, kKinkStart}, {endOffset, kKnotList, kKinkEnd}}, kDocNote);
    PropertyRecord record;
    SetBaseProperties(kPropList, &record);
    // The list's properties hang on its start kink, so the record is stored first and its index is
    // put there.
    SetPropsOnKink(doc.get(), doc->knots->indexOfCpAfter(kBodyStart), IndexForProperties(doc.get(), record));
    // The range takes in the item's newline, which gives an empty item one unit to carry its
    // level.
    for (size_t i = 0; i < items.size(); ++i)
        SetParagraphLevel(doc.get(), starts[i], starts[i] + int32_t(items[i].first.size()) + 1, items[i].second);
    // The knot has no document yet, because the contents are handed on to be adopted; callers fill
    // it in after AdoptDocument. Its limit is one past the end kink.
    return {std::move(doc), DocRange{nullptr, kBodyStart, kBodyStart + endOffset + 1}, starts};
}

// The level is read from the paragraph's style, counted from the first list style. It means
// something only inside a list, since an earlier style would wrap round to a huge unsigned number.
uint32_t LevelAt(LBDocument *document, int32_t cp)
{
    PropertyRecord record;
    FetchParaProps(document->lumaretDoc(), CurrentPane(document->lumaretDoc()), cp, nullptr, &record);
    return StyleEntryAt(document->lumaretDoc(), record.props.paraProps.styleIndex).styleId - kFirstListStyleId;
}

// Runs the main thread's events until the condition holds (or a generous while has passed).
bool WaitFor(const std::function<bool()> &condition)
{
    // Results reach the main thread as events, so merely sleeping here would never let them
    // arrive. Each turn handles events for at most 10 ms, and the condition is asked once more at
    // the end, so one met at the last moment still counts.
    QDeadlineTimer deadline(std::chrono::seconds(20));
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// Counts the units of its copy; with a gate it waits for the gate (or its cancellation) first.
class CountOperation : public LBBackgroundOperation
{
public:
    // The list of results and the gate belong to the test and must outlive the operation.
    CountOperation(LBOperationKind kind, LBDocument *document, std::vector<int32_t> *delivered, int32_t tag,
                   std::counting_semaphore<> *gate = nullptr)
        : LBBackgroundOperation(kind, document->lumaretDoc(), QStringLiteral("lumaret.test")),
          m_live(document->lumaretDoc()), m_delivered(delivered), m_tag(tag), m_gate(gate)
    {
    }

    // Both flags are written by the worker and read by the test, hence the atomics. They start as
    // the opposite of what the test expects, so a scan that never ran cannot pass.
    std::atomic<bool> ownedCopy{false};
    std::atomic<bool> mayEditLive{true};

    // Tag and count are packed into one number: tag 2 with 10 units gives 2010. Dividing by 1000
    // returns the tag as long as the text is shorter than 1000 units.
    void deliver(LBDocument *) override { m_delivered->push_back(m_tag * 1000 + m_units); }

protected:
    bool scan(const LumaretDoc *copy) override
    {
        // The wait is cut into slices of a millisecond so that a cancellation is noticed even if
        // the gate never opens. A permit that is already there is taken without asking for
        // cancellation.
        while (m_gate && !m_gate->try_acquire_for(std::chrono::milliseconds(1))) {
            if (isCancelled())
                return false;
        }
        ownedCopy = MayEditOnThisThread(copy);
        mayEditLive = MayEditOnThisThread(m_live);
        // Written on the worker and read in deliver on the main thread, so the count is only good
        // once the scan is over.
        m_units = copy->userLength;
        return true;
    }

private:
    const LumaretDoc *m_live;
    std::vector<int32_t> *m_delivered;
    int32_t m_tag;
    std::counting_semaphore<> *m_gate;
    int32_t m_units = 0;
};

// A document whose owner wants links and spelling found.
class ProofedDocument : public LBDocument
{
public:
    static std::unique_ptr<LBDocument> make()
    {
        // The document is built in two steps: if init fails the caller gets null and the half-made
        // document is freed.
        std::unique_ptr<ProofedDocument> document(new ProofedDocument);
        return document->init() ? std::move(document) : nullptr;
    }
    bool shouldFindLinks() override { return true; }
    bool shouldCheckSpelling() override { return true; }
};

} // namespace

TEST_F(LBDocumentStructureTest, PageIsThePaperLessItsMargins)
{
    MakeDocument(u"x\n");
    LumaretDoc *doc = document->lumaretDoc();
    doc->paperWidth = 612;
    doc->paperHeight = 792;
    // The first and third margins come off the width, the second and fourth off the height. Paper
    // sizes are multiplied by 12,700 to match them, so the width is 7,772,400 - 1,828,800 =
    // 5,943,600.
    doc->docProps.margins = DocMargins{914400, 457200, 914400, 457200};
    EXPECT_EQ(document->paperSize(), QSize(612, 792));
    EXPECT_EQ(document->pageSize(), QSize(612 * 12700 - 2 * 914400, 792 * 12700 - 914400));
}

TEST_F(LBDocumentStructureTest, WipingForgetsFindsOfTheStructure)
{
    MakeDocument(u"x\n");
    struct Case
    {
        LBFindKind kind;
        uint32_t knotIndex;
        LBFindKind kindAfter;
        uint32_t knotIndexAfter;
    };
    // A find of a knot is forgotten and its index goes back to 1. A find by knot index is
    // forgotten here for 6 but kept for 7, and the other kinds stay as they are.
    for (const Case &c : {Case{LBFindKind::kKnot, 6, LBFindKind::kNone, 1},
                          Case{LBFindKind::kKnotIndex, 6, LBFindKind::kNone, 1},
                          Case{LBFindKind::kKnotIndex, 7, LBFindKind::kKnotIndex, 7},
                          Case{LBFindKind::kText, 6, LBFindKind::kText, 6},
                          Case{LBFindKind::kOther, 6, LBFindKind::kOther, 6}}) {
        services.kind = c.kind;
        services.lastKnotIndex = c.knotIndex;
        document->wipeDocMemory();
        EXPECT_EQ(services.kind, c.kindAfter) << int(c.kind) << " " << c.knotIndex;
        EXPECT_EQ(services.lastKnotIndex, c.knotIndexAfter) << int(c.kind) << " " << c.knotIndex;
    }

    // The engine's own find of pictures is no find of the structure.
    SetLBTextServices(nullptr);
    SetFindStrings(QString(QChar(1)), QString());
    ASSERT_EQ(CurrentFindType(), kFindPicture);
    EXPECT_EQ(CurrentLBTextServices()->lastFindKind(), LBFindKind::kOther);
    document->wipeDocMemory();
    EXPECT_EQ(CurrentFindType(), kFindPicture);
    SetLBTextServices(&services);
}

TEST_F(LBDocumentStructureTest, FindsGoThroughTheFindCode)
{
    MakeDocument(u"ab ab ab\n");
    services.find = "ab";
    document->awake();
    EXPECT_EQ(document->linkInvalidation(), 2000000000);
    // The second "ab" is selected, so the find forward must reach the third at offset 6. The one
    // backward then starts from there and returns to the second.
    Select(kBodyStart + 3, kBodyStart + 5);
    EXPECT_TRUE(editor().performFind(false, true));
    EXPECT_EQ(pane()->selectState.firstCp, kBodyStart + 6);
    EXPECT_TRUE(editor().performFind(false, false));
    EXPECT_EQ(pane()->selectState.firstCp, kBodyStart + 3);
    EXPECT_FALSE(editor().findBrokenLink(true));
}

TEST_F(LBDocumentStructureTest, SelectionChangesRestartProofingOnlyWithCandidates)
{
    document = ProofedDocument::make();
    document->selectionChanged();
    EXPECT_EQ(services.linkScans + services.spellChecks, 0);
    // A candidate is text held back because of the caret, so a moved caret is a reason to look
    // again. Without one, nothing is asked for.
    document->setLinkCandidate(kBodyStart);
    document->selectionChanged();
    EXPECT_EQ(services.linkScans, 1);
    EXPECT_EQ(services.spellChecks, 0);
    document->setSpellCandidate(kBodyStart);
    document->selectionChanged();
    // The link candidate is still set, so this change asks for a second link scan along with the
    // first spelling check.
    EXPECT_EQ(services.linkScans, 2);
    EXPECT_EQ(services.spellChecks, 1);

    // The base document finds and checks nothing.
    MakeDocument(u"x\n");
    document->setLinkCandidate(kBodyStart);
    document->setSpellCandidate(kBodyStart);
    document->selectionChanged();
    // The counts run on from the first document, so unchanged numbers mean that the base document
    // asked for nothing even with both candidates set.
    EXPECT_EQ(services.linkScans, 2);
    EXPECT_EQ(services.spellChecks, 1);
}

TEST_F(LBDocumentListReturnTest, ReturnInAListItem)
{
    struct Case
    {
        const char *what;
        std::vector<std::pair<std::u16string, int32_t>> items;
        size_t item;  // where the caret stands: at the end of this item
        bool option;
        bool answer;
        int32_t code;
        uint32_t steps;
    };
    // In these rows a true answer leaves the document without an undo step, and the code tells the
    // caller what to do next. The false answer means the call made the change itself, as one step.
    for (const Case &c : {
             Case{"an item with text goes on", {{u"one", 0}, {u"two", 0}}, 1, false, true, 0, 0},
             Case{"an empty inner item of list 1 moves out", {{u"one", 0}, {u"", 0}, {u"two", 0}}, 1, false, false, 0, 1},
             Case{"the only item, empty, asks for the list", {{u"", 0}}, 0, false, true, 1, 0},
             Case{"Alt at the list's start inserts before it", {{u"one", 0}}, 0, true, true, 2, 0},
         }) {
        SCOPED_TRACE(c.what);
        ListItems list = ListOf(c.items);
        AdoptDocument(std::move(list.contents));
        list.knot.lumaretDoc = document->lumaretDoc();
        // With Alt the caret goes to the item's start instead of its end, since that row is about
        // inserting before the list.
        const int32_t caret = c.option ? list.itemCps[c.item]
                                       : list.itemCps[c.item] + int32_t(c.items[c.item].first.size());
        Select(caret, caret);
        // Set for each row, so that the Alt key does not linger from one row to the next.
        services.optionDown = c.option;
        int32_t code = 0;
        EXPECT_EQ(editor().insertOrChangeLevel(list.knot, kKnotList, &code), c.answer);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(undoHost.manager.inUseCount(), c.steps);
    }
}

TEST_F(LBDocumentListReturnTest, EmptyDeepItemMovesOneLevelOut)
{
    ListItems list = ListOf({{u"one", 0}, {u"", 2}, {u"two", 0}});
    AdoptDocument(std::move(list.contents));
    list.knot.lumaretDoc = document->lumaretDoc();
    Select(list.itemCps[1], list.itemCps[1]);
    int32_t code = 0;
    EXPECT_FALSE(editor().insertOrChangeLevel(list.knot, kKnotList, &code));
    // The item goes from level 2 to 1 and not straight to 0, and it keeps its place in the text,
    // so its cp is still good.
    EXPECT_EQ(LevelAt(document.get(), list.itemCps[1]), 1u);
}

TEST_F(LBDocumentListReturnTest, EmptyLastItemEndsTheListInOneStep)
{
    ListItems list = ListOf({{u"one", 0}, {u"", 0}});
    AdoptDocument(std::move(list.contents));
    list.knot.lumaretDoc = document->lumaretDoc();
    const std::u16string before = Body();
    Select(list.itemCps[1], list.itemCps[1]);
    int32_t code = 0;
    EXPECT_FALSE(editor().insertOrChangeLevel(list.knot, kKnotList, &code));
    // The end kink has moved from behind the empty item to before it, which leaves that item as a
    // plain paragraph. The length is given because the text begins with a zero unit, which would
    // otherwise end it.
    EXPECT_EQ(Body(), std::u16string(u"\0one\n\1\nafter\n", 13));
    EXPECT_EQ(pane()->selectState.firstCp, list.itemCps[1] + 1) << "the caret stands after the list";
    EXPECT_TRUE(DocumentIsConsistent(document->lumaretDoc()));
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
    EXPECT_EQ(undoHost.undoTitle(), "Undo Typing");
    // Moving the item out and ending the list form one step, so a single undo has to bring the
    // whole body back.
    undoHost.manager.undo();
    EXPECT_EQ(Body(), before);
}

TEST_F(LBDocumentBackgroundTest, ResultsComeBackFromACopyOnTheMainThread)
{
    MakeDocument(u"count me\n");
    std::vector<int32_t> delivered;
    auto owned = std::make_unique<CountOperation>(LBOperationKind::WordCount, document.get(), &delivered, 1);
    // Kept to look at the operation after the document has taken ownership. That works because a
    // finished word count stays with the document, while a finished link scan is released.
    CountOperation *wordCount = owned.get();
    ASSERT_TRUE(document->startOperation(std::move(owned)));
    ASSERT_TRUE(WaitFor([&] { return !delivered.empty(); }));
    EXPECT_EQ(delivered, std::vector<int32_t>{1000 + document->userLength()});
    EXPECT_TRUE(wordCount->ownedCopy) << "the copy is the worker's own";
    EXPECT_FALSE(wordCount->mayEditLive) << "the live document is not";
    EXPECT_EQ(document->runningOperation(LBOperationKind::WordCount), wordCount) << "the word count stays";

    ASSERT_TRUE(document->startOperation(
        std::make_unique<CountOperation>(LBOperationKind::Links, document.get(), &delivered, 2)));
    ASSERT_TRUE(WaitFor([&] { return delivered.size() == 2; }));
    EXPECT_EQ(document->runningOperation(LBOperationKind::Links), nullptr) << "other kinds are released";

    // With background work turned off, startOperation refuses the operation and says so in its
    // answer.
    document->setBackgroundEnabled(false);
    EXPECT_FALSE(document->startOperation(
        std::make_unique<CountOperation>(LBOperationKind::Links, document.get(), &delivered, 3)));
}

TEST_F(LBDocumentBackgroundTest, ASupersededOperationDeliversNothing)
{
    MakeDocument(u"count me\n");
    std::vector<int32_t> delivered;
    std::counting_semaphore<> gate(0);
    // The gate has no permit, so the first operation is still waiting when the second of the same
    // kind replaces it.
    ASSERT_TRUE(document->startOperation(
        std::make_unique<CountOperation>(LBOperationKind::Spelling, document.get(), &delivered, 1, &gate)));
    ASSERT_TRUE(document->startOperation(
        std::make_unique<CountOperation>(LBOperationKind::Spelling, document.get(), &delivered, 2)));
    ASSERT_TRUE(WaitFor([&] { return !delivered.empty(); }));
    // The gate opens only after the second result has arrived, and pending events are then run, so
    // a late delivery by the first operation would show up in the count.
    gate.release();
    document->cancelOperations();
    QCoreApplication::processEvents();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0] / 1000, 2);
}

TEST_F(LBDocumentBackgroundTest, ADocumentMayGoWhileItsOperationRuns)
{
    MakeDocument(u"count me\n");
    std::vector<int32_t> delivered;
    std::counting_semaphore<> gate(0);
    ASSERT_TRUE(document->startOperation(
        std::make_unique<CountOperation>(LBOperationKind::Find, document.get(), &delivered, 1, &gate)));
    // The gate is still closed when the document goes, so the operation cannot have finished its
    // scan; only a cancellation or the release below ends its wait. Events are run afterwards to
    // show that no result is delivered for a document that is gone.
    document.reset();
    gate.release();
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered.empty());
}
