#include "PageViewFixture.h"

#include "LBDraftScrollView.h"
#include "LBDraftView.h"
#include "Views/NBTextViewPlaces.h"

// Where a text view sits, from the widgets: on the page of a notebook window,
// in a window of its own scroll view, or in no window.
using TextViewPlacesTest = PageViewTest;

TEST_F(TextViewPlacesTest, ATextViewOnThePageIsMeasuredInPagePoints)
{
    pageView->setPage(page);
    pageView->setZoomValue(2);
    auto *text = new LBDraftView(pageView);
    text->setGeometry(80, 120, 400, 200);
    text->show();
    NBTextViewPlaces places;
    EXPECT_EQ(places.windowTypeForView(text), NBHostViews::WindowType::kNotebook);
    EXPECT_EQ(places.boundsInPage(text), QRectF(40, 60, 200, 100));

    // A step below the part shown scrolls the page just far enough.
    const QRectF shown = places.pageVisibleRect(text);
    ASSERT_FALSE(shown.isEmpty());
    places.scrollPageRectToVisible(text, QRectF(shown.x(), shown.bottom(), 32, 32));
    EXPECT_EQ(places.pageVisibleRect(text).topLeft(), shown.topLeft() + QPointF(0, 32));
    places.scrollPageByPage(text, false);
    EXPECT_EQ(places.pageVisibleRect(text).y(), 0);
    delete text;
}

TEST_F(TextViewPlacesTest, ATextViewElsewhereScrollsInItsOwnScrollView)
{
    NBTextViewPlaces places;
    LBDraftView alone;
    EXPECT_EQ(places.windowTypeForView(&alone), NBHostViews::WindowType::kNone);
    EXPECT_EQ(places.windowTypeForView(nullptr), NBHostViews::WindowType::kNone);

    LBDraftScrollView scrollView;
    scrollView.setup(false);
    auto *text = new LBDraftView;
    scrollView.setDocumentView(text);
    EXPECT_EQ(places.windowTypeForView(text), NBHostViews::WindowType::kOther);
    EXPECT_TRUE(places.pageVisibleRect(text).isEmpty());
    EXPECT_TRUE(places.boundsInPage(text).isEmpty());
}
