#include "BWPropertyView.h"

#include "BWViewController.h"
#include "ImageCompare.h"
#include "LogCapture.h"
#include "NotificationCenter.h"
#include "bwAppearance.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <QTest>

#include <functional>
#include <vector>

namespace test_BWPropertyViewTests {

// A level's controller: a view of the given height, with a slider in it.
class LevelController : public BWViewController
{
public:
    LevelController(int height, QString tooltip) : m_height(height), m_tooltip(std::move(tooltip)) {}
    ~LevelController() override
    {
        if (m_view && !m_view->parent())
            delete m_view;
    }
    QWidget *view() override
    {
        if (!m_view) {
            m_view = new QWidget;
            m_view->resize(200, m_height);
            m_view->setToolTip(m_tooltip);
            slider = new QSlider(Qt::Horizontal, m_view);
            slider->setGeometry(10, 4, 100, 16);
            field = new QLineEdit(m_view);
            field->setGeometry(120, 2, 60, 20);
        }
        return m_view;
    }
    void setWindowController(QObject *controller) override { windowController = controller; }

    QSlider *slider = nullptr;
    QLineEdit *field = nullptr;
    QObject *windowController = nullptr;

private:
    int m_height;
    QString m_tooltip;
    QPointer<QWidget> m_view;
};

struct LevelSpec
{
    int height;
    std::optional<QString> name;
    bool startsOpen = true;
    bool mayClose = true;
    QString tooltip = {};
};

class TestDelegate : public BWPropertyViewDelegate
{
public:
    uint64_t numberOfLevelsInPropertyView(BWPropertyView &) override { return levels.size(); }
    BWViewController *controllerForLevel(BWPropertyView &, uint64_t level) override
    {
        ++controllersMade;
        if (onController)
            onController();
        return new LevelController(levels[level].height, levels[level].tooltip);
    }
    std::optional<QString> nameForLevel(BWPropertyView &, uint64_t level) override { return levels[level].name; }
    std::optional<QString> emptyMessage() override { return message; }
    void didOpenLevel(BWPropertyView &, uint64_t level) override { toggled.push_back({level, true}); }
    void didCloseLevel(BWPropertyView &, uint64_t level) override { toggled.push_back({level, false}); }
    bool mayCloseLevel(BWPropertyView &, uint64_t level) override { return levels[level].mayClose; }
    bool shouldOpenLevel(BWPropertyView &, uint64_t level) override { return levels[level].startsOpen; }
    bool propertyViewShouldDrawTopLine(BWPropertyView &) override { return topLine; }

    std::vector<LevelSpec> levels;
    std::optional<QString> message;
    bool topLine = true;
    int controllersMade = 0;
    std::function<void()> onController;
    std::vector<std::pair<uint64_t, bool>> toggled;
};

// A window of 240 x 300 holding the property view, in a scroll area or
// filling the window (stretch mode).
class PropertyViewTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ApplyAppearance(false);
        QGuiApplication::setPalette(lightPalette);
        window.reset();
    }
    // The appearance and the palette's text colour, as the program switches them.
    void setAppearance(bool dark)
    {
        ApplyAppearance(dark);
        QPalette palette = lightPalette;
        if (dark)
            palette.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
        QGuiApplication::setPalette(palette);
    }
    BWPropertyView &show(bool inScrollArea, BWPropertyView *custom = nullptr)
    {
        window = std::make_unique<QWidget>();
        window->resize(240, 300);
        view = custom ? custom : new BWPropertyView;
        view->setDelegate(&delegate);
        view->setWindowController(&windowController);
        if (inScrollArea) {
            scrollArea = new QScrollArea(window.get());
            scrollArea->setFrameShape(QFrame::NoFrame);
            scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scrollArea->setGeometry(0, 0, 240, 300);
            scrollArea->setWidget(view);
        } else {
            view->setParent(window.get());
            view->setGeometry(0, 0, 240, 300);
        }
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *view;
    }

    const QPalette lightPalette = QGuiApplication::palette();
    TestDelegate delegate;
    QObject windowController;
    std::unique_ptr<QWidget> window;
    QScrollArea *scrollArea = nullptr;
    BWPropertyView *view = nullptr;
};

TEST_F(PropertyViewTest, LevelsStackUnderTheirHeadersAndTakeTheirControllersWindow)
{
    delegate.levels = {{40, QStringLiteral("Font")}, {60, QStringLiteral("Colour"), false}, {30, std::nullopt, true,
                                                                                         true, QStringLiteral("Tip")}};
    BWPropertyView &shown = show(true);
    ASSERT_EQ(shown.levelCount(), 3u);
    const int width = int(shown.workingSize().width());
    struct Expected
    {
        QString name;
        QRect frame;
    };
    const Expected expected[] = {
        {QStringLiteral("Font"), QRect(0, 20, width, 40)},
        {QStringLiteral("Colour"), QRect(0, 80, width, 0)},
        {QStringLiteral("Tip"), QRect(0, 100, width, 30)},
    };
    for (uint64_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        auto *controller = static_cast<LevelController *>(shown.levelController(level));
        EXPECT_EQ(shown.levelName(level), expected[level].name);
        EXPECT_EQ(controller->view()->geometry(), expected[level].frame);
        EXPECT_EQ(controller->view()->toolTip(), QString());
        EXPECT_EQ(controller->windowController, &windowController);
        // A closed level's sliders hide until it opens.
        EXPECT_EQ(controller->slider->isHidden(), level == 1);
    }
    EXPECT_EQ(shown.size(), QSize(width, 130 + 4));
}

TEST_F(PropertyViewTest, ALevelWithoutAnyNameIsReported)
{
    LogCapture log;
    delegate.levels = {{40, std::nullopt}};
    show(true);
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("No name provided by delegate or subview tooltip")));
}

TEST_F(PropertyViewTest, WithoutLevelsAScrolledViewTakesTheWorkingSize)
{
    BWPropertyView &shown = show(true);
    EXPECT_EQ(shown.levelCount(), 0u);
    EXPECT_EQ(QSizeF(shown.size()), shown.workingSize());
}

TEST_F(PropertyViewTest, InStretchModeTheLastLevelFillsTheView)
{
    delegate.levels = {{40, QStringLiteral("Font")}, {60, QStringLiteral("Notes")}};
    BWPropertyView &shown = show(false);
    ASSERT_TRUE(shown.isStretchMode());
    EXPECT_EQ(shown.levelHeight(1), 300 - 80 - 4);
    window->resize(240, 400);
    view->resize(240, 400);
    EXPECT_EQ(shown.levelHeight(1), 400 - 80 - 4);
    EXPECT_EQ(shown.levelController(1)->view()->height(), 400 - 80 - 4);
}

TEST_F(PropertyViewTest, TheAnimationLastsByTheLevelsHeight)
{
    delegate.levels = {{0, QStringLiteral("Empty")}, {120, QStringLiteral("Small")}, {1000, QStringLiteral("Tall")}};
    BWPropertyView &shown = show(true);
    EXPECT_EQ(shown.disclosureDuration(0), 0.0);
    EXPECT_DOUBLE_EQ(shown.disclosureDuration(1), 0.1);
    EXPECT_DOUBLE_EQ(shown.disclosureDuration(2), 400 * 0.2 / 240);

    QTest::keyPress(window->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
    const bool shiftHeld = QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    const double slow = shown.disclosureDuration(2);
    QTest::keyRelease(window->windowHandle(), Qt::Key_Shift, Qt::NoModifier);
    if (!shiftHeld)
        GTEST_SKIP() << "this platform does not report the Shift key held";
    EXPECT_DOUBLE_EQ(slow, 10 * 400 * 0.2 / 240);
}

TEST_F(PropertyViewTest, AnEmptyLevelOpensAtOnce)
{
    delegate.levels = {{0, QStringLiteral("Empty"), false}};
    BWPropertyView &shown = show(true);
    shown.toggleLevelOpen(0);
    EXPECT_TRUE(shown.isLevelOpen(0));
    shown.toggleLevelOpen(5);
    EXPECT_EQ(delegate.toggled, (std::vector<std::pair<uint64_t, bool>>{{0, true}}));
}

TEST_F(PropertyViewTest, AClickTogglesOnlyWhenReleasedOnItsHeader)
{
    struct Case
    {
        const char *name;
        std::vector<int> dragYs;  // pointer moves between press and release
        bool toggles;
    };
    const Case cases[] = {
        {"press and release", {}, true},
        {"drag off and release", {60}, false},
        {"drag off and back", {60, 12}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        delegate.levels = {{30, QStringLiteral("Font")}, {30, QStringLiteral("Size")}};
        delegate.toggled.clear();
        BWPropertyView &shown = show(true);
        QTest::mousePress(&shown, Qt::LeftButton, {}, QPoint(100, 10));
        for (int y : c.dragYs)
            QTest::mouseMove(&shown, QPoint(100, y));
        QTest::mouseRelease(&shown, Qt::LeftButton, {}, QPoint(100, c.dragYs.empty() ? 10 : c.dragYs.back()));
        EXPECT_EQ(shown.isLevelOpen(0), !c.toggles);
        EXPECT_EQ(delegate.toggled.size(), c.toggles ? 1u : 0u);
    }
}

TEST_F(PropertyViewTest, ALevelThatMustStayOpenHasNoTriangleAndIgnoresClicks)
{
    delegate.levels = {{30, QStringLiteral("Kept"), true, false}, {30, QStringLiteral("Free")}};
    BWPropertyView &shown = show(true);
    EXPECT_EQ(shown.levelForPoint(QPointF(100, 10)), -1);
    EXPECT_EQ(shown.levelForPoint(QPointF(100, 60)), 1);
    QTest::mouseClick(&shown, Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_TRUE(shown.isLevelOpen(0));
    EXPECT_TRUE(delegate.toggled.empty());

    // The triangle's grey shows in the second header only.
    const QImage picture = shown.grab().toImage();
    auto triangleGrey = [&picture](int top) {
        int count = 0;
        for (int y = top + 5; y < top + 15; ++y)
            for (int x = 4; x < 14; ++x)
                count += std::abs(qGray(picture.pixel(x, y)) - 128) < 8 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(triangleGrey(0), 0);
    EXPECT_GT(triangleGrey(50), 10);
}

TEST_F(PropertyViewTest, AReloadAskedForDuringAReloadIsIgnored)
{
    delegate.levels = {{30, QStringLiteral("Font")}, {30, QStringLiteral("Size")}};
    delegate.onController = [this] {
        platform::Center().postNotification(QStringLiteral("bw.reloadProperties"), window.get());
        platform::Center().postNotification(QStringLiteral("bw.reloadProperties"), window.get());
    };
    BWPropertyView &shown = show(true);
    EXPECT_EQ(delegate.controllersMade, 2);
    EXPECT_EQ(shown.levelCount(), 2u);

    delegate.onController = nullptr;
    platform::Center().postNotification(QStringLiteral("bw.reloadProperties"), window.get());
    EXPECT_EQ(delegate.controllersMade, 4);
}

TEST_F(PropertyViewTest, ARepositionFollowsTheLevelsNewHeights)
{
    delegate.levels = {{30, QStringLiteral("Font")}, {30, QStringLiteral("Size")}};
    BWPropertyView &shown = show(true);
    QWidget *first = shown.levelController(0)->view();
    first->resize(first->width(), 70);
    platform::Center().postNotification(QStringLiteral("bw.repositionProperties"), window.get());
    EXPECT_EQ(shown.levelHeight(0), 70);
    EXPECT_EQ(shown.levelController(1)->view()->y(), 20 + 70 + 20);
    EXPECT_EQ(shown.height(), 20 + 70 + 20 + 30 + 4);

    // Another window's notice moves nothing.
    first->resize(first->width(), 10);
    QWidget elsewhere;
    platform::Center().postNotification(QStringLiteral("bw.repositionProperties"), &elsewhere);
    EXPECT_EQ(shown.levelHeight(0), 70);
}

TEST_F(PropertyViewTest, AnOpeningLevelShowsItsSlidersAgain)
{
    delegate.levels = {{30, QStringLiteral("Closed"), false}};
    BWPropertyView &shown = show(true);
    auto *controller = static_cast<LevelController *>(shown.levelController(0));
    ASSERT_TRUE(controller->slider->isHidden());
    shown.toggleLevelOpen(0);
    EXPECT_FALSE(controller->slider->isHidden());
    EXPECT_EQ(controller->view()->height(), 30);
    EXPECT_EQ(shown.height(), 20 + 30 + 4);
}

TEST_F(PropertyViewTest, EscapeThrowsAwayWhatWasTypedInAField)
{
    delegate.levels = {{30, QStringLiteral("Size")}};
    BWPropertyView &shown = show(true);
    QLineEdit *field = static_cast<LevelController *>(shown.levelController(0))->field;
    field->setText(QStringLiteral("12 pt"));
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClicks(field, QStringLiteral("34"));
    ASSERT_EQ(field->text(), QStringLiteral("12 pt34"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), QStringLiteral("12 pt"));
    EXPECT_FALSE(field->isModified());
}

// Grabs the view when the animation of a level is exactly half-way.
class HalfwayView : public BWPropertyView
{
public:
    void setDisclosurePosition(double progress) override
    {
        if (progress < 0.5 || !halfway.isNull()) {
            BWPropertyView::setDisclosurePosition(progress);
            return;
        }
        BWPropertyView::setDisclosurePosition(0.5);
        halfway = grab().toImage();
        BWPropertyView::setDisclosurePosition(progress);
    }
    QImage halfway;
};

TEST_F(PropertyViewTest, LevelsLookAsTheyShouldInBothAppearances)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        setAppearance(dark);
        delegate.levels = {{40, QStringLiteral("Open level")},
                           {40, QStringLiteral("Closed level"), false},
                           {120, QStringLiteral("Opening level"), false}};
        auto *halfwayView = new HalfwayView;
        show(true, halfwayView);
        halfwayView->toggleLevelOpen(2);
        ASSERT_FALSE(halfwayView->halfway.isNull());
        const QString name = dark ? QStringLiteral("property-view-dark.png") : QStringLiteral("property-view-light.png");
        ExpectLikeReference(halfwayView->halfway, QStringLiteral(QUILO_FIXTURES_DIR "/ui/") + name,
                            QStringLiteral(QUILO_TEST_OUTPUT_DIR "/") + name);
    }
}

TEST_F(PropertyViewTest, WithoutLevelsTheViewSaysSo)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        setAppearance(dark);
        delegate.message = dark ? std::optional<QString>(QStringLiteral("Nothing to format")) : std::nullopt;
        BWPropertyView &shown = show(false);
        const QString name = dark ? QStringLiteral("property-view-empty-dark.png")
                                  : QStringLiteral("property-view-empty-light.png");
        ExpectLikeReference(shown.grab().toImage(), QStringLiteral(QUILO_FIXTURES_DIR "/ui/") + name,
                            QStringLiteral(QUILO_TEST_OUTPUT_DIR "/") + name);
    }
}

} // namespace test_BWPropertyViewTests
