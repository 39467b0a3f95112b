/*
 * Checks what a page view keeps and drops of its editing state: what a weak and a strong normalize
 * end, how arrow keys move notes or scroll, where notices put the focus, and what clears find
 * marks. The tests drive the page view with keys, clicks and notices, while small note views
 * record or simulate what reaches them. PageNormalizeTest shows notes as TypingNoteView, whose
 * line edit can hold the focus, so focus in a note can be told from focus in the page. The find
 * test installs MarkingNoteView before it adds its notes. Table rows get a new page or clean up
 * after themselves.
 */
#include "PageViewFixture.h"

#include "Model/NBTextNote.h"
#include "Model/NBUndo.h"
#include "Views/NBPageOverlayView.h"

#include <QContextMenuEvent>
#include <QLineEdit>

namespace {

// A text note's view whose text is a field the user types in.
class TypingNoteView : public BoxNoteView
{
public:
    // The field is a child of the view, so Qt deletes it with the view; the raw pointer must not
    // be used after that.
    explicit TypingNoteView(const std::shared_ptr<NBNote> &note) : BoxNoteView(note), field(new QLineEdit(this)) {}
    QWidget *innerView() const override { return field; }
    void forceTitleMatch() override { ++titleMatches; }
    // Knows one bookmark, "mark", at offset 5 with length 0. Another name gives nullopt, which
    // lets a test check that an unknown bookmark selects nothing.
    std::optional<std::pair<int32_t, int32_t>> rangeOfBookmark(const QString &name) const override
    {
        return name == QLatin1String("mark") ? std::optional(std::make_pair(5, 0)) : std::nullopt;
    }
    // Notes down the range instead of selecting it, in call order, so a test can compare the whole
    // list and also notice a call too many.
    void setSelectedRange(int32_t start, int32_t length) override { selected.append({start, length}); }
    void showFindResults(int32_t start, int32_t length) override { found.append({start, length}); }

    QLineEdit *field;
    int titleMatches = 0;
    QList<std::pair<int32_t, int32_t>> selected;
    QList<std::pair<int32_t, int32_t>> found;
};

// A note view whose text holds the word "apple" once: a find marks it until
// the marks are cleared, and a find after the mark goes on to the next note.
class MarkingNoteView : public BoxNoteView
{
public:
    using BoxNoteView::BoxNoteView;
    // The first search for "apple" sets the mark and returns true; a repeat returns false and
    // leaves the mark, which sends the page's search on to the next note. Another text returns
    // false and marks nothing. The two flags play no part.
    bool find(const QString &text, bool, bool) override
    {
        if (marked)
            return false;
        marked = text == QLatin1String("apple");
        return marked;
    }
    void clearFindResults() override { marked = false; }
    bool marked = false;
};

// Collects the tool number of each hfquilo.setDrawingTool notice posted while it lives, in order.
// The observer is registered without a particular sender, and a notice that lacks "tool" would be
// recorded as 0, the same value as the tool switched off.
class ToolRecorder
{
public:
    ToolRecorder()
    {
        platform::NotificationCenter::defaultCenter().addObserver(
            this, QStringLiteral("hfquilo.setDrawingTool"), nullptr,
            [this](const platform::Notification &notice) {
                tools.append(notice.userInfo.value(QStringLiteral("tool")).toInt());
            });
    }
    // The registered lambda holds a raw this, so it has to be removed before the recorder goes;
    // the tests make one per table row.
    ~ToolRecorder() { platform::NotificationCenter::defaultCenter().removeObserver(this); }
    QList<int> tools;
};

} // namespace

// Through maker.custom the note views made for the page become TypingNoteView. A test that needs
// another kind sets maker.custom again before it adds its notes.
class PageNormalizeTest : public FocusedPageViewTest
{
protected:
    void SetUp() override
    {
        FocusedPageViewTest::SetUp();
        maker.custom = [](const std::shared_ptr<NBNote> &note) -> NBNoteView * { return new TypingNoteView(note); };
    }
    // Gives null when the note has no view or a view of another class, so callers assert the
    // result before they use it.
    TypingNoteView *typingView(const std::shared_ptr<NBNote> &note) const
    {
        return dynamic_cast<TypingNoteView *>(pageView->noteView(note.get()));
    }
};

// Each starting state is set up, then normalize runs weak or strong; the
// columns say what is left of the state afterwards.
TEST_F(PageNormalizeTest, NormalizeEndsEditingAsStrongOrWeak)
{
    enum class Start { kInsertionPoint, kComposition, kTypingTitle, kDrawingTool, kMarquee, kHover };
    // The last four columns are the state expected after normalize. A drawing tool of 0 means none
    // is on.
    struct Case {
        const char *what;
        Start start;
        bool strong;
        bool insertionPointLeft;
        bool compositionLeft;
        bool pageViewFocused;
        int drawingToolLeft;
    };
    const Case cases[] = {
        {"weak keeps the insertion point", Start::kInsertionPoint, false, true, false, true, 0},
        {"strong removes the insertion point", Start::kInsertionPoint, true, false, false, true, 0},
        {"weak keeps the composition", Start::kComposition, false, false, true, true, 0},
        {"strong ends the composition", Start::kComposition, true, false, false, true, 0},
        {"weak saves the typed title, focus stays", Start::kTypingTitle, false, false, false, false, 0},
        {"strong saves it and takes the focus", Start::kTypingTitle, true, false, false, true, 0},
        {"weak keeps the drawing tool", Start::kDrawingTool, false, false, false, true, 3},
        {"strong switches the tool off", Start::kDrawingTool, true, false, false, true, 0},
        {"weak clears the highlight", Start::kMarquee, false, false, false, true, 0},
        {"weak ends the hover", Start::kHover, false, false, false, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row has its own page with a fresh id, so an insertion point, hover or highlight of
        // the row before cannot be taken for this row's result.
        const auto shown = addPage(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QSizeF(600, 800));
        const auto title = addNote(shown, {45, 18, 300, 30}, kNoteTypeTitle);
        showFocused(shown);
        TypingNoteView *view = typingView(title);
        ASSERT_TRUE(view);
        // Forgets the saves made while the page was built; otherwise the title check at the end
        // could pass without normalize having saved anything.
        storage.saved.clear();
        // Listens from before the tool is set, so the expected list also shows that
        // setDrawingTool(3) itself posts no notice.
        ToolRecorder tools;
        switch (c.start) {
        case Start::kInsertionPoint:
            pageView->startInsertionPoint({200, 300});
            break;
        // Marked text replaces the caret: the insertion rectangle is already empty before
        // normalize runs. That is why the weak row expects no insertion point although its
        // composition stays.
        case Start::kComposition:
            pageView->startInsertionPoint({200, 300});
            pageView->setMarkedText(QStringLiteral("ni"));
            ASSERT_TRUE(pageView->insertionRect().isEmpty());
            break;
        // Focus in the inner field is what makes the title the typing note. The dirty flag gives
        // normalize a change to save; the cast relies on a title being an NBTextNote.
        case Start::kTypingTitle:
            view->field->setFocus(Qt::OtherFocusReason);
            ASSERT_EQ(pageView->typingNote(), title);
            std::static_pointer_cast<NBTextNote>(title)->setDirtyElement(true);
            break;
        case Start::kDrawingTool:
            pageView->setDrawingTool(3);
            break;
        case Start::kMarquee:
            pageView->overlay()->setHighlight(QRectF(10, 10, 50, 50));
            break;
        // The picture covers x 100 to 200 and y 400 to 450, so the tracked point (150, 392) lies 8
        // above its top edge. The note is added after the page was shown, and its view is
        // installed here by hand.
        case Start::kHover: {
            // The move strip of a picture.
            const auto picture = addNote(shown, {100, 400, 100, 50}, kNoteTypeImage);
            pageView->installNote(new TypingNoteView(picture));
            pageView->unselectAll();
            pageView->trackZidir({150, 392});
            ASSERT_EQ(pageView->hoverNote(), picture.get());
            break;
        }
        }
        // Setting up may already have raised the count, so the check below looks for exactly one
        // more call.
        const int titleMatches = view->titleMatches;
        pageView->normalize(c.strong);
        EXPECT_EQ(!pageView->insertionRect().isEmpty(), c.insertionPointLeft);
        EXPECT_EQ(pageView->hasMarkedText(), c.compositionLeft);
        EXPECT_EQ(pageView->hasFocus(), c.pageViewFocused);
        EXPECT_EQ(pageView->drawingTool(), c.drawingToolLeft);
        // Only the strong drawing tool row expects a notice, with tool 0. Rows that never had a
        // tool on also end with 0, hence the test on the start state: for them the list must stay
        // empty.
        EXPECT_EQ(tools.tools, c.drawingToolLeft == 0 && c.start == Start::kDrawingTool ? QList<int>{0} : QList<int>{});
        // These three hold after both forms, so they have no column in the table: no highlight,
        // the overlay back to the marquee type, and no hovered note.
        EXPECT_TRUE(pageView->overlay()->highlight().isNull());
        EXPECT_EQ(pageView->overlay()->overlayType(), kOverlayMarquee);
        EXPECT_FALSE(pageView->hoverNote());
        if (c.start == Start::kTypingTitle) {
            // The title is the page's name: the page is saved with it.
            EXPECT_TRUE(storage.saved.contains(shown->guid()));
            EXPECT_EQ(view->titleMatches, titleMatches + 1);
        }
    }
}

// Each press moves the selected notes by 1, and an unbroken run of presses joins into one undo
// step, whatever the direction.
TEST_F(PageNormalizeTest, TenArrowPressesAreOneUndoStep)
{
    const auto note = addNote(page, {40, 60, 100, 50});
    const auto other = addNote(page, {10, 200, 100, 50});
    showFocused(page);
    note->setSelected(true);
    other->setSelected(true);
    for (int press = 0; press < 10; ++press)
        QTest::keyClick(pageView, Qt::Key_Right);
    EXPECT_EQ(note->frame(), QRectF(50, 60, 100, 50));
    EXPECT_EQ(other->frame(), QRectF(20, 200, 100, 50));
    EXPECT_TRUE(storage.saved.contains(note->guid()));
    // Down belongs to the same run as the ten presses to the right. The single undo therefore goes
    // from (50, 61) straight back to (40, 60), with no further step left.
    QTest::keyClick(pageView, Qt::Key_Down);
    EXPECT_EQ(note->frame(), QRectF(50, 61, 100, 50));

    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(note->frame(), QRectF(40, 60, 100, 50));
    EXPECT_EQ(other->frame(), QRectF(10, 200, 100, 50));
    EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());

    // A click between runs of key moves starts a new step.
    ASSERT_TRUE(RedoEdit(*notebook));
    // Redo brings x back to 50 and this press makes it 49. After the click the note is selected
    // again and the next press makes it 48; undo takes back just that one, so x is 49.
    QTest::keyClick(pageView, Qt::Key_Left);
    QTest::mouseClick(pageView, Qt::LeftButton, Qt::NoModifier, QPoint(400, 400));
    note->setSelected(true);
    QTest::keyClick(pageView, Qt::Key_Left);
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(note->frame().x(), 49);
}

// A selected note that cannot move further must swallow the key: no move, no save, no undo step,
// and no scrolling in place of the move.
TEST_F(PageNormalizeTest, AnArrowAtThePageEdgeMovesAndScrollsNothing)
{
    struct Case {
        const char *what;
        QRectF frame;
        Qt::Key key;
    };
    const Case cases[] = {
        {"left at x 0", QRectF(0, 100, 100, 50), Qt::Key_Left},
        {"up at y 11", QRectF(40, 11, 100, 50), Qt::Key_Up},
    };
    page->setSize({600, 3000});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto shown = addPage(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QSizeF(2000, 3000));
        const auto note = addNote(shown, c.frame);
        showFocused(shown);
        // With the page scrolled to (100, 100) there is room to scroll both left and up, so an
        // unwanted scroll would show in the visible area.
        pageView->scrollToPoint({100, 100});
        note->setSelected(true);
        storage.saved.clear();
        QTest::keyClick(pageView, c.key);
        EXPECT_EQ(note->frame(), c.frame);
        EXPECT_EQ(pageView->visibleArea().topLeft(), QPointF(100, 100));
        EXPECT_TRUE(storage.saved.isEmpty());
        EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
    }
}

// Without a selection the arrows drive the scroll bar by its single step, and Home and End go to
// its ends.
TEST_F(PageNormalizeTest, ArrowsWithNothingSelectedScrollByLines)
{
    page->setSize({600, 3000});
    showFocused(page);
    const int line = scrollView.verticalScrollBar()->singleStep();
    QTest::keyClick(pageView, Qt::Key_Down);
    EXPECT_EQ(scrollView.verticalScrollBar()->value(), line);
    QTest::keyClick(pageView, Qt::Key_Up);
    EXPECT_EQ(scrollView.verticalScrollBar()->value(), 0);
    // The bottom value is read after End rather than worked out, because it depends on the height
    // of the viewport as well as the page.
    QTest::keyClick(pageView, Qt::Key_End);
    const int bottom = scrollView.verticalScrollBar()->value();
    EXPECT_GT(bottom, 2000);
    // At the bottom a line down does nothing.
    QTest::keyClick(pageView, Qt::Key_Down);
    EXPECT_EQ(scrollView.verticalScrollBar()->value(), bottom);
    QTest::keyClick(pageView, Qt::Key_Home);
    EXPECT_EQ(scrollView.verticalScrollBar()->value(), 0);
}

TEST_F(PageNormalizeTest, SelectTextNoticeFocusesTheNoteOrItsTitle)
{
    const auto title = addNote(page, {45, 18, 300, 30}, kNoteTypeTitle);
    const auto audio = addNote(page, {45, 100, 100, 30}, kNoteTypeAudio);
    showFocused(page);
    TypingNoteView *titleView = typingView(title);
    ASSERT_TRUE(titleView);
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();

    // An audio note is not given a text range here: it becomes the single selected note and the
    // focus stays with the page view.
    center.postNotification(QStringLiteral("hfquilo.selectText"), owner.notebookWindow(),
                            {{QStringLiteral("text_note"), audio->guid()}});
    EXPECT_EQ(pageView->singleSelectedNote(), audio);
    EXPECT_TRUE(pageView->hasFocus());

    // In a title: a bookmark's start, a range selected or shown as found.
    const auto selectIn = [&](const QVariantMap &details) {
        QVariantMap userInfo = details;
        userInfo.insert(QStringLiteral("text_note"), title->guid());
        center.postNotification(QStringLiteral("hfquilo.selectText"), owner.notebookWindow(), userInfo);
    };
    // The bookmark gives (5, 0) and the plain range (2, 4), both as selections. With "extract" the
    // range (7, 3) goes to showFindResults instead, and the missing bookmark adds to neither list.
    selectIn({{QStringLiteral("bookmark"), QStringLiteral("mark")}});
    selectIn({{QStringLiteral("range"), QVariantList{2, 4}}});
    selectIn({{QStringLiteral("range"), QVariantList{7, 3}}, {QStringLiteral("extract"), true}});
    selectIn({{QStringLiteral("bookmark"), QStringLiteral("missing")}});
    EXPECT_EQ(titleView->selected, (QList<std::pair<int32_t, int32_t>>{{5, 0}, {2, 4}}));
    EXPECT_EQ(titleView->found, (QList<std::pair<int32_t, int32_t>>{{7, 3}}));
    EXPECT_TRUE(titleView->field->hasFocus());

    // A new page of the window puts the focus into its title.
    pageView->setFocus(Qt::OtherFocusReason);
    // The focus is moved to the page view first, so finding it in the title's field proves that
    // the notice put it there.
    center.postNotification(QStringLiteral("hfquilo.newTab"), owner.notebookWindow(),
                            {{QStringLiteral("item"), page->guid()}});
    EXPECT_TRUE(titleView->field->hasFocus());
    // A new section is not a page: nothing happens.
    pageView->setFocus(Qt::OtherFocusReason);
    center.postNotification(QStringLiteral("hfquilo.newTab"), owner.notebookWindow(),
                            {{QStringLiteral("item"), section->guid()}});
    EXPECT_TRUE(pageView->hasFocus());
}

// Find marks stay until the user clicks the page, the page is brought to a
// neutral state in the strong form, or its context menu opens.
TEST_F(PageNormalizeTest, FindMarksGoWithAClickAStrongNormalizeOrTheContextMenu)
{
    enum class Then { kClick, kStrongNormalize, kWeakNormalize, kContextMenu };
    struct Case {
        const char *what;
        Then then;
        bool lockSection;
        bool marksLeft;
    };
    const Case cases[] = {
        {"a click on empty page", Then::kClick, false, false},
        // The click starts nothing else there.
        {"a click on a page of a locked section", Then::kClick, true, false},
        {"strong normalize", Then::kStrongNormalize, false, false},
        {"weak normalize keeps them", Then::kWeakNormalize, false, true},
        {"the page's context menu", Then::kContextMenu, false, false},
    };
    maker.custom = [](const std::shared_ptr<NBNote> &note) -> NBNoteView * { return new MarkingNoteView(note); };
    const auto first = addNote(page, {40, 40, 100, 30});
    const auto second = addNote(page, {40, 200, 100, 30});
    showFocused(page);
    TestPreferences().setSearchString(QStringLiteral("apple"));
    // The unchecked cast is valid because maker.custom was replaced before both notes were added.
    const auto marked = [&](const std::shared_ptr<NBNote> &note) {
        return static_cast<MarkingNoteView *>(pageView->noteView(note.get()))->marked;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier click may have left an insertion point. It is removed so that the locked
        // row's check for an empty rectangle speaks of its own click.
        pageView->turnOffInsertionPoint();
        // The first call marks the first note. In the second call that note answers false, so the
        // search goes on and marks the second.
        ASSERT_TRUE(pageView->findAgain(true, true));
        ASSERT_TRUE(pageView->findAgain(true, true));
        ASSERT_TRUE(marked(first) && marked(second));
        section->setUserLocked(c.lockSection);
        switch (c.then) {
        case Then::kClick:
            QTest::mouseClick(pageView, Qt::LeftButton, Qt::NoModifier, pixel({400, 400}));
            break;
        case Then::kStrongNormalize:
            pageView->normalize(true);
            break;
        case Then::kWeakNormalize:
            pageView->normalize(false);
            break;
        case Then::kContextMenu: {
            // pixel turns the page point into view coordinates, while the event also wants the
            // global position. sendEvent delivers at once and does not take the event over, so it
            // can live on the stack.
            QContextMenuEvent menu(QContextMenuEvent::Mouse, pixel({400, 400}), pageView->mapToGlobal(pixel({400, 400})));
            QApplication::sendEvent(pageView, &menu);
            break;
        }
        }
        EXPECT_EQ(marked(first), c.marksLeft);
        EXPECT_EQ(marked(second), c.marksLeft);
        if (c.lockSection) {
            EXPECT_TRUE(pageView->insertionRect().isEmpty());
        }
        // Section and notes are shared by all rows. Marks left by the weak row would make both
        // notes answer false to the next find.
        section->setUserLocked(false);
        pageView->clearFindResults();
    }
    TestPreferences().setSearchString(QString());
}
