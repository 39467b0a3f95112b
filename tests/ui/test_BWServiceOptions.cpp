#include "BWServiceOptions.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace BWServiceOptionsTests {

// Four options in a view 400 points wide, with the calls of its actions counted.
class FourOptions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(400, 120);
        view.setOptions({{QString(), QStringLiteral("Open"), 1, QStringLiteral("Open a notebook")},
                         {QString(), QStringLiteral("New"), 2, QStringLiteral("Create a notebook")},
                         {QString(), QStringLiteral("Scratch"), 3, QStringLiteral("Open the scratchpad")},
                         {QString(), QStringLiteral("Help"), 4, QStringLiteral("Open help")}});
        view.setAction([this] { ++actions; });
        view.setDoubleClickAction([this] { ++doubleClicks; });
        view.show();
        view.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    QPoint centreOf(int option) const
    {
        QRect square;
        const int step = view.getMetrics(&square);
        return square.translated(option * step, 0).center();
    }

    BWServiceOptions view;
    int actions = 0;
    int doubleClicks = 0;
};

TEST_F(FourOptions, SquaresAreSpreadEvenly)
{
    QRect square;
    EXPECT_EQ(view.getMetrics(&square), 92);  // gap floor((400 - 256) / 5) = 28
    EXPECT_EQ(square.x(), 30);
    EXPECT_EQ(square.size(), QSize(64, 64));
    EXPECT_EQ(view.optionAt(centreOf(3)), 3);
    EXPECT_EQ(view.optionAt(QPoint(29, square.center().y())), -1);
}

TEST_F(FourOptions, ArrowsWrapSidewaysAndJumpToTheEnds)
{
    struct Step {
        Qt::Key key;
        uint64_t current;
        int actions;
    };
    const Step steps[] = {
        {Qt::Key_Up, 0, 0},  // already first: no action
        {Qt::Key_Left, 3, 1},
        {Qt::Key_Right, 0, 2},
        {Qt::Key_Down, 3, 3},
        {Qt::Key_End, 3, 3},
        {Qt::Key_Home, 0, 4},
    };
    for (const Step &step : steps) {
        QTest::keyClick(&view, step.key);
        EXPECT_EQ(view.currentOption(), step.current) << step.key;
        EXPECT_EQ(actions, step.actions) << step.key;
    }
}

TEST_F(FourOptions, ClicksChooseOnlyWhenReleasedOverTheOption)
{
    QTest::mousePress(&view, Qt::LeftButton, {}, centreOf(2));
    QTest::mouseMove(&view, QPoint(5, 5));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(view.currentOption(), 0u);
    EXPECT_EQ(actions, 0);

    QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(2));
    EXPECT_EQ(view.currentOption(), 2u);
    EXPECT_EQ(actions, 1);

    QTest::mouseDClick(&view, Qt::LeftButton, {}, centreOf(2));
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(doubleClicks, 1);
}

TEST(ServiceOptionsInADialog, ReturnReachesTheDefaultButton)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *view = new BWServiceOptions(&dialog);
    view->setOptions({{QString(), QStringLiteral("One"), 1, QString()}, {QString(), QStringLiteral("Two"), 2, QString()}});
    view->setMinimumSize(200, 100);
    layout->addWidget(view);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(ok);
    dialog.show();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace BWServiceOptionsTests
