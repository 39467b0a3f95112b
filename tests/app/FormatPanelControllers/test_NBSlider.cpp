/*
 * Checks that a slider drag reaches the document as one change, using simulated mouse input on a
 * real, visible slider. The document and the slider's valueChanged signal write to one shared list
 * of events, so their order can be compared: "will", the values, then "did". The slider finds its
 * document through TestSliderWindow, whose two fields the tests set directly. Further tests cover
 * a press that is ignored, a slider destroyed in mid-drag and a document that closes in mid-drag.
 */
#include "FormatPanelFixture.h"

#include "FormatPanelControllers/NBSlider.h"
#include "LBDocument.h"
#include "NotificationCenter.h"

#include <QTest>

#include <string>
#include <vector>

namespace test_NBSliderTests {

// Records the document's change notices among the slider's values.
class RecordingDocument : public LBDocument
{
public:
    // The constructor is private, so a document is handed out only after init() succeeded;
    // otherwise the result is null. The events are held by reference and must outlive the
    // document.
    static std::unique_ptr<RecordingDocument> make(std::vector<std::string> &events)
    {
        std::unique_ptr<RecordingDocument> document(new RecordingDocument(events));
        return document->init() ? std::move(document) : nullptr;
    }
    void documentWillChange() override { m_events.push_back("will"); }
    void documentDidChange() override { m_events.push_back("did"); }

private:
    explicit RecordingDocument(std::vector<std::string> &events) : m_events(events) {}
    std::vector<std::string> &m_events;
};

// Stands in for the window a slider asks for its document and for whether the file status is
// showing.
class TestSliderWindow : public NBSliderWindow
{
public:
    bool fileStatusShowing() const override { return fileStatus; }
    LBDocument *formatDocument() override { return document; }

    bool fileStatus = false;
    LBDocument *document = nullptr;
};

class SliderTest : public FormatPanelTest
{
protected:
    // The range is set before the signal is connected, so the setup adds no "value" entry. The
    // slider has to be exposed before mouse events are sent to it.
    void SetUp() override
    {
        FormatPanelTest::SetUp();
        document = RecordingDocument::make(events);
        ASSERT_TRUE(document);
        window.document = document.get();
        slider.setRange(0, 100);
        slider.resize(200, 24);
        slider.setSliderWindow(&window);
        QObject::connect(&slider, &QSlider::valueChanged, [this] { events.push_back("value"); });
        slider.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    }
    void TearDown() override
    {
        slider.hide();
        document.reset();
        FormatPanelTest::TearDown();
    }
    // Press at x = 10, five moves at 30, 70, 110, 150 and 190, and release at 190, all at half the
    // slider's height.
    void drag()
    {
        const int y = slider.height() / 2;
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(10, y));
        for (int x = 30; x <= 190; x += 40)
            QTest::mouseMove(&slider, QPoint(x, y));
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(190, y));
    }

    // Declared first and so destroyed last, after the document and the slider that write to it.
    std::vector<std::string> events;
    std::unique_ptr<RecordingDocument> document;
    TestSliderWindow window;
    NBSlider slider{Qt::Horizontal};
};

TEST_F(SliderTest, ADragIsOneChangeOfTheDocument)
{
    drag();
    // One "will", at least two values and one "did" make four. The assertion also guards front()
    // and back(), which may not be called on an empty list.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front(), "will");
    EXPECT_EQ(events.back(), "did");
    EXPECT_EQ(std::count(events.begin(), events.end(), "will"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "did"), 1);
    EXPECT_GE(std::count(events.begin(), events.end(), "value"), 2);
}

// The whole drag has no effect, not just the press: no notice, no value change, and the slider
// stays at 0.
TEST_F(SliderTest, WhileTheFileStatusShowsAPressIsIgnored)
{
    window.fileStatus = true;
    drag();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(slider.value(), 0);
}

// This slider has no valueChanged connection, so the list holds document notices alone. It is
// destroyed between press and release, and must close the change it opened.
TEST_F(SliderTest, ASliderTakenDownInADragStillEndsTheChange)
{
    auto doomed = std::make_unique<NBSlider>(Qt::Horizontal);
    doomed->setSliderWindow(&window);
    doomed->resize(200, 24);
    doomed->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(doomed.get()));
    QTest::mousePress(doomed.get(), Qt::LeftButton, {}, QPoint(10, 12));
    doomed.reset();
    EXPECT_EQ(events, (std::vector<std::string>{"will", "did"}));
}

TEST_F(SliderTest, ADocumentThatClosesInADragHearsNoMore)
{
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(10, slider.height() / 2));
    // Posted between press and release. The release that follows must not send "did" to the
    // closing document.
    platform::Center().postNotification(kDocClosingNotification, document.get());
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(10, slider.height() / 2));
    EXPECT_EQ(std::count(events.begin(), events.end(), "did"), 0);
}

} // namespace test_NBSliderTests
