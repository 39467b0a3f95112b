#include "PageViewFixture.h"
#include "TextNoteViewFixture.h"

#include "LBDocument.h"
#include "LBPaneEditor.h"
#include "document/LumaretDoc.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

// The page view takes the mouse for its note views, so the window shows the
// page's cursor: over a note's text it is the one the text view sets.

namespace NBPageViewTextCursorTests {

class PageTextCursorTest : public WithTextNoteViews<FocusedPageViewTest>
{
protected:
    // The page view's pixel just after the caret put before the note's character at cp.
    QPoint overCp(const std::shared_ptr<NBNote> &note, int32_t cp) const
    {
        NBLumaretView *text = viewOf(note)->textView();
        text->editor()->setSelection(cp, 0);
        const QRectF caret = text->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
        EXPECT_GT(caret.height(), 0.0);
        return text->mapTo(pageView, QPointF(caret.left() + 3, caret.center().y()).toPoint());
    }
    // The pointer moved over the page view's pixel, as the window moves it.
    void hover(QPoint pixel)
    {
        QCursor::setPos(pageView->mapToGlobal(pixel));
        QMouseEvent move(QEvent::MouseMove, QPointF(pixel), pageView->mapToGlobal(QPointF(pixel)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pageView, &move);
    }
    bool showsColumnCursor() const
    {
        const QCursor shown = pageView->cursor();
        return shown.shape() == Qt::BitmapCursor
               && shown.pixmap().toImage() == CursorImage(LBCursor::TableColumn).pixmap().toImage();
    }
};

// A pause over a table's column header shows the column cursor, and a click
// there selects the column; over the note's plain text the I-beam shows.
TEST_F(PageTextCursorTest, APauseOverAColumnHeaderShowsTheColumnCursorAndAClickSelectsTheColumn)
{
    const auto note = addTextNote({100, 40, 300, 0}, QStringLiteral("Plain words\n"));
    reloadPage();
    ASSERT_NE(viewOf(note), nullptr);
    NBLumaretView *text = viewOf(note)->textView();
    LumaretDoc *engine = text->lumaretDoc();
    const int32_t body = KnotLimitCp(engine, 0);
    LBPaneEditor *editor = text->editor();
    ASSERT_TRUE(editor);
    editor->setSelection(body + 12, 0);
    editor->insertNewTableRows(2, 3, 0);
    editor->insert(QStringLiteral("head"), true, false);
    const QString plain = RawTextString(engine, 0, engine->userLength);
    const QPoint header = overCp(note, int32_t(plain.indexOf(QStringLiteral("head"))));
    const QPoint words = overCp(note, int32_t(plain.indexOf(QStringLiteral("words"))));

    hover(words);
    EXPECT_EQ(pageView->cursor().shape(), Qt::IBeamCursor);
    hover(header);
    ASSERT_TRUE(QTest::qWaitFor([this] { return showsColumnCursor(); }, 3000))
        << "the page shows cursor " << pageView->cursor().shape();
    const QPointF at = QPointF(header) / pageView->zoomValue();
    sendMouse(QEvent::MouseButtonPress, at);
    sendMouse(QEvent::MouseButtonRelease, at);
    EXPECT_TRUE(IsColumnSelection(text->pane()->selectState));
    EXPECT_EQ(text->pane()->selectState.firstColumnIndex, 0u);
    hover(words);
    EXPECT_EQ(pageView->cursor().shape(), Qt::IBeamCursor);
}

} // namespace NBPageViewTextCursorTests
