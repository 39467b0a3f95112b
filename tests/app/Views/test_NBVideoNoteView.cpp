#include "GeneratedMedia.h"
#include "Media/NBMovie.h"
#include "Model/NBFileRef.h"
#include "Model/NBMediaNote.h"
#include "PageViewFixture.h"
#include "Views/NBMovieView.h"
#include "Views/NBNoteMovieMaker.h"
#include "Views/NBPlaybackControl.h"
#include "Views/NBVideoNoteView.h"

#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace test_NBVideoNoteViewTests {

// A video note of bars.mov (3 s, 320 x 240) on the page, shown by its own
// view with the application's movie maker, sized from its movie.
class VideoNoteOnPageTest : public FocusedPageViewTest
{
protected:
    void SetUp() override
    {
        maker.custom = [](const std::shared_ptr<NBNote> &note) -> NBNoteView * {
            return new NBVideoNoteView(note);
        };
        FocusedPageViewTest::SetUp();
        if (!media.make(&skip))
            GTEST_SKIP() << skip;
        SetMovieMaker(&movieMaker);
        note = std::dynamic_pointer_cast<NBVideoNote>(addNote(page, QRectF(100, 100, 0, 0), kNoteTypeVideo));
        ASSERT_TRUE(note);
        note->setFileRef(NBFileRef::fileRefWithPath(media.path("bars.mov"), *notebook, QString(), QString()));
    }
    void TearDown() override
    {
        FocusedPageViewTest::TearDown();
        SetMovieMaker(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Shows the page at the zoom; the note's view, its movie ready to play.
    NBVideoNoteView *show(double zoom)
    {
        pageView->setZoomValue(zoom);
        showFocused(page);
        auto *view = qobject_cast<NBVideoNoteView *>(pageView->noteView(note.get()));
        if (!view || !view->movie() || !QTest::qWaitFor([&] { return view->movie()->readyToPlay(); }, 20000))
            return nullptr;
        return view;
    }
    // Whether the widget lies at the rectangle in page points, give or take
    // the pixel that placing on the pixel grid may round away.
    static bool liesAt(const QWidget &widget, const NBPageView &pageView, const QRectF &expected)
    {
        const double zoom = pageView.zoomValue();
        const QPoint origin = pageView.mapFromGlobal(widget.mapToGlobal(QPoint(0, 0)));
        const QRectF actual(QPointF(origin) / zoom, QSizeF(widget.size()) / zoom);
        const double pixel = 1 / zoom + 1e-9;
        return std::abs(actual.left() - expected.left()) <= pixel && std::abs(actual.top() - expected.top()) <= pixel &&
               std::abs(actual.right() - expected.right()) <= pixel &&
               std::abs(actual.bottom() - expected.bottom()) <= pixel;
    }

    GeneratedMedia media;
    std::string skip;
    NBNoteMovieMaker movieMaker;
    std::shared_ptr<NBVideoNote> note;
};

// The note takes the picture's size and the strip's height; the strip lies
// under the picture, and the page hands it its clicks at any zoom: a click
// on the track seeks (the grab 4 points into the playhead, which runs from
// 37 to 277 over 3 s), a drag goes on, an Alt-click on rewind goes to the
// start instead of moving the note.
TEST_F(VideoNoteOnPageTest, StripUnderThePictureTakesItsClicks)
{
    for (const double zoom : {1.0, 0.75}) {
        SCOPED_TRACE(zoom);
        NBVideoNoteView *view = show(zoom);
        ASSERT_TRUE(view);
        EXPECT_EQ(note->frame(), QRectF(100, 100, 320, 256));
        NBPlaybackControl *strip = view->playbackControl();
        ASSERT_TRUE(strip);
        EXPECT_TRUE(liesAt(*strip, *pageView, QRectF(100, 340, 320, 16)));
        EXPECT_TRUE(liesAt(*view->innerView(), *pageView, QRectF(100, 100, 320, 240)));

        const std::shared_ptr<NBMovie> &movie = view->movie();
        const QPointF track(100 + 37 + 4, 348);
        sendMouse(QEvent::MouseButtonPress, track + QPointF(120, 0));
        EXPECT_NEAR(movie->currentTime(), 1.5, 0.03);
        sendMouse(QEvent::MouseMove, track + QPointF(180, 0));
        EXPECT_NEAR(movie->currentTime(), 2.25, 0.03);
        sendMouse(QEvent::MouseButtonRelease, track + QPointF(180, 0));
        EXPECT_EQ(strip->trackingButton(), NBPlaybackControl::kNoPart);

        const QPointF rewind(100 + 320 - 24, 348);
        sendMouse(QEvent::MouseButtonPress, rewind, Qt::AltModifier);
        sendMouse(QEvent::MouseMove, rewind + QPointF(30, 30), Qt::AltModifier);
        sendMouse(QEvent::MouseButtonRelease, rewind + QPointF(30, 30), Qt::AltModifier);
        EXPECT_EQ(movie->currentTime(), 0);
        EXPECT_EQ(note->frame(), QRectF(100, 100, 320, 256));
        pageView->setPage(nullptr);
    }
}

// A followed link with a play position plays the note's movie from there.
TEST_F(VideoNoteOnPageTest, LinkWithAPlayPositionPlaysFromIt)
{
    NBVideoNoteView *view = show(1.0);
    ASSERT_TRUE(view);
    pageView->selectTextNote({{QStringLiteral("text_note"), note->guid()}, {QStringLiteral("play_pos"), 2.0}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->movie()->isPlaying(); }, 20000));
    EXPECT_GE(view->movie()->currentTime(), 2.0);
    EXPECT_TRUE(note->isSelected());
}

} // namespace test_NBVideoNoteViewTests
