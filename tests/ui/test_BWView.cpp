#include "BWNotifyingScrollView.h"
#include "BWView.h"
#include "NotificationCenter.h"
#include "bwAppearance.h"

#include <QImage>
#include <QScrollBar>

#include <gtest/gtest.h>

TEST(BWContainerView, FillsWithItsColourOrThePanelBackground)
{
    struct Case {
        std::optional<BWColor> colour;
        bool dark;
        QRgb fill;
    };
    const Case cases[] = {
        {BWColor{1.0, 0.0, 0.0, 1.0}, false, qRgb(255, 0, 0)},
        {std::nullopt, false, qRgb(230, 230, 230)},
        {BWColor::clearColor(), false, qRgb(230, 230, 230)},
        {BWColor::clearColor(), true, qRgb(38, 38, 38)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dark);
        ApplyAppearance(c.dark);
        BWContainerView view;
        view.resize(20, 10);
        view.setBackgroundColor(c.colour);
        QImage image(view.size(), QImage::Format_RGB32);
        image.fill(Qt::blue);
        view.render(&image);
        EXPECT_EQ(image.pixel(0, 0), c.fill);
        EXPECT_EQ(image.pixel(19, 9), c.fill);
    }
    ApplyAppearance(false);
}

namespace {

// What one scroll view posted, and where its content stood each time.
struct ScrollLog {
    explicit ScrollLog(BWNotifyingScrollView &view) : m_view(view)
    {
        for (const char *name : {kVerticalScrollNotification, kHorizontalScrollNotification}) {
            platform::NotificationCenter::defaultCenter().addObserver(
                this, QLatin1String(name), view.widget(), [this](const platform::Notification &note) {
                    entries.push_back({note.name, m_view.widget()->pos()});
                });
        }
    }
    ~ScrollLog() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

    struct Entry {
        QString name;
        QPoint contentPosition;
    };
    std::vector<Entry> entries;

private:
    BWNotifyingScrollView &m_view;
};

} // namespace

TEST(BWNotifyingScrollView, AnnouncesEachScrollBarActionAfterTheContentMoved)
{
    BWNotifyingScrollView view;
    view.resize(200, 200);
    auto *content = new QWidget;
    content->resize(1000, 1000);
    view.setWidget(content);
    view.show();
    ScrollLog log(view);

    view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].name, QLatin1String(kVerticalScrollNotification));
    EXPECT_EQ(log.entries[0].contentPosition, QPoint(0, -view.verticalScrollBar()->value()));
    EXPECT_LT(log.entries[0].contentPosition.y(), 0);

    view.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[1].name, QLatin1String(kHorizontalScrollNotification));
    EXPECT_EQ(log.entries[1].contentPosition.x(), -view.horizontalScrollBar()->value());
    EXPECT_LT(log.entries[1].contentPosition.x(), 0);

    // Scrolling by program is not announced.
    view.verticalScrollBar()->setValue(300);
    view.ensureVisible(900, 900);
    EXPECT_EQ(log.entries.size(), 2u);
}
