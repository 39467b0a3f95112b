/*
 * Drives the automatic link scan of a document and checks which plain-text addresses turn into
 * link knots, with which address and display text. A test builds a document from markup, places
 * the selection, runs scans through the event loop until the text stops changing, then reads the
 * links back from the knot array. The selection matters as much as the text, since an address
 * touching it is held back. The last test works with the queue and sequence number directly, to
 * show what happens to cancelled and outdated scans.
 */
#include "EditCommandTest.h"

#include "BWArrayCP.h"
#include "LBLinkDetectOperation.h"
#include "TestDocuments.h"
#include "knots/knot.h"
#include "links/proofState.h"
#include "styles/style.h"
#include "text/visibleText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <string>
#include <vector>

namespace {

// The two halves of one link as the tests compare them. Equality is needed by the vector
// comparisons in the expectations.
struct FoundLink
{
    QString url;
    QString display;
    bool operator==(const FoundLink &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FoundLink. Without it a failed comparison would print raw bytes instead of the two strings.
void PrintTo(const FoundLink &link, std::ostream *out)
{
    *out << "{" << link.url.toStdString() << ", " << link.display.toStdString() << "}";
}

class LinkDetectionTest : public EditCommandTest
{
protected:
    // One scan to its end and the result applied.
    void ScanOnce()
    {
        document->restartLinkScan();
        QDeadlineTimer deadline(std::chrono::seconds(30));
        // The events must be pumped here, because this thread would otherwise block the delivery
        // of the result. The deadline turns a scan that hangs into a failed assertion.
        while (document->runningOperation(LBOperationKind::Links) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(document->runningOperation(LBOperationKind::Links), nullptr) << "the scan never ended";
        // The result is applied from the event loop.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Scans until a scan changes nothing more (each converts one address).
    void ScanAll()
    {
        // The last pass is the one that finds nothing: two addresses take three scans, two that
        // convert and one that leaves the text alone. The limit of ten keeps a scan that changes
        // the text every time from looping forever.
        for (int i = 0; i < 10; ++i) {
            const std::u16string before = DocumentText(doc());
            ScanOnce();
            if (DocumentText(doc()) == before)
                return;
        }
    }
    // Reads the links in document order, straight from the knots and not from what the scan
    // reported.
    std::vector<FoundLink> Links() const
    {
        std::vector<FoundLink> links;
        const BWArrayCP *knots = doc()->knots;
        for (uint64_t i = 0; i < knots->count(); ++i) {
            // Every kink has its own entry in the array, so only the start kink is taken;
            // otherwise one link would be listed several times.
            const KinkEntry kink = knots->valueAt<KinkEntry>(i);
            if (kink.knotType != kKnotLink || kink.kinkRole != kKinkStart)
                continue;
            KnotInfo link;
            if (!FetchKnot(doc(), knots->cpAtIndex(i), &link, kKnotLink) || link.kinkCount != 3)
                continue;
            // The address lies between the first and second kink, the display text between the
            // second and third. Adding 1 steps over the kink character itself.
            links.push_back({ExtractText(link.kinkCps[0] + 1, link.kinkCps[1]),
                             ExtractText(link.kinkCps[1] + 1, link.kinkCps[2])});
        }
        return links;
    }
    // Takes the half-open range from first to limit, so the character at limit is left out. The
    // limit must not be smaller than first, or the length would wrap to a huge value.
    QString ExtractText(int32_t first, int32_t limit) const
    {
        const std::u16string text = DocumentText(doc()).substr(size_t(first), size_t(limit - first));
        return QString::fromStdU16String(text);
    }
    // The caret at the end of the body, away from every address.
    void CaretAtEnd() { Select(doc()->userLength - 1, doc()->userLength - 1); }
    bool LinkStateScanned(int32_t cp) const
    {
        const BWArrayCP *states = doc()->proofScanStates;
        return states->valueAt<ProofStates>(states->indexOfCp(cp)).link != 0;
    }
};

} // namespace

// Addresses typed as plain text, and what becomes of them.
TEST_F(LinkDetectionTest, TypedAddressesBecomeLinksByTheRules)
{
    struct Case {
        const char *name;
        std::u16string_view markup;
        std::vector<FoundLink> links;
    };
    const std::vector<FoundLink> none;
    const Case cases[] = {
        {"www gets http and shows as typed", u"see www.Example.org/a \n",
         {{QStringLiteral("http://www.Example.org/a"), QStringLiteral("www.Example.org/a")}}},
        {"a capital W is lowered in the address", u"see Www.host.org \n",
         {{QStringLiteral("http://www.host.org"), QStringLiteral("www.host.org")}}},
        {"https shows host and path", u"go https://host/p/q?x=1 now\n",
         {{QStringLiteral("https://host/p/q?x=1"), QStringLiteral("host/p/q")}}},
        {"scheme in capitals", u"go HTTP://host.org/x now\n", none},
        {"scheme after a bracket", u"go (http://host.org/x) now\n", none},
        {"http without slashes", u"go http:host.org/x now\n", none},
        {"mailto without slashes", u"write mailto:me@host.org now\n",
         {{QStringLiteral("mailto:me@host.org"), QStringLiteral("me@host.org")}}},
        {"unknown scheme", u"go ftps://host.org/x now\n", none},
        {"a full stop after it is part of it", u"Read www.host.org. Then\n",
         {{QStringLiteral("http://www.host.org."), QStringLiteral("www.host.org.")}}},
        {"www inside a word", u"go awww.host.org now\n", none},
        {"two addresses", u"www.one.org and http://two.org/ \n",
         {{QStringLiteral("http://www.one.org"), QStringLiteral("www.one.org")},
          {QStringLiteral("http://two.org/"), QStringLiteral("two.org/")}}},
        {"an existing link stays as it is", u"a [link]http://x.org|www.x.org[/link] b\n",
         {{QStringLiteral("http://x.org"), QStringLiteral("www.x.org")}}},
        {"text in a bookmark", u"a [bookmark]www.in.org|name[/bookmark] b\n", none},
        {"right after a check box", u"a [checkbox]www.after.org \n",
         {{QStringLiteral("http://www.after.org"), QStringLiteral("www.after.org")}}},
        {"in a table cell", u"[table][row]see www.cell.org |b[/row][/table]\n",
         {{QStringLiteral("http://www.cell.org"), QStringLiteral("www.cell.org")}}},
        {"in a list item", u"[list]item www.list.org \n[/list]\n",
         {{QStringLiteral("http://www.list.org"), QStringLiteral("www.list.org")}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MakeMarkupDocument(c.markup);
        CaretAtEnd();
        ScanAll();
        EXPECT_EQ(Links(), c.links);
    }
}

// A converted link is in the link style and scanned; its text is never
// scanned again.
TEST_F(LinkDetectionTest, AConvertedLinkHasTheLinkStyleAndIsScanned)
{
    MakeMarkupDocument(u"see www.host.org now\n");
    CaretAtEnd();
    ScanAll();
    ASSERT_EQ(Links().size(), 1u);
    KnotInfo link;
    // The start kink takes the place where the address began, four characters into the text,
    // behind "see ".
    ASSERT_TRUE(FetchKnot(doc(), At(4), &link, kKnotLink));
    EXPECT_TRUE(HasLinkStyle(doc(), CharsAt(doc(), link.kinkCps[1] + 1)));
    // The loop also covers the kink characters and the stored address, not only the visible text.
    // A gap there would make a later scan look at the link again.
    for (int32_t cp = At(0); cp < doc()->userLength; ++cp)
        EXPECT_TRUE(LinkStateScanned(cp)) << cp;
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u) << "the conversion is one undo step";
}

// Text with the property that suppresses links stays plain.
TEST_F(LinkDetectionTest, SuppressedTextIsNeverConverted)
{
    LumaretDocPtr source = DocumentFromMarkup(u"see www.host.org now\n");
    PropertyRecord noLink{};
    noLink.props.charProps.suppressLink = 1;
    // Only the character at offset 8, the h of "host", carries the property, since the next call
    // ends the run at offset 9. One suppressed character is enough to keep the whole address
    // plain.
    SetCharRun(source.get(), kBodyStart + 8, noLink);
    SetCharRun(source.get(), kBodyStart + 9, PropertyRecord{});
    MakeDocumentFrom(std::move(source));
    // Makes sure the property reached the document under test, so that the missing link below is
    // owed to it.
    ASSERT_EQ(CharsAt(doc(), At(8)).suppressLink, 1u);
    CaretAtEnd();
    ScanAll();
    EXPECT_TRUE(Links().empty());
}

// An address that touches the insertion point waits; once the insertion
// point has left it, the next scan converts it.
TEST_F(LinkDetectionTest, AnAddressAtTheInsertionPointWaitsUntilItIsLeft)
{
    MakeMarkupDocument(u"see www.host.org\n");
    // The address covers offsets 4 to 16, so this position is directly behind its last letter and
    // still touches it.
    const int32_t end = At(16);
    Select(end, end);
    ScanAll();
    EXPECT_TRUE(Links().empty());
    EXPECT_EQ(document->linkCandidate(), At(4));
    EXPECT_FALSE(LinkStateScanned(At(4))) << "the waiting address stays unscanned";
    EXPECT_TRUE(LinkStateScanned(At(0)));

    // Offset 0 is in front of "see", clear of the address, so the same text is now converted.
    Select(At(0), At(0));
    ScanAll();
    EXPECT_EQ(Links(), (std::vector<FoundLink>{{QStringLiteral("http://www.host.org"), QStringLiteral("www.host.org")}}));
}

// A scan cancelled by an edit delivers nothing, and the next one covers the
// same text; a result of an older scan is dropped.
TEST_F(LinkDetectionTest, ACancelledScanDeliversNothingAndTheNextCoversTheText)
{
    MakeMarkupDocument(u"see www.host.org now\n");
    CaretAtEnd();
    // A queue of one thread, held busy, so that the scan waits to run.
    QThreadPool pool;
    // With a single thread, the blocking task must finish before the scan can start, which makes
    // the cancellation come first every time.
    pool.setMaxThreadCount(1);
    QSemaphore hold;
    pool.start(QRunnable::create([&hold] { hold.acquire(); }));
    document->setOperationQueue(&pool);
    // Taken before the restart, so that the result built further down belongs to an older scan
    // than the current one.
    const uint32_t sequence = document->linkSequenceID();
    document->restartLinkScan();
    ASSERT_NE(document->runningOperation(LBOperationKind::Links), nullptr);
    // The pair announces an edit without changing any text, which is enough to cancel the waiting
    // scan.
    document->documentWillChange();
    document->documentDidChange();
    // The blocking task has to be released before waitForDone, which would otherwise never return.
    // The events are processed afterwards so that anything the cancelled scan had posted would
    // arrive before the checks.
    hold.release();
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(document->runningOperation(LBOperationKind::Links), nullptr);
    EXPECT_TRUE(Links().empty());
    EXPECT_FALSE(LinkStateScanned(At(0)));

    LBLinkResult stale;
    stale.sequence = sequence;
    stale.firstCp = At(4);
    stale.limitCp = At(16);
    stale.display = QStringLiteral("www.host.org");
    // If this result were accepted, it would show twice: as a link at offset 4 and as a scanned
    // state at offset 0. Both are checked.
    stale.scanned = {{At(0), At(4)}};
    document->convertLink(stale);
    EXPECT_TRUE(Links().empty());
    EXPECT_FALSE(LinkStateScanned(At(0)));

    // The pool is local to this test while the document belongs to the fixture, so the document
    // must let go of it before it is destroyed.
    document->setOperationQueue(nullptr);
    ScanAll();
    EXPECT_EQ(Links().size(), 1u);
}
