#include "TypingOnPage.h"

#include "Model/NBEngineHost.h"
#include "Model/NBImageNote.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBLinkNote.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBTag.h"
#include "Model/NBTextNote.h"
#include "OtherSources/engineClipboard.h"
#include "TestModelSettings.h"
#include "BWArrayCP.h"
#include "host/engineState.h"
#include "host/lumaret.h"
#include "knots/knot.h"
#include "lists/list.h"
#include "lumx/lumxKeys.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// A note view that reports the searches asked of it and finds what its
// note's name holds.
class FindingNoteView : public BoxNoteView
{
public:
    FindingNoteView(const std::shared_ptr<NBNote> &note, QStringList &searched, QString holds)
        : BoxNoteView(note), m_searched(searched), m_holds(std::move(holds))
    {
    }
    bool find(const QString &text, bool, bool) override
    {
        m_searched.append(note()->guid());
        return m_holds.contains(text);
    }

private:
    QStringList &m_searched;
    QString m_holds;
};

} // namespace

// The page view with the engine running, so that typed text becomes notes.
class PageTypingTest : public FocusedPageViewTest
{
protected:
    void SetUp() override
    {
        SetLumaretHost(&host);
        if (!g_documentKeyDecoder)
            CreateLumaretXmlDecoder();
        ASSERT_TRUE(FinitLumaret());
        // Dropped text is read by the engine, as the program reads it.
        InstallEngineClipboard();
        FocusedPageViewTest::SetUp();
        SetTypingPreferences();
        showFocused(page);
    }
    void TearDown() override
    {
        FocusedPageViewTest::TearDown();
        QuitLumaret();
        ResetEngineStateForTests();
        SetLumaretHost(nullptr);
    }
    std::vector<std::shared_ptr<NBTextNote>> textNotes() const { return TextNotesOf(*page); }
    void compose(const QString &preedit, const QString &commit = QString())
    {
        QInputMethodEvent event(preedit, {});
        if (!commit.isEmpty())
            event.setCommitString(commit);
        QApplication::sendEvent(pageView, &event);
    }

    NBEngineHost host;
};

// Typing on an empty spot makes a text note whose frame starts at the
// insertion point, one line high, as wide as the visible centre allows.
TEST_F(PageTypingTest, TypingOnEmptyPageMakesATextNoteThere)
{
    pageView->startInsertionPoint(QPointF(200, 300));
    QTest::keyClick(pageView, Qt::Key_X);
    const auto notes = textNotes();
    ASSERT_EQ(notes.size(), 1u);
    const QRectF visible = pageView->visibleArea();
    const double width = 2 * (visible.center().x() - 200);
    EXPECT_EQ(notes[0]->frame(), QRectF(200, 287, width, 16));
    EXPECT_EQ(notes[0]->plainTextString(), QStringLiteral("x"));
    EXPECT_TRUE(notes[0]->isSelected());
    EXPECT_TRUE(pageView->insertionRect().isEmpty());
    EXPECT_EQ(page->lastTextX(), 200);

    // Without an insertion point, or without the focus, typing makes nothing.
    QTest::keyClick(pageView, Qt::Key_Y);
    EXPECT_EQ(textNotes().size(), 1u);
}

// One list marker alone, typed or committed by an input method, starts a
// note holding an empty list of the marker's kind; anything else, or any
// marker with automatic lists off, is text.
TEST_F(PageTypingTest, AListMarkerAloneStartsAListNote)
{
    struct Case {
        const char *what;
        QString typed;
        bool viaInputMethod;
        bool autoLists;
        int32_t markerType;  // of the list's first level; 0: no list
        char16_t marker;     // the marker character of a character list
    };
    const Case cases[] = {
        {"a typed star", QStringLiteral("*"), false, true, 1, u'\u2022'},
        {"a typed dash", QStringLiteral("-"), false, true, 1, u'-'},
        {"a typed one", QStringLiteral("1"), false, true, 3, 0},
        {"a typed hash", QStringLiteral("#"), false, true, 2, 0},
        {"a star from an input method", QStringLiteral("*"), true, true, 1, u'\u2022'},
        {"two stars from an input method", QStringLiteral("**"), true, true, 0, 0},
        {"a typed letter", QStringLiteral("a"), false, true, 0, 0},
        {"a star with automatic lists off", QStringLiteral("*"), false, false, 0, 0},
    };
    double y = 60;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestPreferences().setAutoLists(c.autoLists);
        const size_t before = textNotes().size();
        pageView->startInsertionPoint(QPointF(60, y));
        y += 40;
        if (c.viaInputMethod)
            compose(QString(), c.typed);
        else
            QTest::keyClicks(pageView, c.typed);
        const auto notes = textNotes();
        ASSERT_EQ(notes.size(), before + 1);
        const std::shared_ptr<NBTextNote> &made = notes.back();
        EXPECT_EQ(made->plainTextString().contains(c.typed), c.markerType == 0);
        ASSERT_TRUE(made->document());
        LumaretDoc *document = made->document()->lumaretDoc();
        KnotInfo list;
        PropertyRecord properties;
        const bool isList = document->listKnots->count() > 0;
        EXPECT_EQ(isList, c.markerType != 0);
        if (!isList)
            continue;
        // The list is the note's text, from its first cp.
        const int32_t body = KnotLimitCp(document, 0);
        ASSERT_TRUE(FetchList(document, body + 1, &list, &properties));
        EXPECT_EQ(list.firstCp, body);
        const ListMarker &first = properties.props.listProps.markers[0];
        EXPECT_EQ(first.markerType, c.markerType);
        if (c.markerType == 1) {
            EXPECT_EQ(first.prefix, c.marker);
        }
    }
}

// An input method's composition shows at the insertion point; each update
// replaces it in the same place; committing makes the note there.
TEST_F(PageTypingTest, CompositionShowsInPlaceUntilItIsCommitted)
{
    pageView->startInsertionPoint(QPointF(120, 200));
    const QPointF anchor = pageView->insertionRect().topLeft();
    compose(QStringLiteral("n"));
    EXPECT_EQ(pageView->markedText(), QStringLiteral("n"));
    compose(QStringLiteral("ni"));
    compose(QStringLiteral("nih"));
    EXPECT_EQ(pageView->markedText(), QStringLiteral("nih"));
    EXPECT_EQ(pageView->markedTextRect().topLeft(), anchor);
    EXPECT_GT(pageView->markedTextRect().width(), 0);
    EXPECT_TRUE(textNotes().empty());
    QImage shown = picture();
    QDir().mkpath(QStringLiteral(QUILO_TEST_OUTPUT_DIR));
    shown.save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/page-composition.png"));
    const QRectF marked = pageView->markedTextRect();
    const QPoint inside = pixel(QPointF(marked.right() - 1.5, marked.top() + 1.5));
    EXPECT_EQ(shown.pixelColor(inside), QColor(255, 211, 90)) << "the warm yellow behind the marked text";

    compose(QString(), QStringLiteral("你好"));
    EXPECT_FALSE(pageView->hasMarkedText());
    const auto notes = textNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->plainTextString(), QStringLiteral("你好"));
    EXPECT_EQ(notes[0]->frame().topLeft(), anchor);

    // A composition emptied by the user gives the insertion point back.
    pageView->startInsertionPoint(QPointF(120, 400));
    compose(QStringLiteral("k"));
    compose(QString());
    EXPECT_FALSE(pageView->hasMarkedText());
    EXPECT_EQ(pageView->insertionRect().topLeft(), QPointF(120, 387));
}

// Drops from other applications: each kind of data becomes its note at
// the drop point on the page shown. The drop point is taken as it comes,
// between pixels too; the new note's origin is rounded down.
TEST_F(PageTypingTest, DropsBecomeZidirAtTheDropPoint)
{
    QTemporaryDir files;
    const QString png = SavePngPicture(files, QStringLiteral("Green.png"), Qt::green);
    ASSERT_FALSE(png.isEmpty());
    QFile pngFile(png);
    ASSERT_TRUE(pngFile.open(QIODevice::ReadOnly));
    const QByteArray pngBytes = pngFile.readAll();
    const QString odd = files.filePath(QStringLiteral("data.xyz"));
    ASSERT_TRUE(QFile(odd).open(QIODevice::WriteOnly));

    struct Case {
        const char *what;
        std::function<void(QMimeData &)> fill;
        int32_t noteType;
    };
    const Case cases[] = {
        {"a picture file", [&](QMimeData &data) { data.setUrls({QUrl::fromLocalFile(png)}); }, kNoteTypeImage},
        {"a file of no importable kind", [&](QMimeData &data) { data.setUrls({QUrl::fromLocalFile(odd)}); },
         kNoteTypeFile},
        {"a web address", [](QMimeData &data) { data.setUrls({QUrl(QStringLiteral("https://example.org/"))}); },
         kNoteTypeLink},
        {"two paragraphs", [](QMimeData &data) { data.setText(QStringLiteral("First line.\nSecond line.")); },
         kNoteTypeText},
        {"a picture", [&](QMimeData &data) { data.setData(QStringLiteral("image/png"), pngBytes); }, kNoteTypeImage},
    };
    double y = 60;
    for (const Case &c : cases) {
        QMimeData data;
        c.fill(data);
        const QPointF point(150.5, y);
        y += 90;
        const QPoint local = pixel(point);
        QDragEnterEvent enter(local, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pageView, &enter);
        ASSERT_TRUE(enter.isAccepted()) << c.what;
        EXPECT_TRUE(pageView->externalDragging()) << c.what;
        QDropEvent drop(point * pageView->zoomValue(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(pageView, &drop);
        EXPECT_TRUE(drop.isAccepted()) << c.what;
        EXPECT_FALSE(pageView->externalDragging()) << c.what;
        const std::shared_ptr<NBNote> made = pageView->singleSelectedNote();
        ASSERT_TRUE(made) << c.what;
        EXPECT_EQ(made->noteType(), c.noteType) << c.what;
        EXPECT_EQ(made->frame().topLeft(), QPointF(150, point.y())) << c.what;
        EXPECT_TRUE(pageView->noteView(made.get())) << c.what;
    }
}

// A page takes the drags that bring what a note can be made of, and none
// while it is locked; pages and sections are dropped on the navigator only.
TEST_F(PageTypingTest, APageTakesTheDragsItCanMakeZidirOf)
{
    struct Case {
        const char *what;
        QString type;
        bool locked;
        bool accepted;
    };
    const Case cases[] = {
        {"text", QStringLiteral("text/plain"), false, true},
        {"zidir", QString::fromLatin1(kZidirPasteboardType), false, true},
        {"text on a locked page", QStringLiteral("text/plain"), true, false},
        {"pages", QString::fromLatin1(kPagesPasteboardType), false, false},
        {"sections", QString::fromLatin1(kSectionsPasteboardType), false, false},
        {"a type of no use", QStringLiteral("application/x-unknown"), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        page->setLocked(c.locked);
        QMimeData data;
        data.setData(c.type, QByteArrayLiteral("x"));
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pageView, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        EXPECT_EQ(pageView->externalDragging(), c.accepted);
        QDragLeaveEvent leave;
        QApplication::sendEvent(pageView, &leave);
    }
}

// Find again goes from the selected note on in reading order, and round
// once more with wrap.
TEST_F(PageTypingTest, FindAgainSearchesInReadingOrderAndWraps)
{
    QStringList searched;
    const auto first = addNote(page, {300, 40, 100, 20});
    const auto beside = addNote(page, {40, 50, 100, 20});  // overlaps the first's rows: read before it
    const auto below = addNote(page, {40, 200, 100, 20});
    QHash<QString, QString> holds{{beside->guid(), QStringLiteral("apple")}};
    maker.custom = [&](const std::shared_ptr<NBNote> &note) {
        return new FindingNoteView(note, searched, holds.value(note->guid()));
    };
    // The page is shown already: its views are made again by the maker above.
    page->setForceReload(true);
    showFocused(page);
    TestPreferences().setSearchString(QStringLiteral("apple"));
    SelectSingleNote(first.get(), kSelectFocusKeep);

    searched.clear();
    EXPECT_FALSE(pageView->findAgain(false, true));
    EXPECT_EQ(searched, (QStringList{first->guid(), below->guid()}));
    searched.clear();
    EXPECT_TRUE(pageView->findAgain(true, true));
    EXPECT_EQ(searched, (QStringList{first->guid(), below->guid(), beside->guid()}));
    maker.custom = nullptr;
}

TEST_F(PageTypingTest, TagsGoToTheSelectedUnlockedZidir)
{
    const auto free = addNote(page, {40, 40, 100, 20});
    const auto fixed = addNote(page, {40, 100, 100, 20});
    showFocused(page);
    free->setSelected(true);
    fixed->setSelected(true);
    fixed->setLocked(true);
    NBTag tag;
    tag.setType(kTagTypeRemoved);
    pageView->applyTag(&tag, NBPageView::kNoUndoID, true);
    EXPECT_EQ(free->tagGuid(), tag.guid());
    EXPECT_TRUE(fixed->tagGuid().isEmpty());
    EXPECT_EQ(tag.type(), kTagTypeUser);
    pageView->applyTag(&tag, NBPageView::kNoUndoID, true);
    EXPECT_TRUE(free->tagGuid().isEmpty()) << "applying the tag a note has, with removeSame, removes it";
}

TEST_F(PageTypingTest, ZoomIsKeptWithinItsRange)
{
    page->setZoomValue(1.5);
    pageView->setZoomValue(2.0);
    pageView->setZoomValue(5.0);
    EXPECT_EQ(pageView->zoomValue(), 1.0);
    pageView->setZoomValue(0);
    EXPECT_EQ(pageView->zoomValue(), 1.0) << "the page's zoom was set to 1.0 with the view's";
    page->setZoomValue(1.5);
    TestPreferences().setGlobalZoom(0);
    pageView->enforceGlobalZoom();
    EXPECT_EQ(pageView->zoomValue(), 1.5);
    TestPreferences().setGlobalZoom(0.5);
    pageView->enforceGlobalZoom();
    EXPECT_EQ(pageView->zoomValue(), 0.5);
}
