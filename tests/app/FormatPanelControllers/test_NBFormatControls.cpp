/*
 * Checks small widgets of the format pane by the state they set and the pixels they draw. A colour
 * well must block its document while it opens the shared colour panel, which an event filter
 * observes from within the call. The swatch and the property container are drawn into an image and
 * compared at single pixels. Colour panel and preferences are shared, so the tests hide the one
 * and restore the other.
 */
#include "FormatPanelFixture.h"

#include "../Views/PageViewFixture.h"
#include "BWPropertyView.h"
#include "FormatPanelControllers/NBColorPanelFlags.h"
#include "FormatPanelControllers/NBColorWellCell.h"
#include "FormatPanelControllers/NBPropertyContainerView.h"
#include "ImageCompare.h"
#include "Views/NBColorWell.h"
#include "bwQtColor.h"
#include "bwSharedPanels.h"

#include <QColorDialog>
#include <QScrollArea>
#include <QTest>

namespace test_NBFormatControlsTests {

using FormatControlsTest = FormatPanelTest;

// What the document and the flags say at the moment the colour panel shows.
class ShowWatcher : public QObject
{
public:
    explicit ShowWatcher(LBDocument &document) : m_document(document) {}
    // The show event arrives in the middle of openColorPanel, the only moment when the block can
    // be seen. Returning false lets the panel handle the event as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            blockedAtShow = m_document.blockChanges();
            readyAtShow = g_colorPanelReady;
        }
        return false;
    }
    // Both start as the opposite of what the test expects, so it also fails when no show event
    // comes.
    bool blockedAtShow = false;
    bool readyAtShow = true;

private:
    LBDocument &m_document;
};

TEST_F(FormatControlsTest, AWellBlocksItsDocumentWhileItClaimsTheColourPanel)
{
    QColorDialog *panel = SharedColorPanel();
    // A panel that is already visible would send no show event.
    panel->hide();
    ShowWatcher watcher(*documentA);
    panel->installEventFilter(&watcher);
    NBColorWell well(kNoKolor);
    well.setDocument(documentA.get());
    well.setKolor(Kolor(10, 200, 30, 100));
    well.openColorPanel();
    panel->removeEventFilter(&watcher);

    EXPECT_TRUE(watcher.blockedAtShow);
    EXPECT_FALSE(watcher.readyAtShow);
    EXPECT_FALSE(documentA->blockChanges());
    EXPECT_TRUE(g_colorPanelReady);
    EXPECT_EQ(g_colorPanelTag, kColorPanelFormatWell);
    EXPECT_TRUE(well.isActive());
    // The fourth value of the Kolor, 100, comes out as a fully opaque colour.
    EXPECT_EQ(panel->currentColor(), QColor(10, 200, 30));
    panel->hide();
}

// A swatch of the second highlight preset, pressed and not.
TEST_F(FormatControlsTest, ASwatchShowsItsHighlightPreset)
{
    NBPrefController &preferences = TestPreferences();
    const Kolor kept = preferences.highlightDicts()[1].kolor;
    preferences.highlightDicts()[1].kolor = Kolor(250, 120, 0, 100);
    // The cell takes the zero-based index of its preset, so 1 matches the entry changed above.
    NBColorWellCell cell(1);
    cell.resize(24, 24);
    for (const bool pressed : {false, true}) {
        SCOPED_TRACE(pressed);
        cell.setDown(pressed);
        const QImage picture = cell.grab().toImage();
        EXPECT_EQ(picture.pixel(12, 12), qRgb(250, 120, 0));
        // The frame 2 points in, and between it and the colour the pressed gradient.
        EXPECT_EQ(picture.pixel(12, 2), QColor(Qt::lightGray).rgb());
        EXPECT_EQ(qGray(picture.pixel(12, 4)) < 160, pressed);
    }
    preferences.highlightDicts()[1].kolor = kept;
}

TEST_F(FormatControlsTest, TheContainerDrawsALineAboveTheScrollArea)
{
    NBPropertyContainerView container;
    container.resize(200, 160);
    auto *scrollArea = new QScrollArea(&container);
    scrollArea->setGeometry(0, 30, 200, 130);
    auto *view = new BWPropertyView;
    scrollArea->setWidget(view);
    container.setPropertyView(view);
    const QImage withScrollArea = container.grab().toImage();
    // The scroll area starts at y 30, so the line lies in the row directly above it, and row 20
    // stays free of it.
    EXPECT_EQ(withScrollArea.pixel(100, 29), QColor(Qt::lightGray).rgb());
    EXPECT_NE(withScrollArea.pixel(100, 20), QColor(Qt::lightGray).rgb());

    // The scroll area owns the property view, so both go. The container then draws its line in its
    // own bottom row, 159 of a height of 160.
    delete scrollArea;
    const QImage alone = container.grab().toImage();
    EXPECT_EQ(alone.pixel(100, 159), QColor(Qt::lightGray).rgb());
}

} // namespace test_NBFormatControlsTests
