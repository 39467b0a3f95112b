/*
 * Tests the page tabs for basics, rule lines and background by working their controls and reading
 * the page behind them. A change goes from a control to the page, and from there to undo steps,
 * notices and the other open panels. The fixture focuses the page before any panel is made, and
 * its helpers supply pictures as file references or as clipboard data. Opacity and scaling are
 * stored in tenths of a percent while the sliders count whole percents, so the expected numbers
 * differ by a factor of ten.
 */
#include "NotePanelFixture.h"

#include "FormatPanelControllers/NBFormatPageBackgroundVC.h"
#include "FormatPanelControllers/NBFormatPageBasicsVC.h"
#include "FormatPanelControllers/NBFormatPageRulesVC.h"
#include "FormatPanelControllers/NBPageBackgroundImageView.h"
#include "Model/NBFileRef.h"
#include "Model/NBImageNote.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBUndo.h"
#include "Views/NBColorWell.h"

#include "BWImage.h"
#include "NoticeRecorder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QMimeData>
#include <QSlider>
#include <QSpinBox>

namespace test_NBPagePanelsTests {

// Serves both as the id of a button in the rule options and as the value the page then stores as
// its rule line.
constexpr int kGrid72 = 8;

class PagePanelTest : public NotePanelTest
{
protected:
    void SetUp() override
    {
        NotePanelTest::SetUp();
        showFocused(page);
    }
    // Makes a plain 40 by 30 picture and registers it in the notebook as a file reference. The
    // default colour is looked for again in the test that copies the background to the page.
    std::shared_ptr<NBFileRef> pictureRef(QColor colour = QColor(30, 120, 60))
    {
        QImage pixels(QSize(40, 30), QImage::Format_RGB32);
        pixels.fill(colour);
        return NBFileRef::fileRefWithImage(std::shared_ptr<BWImage>(BWImage::initWithCGImage(pixels, QSizeF(40, 30))),
                                           *notebook, QString());
    }
    // Clipboard data with a red picture. When text is given, it is added in the notebook's own
    // pasteboard format, as if the picture had been copied from a note.
    static std::unique_ptr<QMimeData> pictureData(const QString &copiedZidir = QString())
    {
        auto data = std::make_unique<QMimeData>();
        QImage pixels(QSize(20, 20), QImage::Format_RGB32);
        pixels.fill(Qt::red);
        data->setImageData(pixels);
        if (!copiedZidir.isEmpty())
            data->setData(QString::fromLatin1(kZidirPasteboardType), copiedZidir.toUtf8());
        return data;
    }
    // Counts the file references in the notebook's repository, to tell whether a picture was
    // stored anew or an old reference was used.
    int fileRefCount() const
    {
        int count = 0;
        for (const std::shared_ptr<NBElement> &element : notebook->repository())
            count += element->elementType() == kElementFileRef;
        return count;
    }
};

// Typing in a note changes the text selection only: the page's fields keep
// what the user is typing in them. A note added to the page shows it anew.
TEST_F(PagePanelTest, OnlyAPageEditRefreshesTheBasics)
{
    page->setName(QStringLiteral("Monday"));
    const auto panel = makePanel<NBFormatPageBasicsVC>();
    EXPECT_EQ(panel->nameField()->text(), QStringLiteral("Monday"));
    // setText() does not count as finished editing, so the page is still called "Monday" while the
    // field says "Tues".
    panel->nameField()->setText(QStringLiteral("Tues"));
    refreshPanels();
    EXPECT_EQ(panel->nameField()->text(), QStringLiteral("Tues"));

    _CreateAndRegisterNote(*page, kNoteTypeText);
    // The note changes the page itself, so the field is loaded again and the unfinished "Tues"
    // gives way to the stored name.
    EXPECT_EQ(panel->nameField()->text(), QStringLiteral("Monday"));
}

TEST_F(PagePanelTest, ANameRenamesThePageAndNoNameShowsTheDefault)
{
    const auto panel = makePanel<NBFormatPageBasicsVC>();
    // Must be listening before the typing, or the rename notice would be missed.
    NoticeRecorder renames(QStringLiteral("hfquilo.externalRename"));
    const uint32_t before = steps();
    typeInto(panel->nameField(), QStringLiteral("Plans"));
    EXPECT_EQ(page->name(), QStringLiteral("Plans"));
    EXPECT_EQ(currentUndoName(), QStringLiteral("Page Title"));
    ASSERT_EQ(renames.notices.size(), 1);
    EXPECT_EQ(renames.notices.front().userInfo.value(QStringLiteral("renamedItem")).toString(), page->guid());

    typeInto(panel->nameField(), QString());
    EXPECT_EQ(page->name(), QString());
    EXPECT_EQ(panel->nameField()->text(), page->safeName());
    EXPECT_FALSE(page->safeName().isEmpty());
    // The two names do not merge into one step, although they were typed in a row into the same
    // field.
    EXPECT_EQ(steps(), before + 2);
}

// Text aligns to the grid only on a page that snaps to its rules and can be changed.
TEST_F(PagePanelTest, TheGridAllowsAlignmentOnlyOnASnappingUnlockedPage)
{
    const struct
    {
        bool snap;
        bool locked;
        bool alignable;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.snap << entry.locked);
        // Back to no rule lines in each pass, so that alignment starts disabled and a change can
        // only come from the click below.
        page->setRuleLine(0);
        page->setSnapToGrid(entry.snap);
        page->setLocked(entry.locked);
        const auto basics = makePanel<NBFormatPageBasicsVC>();
        // Both panels are open together: the click goes to the rules panel, and the basics panel
        // has to follow by itself.
        const auto rules = makePanel<NBFormatPageRulesVC>();
        EXPECT_FALSE(basics->alignButton()->isEnabled());
        NoticeRecorder ruled(QStringLiteral("hfquilo.ruleLines"));
        rules->ruleOptions()->button(kGrid72)->click();
        EXPECT_EQ(page->ruleLine(), kGrid72);
        EXPECT_EQ(ruled.notices.size(), 1);
        EXPECT_EQ(basics->alignButton()->isEnabled(), entry.alignable);
        // The case without snapping goes on: the snap box alone must enable alignment now that the
        // page has its grid, with a single update of the toolbar.
        if (!entry.snap) {
            const int toolbarUpdates = owner.toolbarUpdates;
            basics->snapButton()->click();
            EXPECT_TRUE(page->snapToGrid());
            EXPECT_TRUE(basics->alignButton()->isEnabled());
            EXPECT_EQ(owner.toolbarUpdates, toolbarUpdates + 1);
        }
    }
    // The last case locks the page, so it is unlocked before the fixture is taken down.
    page->setLocked(false);
}

TEST_F(PagePanelTest, ADateBefore1970IsStoredAsZero)
{
    // One day after the start of 1970, so that the stored 0 is seen to be a change.
    page->setPageTime(86400);
    const auto panel = makePanel<NBFormatPageBasicsVC>();
    // This moment lies before 1970 and would be a negative number of seconds, so the page takes 0.
    panel->datePicker()->setDateTime(QDateTime(QDate(1969, 7, 20), QTime(20, 17), Qt::UTC));
    EXPECT_EQ(page->pageTime(), 0u);
    // This is exactly 1,000,000,000 seconds after the start of 1970 in UTC.
    panel->datePicker()->setDateTime(QDateTime(QDate(2001, 9, 9), QTime(1, 46, 40), Qt::UTC));
    EXPECT_EQ(page->pageTime(), 1000000000u);
    // Both changes came in a row: one step.
    EXPECT_EQ(currentUndoName(), QStringLiteral("Page Date"));
}

TEST_F(PagePanelTest, TheLockBoxLocksThePageAsOneStep)
{
    const auto panel = makePanel<NBFormatPageBasicsVC>();
    const uint32_t before = steps();
    panel->lockButton()->click();
    EXPECT_TRUE(page->locked());
    EXPECT_TRUE(panel->lockButton()->isChecked());
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(currentUndoName(), QStringLiteral("Lock Page"));
    // The box has to keep working on a locked page, or the page could not be unlocked from here.
    panel->lockButton()->click();
    EXPECT_FALSE(page->locked());
}

// Opaque white is the page's own colour; anything else, even a paler white, is kept.
TEST_F(PagePanelTest, OpaqueWhiteStoresNoColour)
{
    // The fourth number is the opacity in percent. A colour with opacity 0 is stored as no colour
    // too, whatever its other parts are.
    const struct
    {
        Kolor chosen;
        Kolor stored;
    } cases[] = {
        {Kolor(255, 255, 255, 100), kNoKolor},
        {Kolor(255, 255, 255, 50), Kolor(255, 255, 255, 50)},
        {Kolor(10, 20, 30, 0), kNoKolor},
        {Kolor(200, 40, 40, 100), Kolor(200, 40, 40, 100)},
    };
    // One panel serves all the cases, so each choice replaces the colour left by the one before:
    // the third has to clear the half-opaque white.
    const auto panel = makePanel<NBFormatPageBackgroundVC>();
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.chosen.value());
        panel->backgroundSwatch()->chooseKolor(entry.chosen);
        EXPECT_EQ(page->backgroundKolor().value(), entry.stored.value());
        EXPECT_EQ(panel->currentKolor().value(), entry.stored.value());
    }
    EXPECT_EQ(currentUndoName(), QStringLiteral("Page Background Color"));
}

TEST_F(PagePanelTest, APictureMadeVisibleGetsTenPercentOpacity)
{
    // Stored in tenths of a percent: 0 would leave the picture invisible and becomes 100, or 10 %,
    // while 500 is already visible and stays. The slider then shows 10 or 50.
    const struct
    {
        uint64_t opacity;
        uint64_t after;
    } cases[] = {{0, 100}, {500, 500}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.opacity);
        page->setBackgroundOpacity(entry.opacity);
        const auto panel = makePanel<NBFormatPageBackgroundVC>();
        const auto reference = pictureRef();
        panel->pictureChanged(reference);
        EXPECT_EQ(page->backgroundGuid(), reference->guid());
        EXPECT_EQ(page->backgroundOpacity(), entry.after);
        EXPECT_FALSE(page->backgroundFromTemplate());
        EXPECT_EQ(panel->opacitySlider()->value(), int(entry.after / 10));
    }
}

TEST_F(PagePanelTest, DraggingTheOpacityIsOneBackgroundImageStep)
{
    // The page keeps an opacity only with a picture.
    const auto reference = pictureRef();
    page->setBackground(reference->guid(), reference->guid() + QStringLiteral(".png"));
    page->setBackgroundOpacity(200);
    const auto panel = makePanel<NBFormatPageBackgroundVC>();
    const uint32_t before = steps();
    // Four changes, to 30, 40, 50 and 60 percent, as a drag would send them. They make one step,
    // so a single undo goes back to 200 and not to 500.
    for (int percent = 30; percent <= 60; percent += 10)
        panel->opacitySlider()->setValue(percent);
    EXPECT_EQ(page->backgroundOpacity(), 600u);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(currentUndoName(), QStringLiteral("Background Image"));
    ASSERT_TRUE(UndoEdit(*notebook));
    // Fetched again by guid, so the restored page is read even if undo has replaced the object.
    const auto restored = std::dynamic_pointer_cast<NBPage>(notebook->elementForGuid(page->guid(), kElementPage));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->backgroundOpacity(), 200u);
}

TEST_F(PagePanelTest, TypedScalingIsStoredInTenthsOfAPercent)
{
    const auto panel = makePanel<NBFormatPageBackgroundVC>();
    typeInto(panel->scalingField(), QStringLiteral("37.5%"));
    EXPECT_EQ(page->backgroundScaling(), 375u);
    // The slider holds whole percents, so 37.5 shows as 37 while the page keeps the exact 375.
    EXPECT_EQ(panel->scalingSlider()->value(), 37);
}

// A picture copied from an image note of this notebook is used by its
// reference; any other picture is stored anew, as JPEG.
TEST_F(PagePanelTest, APastedPictureReusesTheReferenceOfItsNote)
{
    const auto reference = pictureRef();
    const auto panel = makePanel<NBFormatPageBackgroundVC>();
    // Counted after pictureRef(), so that reference is already included.
    const int before = fileRefCount();

    const QString copied = QStringLiteral("<zidir><note><data id=\"%1\" file=\"x.png\"/></note></zidir>").arg(reference->guid());
    // The data also carries a red picture, but the id in the copied text wins: the page points to
    // the existing reference and the count stays the same.
    ASSERT_TRUE(panel->imageView()->takePicture(*pictureData(copied)));
    EXPECT_EQ(panel->imageView()->sourceGuid(), reference->guid());
    EXPECT_EQ(page->backgroundGuid(), reference->guid());
    EXPECT_EQ(fileRefCount(), before);

    // Without the copied text there is no source to reuse, so the guid from the paste before is
    // cleared and one new reference is stored.
    ASSERT_TRUE(panel->imageView()->takePicture(*pictureData()));
    EXPECT_TRUE(panel->imageView()->sourceGuid().isEmpty());
    EXPECT_NE(page->backgroundGuid(), reference->guid());
    EXPECT_EQ(fileRefCount(), before + 1);
    const auto stored = std::dynamic_pointer_cast<NBFileRef>(page->backgroundFileRef());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->extension(), QStringLiteral("jpg"));
    EXPECT_EQ(page->backgroundFile(), stored->guid() + QStringLiteral(".jpg"));
}

TEST_F(PagePanelTest, TheWellNamesTheCopiedPictureOnlyWhenQuoted)
{
    // The id is taken only with both quotes in place: one left open or without quotes gives an
    // empty guid.
    const struct
    {
        const char *copied;
        const char *source;
    } cases[] = {
        {"<data id=\"ABC\"/>", "ABC"},
        {"<data id=\"ABC", ""},
        {"<data id=ABC/>", ""},
        {"", ""},
    };
    // The same well is used throughout. The first case leaves "ABC" in it, so the empty results
    // after it show that an old guid is cleared.
    NBPageBackgroundImageView well;
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.copied);
        QMimeData data;
        // For the empty case the format is left out of the data altogether.
        if (*entry.copied)
            data.setData(QString::fromLatin1(kZidirPasteboardType), entry.copied);
        well.identifySource(data);
        EXPECT_EQ(well.sourceGuid(), QString::fromLatin1(entry.source));
    }
}

TEST_F(PagePanelTest, CopyToPageMakesOneSelectedImageNote)
{
    const auto reference = pictureRef();
    // The copy button needs a background picture, so one is set before the panel is made.
    page->setBackground(reference->guid(), reference->guid() + QStringLiteral(".png"));
    const auto panel = makePanel<NBFormatPageBackgroundVC>();
    ASSERT_TRUE(panel->copyToPageButton()->isEnabled());
    panel->copyToPageButton()->click();
    const std::vector<std::shared_ptr<NBNote>> notes = page->notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes.front()->noteType(), kNoteTypeImage);
    EXPECT_TRUE(notes.front()->isSelected());
    ASSERT_TRUE(notes.front()->fileRef());
    const auto shown = std::dynamic_pointer_cast<NBFileRef>(notes.front()->fileRef());
    ASSERT_TRUE(shown && shown->image());
    // The colour pictureRef() fills in by default, so the note shows the page's picture and not
    // just any image.
    EXPECT_EQ(shown->image()->bitmap().pixelColor(5, 5), QColor(30, 120, 60));
}

} // namespace test_NBPagePanelsTests
