/*
 * Drives the format panels for PDF, recording, audio and web notes through their own fields,
 * buttons and tables, then checks the note, its view, the undo count and the posted notices. A
 * test adds notes to the fixture's page, shows it, makes a panel and selects the notes, in that
 * order, because the panel reads its values from the selection. MediaPanelTest supplies a
 * temporary folder, a beep counter and table helpers; RememberedNotesTest builds on it with a
 * recording that already has three checkpoints.
 */
#include "NotePanelFixture.h"

#include "FormatPanelControllers/NBFormatNoteAudioVC.h"
#include "FormatPanelControllers/NBFormatNotePdfVC.h"
#include "FormatPanelControllers/NBFormatNoteVideoVC.h"
#include "FormatPanelControllers/NBFormatNoteWebVC.h"
#include "FormatPanelControllers/NBLogSlider.h"
#include "Model/NBFileRef.h"
#include "Model/NBLinkNote.h"
#include "Model/NBMediaNote.h"
#include "Model/NBPDFNote.h"
#include "Model/NBUndo.h"
#include "Model/NBWebNote.h"
#include "Views/NBPDFNoteView.h"
#include "Views/NBPDFView.h"

#include "NoticeRecorder.h"
#include "SystemBeep.h"
#include "TestFiles.h"
#include "TestPdf.h"
#include "bwMeasureControl.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QLocale>

#include <cmath>

namespace test_NBFormatNoteMediaVCsTests {

// The percent fields hold a measure in which one percent takes the place of one point, so 150 %
// reads back as 150 * kPercent while the note's zoom is 1.5.
constexpr measure kPercent = kEmuPerPoint;

class MediaPanelTest : public NotePanelTest
{
protected:
    void SetUp() override
    {
        NotePanelTest::SetUp();
        SetNoteViewMaker(nullptr);
        // An empty size means no stored default, so a PDF note starts without a size preference
        // left over from elsewhere.
        TestPreferences().setDefaultSize(QSizeF(0, 0), kNoteTypePDF);
        // The handler captures this fixture, so TearDown has to remove it before the object goes
        // away.
        platform::SetBeepHandler([this] { ++beeps; });
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        platform::SetBeepHandler(nullptr);
        NotePanelTest::TearDown();
    }
    // Writes a PDF of equal 300 by 200 pages and puts a note for it on the page. The file is named
    // after the page count, so two calls with the same count in one test write the same file.
    std::shared_ptr<NBPDFNote> addPdf(int pageCount, const QRectF &frame)
    {
        QList<PageSpec> pages;
        for (int index = 0; index < pageCount; ++index)
            pages << PageSpec{QStringLiteral("0 0 300 200"), QString(), 0, QByteArray()};
        const QString path = folder.filePath(QStringLiteral("pages%1.pdf").arg(pageCount));
        EXPECT_TRUE(WriteTestFile(path, MinimalPdf(pages)));
        auto note = std::dynamic_pointer_cast<NBPDFNote>(page->createNote(QString(), kNoteTypePDF));
        note->setFileRef(NBFileRef::fileRefWithPath(path, *notebook, QString(), QString()));
        note->setFrame(frame);
        return note;
    }
    // Gives null when the note has no view yet or a view of another kind, so call it after
    // showAndDraw() and check the result.
    NBPDFView *pagesOf(const std::shared_ptr<NBNote> &note) const
    {
        auto *view = qobject_cast<NBPDFNoteView *>(pageView->noteView(note.get()));
        return view ? view->pdfView() : nullptr;
    }
    // Grabbing forces a full paint even when no window is visible, and the event loop then runs
    // what the painting queued.
    void showAndDraw()
    {
        showFocused(page);
        pageView->grab();
        QApplication::processEvents();
    }
    static QString cell(const NBFormatNoteVideoVC &panel, int row, int column)
    {
        return panel.checkpointTable()->model()->index(row, column).data().toString();
    }
    static int selectedRow(const NBFormatNoteVideoVC &panel)
    {
        const QModelIndexList rows = panel.checkpointTable()->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    // Goes through the selection model, so the panel hears of the change as it would after a
    // click. ClearAndSelect makes the row replace the earlier choice instead of joining it.
    static void chooseRow(NBFormatNoteVideoVC &panel, int row)
    {
        panel.checkpointTable()->selectionModel()->select(
            panel.checkpointTable()->model()->index(row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    QTemporaryDir folder;
    int beeps = 0;
};

// The first page counts from zero and the text from one: first 2 with count 2 gives "Page 3-4". A
// count of zero means that no page is in view, and then the total stands alone.
TEST(VisiblePages, TextByPagesInView)
{
    struct Case {
        uint64_t first, count, pages;
        const char *text;
    } cases[] = {
        {2, 2, 12, "Page 3-4 of 12"}, {0, 1, 1, "Page 1 of 1"},    {4, 1, 12, "Page 5 of 12"},
        {0, 0, 1, "1 page"},          {0, 0, 12, "12 pages"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VisiblePagesText(c.first, c.count, c.pages), QString::fromLatin1(c.text)) << c.text;
    // The expected number is formatted by QLocale too, so the check holds whatever group separator
    // the machine's locale uses.
    EXPECT_EQ(VisiblePagesText(0, 0, 1234), QLocale().toString(1234) + QStringLiteral(" pages"));
}

TEST_F(MediaPanelTest, PdfPanelShowsZoomAndPagesInView)
{
    auto single = addPdf(1, QRectF(20, 40, 300, 200));
    // At zoom 1.0 a frame 420 high has room for about two pages of 200, which leaves most of the
    // twelve to scroll to.
    auto twelve = addPdf(12, QRectF(20, 300, 300, 420));
    showAndDraw();
    ASSERT_TRUE(pagesOf(single) && pagesOf(twelve));
    auto panel = makePanel<NBFormatNotePdfVC>();

    select({single});
    pagesOf(single)->setZoomValue(1.0);
    // The zoom was set on the view after the note was selected, so the panel is told by hand to
    // read its values again.
    panel->selectionChanged(nullptr);
    EXPECT_EQ(panel->pageCountField()->text(), QStringLiteral("Page 1 of 1"));
    EXPECT_FALSE(panel->backSegment()->isEnabled());
    EXPECT_FALSE(panel->forwardSegment()->isEnabled());
    // The field takes percent and the view a factor, so 250 becomes 2.5.
    typeInto(panel->zoomField(), QStringLiteral("250"));
    EXPECT_DOUBLE_EQ(pagesOf(single)->zoomValue(), 2.5);
    // Below 10 % the field takes nothing.
    typeInto(panel->zoomField(), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(pagesOf(single)->zoomValue(), 2.5);
    panel->autoSizeButton()->click();
    EXPECT_TRUE(pagesOf(single)->autoScales());
    // While the view scales itself there is no fixed percentage to show, so the field holds no
    // value.
    EXPECT_EQ(measureValue(panel->zoomField()), kNoMeasure);

    select({twelve});
    NBPDFView *pages = pagesOf(twelve);
    pages->setZoomValue(1.0);
    panel->selectionChanged(nullptr);
    const QString before = panel->pageCountField()->text();
    pages->scrollByRow(true);
    pages->scrollByRow(true);
    // The note saves where it was scrolled to a moment later, and tells.
    QTest::qWait(800);
    // The range is read from the view instead of being written down here, since it depends on the
    // layout. A first page above zero proves that the scrolling moved; without that the back
    // button would have no reason to be enabled.
    const auto [first, count] = pages->rangeOfVisiblePages();
    ASSERT_GT(first, 0u);
    EXPECT_EQ(panel->pageCountField()->text(), VisiblePagesText(first, count, 12));
    EXPECT_NE(panel->pageCountField()->text(), before);
    // In the middle of the document there are pages on both sides, so both directions are open.
    EXPECT_TRUE(panel->backSegment()->isEnabled());
    EXPECT_TRUE(panel->forwardSegment()->isEnabled());
}

// Three remembered notes, the second of which was deleted since.
class RememberedNotesTest : public MediaPanelTest
{
protected:
    // The notes must exist before their checkpoints, which refer to them by GUID, and the
    // recording is selected last so that the panel fills its table from finished data.
    void SetUp() override
    {
        MediaPanelTest::SetUp();
        recording = std::dynamic_pointer_cast<NBVideoNote>(page->createNote(QString(), kNoteTypeAudio));
        recording->setFrame(QRectF(20, 40, 120, 40));
        first = addLink(QRectF(20, 120, 60, 40));
        third = addLink(QRectF(120, 120, 60, 40));
        recording->newCheckpoint(first->guid(), 5.4);
        // No note on the page has this GUID, which is how a checkpoint looks once its note is
        // gone.
        recording->newCheckpoint(QStringLiteral("DE1E7ED0-0000-4000-8000-000000000001"), 65);
        // 3725.6 seconds is 1 hour, 2 minutes and 5.6 seconds. The table shows 1:02:05, so the
        // fraction is cut off, not rounded.
        recording->newCheckpoint(third->guid(), 3725.6);
        showFocused(page);
        panel = makePanel<NBFormatNoteVideoVC>();
        select({recording});
    }
    std::shared_ptr<NBNote> addLink(const QRectF &frame)
    {
        auto link = page->createNote(QString(), kNoteTypeLink);
        static_cast<NBLinkNote &>(*link).setUrl(QStringLiteral("https://example.org/"));
        link->setFrame(frame);
        return link;
    }
    std::shared_ptr<NBVideoNote> recording;
    std::shared_ptr<NBNote> first;
    std::shared_ptr<NBNote> third;
    std::unique_ptr<NBFormatNoteVideoVC> panel;
};

TEST_F(RememberedNotesTest, RowsShowTimesAndMissingNotes)
{
    ASSERT_EQ(panel->checkpointTable()->model()->rowCount(), 3);
    EXPECT_EQ(cell(*panel, 0, NBFormatNoteVideoVC::kColumnTime), QStringLiteral("0:00:05"));
    EXPECT_EQ(cell(*panel, 2, NBFormatNoteVideoVC::kColumnTime), QStringLiteral("1:02:05"));
    EXPECT_EQ(cell(*panel, 1, NBFormatNoteVideoVC::kColumnNote), QStringLiteral("<Note not found>"));
    EXPECT_TRUE(panel->deleteAllButton()->isEnabled());

    chooseRow(*panel, 2);
    // Jumping moves the page's selection from the recording to the remembered note, without a
    // beep.
    panel->jumpToCheckpoint();
    EXPECT_EQ(pageView->selectedZidir(), std::vector<std::shared_ptr<NBNote>>{third});
    EXPECT_EQ(beeps, 0);
    // The jump left the link selected, so the recording has to be selected again before its table
    // can be used. Row 1 has no note to jump to and answers with one beep.
    select({recording});
    chooseRow(*panel, 1);
    panel->jumpToCheckpoint();
    EXPECT_EQ(beeps, 1);
}

TEST_F(RememberedNotesTest, DeletionsSelectTheNeighbourAndRunAsOneStep)
{
    const uint32_t before = steps();
    // Deleting the last of three rows moves the selection up to row 1. Deleting row 0 of the
    // remaining two leaves the selection on row 0, where the next row has moved up.
    chooseRow(*panel, 2);
    panel->deleteButton()->click();
    EXPECT_EQ(recording->checkpoints().size(), 2u);
    EXPECT_EQ(selectedRow(*panel), 1);
    chooseRow(*panel, 0);
    panel->deleteButton()->click();
    EXPECT_EQ(selectedRow(*panel), 0);
    ASSERT_EQ(recording->checkpoints().size(), 1u);
    EXPECT_EQ(recording->checkpoints().front().noteGuid, QStringLiteral("DE1E7ED0-0000-4000-8000-000000000001"));
    // Both deletions share one undo step, although the selected row changed in between.
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(currentUndoName(), QStringLiteral("Delete Remembered Note"));

    // The only one left: all go, and the recording is selected alone again.
    chooseRow(*panel, 0);
    panel->deleteButton()->click();
    EXPECT_TRUE(recording->checkpoints().empty());
    // The last deletion still joins the same step, so one undo covers all three.
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(pageView->selectedZidir(), std::vector<std::shared_ptr<NBNote>>{recording});
    EXPECT_TRUE(storage.saved.contains(recording->guid()));
}

TEST_F(MediaPanelTest, AudioTextIsOneStepAndRefreshesThePanel)
{
    auto audio = std::dynamic_pointer_cast<NBAudioNote>(page->createNote(QString(), kNoteTypeAudio));
    audio->setFrame(QRectF(20, 40, 120, 40));
    showFocused(page);
    auto panel = makePanel<NBFormatNoteAudioVC>();
    // This second panel is not typed into; its field can show the new text only if it refreshes
    // when the first panel makes the change.
    auto other = makePanel<NBFormatNoteAudioVC>();
    select({audio});
    // The recorder has to exist before the edit to catch its notice.
    NoticeRecorder texts(QStringLiteral("hfquilo.displayText"));
    const uint32_t before = steps();

    typeInto(panel->displayTextField(), QStringLiteral("Interview"));

    EXPECT_EQ(audio->displayText(), QStringLiteral("Interview"));
    EXPECT_EQ(texts.posted().size(), 1);
    EXPECT_EQ(other->displayTextField()->text(), QStringLiteral("Interview"));
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(currentUndoName(), QStringLiteral("Display Text"));
    // The note keeps its place; its view sizes it to the new name.
    EXPECT_EQ(audio->frame().topLeft(), QPointF(20, 40));
}

TEST_F(MediaPanelTest, WebMagnificationAndAChosenFile)
{
    auto web = std::dynamic_pointer_cast<NBWebNote>(page->createNote(QString(), kNoteTypeWeb));
    // A loopback address keeps the test off the network; the page need not load for the zoom and
    // the link to be checked.
    web->setUrl(QStringLiteral("http://127.0.0.1:9/"));
    web->setFrame(QRectF(20, 40, 300, 200));
    showFocused(page);
    auto panel = makePanel<NBFormatNoteWebVC>();
    select({web});
    const uint32_t before = steps();

    typeInto(panel->scalingField(), QStringLiteral("150"));
    EXPECT_DOUBLE_EQ(web->zoomValue(), 1.5);
    EXPECT_EQ(measureValue(panel->scalingField()), 150 * kPercent);
    // The slider runs on a logarithmic scale in thousandths, so the position for 100 % is worked
    // out with the same function. 150 % must lie above it and below the end.
    const int at100 = int(std::lround(LogSliderValue(100 * kPercent) * 1000));
    EXPECT_GT(panel->scalingSlider()->value(), at100);
    EXPECT_LT(panel->scalingSlider()->value(), panel->scalingSlider()->maximum());
    EXPECT_EQ(currentUndoName(), QStringLiteral("Resize Note"));

    const QString html = folder.filePath(QStringLiteral("page.html"));
    ASSERT_TRUE(WriteTestFile(html, "<html><body>Local</body></html>"));
    panel->fileChosen(QUrl::fromLocalFile(html).toString());
    // The zoom edit was the first step and the chosen file is the second; the two do not merge.
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(currentUndoName(), QStringLiteral("Edit Link"));
    EXPECT_TRUE(web->url().endsWith(QStringLiteral("page.html")));
    EXPECT_EQ(panel->addressField()->text(), web->url());
}

} // namespace test_NBFormatNoteMediaVCsTests
