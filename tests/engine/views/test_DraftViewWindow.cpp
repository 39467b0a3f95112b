/*
 * Opens the window on a short body, sends key events straight to the view widget and reads the
 * text back from the document to check undo and redo. A second test opens bodies of different
 * lengths and checks whether the vertical scroll bar is enabled and which position it reports.
 * Open has to run first in each case, as the other helpers read through the window it creates.
 */
#include "DraftViewWindow.h"
#include "EngineTest.h"
#include "LayoutDocuments.h"

#include "BWScroller.h"
#include "LBDocument.h"
#include "LBDraftScrollView.h"
#include "LBDraftView.h"
#include "document/textFetch.h"
#include "panes/display.h"
#include "panes/select.h"

#include <QApplication>
#include <QTest>

#include <optional>

// The window the program lumaret_tryview shows, without a display: its host
// keeps the view's undo steps and tells the scroll container what it shows.
class DraftViewWindowTest : public StartedEngineTest
{
protected:
    void TearDown() override { window.reset(); }

    void Open(const std::u16string &body)
    {
        window.emplace();
        ASSERT_TRUE(window->show(LayoutDocument(body), QSize(300, 200)));
        QWidget *shown = window->scrollView();
        // No user clicks the window here, so it is made active from the program; the wait and the
        // focus check confirm that typing would reach the view.
        QApplication::setActiveWindow(shown);
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
        ASSERT_TRUE(window->view()->hasFocus());
    }
    std::u16string Body() const
    {
        const LumaretDoc *doc = window->document()->lumaretDoc();
        // The range runs to userLength, which takes in the closing paragraph mark; expected texts
        // therefore end in a newline.
        return RawTextString(doc, kBodyStart, doc->userLength).toStdU16String();
    }

    std::optional<DraftViewWindow> window;
};

TEST_F(DraftViewWindowTest, TypingUndoesAndRedoesByTheStandardKeys)
{
    Open(u"xy\n");
    // An empty range at offset 1 puts the caret between "x" and "y".
    SelectCpsCore(window->document()->lumaretDoc(), CurrentPane(window->document()->lumaretDoc()), kBodyStart + 1, kBodyStart + 1, false, false);
    QTest::keyClicks(window->view(), QStringLiteral("abc"));
    EXPECT_EQ(Body(), u"xabcy\n");
    QTest::keyClick(window->view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Body(), u"xy\n") << "the typing is one step";
    QTest::keyClick(window->view(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Body(), u"xabcy\n");
}

TEST_F(DraftViewWindowTest, ScrollBarWorksOnlyForTextLongerThanTheWindow)
{
    struct Case
    {
        const char *name;
        int paragraphs;
        bool enabled;
    };
    for (const Case &c : {Case{"all text shown", 3, false}, Case{"more text than the window", 60, true}}) {
        SCOPED_TRACE(c.name);
        std::u16string body;
        for (int i = 0; i < c.paragraphs; ++i)
            body += u"A paragraph of text\n";
        Open(body);
        const ScrollState &vertical = window->scrollView()->state(true);
        ASSERT_NE(vertical.scroller, nullptr);
        EXPECT_EQ(vertical.scroller->isEnabled(), c.enabled);
        // With longer text the position is the first character shown, the body's start. When all
        // the text fits it stays at 0.
        EXPECT_EQ(vertical.currentPosition, c.enabled ? kBodyStart : 0.0);
        window.reset();
    }
}
