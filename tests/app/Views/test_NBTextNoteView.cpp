#include "PageViewFixture.h"
#include "TextNoteViewFixture.h"

#include "BWArrayCP.h"
#include "BWSpeechManager.h"
#include "BWUndoManager.h"
#include "LBPaneEditor.h"
#include "Model/NBContainerElement.h"
#include "Model/NBPageLayout.h"
#include "Model/NBTag.h"
#include "Model/NBTagManager.h"
#include "Model/NBUndo.h"
#include "Views/NBNoteHolderView.h"
#include "document/LumaretDoc.h"
#include "document/document.h"
#include "host/LumaretObject.h"
#include "layout/draftLayout.h"
#include "lumx/lumxPictureFiles.h"
#include "EncodedImage.h"
#include "PrivateSpeechService.h"
#include "panes/paneRecords.h"

#include <QSignalSpy>
#include <QFile>
#include <QScopeGuard>

// Text and title zidir on the page, typed into through their text views.
class TextNoteViewTest : public WithTextNoteViews<FocusedPageViewTest>
{
protected:
    // A new note made as one undo step that registers it, as the commands
    // that make zidir do.
    std::shared_ptr<NBTextNote> makeNewNote(const QRectF &frame)
    {
        EXPECT_TRUE(notebook->setUndo(NIL_UNDO_ID, kUndoWithChildren, kUndoNameAddNote, {page->guid()}));
        auto note = addTextNote(frame);
        notebook->registerUndoGuid(note->guid());
        return note;
    }
    void type(const std::shared_ptr<NBNote> &note, const QString &text)
    {
        QTest::keyClicks(viewOf(note)->textView(), text);
    }
    // Types the line one key at a time, Return as a paragraph mark.
    void typeKey(const std::shared_ptr<NBNote> &note, Qt::Key key)
    {
        QTest::keyClick(viewOf(note)->textView(), key);
    }
    // The text, its final paragraph mark left out.
    static QString textOf(const std::shared_ptr<NBNote> &note)
    {
        return static_cast<NBTextNote *>(note.get())->plainTextString();
    }
};

TEST_F(TextNoteViewTest, TheTextViewFindsItsPageViewThroughTheNoteHolder)
{
    const auto note = addTextNote({100, 40, 200, 0}, QStringLiteral("held"));
    reloadPage();
    NBTextNoteView *view = viewOf(note);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(pageView->noteHolder()->noteViews().contains(view));
    EXPECT_EQ(NBNoteHolderView::pageViewOfNoteView(*view), pageView);
    EXPECT_EQ(view->textView()->noteView(), view);
    EXPECT_EQ(view->textView()->pageView(), pageView);
}

TEST_F(TextNoteViewTest, ANewNoteTakesItsWidthFromItsTextAndTheRoomLeft)
{
    // The visible part of the page ends at x = 700.
    const QString longText(400, u'w');
    struct Case
    {
        double x;
        QString text;
        int visibleWidth;
        QRectF expected;
    };
    const Case cases[] = {
        // No text: the two margins, widened to the smallest width.
        {100, QStringLiteral(""), 700, {100, 40, 32, 0}},
        // A long line fills the room before the right edge less 48.
        {100, longText, 700, {100, 40, 700 - 100 - 48 + 24, 0}},
        // Never measured narrower than 100, then moved left to fit.
        {650, longText, 700, {700 - 124 - 8, 40, 124, 0}},
        // But never left of x = 8.
        {50, longText, 120, {8, 40, 124, 0}},
    };
    for (const Case &c : cases) {
        scrollView.resize(c.visibleWidth, 500);
        QApplication::processEvents();
        const auto note = addTextNote({c.x, 40, 0, 0}, c.text);
        reloadPage();
        const QRectF frame = note->frame();
        EXPECT_EQ(QRectF(frame.x(), frame.y(), frame.width(), 0), c.expected) << c.x;
        EXPECT_GE(frame.height(), 10);
        page->deleteNote(note);
        reloadPage();
    }
}

// A note shown with no place of its own at the page's corner (as one made
// from an opened or dropped file) goes below the title, not over it; a note
// with a place keeps it.
TEST_F(TextNoteViewTest, ANoteAtThePagesCornerGoesBelowTheTitle)
{
    struct Case {
        const char *name;
        QRectF stored;
        QPointF expected;
    };
    const Case cases[] = {
        {"new", {0, 0, 0, 0}, {45, 108}},
        {"sized", {0, 0, 200, 30}, {45, 108}},
        {"sized, with a place", {70, 90, 200, 30}, {70, 90}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto note = addTextNote(c.stored, QStringLiteral("Hello from a file"));
        // Made as the page makes the views of the zidir it shows.
        const std::unique_ptr<NBTextNoteView> view(NBTextNoteView::create(note, QPointF(0, 0)));
        ASSERT_TRUE(view);
        EXPECT_EQ(note->frame().topLeft(), c.expected);
        page->deleteNote(note);
    }
}

TEST_F(TextNoteViewTest, ADefaultSizeFromThePreferencesKeepsThePosition)
{
    TestPreferences().setDefaultSize(QSizeF(150, 40), kNoteTypeText);
    const auto note = addTextNote({650, 40, 0, 0}, QStringLiteral("Hi"));
    reloadPage();
    TestPreferences().setDefaultSize(QSizeF(0, 0), kNoteTypeText);
    EXPECT_EQ(note->frame().topLeft(), QPointF(650, 40));
    EXPECT_EQ(note->frame().width(), 150);
}

TEST_F(TextNoteViewTest, TheHeightFollowsTheTextAndNeverFallsBelowTheMinimum)
{
    const auto note = addTextNote({40, 60, 200, 0}, QStringLiteral("One line"));
    reloadPage();
    const double oneLine = note->frame().height();
    EXPECT_GE(oneLine, 10);
    viewOf(note)->becomeFirstResponder(1);
    viewOf(note)->becomeFirstResponder(0);
    typeKey(note, Qt::Key_End);
    typeKey(note, Qt::Key_Return);
    type(note, QStringLiteral("Two"));
    typeKey(note, Qt::Key_Return);
    type(note, QStringLiteral("Three"));
    EXPECT_GT(note->frame().height(), 2.5 * oneLine);
    for (int i = 0; i < 10; ++i)
        typeKey(note, Qt::Key_Backspace);
    EXPECT_EQ(note->frame().height(), oneLine);
    EXPECT_EQ(textOf(note), QStringLiteral("One line"));

    // A new width lays the text out again: the height is the text's.
    viewOf(note)->setNoteFrame({40, 60, 300, 2});
    EXPECT_EQ(note->frame().height(), oneLine);
    EXPECT_EQ(note->frame().width(), 300);
}

// Pasted and typed at the end of a note taller than the window, the text
// stays in view: the page follows the caret, also when a new line makes the
// note grow, instead of going back to the note's top.
TEST_F(TextNoteViewTest, ThePageFollowsTheCaretToTheEndOfANoteTallerThanTheWindow)
{
    const auto note = addTextNote({40, 60, 300, 0}, QStringLiteral("Top"));
    reloadPage();
    viewOf(note)->becomeFirstResponder(0);
    typeKey(note, Qt::Key_End);
    QString pasted;
    for (int line = 1; line <= 200; ++line)
        pasted += QStringLiteral("\nLine %1").arg(line);
    documentOf(note).activeEditor().insert(pasted, false, false);
    QApplication::processEvents();
    ASSERT_GT(note->frame().height(), 2 * pageView->visibleArea().height());
    // The caret stands on the note's last line.
    const auto lastLineShows = [&] {
        const QRectF frame = note->frame();
        return pageView->visibleArea().contains(QPointF(frame.left() + 10, frame.bottom() - 5));
    };
    EXPECT_TRUE(lastLineShows()) << "after the paste";
    type(note, QStringLiteral(" and more"));
    typeKey(note, Qt::Key_Return);
    type(note, QStringLiteral("words"));
    QApplication::processEvents();
    EXPECT_TRUE(lastLineShows()) << "after typing";
    EXPECT_TRUE(textOf(note).endsWith(QStringLiteral("Line 200 and more\nwords")));
}

// A text taller than any note may be keeps the height the note takes for it
// while typed into: the keys do not set the note's frame again, each time
// saving the note and scrolling the page with it.
TEST_F(TextNoteViewTest, ATextTallerThanAnyNoteLeavesTheNotesFrameAsItIs)
{
    const auto note = addTextNote({40, 60, 300, 0}, QStringLiteral("Top"));
    reloadPage();
    viewOf(note)->becomeFirstResponder(0);
    typeKey(note, Qt::Key_End);
    documentOf(note).activeEditor().insert(QStringLiteral("\nx").repeated(15'000), false, false);
    QApplication::processEvents();
    ASSERT_EQ(note->frame().height(), NBNoteView::kTextHeightForHuge);
    const NoticeRecorder sizes(QStringLiteral("hfquilo.noteSize"));
    type(note, QStringLiteral("abc"));
    typeKey(note, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(note->frame().height(), NBNoteView::kTextHeightForHuge);
    EXPECT_TRUE(sizes.notices.isEmpty()) << sizes.notices.size() << " frame changes";
}

TEST_F(TextNoteViewTest, TextTypedBeforeTheNoteIsDrawnAgainStillSetsItsHeight)
{
    // A new zoom lays the note's text out anew when it is next drawn; the
    // lines typed before that are laid out then too, and the note holds them.
    const auto note = addTextNote({40, 60, 200, 0}, QStringLiteral("One line"));
    reloadPage();
    QApplication::processEvents();
    const double oneLine = note->frame().height();
    viewOf(note)->becomeFirstResponder(0);
    typeKey(note, Qt::Key_End);
    pageView->setZoomValue(1.5);
    QApplication::processEvents();
    pageView->setZoomValue(1.0);
    for (int i = 0; i < 5; ++i) {
        typeKey(note, Qt::Key_Return);
        type(note, QStringLiteral("More"));
    }
    QApplication::processEvents();
    EXPECT_EQ(note->frame().height(), 6 * oneLine);
    EXPECT_EQ(viewOf(note)->textView()->height(), int(6 * oneLine));
}

TEST_F(TextNoteViewTest, AnEmptyNewNoteLeftAloneGoesWithoutAnUndoStep)
{
    ASSERT_FALSE(notebook->undoManager()->isUndoAvailable());
    const auto note = makeNewNote({40, 60, 120, 0});
    ASSERT_TRUE(notebook->undoManager()->isUndoAvailable());
    reloadPage();
    viewOf(note)->becomeFirstResponder(0);
    ASSERT_TRUE(viewOf(note)->textView()->hasFocus());
    pageView->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(note->parent(), nullptr);
    EXPECT_TRUE(page->notes().empty());
    EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
    RunIdleNotices();
    EXPECT_TRUE(canvasViews().isEmpty());
}

TEST_F(TextNoteViewTest, ANoteWithTextOrAReasonToBeEmptyStays)
{
    struct Case
    {
        const char *name;
        std::function<void(NBTextNote &)> prepare;
        QString typed;
    };
    const Case cases[] = {
        {"typed into", [](NBTextNote &) {}, QStringLiteral("x")},
        {"a dialog will insert", [](NBTextNote &note) { note.setAllowEmpty(true); }, QStringLiteral("")},
        {"floating", [](NBTextNote &note) { note.setFloatingNote(true); }, QStringLiteral("")},
    };
    for (const Case &c : cases) {
        const auto note = makeNewNote({40, 60, 120, 0});
        c.prepare(*note);
        reloadPage();
        viewOf(note)->becomeFirstResponder(0);
        if (!c.typed.isEmpty())
            type(note, c.typed);
        pageView->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(note->parent(), page) << c.name;
        EXPECT_TRUE(notebook->undoManager()->isUndoAvailable()) << c.name;
        EXPECT_EQ(textOf(note), c.typed) << c.name;
        page->deleteNote(note);
        notebook->undoManager()->clearUndo();
        reloadPage();
    }
}

TEST_F(TextNoteViewTest, AWideningNoteGrowsWithItsOneLineUntilTheTextBreaks)
{
    const auto note = addTextNote({40, 60, 0, 0});
    reloadPage();
    NBTextNoteView *view = viewOf(note);
    view->setAutoExpand(true);
    view->becomeFirstResponder(0);
    const double start = note->frame().width();
    type(note, QStringLiteral("A line that grows"));
    const double grown = note->frame().width();
    EXPECT_GT(grown, start);
    EXPECT_TRUE(view->autoExpand());
    // A line break ends widening for good.
    typeKey(note, Qt::Key_Return);
    type(note, QStringLiteral("and a much longer second line than the first one"));
    EXPECT_FALSE(view->autoExpand());
    EXPECT_EQ(note->frame().width(), grown);
}

TEST_F(TextNoteViewTest, TagColoursAndTheGridLineHeightApplyToTheText)
{
    page->setRuleLine(kRuleLines18);
    page->setSnapToGrid(true);
    page->setAlignTextToGrid(true);
    NBTag red;
    red.setTextKolor(Kolor(200, 0, 0, 100));
    NBTagManager &tags = NBTagManager::sharedInstance();
    const QHash<QString, std::shared_ptr<NBTag>> before = tags.tags();
    QHash<QString, std::shared_ptr<NBTag>> withRed = before;
    const auto tag = std::make_shared<NBTag>(red);
    withRed.insert(tag->guid(), tag);
    tags.setTags(withRed);
    const auto tagged = addTextNote({40, 60, 200, 0}, QStringLiteral("Red"));
    tagged->setTagGuid(tag->guid());
    const auto plain = addTextNote({40, 160, 200, 0}, QStringLiteral("Plain"));
    reloadPage();
    const LumaretDoc *taggedText = documentOf(tagged).lumaretDoc();
    EXPECT_EQ(taggedText->docProps.textOverrideKolor, Kolor(200, 0, 0, 100));
    EXPECT_EQ(taggedText->docProps.backOverrideKolor, kNoKolor);
    EXPECT_EQ(taggedText->docProps.lineHeightOverride, 18 * 12700);
    EXPECT_EQ(documentOf(plain).lumaretDoc()->docProps.textOverrideKolor, kNoKolor);

    // Removing the tag takes its colours away.
    tagged->setTagGuid(QString());
    viewOf(tagged)->enforceTagColors(false);
    EXPECT_EQ(taggedText->docProps.textOverrideKolor, kNoKolor);
    tags.setTags(before);
}

TEST_F(TextNoteViewTest, TheTextIsSavedInEveryFormat)
{
    const auto note = addTextNote({40, 60, 200, 0}, QStringLiteral("Saved words"));
    reloadPage();
    QTemporaryDir folder;
    QString error;
    NBTextNoteView *view = viewOf(note);
    ASSERT_TRUE(view->saveTextToFile(folder.filePath(QStringLiteral("a.txt")), &error)) << error.toStdString();
    QFile text(folder.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), QByteArray("Saved words\n"));

    ASSERT_TRUE(view->saveTextToFile(folder.filePath(QStringLiteral("b.HFscrivo2")), &error));
    QFile lumx(folder.filePath(QStringLiteral("b.HFscrivo2")));
    ASSERT_TRUE(lumx.open(QIODevice::ReadOnly));
    EXPECT_TRUE(lumx.readAll().contains("<lumaret>"));
    ASSERT_TRUE(view->saveTextToFile(folder.filePath(QStringLiteral("c.HFscrivo")), &error));
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("c.HFscrivo/document.txt"))).exists());

    // RTF as a file, and as a package whose text is TXT.rtf; each reads back
    // as the note's text.
    for (const QString name : {QStringLiteral("e.rtf"), QStringLiteral("f.rtfd")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(view->saveTextToFile(folder.filePath(name), &error)) << error.toStdString();
        const QString rtfPath =
            name.endsWith(QLatin1String("d")) ? folder.filePath(name + QStringLiteral("/TXT.rtf")) : folder.filePath(name);
        QFile rtf(rtfPath);
        ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
        const QByteArray bytes = rtf.readAll();
        EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
        EXPECT_TRUE(bytes.contains(" Saved words\\par"));
    }

    // A web page titled after the note's page, one file without pictures.
    const QString page = folder.filePath(QStringLiteral("d.html"));
    ASSERT_TRUE(view->saveTextToFile(page, &error)) << error.toStdString();
    QFile html(page);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QByteArray written = html.readAll();
    EXPECT_TRUE(written.contains(">Saved words</span></p>")) << written.constData();
    const auto pageElement = std::dynamic_pointer_cast<NBContainerElement>(note->parent());
    ASSERT_TRUE(pageElement);
    EXPECT_TRUE(written.contains(("<title>" + pageElement->safeName() + "</title>").toUtf8())) << written.constData();
}

TEST_F(TextNoteViewTest, AnEmailCarriesTheFirstLineAsSubject)
{
    const auto note = addTextNote({40, 60, 200, 0}, QStringLiteral("Plans & ideas\rMore"));
    const auto empty = addTextNote({40, 160, 200, 0});
    reloadPage();
    EXPECT_EQ(viewOf(note)->emailUrl(), QStringLiteral("mailto:?subject=Plans%20%26%20ideas&body=Plans%20%26%20ideas%0DMore"));
    EXPECT_EQ(viewOf(empty)->emailUrl(), std::nullopt);
}

class TitleNoteViewTest : public TextNoteViewTest
{
protected:
    std::shared_ptr<NBNote> addTitle(const QString &name)
    {
        page->setName(name);
        auto title = addNote(page, {0, 0, 0, 0}, kNoteTypeTitle);
        reloadPage();
        return title;
    }
    NBTitleNoteView *titleView(const std::shared_ptr<NBNote> &title) const
    {
        return qobject_cast<NBTitleNoteView *>(viewOf(title));
    }
};

TEST_F(TitleNoteViewTest, AnEmptyTitleIsTwoHundredThirtyPointsWideAndALongOneGrows)
{
    const auto title = addTitle(QString());
    // An empty name shows "Untitled"; an empty text is what the user leaves.
    titleView(title)->becomeFirstResponder(1);
    typeKey(title, Qt::Key_Backspace);
    NBLumaretDocument &text = documentOf(title);
    Pane *pane = CurrentPane(text.lumaretDoc());
    DisplayLine line{};
    pane->displayLines.getEntry(&line, 0);
    const double f = NBTitleNoteView::dateLineHeight();
    EXPECT_EQ(titleView(title)->bestSize().width(), 230);
    EXPECT_GE(titleView(title)->bestSize().height(), 10 + f + 8);
    EXPECT_EQ(title->frame().size(), titleView(title)->bestSize());

    type(title, QString(60, u'M'));
    const double natural = NaturalFillWidth(text.lumaretDoc(), pane, 10000);
    EXPECT_GT(natural, 216);
    EXPECT_EQ(title->frame().width(), std::rint(natural + 6) + 14);
    EXPECT_EQ(title->frame().topLeft(), QPointF(45, 18));
}

TEST_F(TitleNoteViewTest, TabLeavesTheTitleAndTellsTheWindow)
{
    const auto title = addTitle(QStringLiteral("Monday"));
    NoticeRecorder notices(QStringLiteral("lmb.tabFromTitle"));
    titleView(title)->becomeFirstResponder(0);
    typeKey(title, Qt::Key_Tab);
    EXPECT_FALSE(titleView(title)->textView()->hasFocus());
    EXPECT_EQ(textOf(title), QStringLiteral("Monday"));
    RunIdleNotices();
    ASSERT_EQ(notices.posted(), QStringList{QStringLiteral("lmb.tabFromTitle")});
    EXPECT_EQ(notices.notices.constFirst().object, owner.notebookWindow());

    // Leaving any other way tells nothing.
    titleView(title)->becomeFirstResponder(0);
    pageView->setFocus(Qt::MouseFocusReason);
    RunIdleNotices();
    EXPECT_EQ(notices.notices.size(), 1);
}

TEST_F(TitleNoteViewTest, ThePageNameAndTheTitleFollowEachOther)
{
    const auto title = addTitle(QStringLiteral("Monday"));
    titleView(title)->becomeFirstResponder(1);
    type(title, QStringLiteral("Tuesday"));
    EXPECT_EQ(page->name(), QStringLiteral("Tuesday"));
    pageView->setFocus(Qt::MouseFocusReason);

    // A rename elsewhere rewrites the title.
    page->setName(QStringLiteral("Wednesday"));
    platform::NotificationCenter::defaultCenter().postNotification(
        QStringLiteral("hfquilo.externalRename"), owner.notebookWindow(),
        {{QStringLiteral("renamedItem"), page->guid()}});
    EXPECT_EQ(textOf(title), QStringLiteral("Wednesday"));

    // A difference left over is repaired when the page view normalises.
    page->setName(QStringLiteral("Thursday"));
    titleView(title)->becomeFirstResponder(0);
    pageView->normalize(true);
    EXPECT_EQ(textOf(title), QStringLiteral("Thursday"));
}

TEST_F(TextNoteViewTest, APinchScalesThePictureUnderItWithinItsLimits)
{
    const auto note = addTextNote({40, 60, 300, 0}, QStringLiteral("Picture:"));
    reloadPage();
    NBLumaretDocument &text = documentOf(note);
    text.activeEditor().setSelection(text.userLength() - 1, 0);
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    LumaretImage *picture = NewImageFromData(EncodedImage(image), QStringLiteral("png"));
    text.activeEditor().addAndInsertPicture(picture);
    ReleaseObject(picture);
    const int32_t cp = text.userLength() - 2;
    NBTextNoteView *view = viewOf(note);
    const QRectF shown = view->textView()->textRect(cp, cp + 1, false);
    const QPointF onPage = QPointF(view->textView()->mapTo(pageView, shown.center().toPoint())) / pageView->zoomValue();
    EXPECT_FALSE(view->isImageUnderPoint(onPage - QPointF(shown.width() * 2, 0)));
    ASSERT_TRUE(view->isImageUnderPoint(onPage));

    int32_t width = 0;
    int32_t height = 0;
    view->magnifyBy(2.5);
    EXPECT_EQ(text.pictureScaling(view->textView()->pane(), cp, &width, &height), 250 * 12700);
    // Sixteen times the image's size at most, a thousandth at least.
    view->magnifyBy(1000);
    EXPECT_EQ(text.pictureScaling(view->textView()->pane(), cp, &width, &height), 1600 * 12700);
    view->magnifyBy(0.00001);
    EXPECT_EQ(text.pictureScaling(view->textView()->pane(), cp, &width, &height), 1270);
}

TEST_F(TitleNoteViewTest, AClickIntoTheTitleEditsItAndADragSelects)
{
    const auto title = addTitle(QStringLiteral("Monday"));
    QApplication::processEvents();
    NBTitleNoteView *view = titleView(title);
    NBLumaretDocument &text = documentOf(title);
    const int32_t first = text.userLength() - 1 - 6;
    const auto pointAt = [&](int32_t cp) {
        const QRectF shown = view->textView()->textRect(cp, cp + 1, false);
        const QPoint left(int(shown.left()) + 1, int(shown.center().y()));
        return QPointF(view->textView()->mapTo(pageView, left)) / pageView->zoomValue();
    };
    sendMouse(QEvent::MouseButtonPress, pointAt(first + 1));
    sendMouse(QEvent::MouseMove, pointAt(first + 4));
    sendMouse(QEvent::MouseButtonRelease, pointAt(first + 4));
    EXPECT_TRUE(view->textView()->hasFocus());
    EXPECT_EQ(text.activeEditor().selectionRange(), std::make_pair(first + 1, 3));
    type(title, QStringLiteral("x"));
    EXPECT_EQ(page->name(), QStringLiteral("Mxay"));
}

TEST_F(TitleNoteViewTest, AClickOnTheDateOfAnUnlockedPageAsksForThePageDate)
{
    const auto title = addTitle(QStringLiteral("Monday"));
    QApplication::processEvents();
    NBTitleNoteView *view = titleView(title);
    const QRectF date = view->dateLineFrame().translated(view->frame().topLeft());
    const QPointF onDate = date.center();
    const QPointF offDate = date.center() + QPointF(0, 40);
    struct Case
    {
        const char *name;
        bool lockedPage;
        QPointF release;
        int asked;
    };
    const Case cases[] = {
        {"pressed and released on the date", false, onDate, 1},
        {"released elsewhere", false, offDate, 0},
        {"a locked page", true, onDate, 0},
    };
    for (const Case &c : cases) {
        page->setLocked(c.lockedPage);
        QSignalSpy asked(view, &NBTitleNoteView::pageDateRequested);
        sendMouse(QEvent::MouseButtonPress, onDate);
        sendMouse(QEvent::MouseMove, c.release);
        sendMouse(QEvent::MouseButtonRelease, c.release);
        EXPECT_EQ(asked.count(), c.asked) << c.name;
        EXPECT_FALSE(view->textView()->hasFocus()) << c.name;
        EXPECT_EQ(title->frame().topLeft(), QPointF(45, 18)) << c.name;
    }
    page->setLocked(false);
}

TEST_F(TextNoteViewTest, TheTextViewHoldsTheTextAndItsMarginsWhichShowWhileTyping)
{
    const auto note = addTextNote({140, 60, 200, 0}, QStringLiteral("Words"));
    reloadPage();
    QApplication::processEvents();
    NBTextNoteView *view = viewOf(note);
    const QRectF frame = note->frame();
    // The casing's margins and the text margin of 12 once on either side.
    EXPECT_EQ(view->frame(), frame.adjusted(-22, -12, 22, 10));
    EXPECT_EQ(view->textView()->geometry(), QRect(10, 12, 224, int(frame.height())));

    // While the note is typed into, both text margins show the margin colour
    // of the preferences, the casing beside them does not.
    TestPreferences().updateLumaret();
    const int y = int(frame.top()) + 3;
    view->becomeFirstResponder(0);
    QApplication::processEvents();
    const QImage typing = picture();
    EXPECT_LT(qGray(typing.pixel(int(frame.left()) - 6, y)), 240);
    EXPECT_LT(qGray(typing.pixel(int(frame.right()) + 6, y)), 240);
    EXPECT_EQ(qGray(typing.pixel(int(frame.left()) - 16, y)), 255);
    EXPECT_EQ(qGray(typing.pixel(int(frame.right()) + 16, y)), 255);
    pageView->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    const QImage left = picture();
    EXPECT_EQ(qGray(left.pixel(int(frame.left()) - 6, y)), 255);
    EXPECT_EQ(qGray(left.pixel(int(frame.right()) + 6, y)), 255);
}

// A note view finds from its own pane's selection and selects there, while
// the same note floating holds the current pane: the floating window's
// selection stays where it was.
TEST_F(TextNoteViewTest, FindActsInTheNoteViewsOwnPaneWhenAnotherPaneIsCurrent)
{
    const auto note = addTextNote({40, 40, 200, 0}, QStringLiteral("cat dog cat"));
    reloadPage();
    NBTextNoteView *view = viewOf(note);
    ASSERT_NE(view, nullptr);
    LumaretDoc *engine = documentOf(note).lumaretDoc();
    const uint32_t ownIndex = PaneIndexForView(engine, view->textView());
    ASSERT_LT(ownIndex, engine->paneCount);
    Pane *own = &engine->panes[ownIndex];
    const int32_t body = FirstVisibleCp(engine, own);
    own->selectState.firstCp = own->selectState.limitCp = body;

    NBLumaretView floating;
    floating.setDocument(&documentOf(note));
    ASSERT_TRUE(SetupPane(engine, &floating));
    const auto closeFloating = qScopeGuard([&] {
        FreePane(engine, PaneIndexForView(engine, &floating));
        floating.shutDown();
    });
    Pane *floater = CurrentPane(engine);
    ASSERT_NE(floater, own);
    floater->floater = 1;
    floater->selectState.firstCp = floater->selectState.limitCp = body + 3;

    ASSERT_TRUE(view->find(QStringLiteral("cat"), false, true));
    EXPECT_EQ(own->selectState.firstCp, body) << "the first cat, after the view's own caret";
    EXPECT_EQ(own->selectState.limitCp, body + 3);
    EXPECT_EQ(floater->selectState.firstCp, body + 3) << "the floating window's selection is left alone";
    EXPECT_EQ(floater->selectState.limitCp, body + 3);
}

TEST_F(TextNoteViewTest, ANoteTypedIntoGrowsItsTileAndKeepsTheFocusWhenBroughtToTheFront)
{
    // The typed note shares the first tile of the note holder with the
    // notes after it.
    const auto typed = addTextNote({40, 40, 200, 0}, QStringLiteral("Grows"));
    for (qsizetype index = 1; index <= NBNoteHolderView::kTileRun; ++index)
        addNote(page, QRectF(300 + 4 * double(index), 40, 6, 6), kNoteTypeImage);
    reloadPage();
    NBTextNoteView *view = viewOf(typed);
    // The notes above it begin another tile.
    ASSERT_NE(view->parentWidget(), pageView->noteView(page->notes().back().get())->parentWidget());
    const double oneLine = typed->frame().height();
    view->becomeFirstResponder(0);
    typeKey(typed, Qt::Key_End);
    for (int line = 0; line < 8; ++line) {
        typeKey(typed, Qt::Key_Return);
        type(typed, QStringLiteral("More"));
    }
    ASSERT_GT(typed->frame().height(), 8 * oneLine);
    // The whole text view shows, with no part of it clipped by the tile.
    EXPECT_EQ(view->textView()->visibleRegion(), QRegion(view->textView()->rect()));

    // Tab goes through the note views in the order they came, as before.
    const auto focusChain = [this] {
        QList<QWidget *> chain;
        for (QWidget *next = pageView->nextInFocusChain(); next != pageView; next = next->nextInFocusChain())
            chain.append(next);
        return chain;
    };
    const QList<QWidget *> chainBefore = focusChain();
    pageView->orderFront({typed}, true);
    EXPECT_EQ(pageView->noteHolder()->noteViews().last(), view);
    EXPECT_EQ(focusChain(), chainBefore);
    EXPECT_TRUE(view->textView()->hasFocus());
    EXPECT_EQ(pageView->typingNote(), typed);
    type(typed, QStringLiteral("!"));
    EXPECT_TRUE(textOf(typed).endsWith(QStringLiteral("More!")));
}

namespace {

// Three tiles: two full runs and two views; the typed note is the last of the
// second tile or the first of the third.
constexpr qsizetype kRun = NBNoteHolderView::kTileRun;
constexpr qsizetype kLastOfSecondTile = 2 * kRun - 1;
constexpr qsizetype kFirstOfThirdTile = 2 * kRun;

} // namespace

class TileMergeTest : public TextNoteViewTest, public testing::WithParamInterface<qsizetype>
{
};

// When two tiles merge, the views of the tile without the focus move: the
// note being typed into keeps the focus whether it lies in the lower tile or
// the upper one.
TEST_P(TileMergeTest, ANoteTypedIntoKeepsTheFocus)
{
    const qsizetype typedAt = GetParam();
    std::vector<std::shared_ptr<NBNote>> notes;
    for (qsizetype index = 0; index < 2 * kRun + 2; ++index) {
        notes.push_back(index == typedAt
                            ? addTextNote({40, 40, 200, 0}, QStringLiteral("Typed"))
                            : addNote(page, QRectF(300 + 4 * double(index % 60), 40, 6, 6), kNoteTypeImage));
    }
    const std::shared_ptr<NBNote> typed = notes[size_t(typedAt)];
    reloadPage();
    ASSERT_EQ(pageView->noteHolder()->children().size(), 3);
    NBTextNoteView *view = viewOf(typed);
    view->becomeFirstResponder(0);
    typeKey(typed, Qt::Key_End);
    // All of the second tile but its last view go to the back, into the
    // first; the second and third then hold no more than a run, and merge.
    pageView->orderBack({notes.begin() + kRun, notes.begin() + kLastOfSecondTile}, false);
    QApplication::processEvents();
    EXPECT_EQ(pageView->noteHolder()->children().size(), 2);
    EXPECT_TRUE(view->textView()->hasFocus());
    EXPECT_EQ(pageView->typingNote(), typed);
    type(typed, QStringLiteral("!"));
    EXPECT_EQ(textOf(typed), QStringLiteral("Typed!"));
}

INSTANTIATE_TEST_SUITE_P(InTheLowerOrUpperTile, TileMergeTest, testing::Values(kLastOfSecondTile, kFirstOfThirdTile));

// Clicks and keys that a person uses to select text in a note on the page
// reach its text view as they were made.
class TextSelectionOnPageTest : public TextNoteViewTest
{
protected:
    static constexpr QStringView kText = u"Alpha beta. Gamma one\nsecond one\nthird one\nfourth one";

    void SetUp() override
    {
        TextNoteViewTest::SetUp();
        note = addTextNote({40, 60, 300, 0}, kText.toString());
        reloadPage();
        QApplication::processEvents();
        view = viewOf(note);
        ASSERT_TRUE(view);
        body = documentOf(note).userLength() - 1 - int32_t(kText.size());
    }
    // The page point just inside the left edge of the character at cp.
    QPointF pointAt(int32_t cp) const
    {
        const QRectF shown = view->textView()->textRect(cp, cp + 1, false);
        const QPoint left(int(shown.left()) + 1, int(shown.center().y()));
        return QPointF(view->textView()->mapTo(pageView, left)) / pageView->zoomValue();
    }
    // The selection as offsets into the text.
    std::pair<int32_t, int32_t> selected() const
    {
        const auto [first, length] = documentOf(note).activeEditor().selectionRange();
        return {first - body, length};
    }
    // The events of the clicks as the window system delivers them: a press
    // and a release each, the second press followed by a double click.
    void clicks(int count, QPointF at)
    {
        for (int click = 1; click <= count; ++click) {
            sendMouse(QEvent::MouseButtonPress, at);
            if (click == 2)
                sendMouse(QEvent::MouseButtonDblClick, at);
            sendMouse(QEvent::MouseButtonRelease, at);
        }
    }

    std::shared_ptr<NBTextNote> note;
    NBTextNoteView *view = nullptr;
    int32_t body = 0;
};

// A double click selects the word under it, a third click its sentence.
TEST_F(TextSelectionOnPageTest, ADoubleClickSelectsAWordAndATripleClickItsSentence)
{
    const QPointF inBeta = pointAt(body + 7);
    const struct {
        int clicks;
        std::pair<int32_t, int32_t> selected;
        const char *what;
    } cases[] = {
        {1, {7, 0}, "a caret in beta"},
        {2, {6, 4}, "beta"},
        {3, {0, 12}, "the first sentence with its space"},
    };
    for (const auto &test : cases) {
        clicks(test.clicks, inBeta);
        EXPECT_EQ(selected(), test.selected) << test.what;
        EXPECT_TRUE(view->textView()->hasFocus());
        // The next case's first press comes too late to add to these clicks.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
}

// Shift+Down goes on extending line by line from a caret at a line's start,
// through the last line.
TEST_F(TextSelectionOnPageTest, ShiftDownKeepsExtendingLineByLine)
{
    clicks(1, pointAt(body));
    ASSERT_TRUE(view->textView()->hasFocus());
    const int32_t lineStarts[] = {22, 33, 43};
    for (const int32_t limit : lineStarts) {
        QTest::keyClick(view->textView(), Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_EQ(selected(), std::make_pair(0, limit));
    }
    QTest::keyClick(view->textView(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selected(), std::make_pair(0, int32_t(kText.size()))) << "to the end of the last line";
}

// Start Speaking says the selection widened to whole words.
TEST_F(TextNoteViewTest, SpeakingTakesTheSelectionWidenedToWholeWords)
{
    const auto note = addTextNote({40, 40, 300, 0}, QStringLiteral("Speak these words aloud"));
    const auto empty = addTextNote({40, 200, 300, 0});
    reloadPage();
    NBLumaretView *text = viewOf(note)->textView();
    Pane *own = text->pane();
    ASSERT_NE(own, nullptr);
    const int32_t body = FirstVisibleCp(text->lumaretDoc(), own);
    struct Case {
        const char *name;
        int32_t first;
        int32_t limit;
        QString said;
    };
    const Case cases[] = {
        {"inside one word", 8, 10, QStringLiteral("these ")},
        {"across words", 2, 9, QStringLiteral("Speak these ")},
        {"a caret takes its word", 13, 13, QStringLiteral("words ")},
        {"everything", 0, 23, QStringLiteral("Speak these words aloud ")},
    };
    for (const Case &c : cases) {
        own->selectState.firstCp = body + c.first;
        own->selectState.limitCp = body + c.limit;
        EXPECT_EQ(text->speechText(), c.said) << c.name;
    }
    EXPECT_EQ(viewOf(empty)->textView()->speechText(), QString()) << "nothing to say stops speech";
}

TEST_F(TextNoteViewTest, StartSpeakingSpeaksUntilTheWordsAreSaid)
{
    PrivateSpeechService speech;
    ASSERT_NO_FATAL_FAILURE(speech.start());
    if (IsSkipped())
        return;
    const auto note = addTextNote({40, 40, 300, 0}, QStringLiteral("Speak these words"));
    reloadPage();
    NBLumaretView *text = viewOf(note)->textView();
    Pane *own = text->pane();
    own->selectState.firstCp = FirstVisibleCp(text->lumaretDoc(), own);
    own->selectState.limitCp = own->selectState.firstCp + 5;
    ASSERT_TRUE(text->validateMenuItem(QStringLiteral("startSpeaking"), nullptr));
    BWSpeechManager &speaker = BWSpeechManager::sharedInstance();
    text->performAction(QStringLiteral("startSpeaking"), nullptr);
    EXPECT_TRUE(speaker.isSpeaking());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !speaker.isSpeaking(); }, 20000)) << "speech never ended";
}
