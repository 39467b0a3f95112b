#include "DraftViewTest.h"

#include "LBClipboard.h"
#include "LBDocument.h"
#include "LBPaneEditor.h"
#include "LBPasteboard.h"
#include "PasteClassification.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "draw/dragImage.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"
#include "panes/select.h"
#include "TableDocuments.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>

namespace LBDraftViewDragTests {

// A text view whose drags run the test's destination in place of the window
// system's drag loop.
class DragView : public LBDraftView
{
public:
    std::function<Qt::DropAction(QDrag &)> destination;
    int drags = 0;

protected:
    Qt::DropAction runDrag(QDrag &drag) override
    {
        ++drags;
        return destination ? destination(drag) : Qt::IgnoreAction;
    }
};

class LBDraftViewDragTest : public DraftViewTest
{
protected:
    void SetUp() override
    {
        DraftViewTest::SetUp();
        InstallPasteClassification();
    }
    std::unique_ptr<LBDraftView> MakeView() override { return std::make_unique<DragView>(); }
    DragView &dragView() const { return static_cast<DragView &>(*view); }

    // Drags over the view to the body offset and drops there; answers what the
    // drop did (IgnoreAction when refused at any stage).
    Qt::DropAction DropAt(QMimeData &data, int32_t offset, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
    {
        const QPoint point = PointAt(offset).toPoint();
        QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &enter);
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDragMoveEvent move(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &move);
        if (!move.isAccepted()) {
            markAtRefusal = pane()->dragDestination;
            QDragLeaveEvent leave;
            QApplication::sendEvent(view.get(), &leave);
            return Qt::IgnoreAction;
        }
        QDropEvent drop(QPointF(point), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
    // Holds a press on the body offset until the view's drag has run.
    void HoldToDrag(int32_t offset)
    {
        QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, PointAt(offset).toPoint());
        ASSERT_TRUE(QTest::qWaitFor([this] { return dragView().drags > 0; }, 3000));
    }

    // Shows a table of two rows and three columns, p qq r over s tt u, with
    // the view's undo manager; the table's outline.
    std::string ShowThreeColumnTable()
    {
        Show(u"x\n");
        view->editor()->setSelection(kBodyStart + 2, 0);
        view->editor()->insertNewTableRows(2, 3, 0);
        for (const char *text : {"p", "qq", "r", "s", "tt", "u"}) {
            if (text[0] != 'p')
                view->editor()->insertOrObeyTab(false);
            view->editor()->insert(QString::fromLatin1(text), true, false);
        }
        service.undo = &viewHost.manager;
        return TableOutline(doc());
    }
    // Rests the pointer on the point (view pixels) until the view shows the
    // table column cursor; false when it does not come.
    bool RestOnColumnHeader(QPoint point)
    {
        QCursor::setPos(view->mapToGlobal(point));
        QMouseEvent move(QEvent::MouseMove, QPointF(point), view->mapToGlobal(QPointF(point)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &move);
        const QImage columnCursor = CursorImage(LBCursor::TableColumn).pixmap().toImage();
        return QTest::qWaitFor(
            [&] { return view->cursor().shape() == Qt::BitmapCursor && view->cursor().pixmap().toImage() == columnCursor; },
            3000);
    }

    int32_t markAtRefusal = -1;
};

TEST_F(LBDraftViewDragTest, HeldPressDragsTheSelectionOutAsTextAndHtmlWithItsImage)
{
    Show(u"one two three\n");
    g_lumaretConfig.copyHtml = 1;
    Select(4, 7);
    QStringList formats;
    QString text;
    QSize imageSize;
    bool clipDuringDrag = false;
    dragView().destination = [&](QDrag &drag) {
        formats = drag.mimeData()->formats();
        text = drag.mimeData()->text();
        imageSize = drag.pixmap().size();
        clipDuringDrag = g_dragClipboard != nullptr;
        return Qt::CopyAction;
    };
    HoldToDrag(5);
    EXPECT_EQ(text, QStringLiteral("two"));
    EXPECT_TRUE(formats.contains(QStringLiteral("text/html"))) << formats.join(' ').toStdString();
    EXPECT_FALSE(imageSize.isEmpty());
    EXPECT_TRUE(clipDuringDrag);
    EXPECT_EQ(g_dragClipboard, nullptr) << "the drag's clip goes with its end";
    EXPECT_EQ(Body(), u"one two three\n") << "a copy out leaves the text";
    EXPECT_EQ(Selection(), std::make_pair(4, 7));
    EXPECT_FALSE(service.blinkBlocked);
}

TEST_F(LBDraftViewDragTest, DropIntoAnotherParagraphMovesTheTextInOneStep)
{
    Show(u"one two\nthree\n");
    Select(4, 7);
    Qt::DropAction done = Qt::IgnoreAction;
    dragView().destination = [&](QDrag &drag) { return done = DropAt(*drag.mimeData(), 8); };
    HoldToDrag(5);
    EXPECT_EQ(done, Qt::MoveAction);
    EXPECT_EQ(Body(), u"one \ntwothree\n");
    EXPECT_EQ(Selection(), std::make_pair(5, 8)) << "the moved text is selected";
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_EQ(pane()->dragDestination, 0) << "the mark goes with the drop";
}

// With smart copy and paste, a word dragged by words takes its space along
// and gets one where it lands, and only the word is selected there.
TEST_F(LBDraftViewDragTest, AWordMovedByWordsLeavesNoDoubleSpaceAndIsSelectedAlone)
{
    g_lumaretConfig.smartCopyPaste = 1;
    struct Case {
        const char *what;
        int32_t dropAt;
        std::u16string body;
        std::pair<int32_t, int32_t> selected;
    };
    const Case cases[] = {
        {"to the end of the paragraph", 13, u"one three two\n", {10, 13}},
        {"before a word", 14, u"one three two four\n", {10, 13}},
        {"after a word", 13, u"one three two four\n", {10, 13}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.body.size() > 14 ? u"one two three four\n" : u"one two three\n");
        // A double click selects the word with its space.
        Select(4, 8);
        pane()->selectState.units = kWordUnits;
        Qt::DropAction done = Qt::IgnoreAction;
        dragView().drags = 0;
        dragView().destination = [&](QDrag &drag) { return done = DropAt(*drag.mimeData(), c.dropAt); };
        HoldToDrag(5);
        QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, PointAt(5).toPoint());
        EXPECT_EQ(done, Qt::MoveAction);
        EXPECT_EQ(Body(), c.body);
        EXPECT_EQ(Selection(), c.selected);
        EXPECT_EQ(pane()->selectState.units, kWordUnits);
    }
}

TEST_F(LBDraftViewDragTest, DropBackIntoItsOwnSelectionIsRefused)
{
    Show(u"one two three\n");
    Select(4, 7);
    for (const int32_t offset : {4, 5, 7}) {
        SCOPED_TRACE(offset);
        dragView().drags = 0;
        Qt::DropAction done = Qt::CopyAction;
        dragView().destination = [&](QDrag &drag) { return done = DropAt(*drag.mimeData(), offset); };
        HoldToDrag(5);
        QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, PointAt(5).toPoint());
        EXPECT_EQ(done, Qt::IgnoreAction);
        EXPECT_EQ(markAtRefusal, 0) << "no mark";
        EXPECT_EQ(Body(), u"one two three\n");
        EXPECT_EQ(UndoSteps(), 0u);
    }
}

TEST_F(LBDraftViewDragTest, TextFromAnotherDocumentIsCopiedIn)
{
    Show(u"one two\nthree\n");
    Select(4, 7);
    auto data = std::make_unique<QMimeData>();
    LBPasteboard writer(data.get());
    g_dragClipboard = view->editor()->copyToPasteboard(&writer);
    ASSERT_NE(g_dragClipboard, nullptr);
    g_dragSourceRange = {g_prefDoc, 4, 7};
    EXPECT_EQ(DropAt(*data, 8), Qt::CopyAction);
    EXPECT_EQ(Body(), u"one two\ntwothree\n");
    g_dragClipboard.reset();
    g_dragSourceRange = DocRange{};
}

TEST_F(LBDraftViewDragTest, DropsFromOtherProgramsPasteTheirTextAndFilesAreRefused)
{
    Show(u"one\n");
    QMimeData html;
    html.setHtml(QStringLiteral("<p><b>bold</b></p>"));
    html.setText(QStringLiteral("bold"));
    EXPECT_EQ(DropAt(html, 0), Qt::CopyAction);
    EXPECT_NE(Body().find(u"bold"), std::u16string::npos);

    const std::u16string before = Body();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt"))});
    EXPECT_EQ(DropAt(files, 0), Qt::IgnoreAction);
    EXPECT_EQ(Body(), before);
}

TEST_F(LBDraftViewDragTest, ColumnBlockDraggedRightMovesItsColumnsAndEscapePutsThemBack)
{
    const std::string before = ShowThreeColumnTable();
    const uint32_t steps = UndoSteps();
    KnotInfo table;
    ASSERT_TRUE(FetchKnot(doc(), kBodyStart + int32_t(Body().find(u"qq")), &table, kKnotTable));
    // The block of the first two columns.
    SelectCpsCore(doc(), pane(), table.firstCp, table.limitCp, false, false);
    pane()->selectState.units = 1;
    pane()->selectState.firstColumnIndex = 0;
    pane()->selectState.limitColumnIndex = 2;
    view->repaint();
    const QRectF block = RectForDragImage(doc(), pane());
    ASSERT_GT(block.width(), 0);
    const QPointF press(block.left() + 4, block.center().y());
    view->startColumnDrag(press, block, QImage());
    EXPECT_EQ(doc()->draggingColumns, 1);

    // Right by most of the third column's width: the block passes its middle.
    view->continueColumnDrag(press.x() + block.width() / 2 * 0.8);
    EXPECT_NE(TableOutline(doc()), before);
    EXPECT_NE(TableOutline(doc()).find("[r/|p/|qq/][u/|s/|tt/]"), std::string::npos) << TableOutline(doc());
    EXPECT_EQ(pane()->selectState.firstColumnIndex, 1u) << "the block stays selected";
    EXPECT_EQ(pane()->selectState.limitColumnIndex, 3u);

    // Escape ends the drag with the old order, once the key's event is over.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(doc()->draggingColumns, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return TableOutline(doc()) == before; }, 3000));
    EXPECT_EQ(UndoSteps(), steps) << "nothing left to undo or redo of the drag";
    EXPECT_EQ(document->changeLockCount(), 0u);
}

// The column drag as a person makes it with the mouse: a pause over a
// column's header shows the column cursor, a press there and a move to the
// next header select both columns; a press held on their header picks the
// block up, a move to the right passes the third column's middle, and the
// release leaves the new order as one undo step.
TEST_F(LBDraftViewDragTest, AColumnBlockDraggedWithTheMouseMovesInOneUndoStep)
{
    const std::string before = ShowThreeColumnTable();
    const uint32_t steps = UndoSteps();
    const QPoint first = PointAt(int32_t(Body().find(u"p"))).toPoint();
    const QPoint second = PointAt(int32_t(Body().find(u"qq"))).toPoint();
    const QPoint third = PointAt(int32_t(Body().find(u"r"))).toPoint();

    ASSERT_TRUE(RestOnColumnHeader(first)) << "no column cursor over the first header";
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, first);
    QTest::mouseMove(view.get(), second);
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, second);
    ASSERT_TRUE(IsColumnSelection(pane()->selectState));
    ASSERT_EQ(pane()->selectState.firstColumnIndex, 0u);
    ASSERT_EQ(pane()->selectState.limitColumnIndex, 2u);
    EXPECT_EQ(TableOutline(doc()), before) << "selecting changes nothing";

    ASSERT_TRUE(RestOnColumnHeader(first)) << "no column cursor over the block's header";
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, first);
    ASSERT_TRUE(QTest::qWaitFor([this] { return doc()->draggingColumns == 1; }, 3000)) << "the held press started no drag";
    // In two moves: the first stays short of the third column's middle.
    QTest::mouseMove(view.get(), QPoint((first.x() + second.x()) / 2, first.y()));
    EXPECT_EQ(TableOutline(doc()), before);
    const QPoint dropped(first.x() + (third.x() - second.x()) * 3 / 2, first.y());
    QTest::mouseMove(view.get(), dropped);
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, dropped);
    EXPECT_EQ(doc()->draggingColumns, 0);
    EXPECT_NE(TableOutline(doc()).find("[r/|p/|qq/][u/|s/|tt/]"), std::string::npos) << TableOutline(doc());
    EXPECT_EQ(pane()->selectState.firstColumnIndex, 1u) << "the block stays selected";
    EXPECT_EQ(document->changeLockCount(), 0u);
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_NE(std::find(viewHost.notebookNotices.begin(), viewHost.notebookNotices.end(),
                        QStringLiteral("lmb.updateRuler")),
              viewHost.notebookNotices.end())
        << "the ruler is not told of the new columns";
    viewHost.manager.undo();
    EXPECT_EQ(TableOutline(doc()), before);
}

// A held press picks up a column block only by one of its own headers, and
// only while other columns are left to pass.
TEST_F(LBDraftViewDragTest, AColumnBlockIsPickedUpOnlyByItsOwnHeaderWithColumnsToPass)
{
    const struct {
        const char *what;
        uint32_t first;
        uint32_t limit;
        const char16_t *pressed;  // the header cell's text
        bool drags;
    } cases[] = {
        {"the block's header", 0, 2, u"qq", true},
        {"another column's header", 0, 2, u"r", false},
        {"every column selected", 0, 3, u"p", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ShowThreeColumnTable();
        KnotInfo table;
        ASSERT_TRUE(FetchKnot(doc(), kBodyStart + int32_t(Body().find(u"qq")), &table, kKnotTable));
        const QPoint header = PointAt(int32_t(Body().find(c.pressed))).toPoint();
        SelectCpsCore(doc(), pane(), table.firstCp, table.limitCp, false, false);
        pane()->selectState.units = 1;
        pane()->selectState.firstColumnIndex = c.first;
        pane()->selectState.limitColumnIndex = c.limit;
        ASSERT_TRUE(RestOnColumnHeader(header));
        QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, header);
        // A drag starts after a hold of 0.75 s, or never.
        EXPECT_EQ(QTest::qWaitFor([this] { return doc()->draggingColumns == 1; }, 1500), c.drags);
        QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, header);
    }
}

} // namespace LBDraftViewDragTests
