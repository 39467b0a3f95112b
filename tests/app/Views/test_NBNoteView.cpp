/*
 * Checks how a note's view is chosen, sized, drawn and commanded, mostly by changing one thing and
 * reading back the note's frame, the view's frame, pixels or the undo stack. The first tests build
 * views directly around notes; those on NoteCasingTest show a page, select a note and ask the page
 * view for the note's view, so selection, stacking order and undo take part. Kind registration,
 * the current casing colour and the desktop opener outlive a single view, so the order in which a
 * test sets, reads and puts them back matters.
 */
#include "PageViewFixture.h"

#include "Model/NBFileRef.h"
#include "Model/NBLinkNote.h"
#include "Model/NBUndo.h"
#include "Views/NBNoteAnimation.h"
#include "Views/NBNoteViewFactory.h"
#include "Views/NBNoteViewKinds.h"
#include "Views/NBVideoNoteView.h"

#include "../../ui/AlertScript.h"
#include "BWImage.h"
#include "BWUndoManager.h"
#include "LogCapture.h"
#include "Workspace.h"
#include "bwQtColor.h"
#include "bwSpecialtyDrawing.h"
#include "borders/borderSpec.h"

#include <QFile>
#include <QPlainTextEdit>

#include <cmath>
#include <limits>

namespace {

// Every ordered comparison with NaN is false, so a range check has to be written to fail on it
// rather than to pass by default.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A note view of the base class alone: casing, tag badge and border.
NBNoteView *PlainView(const std::shared_ptr<NBNote> &note)
{
    // The view has no parent here: whoever asked for it owns it. The function serves both as a
    // registered maker of a kind and as the fixture's own maker.
    return new NBNoteView(note);
}

// Braces zero the fields not set here, so a case differs from another in the line width alone.
// That width is what the view frame must grow by on each side.
BorderSpec SingleBorder(float width)
{
    BorderSpec border{};
    border.borderType = kBorderSpecSingle;
    border.lineWidth = width;
    border.lineKolor = Kolor(0, 0, 0, 100);
    border.innerKolor = kNoKolor;
    border.backKolor = kNoKolor;
    return border;
}

} // namespace

using NoteViewTest = PageViewTest;

// Runs each type through viewForNote and compares the real class of the result with the name the
// factory reports, so the two lookups can't drift apart. A type without a view must give null and
// exactly one logged assertion.
TEST_F(NoteViewTest, FactoryGivesEachTypeItsClassAndOtherTypesNone)
{
    // With no maker set, viewForNote falls to the factory's own classes, which are what the cases
    // name.
    SetNoteViewMaker(nullptr);
    struct Case {
        int32_t type;
        const char *className;  // null: no view
    };
    const Case cases[] = {
        {kNoteTypeAudio, "NBAudioNoteView"}, {kNoteTypeDrawing, "NBDrawingNoteView"},
        {kNoteTypeFile, "NBFileNoteView"},   {kNoteTypeImage, "NBImageNoteView"},
        {kNoteTypeLink, "NBLinkNoteView"},   {kNoteTypePDF, "NBPDFNoteView"},
        {kNoteTypeVideo, "NBVideoNoteView"}, {kNoteTypeWeb, "NBWebNoteView"},
        {kNoteTypeTable, nullptr},           {0, nullptr},
        {12, nullptr},                       {-1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        std::shared_ptr<NBNote> note;
        if (c.type == kNoteTypeWeb) {
            // The web view shows web notes alone.
            note = addNote(page, QRectF(100, 100, 300, 300), c.type);
        } else if (c.type == kNoteTypeFile || c.type == kNoteTypeImage || c.type == kNoteTypeLink ||
                   c.type == kNoteTypePDF) {
            // These kinds' views show the notes of their own class, with a file.
            note = addNote(page, QRectF(100, 100, 50, 40), c.type);
            // The memory of a new QImage is not initialised, so it is filled before it becomes the
            // note's file.
            QImage picture(4, 4, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            note->setFileRef(c.type == kNoteTypeImage
                                 ? NBFileRef::fileRefWithImage(
                                       std::shared_ptr<BWImage>(BWImage::initWithCGImage(picture, QSizeF(4, 4))),
                                       *notebook, QString())
                                 : NBFileRef::fileRefWithNotebook(*notebook, QString()));
            if (auto *link = dynamic_cast<NBLinkNote *>(note.get()))
                link->setUrl(QStringLiteral("https://example.org/"));
        } else {
            // Adding 10 keeps the number in the identifier from being negative: type -1 gives 9
            // and type 0 gives 10.
            note = std::make_shared<NBNote>(QStringLiteral("0E000000-0000-4000-8000-0000000000%1").arg(c.type + 10),
                                            c.type);
            note->setFrame(QRectF(100, 100, 50, 40));
        }
        // Capturing starts before the view is asked for, since a bad type is reported during that
        // call. A new capture for each case keeps one case's assertion out of the next.
        LogCapture log;
        std::unique_ptr<NBNoteView> view(NBNoteView::viewForNote(note, QPointF(0, 0)));
        if (!c.className) {
            EXPECT_EQ(view, nullptr);
            EXPECT_EQ(log.assertions(), QStringList{QStringLiteral("Bad note type")});
            continue;
        }
        ASSERT_NE(view, nullptr);
        EXPECT_STREQ(view->metaObject()->className(), c.className);
        EXPECT_EQ(NoteViewClassName(c.type), QLatin1String(c.className));
        EXPECT_EQ(view->note(), note.get());
        EXPECT_TRUE(log.assertions().isEmpty());
    }
    // Audio views are video views.
    auto audio = std::make_shared<NBNote>(QStringLiteral("0E000000-0000-4000-8000-0000000000A0"), kNoteTypeAudio);
    std::unique_ptr<NBNoteView> view(NBNoteView::viewForNote(audio, QPointF(0, 0)));
    // The same type gave the class name NBAudioNoteView above, so this cast can succeed through
    // inheritance alone.
    EXPECT_NE(qobject_cast<NBVideoNoteView *>(view.get()), nullptr);
}

// Replaces the maker of a kind that has a view, and expects a refusal for types 12 and
// kNoteTypeTable, which the factory gives no view.
TEST_F(NoteViewTest, AKindRegisteringItsClassReplacesTheEarlierOne)
{
    SetNoteViewMaker(nullptr);
    // The factory's first use registers the built-in kinds: it must come
    // before the replacement, or it would undo it when this test runs alone.
    ASSERT_EQ(NoteViewClassName(kNoteTypeFile), QStringLiteral("NBFileNoteView"));
    EXPECT_FALSE(RegisterNoteViewKind(kNoteTypeTable, "NBNoteView", PlainView));
    EXPECT_FALSE(RegisterNoteViewKind(12, "NBNoteView", PlainView));
    ASSERT_TRUE(RegisterNoteViewKind(kNoteTypeFile, "NBNoteView", PlainView));
    auto note = addNote(page, QRectF(100, 100, 50, 40), kNoteTypeFile);
    // A file note without its file would get no view.
    note->setFileRef(NBFileRef::fileRefWithNotebook(*notebook, QString()));
    std::unique_ptr<NBNoteView> view(NBNoteView::viewForNote(note, QPointF(0, 0)));
    // Puts the built-in kinds back for later tests. It stands before the ASSERT below, which
    // leaves the test on failure and would otherwise leave the replacement registered. The view
    // already made keeps its class.
    RegisterContentNoteViews();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->metaObject()->className(), "NBNoteView");
    EXPECT_EQ(NoteViewClassName(kNoteTypeFile), QStringLiteral("NBFileNoteView"));
}

// Each side of a proposed frame is repaired by itself. An unusable x becomes 9 and an unusable y
// 11; a negative or infinite width falls back to the previous one, while 0 is raised to the
// minimum of 16. An unusable height becomes the previous height, or for text half the largest
// coordinate: 169093.203125 / 2 = 84546.6015625.
TEST_F(NoteViewTest, FrameRulesRepairInvalidFramesAndRaiseTheMinimum)
{
    struct Case {
        const char *name;
        int32_t type;
        QRectF before;
        QRectF proposed;
        QRectF expected;
    };
    const QRectF previous(50, 60, 200, 100);
    // The limit itself is still valid: in the case beyond the largest coordinate, x is 169093.25
    // and is replaced by 9, while y is exactly 169093.203125 and stays.
    const Case cases[] = {
        {"text: huge height halves the largest", kNoteTypeText, previous, QRectF(-5, kNaN, 0, 1e9),
         QRectF(9, 11, 16, 84546.6015625)},
        {"other kind: previous height", kNoteTypeImage, previous, QRectF(-5, kNaN, 0, 1e9), QRectF(9, 11, 16, 100)},
        {"no valid previous height: the minimum", kNoteTypeImage, QRectF(50, 60, 200, kNaN),
         QRectF(-5, kNaN, 0, 1e9), QRectF(9, 11, 16, 16)},
        {"text, infinite height", kNoteTypeText, previous, QRectF(20, 30, 40, kInfinity),
         QRectF(20, 30, 40, 84546.6015625)},
        {"negative width: previous", kNoteTypeText, previous, QRectF(20, 30, -1, 50), QRectF(20, 30, 200, 50)},
        {"infinite width: previous", kNoteTypeImage, previous, QRectF(20, 30, kInfinity, 50),
         QRectF(20, 30, 200, 50)},
        {"beyond the largest coordinate", kNoteTypeFile, previous, QRectF(169093.25, 169093.203125, 30, 30),
         QRectF(9, 169093.203125, 30, 30)},
        {"minus zero is zero", kNoteTypeFile, previous, QRectF(-0.0, -0.0, 30, 30), QRectF(0, 0, 30, 30)},
        {"below the minimum", kNoteTypeDrawing, previous, QRectF(20, 30, 3, 0.5), QRectF(20, 30, 16, 16)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The note starts with the earlier frame, because the repair takes its fallback width and
        // height from there.
        auto note = addNote(page, c.before, c.type);
        NBNoteView view(note);
        view.setNoteFrame(c.proposed);
        EXPECT_EQ(note->frame(), c.expected);
        // Minus zero compares equal to zero, so the frame comparison above would let it through;
        // the sign bit tells them apart.
        EXPECT_FALSE(std::signbit(note->frame().x()));
    }
}

// The margins add up: 10 on each side but 12 on top for the casing, 27 more on the left for a tag,
// 12 left and right for text, and the border's width all round. A tagged text note with a border
// of 2 thus grows by 51 on the left, 14 on top, 24 on the right and 12 at the bottom.
TEST_F(NoteViewTest, TheViewFrameAddsTheCasingTagTextMarginAndBorder)
{
    struct Case {
        const char *name;
        int32_t type;
        bool tagged;
        float border;  // 0: none
        QMarginsF grown;  // left, top, right, bottom
    };
    const Case cases[] = {
        {"plain", kNoteTypeImage, false, 0, QMarginsF(10, 12, 10, 10)},
        {"tagged", kNoteTypeImage, true, 0, QMarginsF(37, 12, 10, 10)},
        {"text", kNoteTypeText, false, 0, QMarginsF(22, 12, 22, 10)},
        {"bordered", kNoteTypeFile, false, 2, QMarginsF(12, 14, 12, 12)},
        {"tagged text with a border", kNoteTypeText, true, 2, QMarginsF(10 + 27 + 12 + 2, 12 + 2, 10 + 12 + 2, 10 + 2)},
    };
    const QRectF noteFrame(100, 80, 120, 60);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto note = addNote(page, noteFrame, c.type);
        if (c.tagged)
            note->setTagGuid(QStringLiteral("7A600000-0000-4000-8000-000000000001"));
        if (c.border != 0)
            note->setBorderSpec(SingleBorder(c.border));
        NBNoteView view(note);
        // In page coordinates: the plain note at (100, 80), 120 by 60, gets a view at (90, 68),
        // 140 by 82.
        EXPECT_EQ(view.frame(), noteFrame.marginsAdded(c.grown));
        // The border goes around the note's frame, widened for text by its margin.
        const double textMargin = c.type == kNoteTypeText ? 12 : 0;
        // In the view's own coordinates, inside the border's line. For the tagged text with a
        // border this is x 51 - 12 = 39, y 14, width 120 + 24 = 144 and height 60.
        EXPECT_EQ(view.borderFrame(),
                  QRectF(c.grown.left() - textMargin, c.grown.top(), 120 + 2 * textMargin, 60));
        EXPECT_EQ(view.subviewFrame(), view.borderFrame());
    }
}

// A position of (0, 0) means no position was chosen: a note stored elsewhere stays there, and one
// stored at the origin goes to (45, 108). Other positions lose their fraction and are kept off the
// corner, so (3.7, 4.2) becomes (8, 11) and (120.9, 200.5) becomes (120, 200). A title goes to
// (45, 18) whatever is asked.
TEST_F(NoteViewTest, PlacingANoteFollowsTheOriginRules)
{
    struct Case {
        const char *name;
        int32_t type;
        QRectF before;
        QPointF position;
        QRectF expected;
    };
    const Case cases[] = {
        {"at the origin, stored at the origin", kNoteTypeImage, QRectF(0, 0, 50, 40), QPointF(0, 0),
         QRectF(45, 108, 50, 40)},
        {"at the origin keeps its place", kNoteTypeImage, QRectF(70, 90, 50, 40), QPointF(0, 0),
         QRectF(70, 90, 50, 40)},
        {"a title always sits at its place", kNoteTypeTitle, QRectF(0, 0, 300, 30), QPointF(200, 300),
         QRectF(45, 18, 300, 30)},
        {"near the corner", kNoteTypeImage, QRectF(0, 0, 50, 40), QPointF(3.7, 4.2), QRectF(8, 11, 50, 40)},
        {"rounded down", kNoteTypeImage, QRectF(0, 0, 50, 40), QPointF(120.9, 200.5), QRectF(120, 200, 50, 40)},
        {"no size: the best size at the position", kNoteTypeFile, QRectF(70, 90, 0, 0), QPointF(0, 0),
         QRectF(70, 90, 16, 16)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto note = addNote(page, c.before, c.type);
        NBNoteView view(note);
        view.setViewFrame(c.position, true);
        EXPECT_EQ(note->frame(), c.expected);
    }
}

// Shows notes with base class views, so the pixels and colours read back come from the casing and
// not from a kind's content.
class NoteCasingTest : public FocusedPageViewTest
{
protected:
    // The maker is set before casedNote shows the page, so that the views made for the page come
    // from it.
    void SetUp() override
    {
        FocusedPageViewTest::SetUp();
        maker.custom = PlainView;
    }
    // The note view alone, drawn over white at actual size, limited to the
    // device rectangle when one is given.
    QImage render(NBNoteView &view, const QRect &area = QRect())
    {
        QImage image(view.size(), QImage::Format_RGB32);
        // The render flags leave out the window background, so what the view does not paint, and
        // what lies outside the given area, stays white.
        image.fill(Qt::white);
        // The region is drawn at the offset: the pixels stay where they are.
        view.render(&image, area.isNull() ? QPoint() : area.topLeft(),
                    area.isNull() ? QRegion(view.rect()) : QRegion(area), QWidget::DrawChildren);
        return image;
    }
    // A selected, movable and resizable note on the page shown, after the
    // zidir made before it.
    std::shared_ptr<NBNote> casedNote(bool heightFixed, const std::function<void()> &more = {})
    {
        // The view of this frame is 80 by 62, with the note's content starting at (10, 12). The
        // pixel positions in the tests rest on these numbers.
        auto note = addNote(page, QRectF(40, 40, 60, 40), kNoteTypeImage);
        note->setResizeable(true);
        note->setMoveable(true);
        note->setHeightFixed(heightFixed);
        // Runs after the note is added and before the page is shown: notes added here lie above it
        // and get their views along with it.
        if (more)
            more();
        showFocused(page);
        note->setSelected(true);
        return note;
    }
};

// Compares the whole picture with a stored one, then checks single pixels so that a failure names
// the part of the casing that changed.
TEST_F(NoteCasingTest, ASelectedMovableResizableNoteShowsItsWholeCasing)
{
    auto note = casedNote(false);
    NBNoteView *view = pageView->noteView(note.get());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->size(), QSize(80, 62));
    const QImage image = render(*view);
    ExpectLikeReference(image, QStringLiteral(QUILO_FIXTURES_DIR "/ui/note-casing.png"),
                        QStringLiteral(QUILO_TEST_OUTPUT_DIR "/note-casing.png"));
    const QRgb casing = QColorFromColor(TestPreferences().casingColor()).rgb();
    const QRgb white = QColor(Qt::white).rgb();
    struct Pixel {
        const char *what;
        QPoint at;
        QRgb expected;
    };
    // The positions are the view's own and mirror each other: the frame's left line at x 4 has its
    // partner at 79 - 4 = 75, and the bottom line is at 61 - 4 = 57.
    const Pixel pixels[] = {
        {"move strip between grip lines", QPoint(40, 0), casing},
        {"grip line", QPoint(40, 1), white},
        {"move strip beyond the grip lines", QPoint(6, 3), casing},
        {"last grip line", QPoint(40, 9), white},
        {"outer frame, left", QPoint(4, 25), casing},
        {"outer frame, bottom", QPoint(25, 57), casing},
        {"outer frame, right", QPoint(75, 25), casing},
        {"inner outline, left", QPoint(9, 25), white},
        {"between frame and outline", QPoint(7, 20), white},
        {"left middle grab dot", QPoint(4, 33), casing},
        {"right middle grab dot", QPoint(75, 33), casing},
        {"bottom left grab dot", QPoint(4, 57), casing},
        {"bottom middle grab dot", QPoint(39, 57), casing},
        {"bottom right grab dot", QPoint(75, 57), casing},
        {"inside the note", QPoint(40, 30), white},
    };
    for (const Pixel &p : pixels) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(image.pixel(p.at), p.expected);
    }
    // The colour used for the last casing stays readable after drawing; the redraw test below
    // relies on this.
    EXPECT_EQ(NBNoteView::currentCasingColor().rgb(), casing);
}

// With the height fixed only the width can be dragged, so the dots halfway down the left and right
// sides stay and the bottom row goes.
TEST_F(NoteCasingTest, AFixedHeightNoteShowsOnlyItsMiddleGrabDots)
{
    auto note = casedNote(true);
    NBNoteView *view = pageView->noteView(note.get());
    ASSERT_NE(view, nullptr);
    const QImage image = render(*view);
    const QRgb casing = QColorFromColor(TestPreferences().casingColor()).rgb();
    EXPECT_EQ(image.pixel(4, 33), casing);
    EXPECT_EQ(image.pixel(75, 33), casing);
    // Where the bottom dots would be only the outer frame's line runs.
    EXPECT_EQ(image.pixel(39, 55), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixel(75, 55), casing);
    // This lies three pixels inside the frame's right line at x 75, where a corner dot would show
    // and the line alone does not.
    EXPECT_EQ(image.pixel(72, 55), QColor(Qt::white).rgb());
}

TEST_F(NoteCasingTest, ARedrawInsideTheContentDrawsNoCasing)
{
    auto note = casedNote(false);
    NBNoteView *view = pageView->noteView(note.get());
    ASSERT_NE(view, nullptr);
    // Drawing a casing makes its colour the current one.
    const QColor unset(1, 2, 3);
    // A colour the casing does not use serves as a marker: if it is still current after a redraw,
    // no casing was drawn.
    g_casingColor = unset;
    // This area is exactly the note's content, 60 by 40 at (10, 12), and so touches no part of the
    // casing.
    render(*view, QRect(10, 12, 60, 40));
    EXPECT_EQ(NBNoteView::currentCasingColor(), unset);
    // Starting at x 3, the area takes in the frame's left line at x 4, so the casing has to be
    // drawn.
    const QImage reaching = render(*view, QRect(3, 12, 60, 40));
    EXPECT_NE(NBNoteView::currentCasingColor(), unset);
    EXPECT_NE(reaching.pixel(4, 25), QColor(Qt::white).rgb());
    note->setSelected(false);
    EXPECT_EQ(render(*view).pixel(40, 0), QColor(Qt::white).rgb());
}

// Pinches made under the same undo ID fall into one step, so a single undo takes back the whole
// gesture. A factor of 1 must leave the undo stack alone.
TEST_F(NoteCasingTest, PinchStepsFormOneResizeStepAndOneIsNoChange)
{
    auto note = casedNote(false);
    NBNoteView *view = pageView->noteView(note.get());
    ASSERT_NE(view, nullptr);
    BWUndoManager &undo = *notebook->undoManager();
    const uint32_t before = undo.inUseCount();
    view->magnifyBy(1.0);
    EXPECT_EQ(note->frame(), QRectF(40, 40, 60, 40));
    EXPECT_EQ(undo.inUseCount(), before);
    view->magnifyBy(1.5);
    view->magnifyBy(2.0);
    // The factors multiply, 1.5 * 2 = 3, so 60 by 40 becomes 180 by 120 while the top left corner
    // stays in place.
    EXPECT_EQ(note->frame(), QRectF(40, 40, 180, 120));
    EXPECT_EQ(undo.inUseCount(), before + 1);
    int32_t action = 0;
    int32_t descriptor = 0;
    undo.dataForCurrentUndoAction(&action, &descriptor);
    EXPECT_EQ(descriptor, kUndoNameResizeNote);
    EXPECT_EQ(pageView->singleSelectedNote(), note);
    // Another change between pinches opens a new step.
    notebook->setCurrentUndoID(notebook->currentUndoID() + 1);
    view->magnifyBy(0.5);
    EXPECT_EQ(undo.inUseCount(), before + 2);
    // A step that would leave no size is refused.
    view->magnifyBy(0);
    // The 0.5 made 180 by 120 into 90 by 60, and the refused 0 left that as it was.
    EXPECT_EQ(note->frame(), QRectF(40, 40, 90, 60));
}

// lockNote is a switch: the first call locks the note and moves it to the back, the second unlocks
// it and moves it to the front, not to its old place between the two others.
TEST_F(NoteCasingTest, LockingSendsBackAndUnlockingBringsToTheFrontSelected)
{
    auto below = addNote(page, QRectF(200, 40, 60, 40), kNoteTypeImage);
    std::shared_ptr<NBNote> above;
    // The second neighbour is added inside casedNote, which puts the note in the middle: below,
    // note, above. From there a move to either end shows in the list.
    auto note = casedNote(false, [&] { above = addNote(page, QRectF(300, 40, 60, 40), kNoteTypeImage); });
    NBNoteView *view = pageView->noteView(note.get());
    ASSERT_NE(view, nullptr);
    view->lockNote();
    EXPECT_TRUE(note->locked());
    // The list of notes runs from back to front.
    EXPECT_EQ(page->notes(), (std::vector<std::shared_ptr<NBNote>>{note, below, above}));
    view->lockNote();
    EXPECT_FALSE(note->locked());
    EXPECT_EQ(page->notes(), (std::vector<std::shared_ptr<NBNote>>{below, above, note}));
    EXPECT_EQ(pageView->selectedZidir(), std::vector<std::shared_ptr<NBNote>>{note});
}

// A locked note refuses deletion but still offers the lock item, or it could not be unlocked. A
// locked page refuses the lock item too.
TEST_F(NoteCasingTest, OrderAndDeleteActionsWaitForEveryLockToOpen)
{
    auto note = casedNote(false);
    NBNoteView *view = pageView->noteView(note.get());
    ASSERT_NE(view, nullptr);
    QAction lockItem;
    EXPECT_TRUE(view->validateMenuItem(QStringLiteral("sendToBack"), nullptr));
    // Validation also sets the item's check mark from the note's state, which is why this call
    // passes a real action and others pass null.
    EXPECT_TRUE(view->validateMenuItem(QStringLiteral("lockNote"), &lockItem));
    EXPECT_FALSE(lockItem.isChecked());
    // casedNote gives the note no file, so there is nothing to save.
    EXPECT_FALSE(view->validateMenuItem(QStringLiteral("saveNoteFile"), nullptr));
    note->setLocked(true);
    EXPECT_FALSE(view->validateMenuItem(QStringLiteral("delete"), nullptr));
    EXPECT_TRUE(view->validateMenuItem(QStringLiteral("lockNote"), &lockItem));
    EXPECT_TRUE(lockItem.isChecked());
    note->setLocked(false);
    page->setLocked(true);
    for (const char *action : {"bringForward", "bringToFront", "cut", "delete", "sendBackward", "sendToBack", "lockNote"})
        EXPECT_FALSE(view->validateMenuItem(QLatin1String(action), nullptr)) << action;
    page->setLocked(false);
}

// Saves over an existing file twice, once with the source present and once with it gone. The
// failed save must return false, tell the user and leave the old contents alone.
TEST_F(NoteCasingTest, SavingTheNoteFileReplacesTheTargetOnlyWhenTheCopyIsWhole)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("source.txt"));
    const QString target = folder.filePath(QStringLiteral("target.txt"));
    for (const auto &[path, text] : {std::pair{source, "new contents"}, std::pair{target, "old contents"}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    auto note = casedNote(false);
    note->setFileRef(NBFileRef::fileRefWithPath(source, *notebook, QString(), QString()));
    NBNoteView *view = pageView->noteView(note.get());
    ASSERT_NE(view, nullptr);
    // Reads the file anew at each call. A target that can't be opened gives empty contents, which
    // match neither expected text.
    const auto contents = [&target] {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QList<QUrl> shown;
    // Stands in for the desktop, so that no window opens and the folder shown after a save can be
    // checked.
    platform::SetDesktopOpener([&shown](const QUrl &url) {
        shown.append(url);
        return true;
    });
    EXPECT_TRUE(view->saveNoteFileTo(target));
    // The opener holds a reference to the local list, so it is taken out before that list goes
    // away.
    platform::SetDesktopOpener(nullptr);
    EXPECT_EQ(contents(), QByteArray("new contents"));
    EXPECT_EQ(shown, QList<QUrl>{QUrl::fromLocalFile(folder.path())});

    // The source gone, the copy fails: the user is told and the target stays.
    QFile::remove(source);
    QFile::remove(target);
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old contents");
    }
    QString told;
    // Set up before the save, because the alert comes up during that call. The message is copied
    // before Return dismisses the alert.
    AlertScript script({[&told](BWAlertController &alert) {
        told = alert.messageField()->toPlainText();
        TypeKey(alert, Qt::Key_Return);
    }});
    EXPECT_FALSE(view->saveNoteFileTo(target));
    EXPECT_TRUE(script.waitUntilFinished());
    EXPECT_TRUE(told.contains(QStringLiteral("Can't save note's file."))) << told.toStdString();
    EXPECT_EQ(contents(), QByteArray("old contents"));
    // The target is the one file left: the source was removed above, and the failed copy must
    // leave no partial file beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("target.txt")});
}

// The position moves evenly from start to end, but the size is the final one from the first step
// on.
TEST_F(NoteCasingTest, AnAnimationStepPlacesEachNoteAlongItsWayAtItsNewSize)
{
    auto note = casedNote(false);
    NBNoteAnimation animation;
    animation.setNoteDicts({{note, QRectF(40, 40, 60, 40), QRectF(140, 240, 80, 50)}});
    animation.setDelegate(pageView);
    animation.setCurrentProgress(0.5f);
    // Halfway, x is (40 + 140) / 2 = 90 and y is (40 + 240) / 2 = 140. The size is already 80 by
    // 50, not the 70 by 45 in between.
    EXPECT_EQ(note->frame(), QRectF(90, 140, 80, 50));
    // The view follows at the same step with the casing's margins added: 90 - 10, 140 - 12, 80 +
    // 20 and 50 + 22.
    EXPECT_EQ(pageView->noteView(note.get())->frame(), QRectF(80, 128, 100, 72));
    animation.setCurrentProgress(1.0f);
    EXPECT_EQ(note->frame(), QRectF(140, 240, 80, 50));
}
