#include "PageViewFixture.h"

#include <QHash>
#include <QRandomGenerator>

#include <vector>

namespace {

constexpr qsizetype kRun = NBNoteHolderView::kTileRun;

// Fills its whole frame with one colour, so that a pixel tells which note
// view drew it.
class ColourNoteView : public NBNoteView
{
public:
    ColourNoteView(const std::shared_ptr<NBNote> &note, QColor colour) : NBNoteView(note), m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_colour);
    }

private:
    QColor m_colour;
};

const QColor kRed(220, 0, 0);
const QColor kBlue(0, 0, 220);
const QColor kGrey(200, 200, 200);

} // namespace

class NoteHolderTest : public PageViewTest
{
protected:
    // A page of notes in page order: `count` small grey ones in a row along
    // the top, with the coloured ones in between at the indexes given.
    void makeNotes(qsizetype count, const QHash<qsizetype, std::pair<QRectF, QColor>> &coloured = {})
    {
        notes.clear();
        for (qsizetype index = 0; index < count; ++index) {
            const auto special = coloured.find(index);
            const QRectF frame = special != coloured.end() ? special->first
                                                           : QRectF(20 + 8 * double(index % 60), 20, 6, 6);
            notes.push_back(addNote(page, frame, kNoteTypeImage));
            colours.insert(notes.back().get(), special != coloured.end() ? special->second : kGrey);
        }
        maker.custom = [this](const std::shared_ptr<NBNote> &note) -> NBNoteView * {
            return new ColourNoteView(note, colours.value(note.get(), kGrey));
        };
        pageView->setPage(page);
        QApplication::processEvents();
    }
    QColor pixelAt(QPointF pagePoint)
    {
        return picture().pixelColor((pagePoint * pageView->zoomValue()).toPoint());
    }
    NBNoteView *viewOf(qsizetype index) const { return pageView->noteView(notes[size_t(index)].get()); }
    // The holder holds the page's views in page order, each where its frame
    // puts it and inside its tile, no tile holding more than two runs.
    void expectHeldInPageOrder()
    {
        QList<QWidget *> expected;
        for (const std::shared_ptr<NBNote> &note : page->notes())
            expected.append(pageView->noteView(note.get()));
        ASSERT_EQ(pageView->noteHolder()->noteViews(), expected);
        for (QWidget *view : std::as_const(expected)) {
            const auto *noteView = static_cast<NBNoteView *>(view);
            EXPECT_EQ(NBNoteHolderView::pageGeometry(*view),
                      DeviceRectForPageRect(noteView->frame(), pageView->zoomValue()));
            EXPECT_TRUE(view->parentWidget()->rect().contains(view->geometry()));
            EXPECT_LE(view->parentWidget()->children().size(), 2 * kRun);
        }
    }

    std::vector<std::shared_ptr<NBNote>> notes;
    QHash<const NBNote *, QColor> colours;
};

TEST_F(NoteHolderTest, ANoteOfALaterTileDrawsAboveOneOfAnEarlierTileAndOrderingChangesThat)
{
    // The red note is the first of the first tile, the blue one the first of
    // the second; they overlap around (160, 145).
    makeNotes(kRun + 2, {{0, {QRectF(100, 100, 80, 60), kRed}}, {kRun, {QRectF(140, 130, 80, 60), kBlue}}});
    ASSERT_NE(viewOf(0)->parentWidget(), viewOf(kRun)->parentWidget());
    const QPointF overlap(160, 145);
    const auto red = notes.front();
    const auto blue = notes[size_t(kRun)];
    struct Step {
        const char *what;
        std::function<void()> act;
        QColor above;
    };
    const Step steps[] = {
        {"as the page stacks them", [] {}, kBlue},
        {"blue sent to the back", [&] { pageView->orderBack({blue}, true); }, kRed},
        {"blue brought to the front", [&] { pageView->orderFront({blue}, true); }, kBlue},
        {"red brought to the front", [&] { pageView->orderFront({red}, true); }, kRed},
        {"red sent backward", [&] { pageView->orderBackward({red}); }, kBlue},
        {"red brought forward", [&] { pageView->orderForward({red}); }, kRed},
        {"red sent to the back", [&] { pageView->orderBack({red}, true); }, kBlue},
        {"zoomed in", [&] { pageView->setZoomValue(1.5); }, kBlue},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        expectHeldInPageOrder();
        EXPECT_EQ(pixelAt(overlap), step.above);
    }
}

TEST_F(NoteHolderTest, ANoteThatGrowsOrMovesIsNotClippedByItsTile)
{
    // The red note sits in the middle of the first tile, among small ones.
    makeNotes(kRun + 2, {{kRun / 2, {QRectF(100, 100, 40, 30), kRed}}});
    NBNote *grown = notes[size_t(kRun / 2)].get();
    struct Case {
        const char *what;
        QRectF frame;
    };
    const Case cases[] = {
        {"grown down and right", QRectF(100, 100, 300, 250)},
        {"moved up and left", QRectF(12, 12, 300, 250)},
        {"moved far down", QRectF(400, 380, 60, 50)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pageView->setFrameForNote(c.frame, grown);
        const QRectF frame = grown->frame();
        // At once, and after the tiles shrink to their views.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(pixelAt(frame.topLeft() + QPointF(1, 1)), kRed);
            EXPECT_EQ(pixelAt(frame.bottomRight() - QPointF(1, 1)), kRed);
            expectHeldInPageOrder();
            QApplication::processEvents();
        }
    }
}

TEST_F(NoteHolderTest, RandomReorderingsKeepTheViewsInPageOrder)
{
    makeNotes(5 * kRun);
    QRandomGenerator random(47);
    for (int round = 0; round < 120; ++round) {
        std::vector<std::shared_ptr<NBNote>> chosen;
        const int size = random.bounded(1, 4);
        for (int pick = 0; pick < size; ++pick) {
            const auto &note = notes[size_t(random.bounded(int(notes.size())))];
            if (std::find(chosen.begin(), chosen.end(), note) == chosen.end())
                chosen.push_back(note);
        }
        switch (random.bounded(4)) {
        case 0: pageView->orderBack(chosen, false); break;
        case 1: pageView->orderBackward(chosen); break;
        case 2: pageView->orderForward(chosen); break;
        default: pageView->orderFront(chosen, false); break;
        }
        SCOPED_TRACE(round);
        expectHeldInPageOrder();
        // Empty tiles go and tiles shrink to their views once the moment is over.
        QApplication::processEvents();
        expectHeldInPageOrder();
        EXPECT_LE(pageView->noteHolder()->children().size(), 2 * qsizetype(notes.size()) / kRun + 1);
        if (HasFailure())
            return;
    }
}

TEST_F(NoteHolderTest, TilesLeftWithFewViewsMergeOnceTheMomentIsOver)
{
    // Three tiles: two full runs and two views.
    makeNotes(2 * kRun + 2);
    ASSERT_EQ(pageView->noteHolder()->children().size(), 3);
    // All of the second tile but its last view go to the back, into the first.
    const std::vector<std::shared_ptr<NBNote>> moved(notes.begin() + kRun, notes.begin() + 2 * kRun - 1);
    pageView->orderBack(moved, false);
    expectHeldInPageOrder();
    QApplication::processEvents();
    EXPECT_EQ(pageView->noteHolder()->children().size(), 2);
    expectHeldInPageOrder();
}
