#include "PageViewFixture.h"

#include "Model/NBLinkNote.h"
#include "borders/borderSpec.h"
#include "Model/NBUndo.h"
#include "Views/NBNoteAnimation.h"

#include <QAction>
#include <QFileDialog>
#include <QTemporaryDir>

namespace NBPageViewActionsTests {

namespace {

// Commands on the page as a whole, with grey boxes for zidir: the scroll
// view shows 700 × 500 points of the page at zoom 1.
class PageViewActionsTest : public FocusedPageViewTest
{
protected:
    int32_t lastStepName() const
    {
        int32_t action = 0;
        int32_t descriptor = -1;
        notebook->undoManager()->dataForCurrentUndoAction(&action, &descriptor);
        return descriptor;
    }
    uint32_t steps() const { return notebook->undoManager()->inUseCount(); }
};

} // namespace

// The character-format control at the insertion point: segments 1 to 4 flip
// a style, outline and shadow go off again, any other segment starts plain
// and goes off.
TEST_F(PageViewActionsTest, TheCharacterFormatControlStylesTheInsertionPoint)
{
    showFocused(page);
    pageView->startInsertionPoint({200, 300});
    QList<QAction *> segments;
    for (int segment = 0; segment <= 7; ++segment) {
        segments.append(new QAction(pageView));
        segments.last()->setCheckable(true);
    }
    constexpr uint64_t bold = NBPageView::kStyleBold;
    constexpr uint64_t underline = NBPageView::kStyleUnderline;
    struct Case {
        qsizetype segment;
        uint64_t mask;
        qsizetype turnedOff;  // the segment the choice unchecks, -1 none
        bool plainAnnounced;
    };
    const Case cases[] = {
        {1, bold, -1, false},        {3, bold | underline, -1, false}, {5, bold | underline, 5, false},
        {6, bold | underline, 6, false}, {1, underline, -1, false},     {7, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.segment);
        for (QAction *segment : segments)
            segment->setChecked(true);
        NoticeRecorder announced(QStringLiteral("lmb.selectionPriorityChange"));
        pageView->setCharFormat(segments, c.segment);
        EXPECT_EQ(pageView->insertionPointMask(), c.mask);
        for (qsizetype segment = 0; segment < segments.size(); ++segment)
            EXPECT_EQ(segments[segment]->isChecked(), segment != c.turnedOff) << segment;
        EXPECT_EQ(!announced.notices.isEmpty(), c.plainAnnounced);
    }
}

// The insertion point's style items apply only to an insertion point with
// nothing selected on an unlocked page, and check the styles it has.
TEST_F(PageViewActionsTest, TheStyleItemsFollowTheInsertionPoint)
{
    const auto note = addNote(page, QRectF(400, 400, 50, 50));
    showFocused(page);
    enum class State { NoInsertionPoint, InsertionPoint, NoteSelected, PageLocked };
    struct Case {
        State state;
        bool applies;
    };
    const Case cases[] = {{State::NoInsertionPoint, false},
                          {State::InsertionPoint, true},
                          {State::NoteSelected, false},
                          {State::PageLocked, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.state));
        pageView->unselectAll();
        pageView->turnOffInsertionPoint();
        if (c.state != State::NoInsertionPoint)
            pageView->startInsertionPoint({200, 300});
        if (c.state == State::NoteSelected)
            note->setSelected(true);
        page->setLocked(c.state == State::PageLocked);
        pageView->plain();
        pageView->setItalic();
        EXPECT_EQ(pageView->caretFormatsApply(), c.applies);
        EXPECT_EQ(pageView->caretStyleChecked(1), c.applies);
        EXPECT_FALSE(pageView->caretStyleChecked(0));
        EXPECT_FALSE(pageView->caretStyleChecked(4));
        page->setLocked(false);
        note->setSelected(false);
    }
}

// A file chosen in the open panel becomes a note of the command's type; a
// folder only where folders are allowed; a cancelled panel makes nothing.
TEST_F(PageViewActionsTest, AFileChosenInTheOpenPanelBecomesANote)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString text = folder.filePath(QStringLiteral("words.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("some words\n");
    file.close();
    const QString subfolder = folder.filePath(QStringLiteral("Folder"));
    ASSERT_TRUE(QDir().mkpath(subfolder));
    showFocused(page);
    struct Case {
        QString chosen;
        QStringList types;
        bool folderAllowed;
        bool accepted;
        int32_t noteType;
        bool made;
    };
    const Case cases[] = {
        {text, {QStringLiteral("txt")}, false, true, kNoteTypeText, true},
        {subfolder, {}, true, true, kNoteTypeFile, true},
        {text, {QStringLiteral("txt")}, false, false, kNoteTypeText, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        const size_t before = page->notes().size();
        pageView->openFileOfType(c.types, c.folderAllowed, QStringLiteral("Select a file"), c.noteType);
        QFileDialog *panel = nullptr;
        for (QFileDialog *candidate : pageView->window()->findChildren<QFileDialog *>())
            panel = candidate->isVisible() ? candidate : panel;
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
        panel->setDirectory(folder.path());
        panel->selectFile(c.chosen);
        if (c.accepted)
            static_cast<QDialog *>(panel)->accept();
        else
            panel->reject();
        ASSERT_EQ(page->notes().size(), before + (c.made ? 1 : 0));
        if (c.made)
            EXPECT_EQ(page->notes().back()->noteType(), c.noteType);
    }
}

// Zidir out of reach come into the visible area; the locked one and one in
// view stay. The way home starts at the visible edge for a note beyond it.
TEST_F(PageViewActionsTest, BringingZidirHomeMovesOnlyThoseOutOfReach)
{
    page->setSize(QSizeF(1200, 1200));
    struct Case {
        QRectF frame;
        bool locked;
        QRectF home;
        std::optional<QPointF> start;  // where the way home starts, for the zidir that move
    };
    const Case cases[] = {
        {{-50, 100, 100, 50}, false, {0, 100, 100, 50}, QPointF(-50, 100)},
        {{100, 5, 100, 50}, false, {100, 11, 100, 50}, QPointF(100, 5)},
        {{900, 200, 100, 50}, false, {600, 200, 100, 50}, QPointF(700, 200)},
        {{20.5, 480, 100, 50}, false, {20, 450, 100, 50}, QPointF(20.5, 480)},
        {{-30, 300, 50, 50}, true, {-30, 300, 50, 50}, std::nullopt},
        {{200, 200, 100, 50}, false, {200, 200, 100, 50}, std::nullopt},
        // Wider than the visible area but starting in it: left where it is.
        {{300, 300, 800, 50}, false, {300, 300, 800, 50}, std::nullopt},
    };
    std::vector<std::shared_ptr<NBNote>> notes;
    for (size_t i = 0; i < std::size(cases); ++i)
        notes.push_back(addNote(page, QRectF(10, 20, 30, 40)));
    // Showing a page repairs frames left of it: these strayed since.
    showFocused(page);
    for (size_t i = 0; i < notes.size(); ++i) {
        notes[i]->setFrame(cases[i].frame);
        notes[i]->setLocked(cases[i].locked);
    }
    const uint32_t before = steps();
    pageView->bringZidirHome(false);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(lastStepName(), kUndoNameBringZidirHome);
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ(notes[i]->frame(), cases[i].home) << i;

    NBNoteAnimation *animation = pageView->homeAnimation();
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->duration(), 500);
    for (size_t i = 0; i < notes.size(); ++i) {
        const auto move = std::find_if(animation->noteDicts().begin(), animation->noteDicts().end(),
                                       [&](const NBNoteAnimation::NoteMove &m) { return m.note == notes[i]; });
        EXPECT_EQ(move != animation->noteDicts().end(), cases[i].start.has_value()) << i;
        if (move != animation->noteDicts().end() && cases[i].start)
            EXPECT_EQ(move->oldFrame.topLeft(), *cases[i].start) << i;
    }
    // The animation ends with the zidir home, and the page fits them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pageView->homeAnimation(); }, 3000));
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ(notes[i]->frame(), cases[i].home) << i;
    EXPECT_EQ(page->size(), QSizeF(1100, 500));
    EXPECT_TRUE(storage.saved.contains(notes[0]->guid()));

    // With everything home nothing moves and no step is recorded.
    pageView->bringZidirHome(false);
    EXPECT_EQ(steps(), before + 1);
}

TEST_F(PageViewActionsTest, ShiftShowsTheWayHomeSlowly)
{
    const std::shared_ptr<NBNote> note = addNote(page, QRectF(10, 100, 100, 50));
    showFocused(page);
    note->setFrame(QRectF(-50, 100, 100, 50));
    pageView->bringZidirHome(true);
    ASSERT_TRUE(pageView->homeAnimation());
    EXPECT_EQ(pageView->homeAnimation()->duration(), 5000);
}

// Shrinking is one "Shrink Page" step: an empty page takes the default size,
// a broken frame is repaired in the same step and its view follows.
TEST_F(PageViewActionsTest, ShrinkingIsOneStepWithItsRepairs)
{
    showFocused(page);
    const uint32_t before = steps();
    pageView->shrinkPage(true, true);
    EXPECT_EQ(page->size(), kDefaultPageSize);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(lastStepName(), kUndoNameShrinkPage);
    EXPECT_TRUE(storage.saved.contains(page->guid()));

    const std::shared_ptr<NBNote> broken = addNote(page, QRectF(-5, 40, 100, 50));
    const std::shared_ptr<NBNote> fine = addNote(page, QRectF(10, 100, 100, 50));
    showFocused(page);
    pageView->shrinkPage(true, true);
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(broken->frame(), QRectF(45, 40, 100, 50));
    EXPECT_EQ(page->size(), QSizeF(145, 150));
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(broken->frame(), QRectF(-5, 40, 100, 50));
    EXPECT_EQ(fine->frame(), QRectF(10, 100, 100, 50));
}

// More writing space grows the page by what the scroll view shows, down or
// to the right, and scrolls there.
TEST_F(PageViewActionsTest, MoreWritingSpaceGrowsByTheVisibleAreaAndScrollsThere)
{
    struct Case {
        bool downward;
        QSizeF size;
        QPointF scrolled;
    };
    const Case cases[] = {
        {true, {600, 1300}, {0, 784}},
        {false, {1300, 800}, {584, 0}},
    };
    for (const Case &c : cases) {
        page->setSize(QSizeF(600, 800));
        showFocused(page);
        pageView->scrollToPoint(QPointF(0, 0));
        const uint32_t before = steps();
        pageView->addInstantSpace(c.downward);
        EXPECT_EQ(page->size(), c.size) << c.downward;
        EXPECT_EQ(pageView->visibleArea().topLeft(), c.scrolled) << c.downward;
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(lastStepName(), kUndoNameMoreWritingSpace);
    }
}

// Showing the title twice adds the title note, then removes it, each as
// one "Page Title" step that undo takes back.
TEST_F(PageViewActionsTest, ShowTitleAddsAndRemovesTheTitle)
{
    page->setName(QStringLiteral("Plans"));
    showFocused(page);
    const uint32_t before = steps();
    pageView->toggleTitle(true);
    const std::shared_ptr<NBNote> title = page->titleNote();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->noteType(), kNoteTypeTitle);
    EXPECT_TRUE(pageView->noteView(title.get()));
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(lastStepName(), kUndoNameShowTitle);
    EXPECT_EQ(UndoName(lastStepName()), QStringLiteral("Page Title"));
    EXPECT_TRUE(storage.saved.contains(title->guid()));

    pageView->toggleTitle(true);
    EXPECT_FALSE(page->titleNote());
    EXPECT_FALSE(pageView->noteView(title.get()));
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(lastStepName(), kUndoNameShowTitle);

    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_TRUE(page->titleNote());
}

// Unlocking takes every locked note, selects it and deselects the others,
// as one "Lock Note" step; it is offered only while some note is locked.
TEST_F(PageViewActionsTest, UnlockingSelectsTheZidirItUnlocks)
{
    const std::shared_ptr<NBNote> locked = addNote(page, QRectF(10, 20, 50, 50));
    const std::shared_ptr<NBNote> selected = addNote(page, QRectF(100, 20, 50, 50));
    showFocused(page);
    EXPECT_FALSE(pageView->canUnlockZidir());
    locked->setLocked(true);
    selected->setSelected(true);
    EXPECT_TRUE(pageView->canUnlockZidir());
    page->setLocked(true);
    EXPECT_FALSE(pageView->canUnlockZidir());
    page->setLocked(false);

    const uint32_t before = steps();
    pageView->unlockLockedZidir();
    EXPECT_FALSE(locked->locked());
    EXPECT_TRUE(locked->isSelected());
    EXPECT_FALSE(selected->isSelected());
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(lastStepName(), kUndoNameLockNote);
    EXPECT_FALSE(pageView->canUnlockZidir());
}

// A run of border changes over the selection is one "Note Borders" step,
// the first run too, over a selection the page was shown with; a change of
// the selection starts another.
TEST_F(PageViewActionsTest, ARunOfBordersIsOneStep)
{
    const std::shared_ptr<NBNote> first = addNote(page, QRectF(10, 20, 100, 50));
    const std::shared_ptr<NBNote> second = addNote(page, QRectF(10, 120, 100, 50));
    first->setSelected(true);
    second->setSelected(true);
    showFocused(page);
    // A key move first takes the notebook's undo ID on; the run's step takes
    // a later one.
    ASSERT_TRUE(pageView->nudgeXBy(1, 0));
    const uint32_t moveID = notebook->currentUndoID();
    BorderSpec thin{};
    thin.borderType = 1;
    thin.lineKolor = Kolor(0, 0, 0, 100);
    BorderSpec red = thin;
    red.lineKolor = Kolor(255, 0, 0, 100);
    const uint32_t before = steps();
    pageView->changeBorders(thin);
    pageView->changeBorders(red);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(lastStepName(), kUndoNameNoteBorders);
    EXPECT_GT(notebook->currentUndoID(), moveID);
    EXPECT_EQ(first->borderSpec().lineKolor, red.lineKolor);
    EXPECT_EQ(second->borderSpec().lineKolor, red.lineKolor);
    pageView->postSelectionNotification();
    pageView->changeBorders(thin);
    EXPECT_EQ(steps(), before + 2);
}

// A link to a moment of a video note, with no text typed, becomes a link
// note on the page: labelled with the time, its link ending with the
// position in hundredths. A note that cannot be found makes nothing.
TEST_F(PageViewActionsTest, APlaybackLinkNamesTheMomentOfItsNote)
{
    const std::shared_ptr<NBNote> video = addNote(page, QRectF(10, 20, 200, 150), kNoteTypeVideo);
    showFocused(page);
    const size_t before = page->notes().size();
    pageView->newPlaybackLink(QStringLiteral("9A6E0000-0000-4000-8000-0000000000FF"), 75);
    pageView->newPlaybackLink(QString(), 75);
    ASSERT_EQ(page->notes().size(), before);

    pageView->newPlaybackLink(video->guid(), 75);
    ASSERT_EQ(page->notes().size(), before + 1);
    const auto link = std::dynamic_pointer_cast<NBLinkNote>(page->notes().back());
    ASSERT_TRUE(link);
    EXPECT_EQ(link->displayText(), QStringLiteral("Video 0:01:15"));
    EXPECT_TRUE(link->url().endsWith(QStringLiteral("/7500=%2A"))) << link->url().toStdString();
    EXPECT_TRUE(link->url().contains(video->guid())) << link->url().toStdString();
}

} // namespace NBPageViewActionsTests
