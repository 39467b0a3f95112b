#include "DialogControllers/NBFileStatusDialog.h"

#include <QDialog>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

namespace NBFileStatusDialogTests {

// Where the window goes beside a modal window, on a screen whose visible area
// starts below a 30-pixel panel: above the modal window when that leaves 32
// pixels to spare, else below, else in the gap on the left, else on the right.
TEST(NBFileStatusDialogTest, ItIsPlacedWhereItHidesNothingOfTheModalWindow)
{
    const QRect visible(0, 30, 1600, 970);
    const QSize size(360, 100);
    const struct {
        const char *where;
        QRect modal;
        QPoint placed;
    } cases[] = {
        // 370 above: centred across, centred in the gap.
        {"above", {400, 400, 800, 300}, {620, 400 - 100 - 135}},
        // Exactly 132 above is room enough.
        {"just above", {400, 162, 800, 300}, {620, 162 - 100 - 16}},
        // 131 above is not; 539 below.
        {"below", {400, 161, 800, 300}, {620, 1000 - 100 - 219}},
        // Neither above nor below: beside, centred down the visible area.
        {"left", {500, 60, 800, 900}, {70, 1000 - 100 - 435}},
        // 392 on the left is room enough for 360 and 32.
        {"just left", {392, 60, 800, 900}, {16, 465}},
        {"right", {391, 60, 800, 900}, {391 + 800 + 24, 465}},
    };
    for (const auto &test : cases)
        EXPECT_EQ(NBFileStatusDialog::placementBeside(test.modal, visible, size), test.placed) << test.where;
}

// The bar spins from each start until the work reports how far it is.
// Stopping hides the window and arms one delayed hide; a start within that
// second cancels it, so the window stays.
TEST(NBFileStatusDialogTest, StartsStopsAndShowsProgress)
{
    NBFileStatusDialog &dialog = NBFileStatusDialog::sharedInstance();
    dialog.startWithTitle(QStringLiteral("Save"), QStringLiteral("Saving Tom\u2026"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(NBFileStatusDialog::workInProgress());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save"));
    EXPECT_EQ(dialog.name(), QStringLiteral("Saving Tom\u2026"));
    EXPECT_EQ(dialog.progressBar()->maximum(), 0);
    dialog.updateProgress(0.25);
    EXPECT_GT(dialog.progressBar()->maximum(), 0);
    EXPECT_EQ(dialog.progressBar()->value(), dialog.progressBar()->maximum() / 4);
    dialog.setStatus(QStringLiteral("Halfway"), true);
    EXPECT_EQ(dialog.status(), QStringLiteral("Halfway"));
    dialog.setName(QString());
    EXPECT_EQ(dialog.name(), QString());

    dialog.stop();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(NBFileStatusDialog::workInProgress());
    EXPECT_TRUE(dialog.hidePending());
    // A second stop arms no second hide: the first still ends after its second.
    QTest::qWait(600);
    dialog.stop();
    QTest::qWait(600);
    EXPECT_FALSE(dialog.hidePending());

    dialog.startWithTitle(QStringLiteral("Open"), QStringLiteral("Opening Tom\u2026"));
    EXPECT_FALSE(dialog.hidePending());
    EXPECT_EQ(dialog.status(), QString());
    EXPECT_EQ(dialog.progressBar()->maximum(), 0);
    QTest::qWait(1300);
    EXPECT_TRUE(dialog.isVisible());
    dialog.stop();
    QTest::qWait(1300);
    EXPECT_FALSE(dialog.hidePending());
    EXPECT_FALSE(dialog.isVisible());
}

// The close box only hides the window: the work and the busy state go on
// until the caller stops it.
TEST(NBFileStatusDialogTest, TheCloseBoxHidesButTheWorkStaysBusy)
{
    NBFileStatusDialog &dialog = NBFileStatusDialog::sharedInstance();
    dialog.startWithTitle(QStringLiteral("Backup"), QStringLiteral("Tom"));
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(NBFileStatusDialog::workInProgress());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(NBFileStatusDialog::workInProgress());
    dialog.stop();
    EXPECT_FALSE(NBFileStatusDialog::workInProgress());
}

} // namespace NBFileStatusDialogTests
