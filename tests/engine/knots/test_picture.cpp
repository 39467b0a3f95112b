/*
 * Tests inserting pictures and toggling check boxes, both of which are knots of a single kink. A
 * picture's kink carries an index into the document's pictureInfos along with its alignment and
 * zoom, while the entry there holds the image and its name. The tests set the selection directly,
 * make the call, and then read kink, entry, selection and the undo steps recorded by the host.
 * Counted objects stand in for images to show who still holds a reference.
 */
#include "BWArray.h"
#include "BWArrayCP.h"
#include "CountedObject.h"
#include "EngineTest.h"
#include "LogCapture.h"
#include "RecordingHost.h"
#include "TestDocuments.h"
#include "host/engineState.h"
#include "knots/checkbox.h"
#include "panes/display.h"
#include "knots/pictureObjects.h"
#include "knots/knot.h"
#include "host/lumaretConfig.h"
#include "knots/picture.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "properties/propertyFetch.h"

#include <QRegularExpression>

#include <utility>
#include <vector>

using namespace std::string_literals;

namespace {

// Holds the test's own reference to an image and releases it at the end of the scope. A copy would
// release the same reference twice, so use it only as a local.
struct ImageRef
{
    CountedObject *image = new CountedObject;
    ~ImageRef() { image->release(); }
};

PictureEntry PictureAt(const LumaretDoc *document, uint32_t index)
{
    PictureEntry entry;
    document->pictureInfos->getEntry(&entry, index);
    return entry;
}

// Writes the two cps straight into the pane's state and leaves its other fields alone, such as the
// character properties a test sets there.
void Select(LumaretDoc *document, int32_t first, int32_t limit)
{
    SelectState &selection = CurrentPane(document)->selectState;
    selection.firstCp = first;
    selection.limitCp = limit;
}

// The action and descriptor of each undo step opened.
std::vector<std::pair<int32_t, int32_t>> UndoSteps(const RecordingHost &host)
{
    std::vector<std::pair<int32_t, int32_t>> steps;
    for (const RecordingHost::Step &step : host.steps)
        steps.emplace_back(step.action, step.descriptor);
    return steps;
}

class PictureTest : public StartedEngineTest
{
protected:
    void SetUp() override
    {
        StartedEngineTest::SetUp();
        // Set after the base class's SetUp, so this host is the one in place when the test body
        // starts.
        SetLumaretHost(&counting);
    }

    // As a member it outlives both the test body and TearDown, so the pointer handed to
    // SetLumaretHost stays valid throughout them.
    RecordingHost counting;
};

}  // namespace

TEST_F(PictureTest, APictureIsStoredUnderAFreshGuidAndInsertedAtTheSelection)
{
    for (const uint8_t natural : {uint8_t(0), uint8_t(1)}) {
        g_lumaretConfig.naturalSizePictures = natural;
        ImageRef image;
        {
            // The document lives in an inner block so that it goes before the image does; the
            // count of 1 after the block is then the test's own reference.
            LumaretDocPtr document = DocumentWithBody(u"ab\n", {});
            LumaretDoc *doc = document.get();
            Select(doc, kBodyStart + 1, kBodyStart + 1);
            // Bold is set on the selection, not on the text, so finding it on the picture's cp
            // shows that the insertion used the selection's properties.
            CurrentPane(doc)->selectState.charProps.bold = 1;
            ASSERT_TRUE(InsertPicture(doc, CurrentPane(doc), image.image, QString(), 0));

            EXPECT_EQ(DocumentText(doc).substr(size_t(kBodyStart)), u"a\0b\n\n"s);
            KinkEntry kink;
            ASSERT_TRUE(KinkEntryAtCp(doc, kBodyStart + 1, &kink));
            EXPECT_EQ(kink.knotType, kKnotPicture);
            EXPECT_EQ(kink.kinkRole, kKinkSingle);
            // The value is the index of the picture's entry, 0 for the first one, which is why the
            // entry is read at 0 below.
            EXPECT_EQ(kink.value, 0u);
            EXPECT_EQ(kink.extra, kPictureAlignFull);
            EXPECT_EQ(kink.half1, natural ? kPictureZoomNatural : kPictureZoomFit);
            EXPECT_EQ(kink.half2, 0u);
            PropertyRecord record;
            FetchCharProps(doc, kBodyStart + 1, nullptr, &record);
            EXPECT_EQ(record.props.charProps.bold, 1u);
            EXPECT_EQ(CurrentPane(doc)->selectState.firstCp, kBodyStart + 2);

            const PictureEntry entry = PictureAt(doc, 0);
            EXPECT_EQ(entry.image, image.image);
            EXPECT_EQ(entry.named, 0u);
            // With an empty name passed in, the entry gets a generated one: uppercase hex digits
            // in groups of 8, 4, 4, 4 and 12, without braces.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                            .match(ObjectText(entry.name))
                            .hasMatch());
            EXPECT_TRUE(DocumentIsConsistent(doc));
        }
        // The document held a reference of its own until it went.
        EXPECT_EQ(CountedObject::live, 1);
    }
    EXPECT_EQ(CountedObject::live, 0);
    EXPECT_TRUE(counting.steps.empty());
}

TEST_F(PictureTest, APictureOverASelectedPictureKeepsItsLook)
{
    ImageRef first;
    ImageRef second;
    LumaretDocPtr document = DocumentWithBody(u"ab\n", {}, kDocNote);
    LumaretDoc *doc = document.get();
    Select(doc, kBodyStart + 1, kBodyStart + 1);
    ASSERT_TRUE(InsertPicture(doc, CurrentPane(doc), first.image, QStringLiteral("first.png"), 24));
    const uint64_t index = doc->knots->indexOfCpAfter(kBodyStart + 1);
    KinkEntry kink;
    doc->knots->getEntry(&kink, index);
    // These three fields are the look. They are changed from what the insertion set, so that the
    // checks below can tell kept values from fresh defaults.
    kink.extra = 1;
    kink.half1 = 500;
    kink.half2 = 40;
    doc->knots->replaceEntryAtIndex(index, &kink);

    Select(doc, kBodyStart + 1, kBodyStart + 2);
    ASSERT_TRUE(InsertPicture(doc, CurrentPane(doc), second.image, QStringLiteral("second.png"), 24));
    EXPECT_EQ(DocumentText(doc).substr(size_t(kBodyStart)), u"a\0b\n\n"s);
    ASSERT_TRUE(KinkEntryAtCp(doc, kBodyStart + 1, &kink));
    // The new picture gets an entry of its own at index 1 instead of overwriting entry 0; only the
    // look is carried over.
    EXPECT_EQ(kink.value, 1u);
    EXPECT_EQ(kink.extra, 1u);
    EXPECT_EQ(kink.half1, 500u);
    EXPECT_EQ(kink.half2, 40u);
    EXPECT_EQ(PictureAt(doc, 1).named, 1u);
    EXPECT_EQ(ObjectText(PictureAt(doc, 1).name), QStringLiteral("second.png"));
    // Each insertion opens one step, and its descriptor is the 24 passed as the last argument.
    EXPECT_EQ(UndoSteps(counting), (std::vector<std::pair<int32_t, int32_t>>{{7, 24}, {7, 24}}));
    EXPECT_TRUE(DocumentIsConsistent(doc));

    // A missing image is refused before an entry is stored, so the count stays at the two added
    // above.
    EXPECT_FALSE(InsertPicture(doc, CurrentPane(doc), nullptr, QString(), 24));
    EXPECT_EQ(doc->pictureInfos->count(), 2u);
}

TEST_F(PictureTest, ACheckBoxTogglesItsFlagAsAnUndoStepAndIsSelected)
{
    LumaretDocPtr document = DocumentFromMarkup(u"a[checkbox]b\n");
    LumaretDoc *doc = document.get();
    const uint64_t index = doc->knots->indexOfCpAfter(kBodyStart + 1);
    KinkEntry kink;
    doc->knots->getEntry(&kink, index);
    // A bit outside the toggled flag is set first: going from 0x0100 to 0x0101 and back shows that
    // toggling leaves it alone.
    kink.value = 0x0100;
    doc->knots->replaceEntryAtIndex(index, &kink);
    for (const uint32_t expected : {0x0101u, 0x0100u}) {
        KnotInfo box;
        // The box is fetched anew on each turn, so the second toggle starts from the document's
        // current state.
        ASSERT_TRUE(FetchKnot(doc, kBodyStart + 1, &box, kKnotCheckbox));
        ToggleCheckbox(box, CurrentPane(box.document));
        ASSERT_TRUE(KinkEntryAtCp(doc, kBodyStart + 1, &kink));
        EXPECT_EQ(kink.value, expected);
        EXPECT_EQ(CurrentPane(doc)->selectState.firstCp, kBodyStart + 1);
        EXPECT_EQ(CurrentPane(doc)->selectState.limitCp, kBodyStart + 2);
    }
    EXPECT_EQ(UndoSteps(counting), (std::vector<std::pair<int32_t, int32_t>>{{7, 79}, {7, 79}}));

    KnotInfo notABox{};
    notABox.document = doc;
    // Points at the letter a, where no check box stands, so the toggle must report the mismatch.
    notABox.firstCp = kBodyStart;
    notABox.kinkIndex = 0;
    LogCapture capture;
    ToggleCheckbox(notABox, CurrentPane(notABox.document));
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Expected knot not found")));
}
