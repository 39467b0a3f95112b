#include "BWScroller.h"
#include "bwAppearance.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

namespace {

int RegularWidth()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// A vertical scroller of the regular width, 200 pixels high, drawn in the
// appearance the test chose.
class BWScrollerTest : public ::testing::Test
{
protected:
    void TearDown() override { ApplyAppearance(false); }

    static QImage Render(BWScroller &scroller)
    {
        QImage image(scroller.size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        scroller.render(&image);
        return image;
    }

    static QRect KnobRect(const BWScroller &scroller)
    {
        QStyleOptionSlider option;
        option.initFrom(&scroller);
        option.orientation = scroller.orientation();
        option.minimum = scroller.minimum();
        option.maximum = scroller.maximum();
        option.sliderPosition = scroller.sliderPosition();
        option.sliderValue = scroller.value();
        option.pageStep = scroller.pageStep();
        option.singleStep = scroller.singleStep();
        return scroller.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                                &scroller);
    }

    static void Hover(BWScroller &scroller, bool inside)
    {
        if (inside) {
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
            QApplication::sendEvent(&scroller, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&scroller, &leave);
        }
    }

    BWScroller m_scroller{Qt::Vertical};
};

} // namespace

TEST_F(BWScrollerTest, KeepsFractionsOfTheTravelAndTheKnob)
{
    m_scroller.setKnobProportion(0.25);
    m_scroller.setDoubleValue(0.5);
    EXPECT_NEAR(m_scroller.knobProportion(), 0.25, 1e-6);
    EXPECT_NEAR(m_scroller.doubleValue(), 0.5, 1e-6);
    // A new knob keeps the position; out-of-range values are held at the ends.
    m_scroller.setKnobProportion(0.8);
    EXPECT_NEAR(m_scroller.doubleValue(), 0.5, 1e-6);
    m_scroller.setKnobProportion(2.0);
    EXPECT_EQ(m_scroller.knobProportion(), 1.0);
    m_scroller.setKnobProportion(-1.0);
    EXPECT_EQ(m_scroller.knobProportion(), 0.0);
    m_scroller.setDoubleValue(7.0);
    EXPECT_EQ(m_scroller.doubleValue(), 1.0);
    m_scroller.setHorizontal(true);
    EXPECT_TRUE(m_scroller.horizontal());
    EXPECT_EQ(m_scroller.orientation(), Qt::Horizontal);
}

TEST_F(BWScrollerTest, DarkGrooveIsLighterWithoutAKnob)
{
    ApplyAppearance(true);
    m_scroller.resize(RegularWidth(), 200);
    struct Case {
        bool enabled;
        double knob;
        int fill;
    };
    const Case cases[] = {{true, 0.3, 31}, {true, 0.0, 47}, {false, 0.3, 47}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.enabled);
        SCOPED_TRACE(c.knob);
        m_scroller.setEnabled(c.enabled);
        m_scroller.setKnobProportion(c.knob);
        m_scroller.setDoubleValue(0.0);
        const QImage image = Render(m_scroller);
        const int middle = RegularWidth() / 2;
        // Below the knob (it sits at the top) and above the lower arrow.
        EXPECT_EQ(image.pixel(middle, 150), qRgb(c.fill, c.fill, c.fill));
        EXPECT_EQ(image.pixel(0, 150), qRgb(56, 56, 56));
        EXPECT_EQ(image.pixel(RegularWidth() - 1, 150), qRgb(56, 56, 56));
    }
}

TEST_F(BWScrollerTest, DarkKnobLightensWhileTheMouseIsInside)
{
    ApplyAppearance(true);
    m_scroller.resize(RegularWidth(), 200);
    m_scroller.setKnobProportion(0.4);
    m_scroller.setDoubleValue(0.5);
    const QPoint centre = KnobRect(m_scroller).center();
    EXPECT_EQ(Render(m_scroller).pixel(centre), qRgb(70, 70, 70));
    Hover(m_scroller, true);
    EXPECT_TRUE(m_scroller.highlighted());
    EXPECT_EQ(Render(m_scroller).pixel(centre), qRgb(140, 140, 140));
    Hover(m_scroller, false);
    EXPECT_EQ(Render(m_scroller).pixel(centre), qRgb(70, 70, 70));

    const QString folder = QStringLiteral(QUILO_TEST_OUTPUT_DIR);
    QDir().mkpath(folder);
    QImage picture(RegularWidth() * 2 + 10, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    m_scroller.render(&picture);
    Hover(m_scroller, true);
    m_scroller.render(&picture, QPoint(RegularWidth() + 10, 0));
    picture.save(folder + QStringLiteral("/BWScroller-dark.png"));
}

TEST_F(BWScrollerTest, LightAppearanceIgnoresTheMouse)
{
    m_scroller.resize(RegularWidth(), 200);
    m_scroller.setKnobProportion(0.4);
    const QImage outside = Render(m_scroller);
    Hover(m_scroller, true);
    EXPECT_EQ(Render(m_scroller), outside);
}

TEST_F(BWScrollerTest, KnobInsetFollowsTheScrollerSize)
{
    struct Case {
        Qt::Orientation orientation;
        int thickness;
        double inset;
    };
    const Case cases[] = {
        {Qt::Vertical, RegularWidth(), 3.0},
        {Qt::Vertical, RegularWidth() - 4, 2.0},
        {Qt::Horizontal, RegularWidth(), 3.0},
        {Qt::Horizontal, RegularWidth() - 4, 2.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.thickness);
        BWScroller scroller(c.orientation);
        const bool vertical = c.orientation == Qt::Vertical;
        scroller.resize(vertical ? c.thickness : 200, vertical ? 200 : c.thickness);
        const QRectF rect = vertical ? QRectF(0, 40, c.thickness, 60) : QRectF(40, 0, 60, c.thickness);
        const QRectF bounds = scroller.darkKnobPath(rect).boundingRect();
        if (vertical) {
            EXPECT_DOUBLE_EQ(bounds.left(), rect.left() + c.inset);
            EXPECT_DOUBLE_EQ(bounds.right(), rect.right() - c.inset);
            EXPECT_DOUBLE_EQ(bounds.top(), rect.top());
            EXPECT_DOUBLE_EQ(bounds.bottom(), rect.bottom());
        } else {
            EXPECT_DOUBLE_EQ(bounds.top(), rect.top() + c.inset);
            EXPECT_DOUBLE_EQ(bounds.bottom(), rect.bottom() - c.inset);
            EXPECT_DOUBLE_EQ(bounds.left(), rect.left());
            EXPECT_DOUBLE_EQ(bounds.right(), rect.right());
        }
    }
}
