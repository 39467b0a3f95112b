#pragma once

#include "Controllers/NBPrefController.h"
#include "Model/NBNotebookRegistry.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Views/NBNoteHolderView.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"
#include "Views/NBPageViewOwner.h"
#include "Views/NBScrollView.h"

#include "NotebookFixture.h"
#include "NoticeRecorder.h"
#include "NotificationCenter.h"
#include "Screenshots.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// The page canvas in the tests: a notebook with one page shown in a page view
// inside its scroll view, a window controller that records what it is told,
// and note views that draw their note as a grey box.

// Lets the queued idle notices go out.
inline void RunIdleNotices()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

// The preferences the program reads: those of a test's application
// controller while it lives, else the shared ones, read from an empty
// temporary home.
inline NBPrefController &TestPreferences()
{
    static const bool homeMade = [] {
        static QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        return home.isValid();
    }();
    Q_UNUSED(homeMade);
    return NBPrefController::sharedInstance();
}

class TestPageViewOwner : public TestWindow, public NBPageViewOwner
{
public:
    NBNotebookWindow *notebookWindow() override { return this; }
    NBPageView *pageView() override { return view; }
    bool launchComplete() const override { return launched; }
    void setZoom(double zoom) override { zooms.append(zoom); }
    void noteRecentPageVisit(NBPage &page) override { visits.append(page.guid()); }
    void updateToolbar() override { ++toolbarUpdates; }
    void setWindowTitle() override { ++titleUpdates; }
    void deleteSelection() override { ++deletions; }
    void ensureNoteDomain() override { ++noteDomains; }
    void cancelNavigatorOperation() override { ++navigatorCancels; }
    bool isColorWellActive() const override { return colorWellActive; }
    bool fileStatusShowing() const override { return fileStatus; }
    void increaseZoomBy(double factor) override { zoomFactors.append(factor); }
    QWidget *viewForPoint(const QPoint &) override { return nullptr; }
    QMenu *pageContextMenu() override { return pageMenu; }
    // New zidir of the page shown go to its page view.
    QString shownPageGuid() const override { return view && view->page() ? view->page()->guid() : QString(); }
    void installZidir(const QStringList &guids) override
    {
        if (view)
            view->installZidir(guids);
    }

    NBPageView *view = nullptr;
    bool launched = true;
    QList<double> zooms;
    QStringList visits;
    int toolbarUpdates = 0;
    int titleUpdates = 0;
    int deletions = 0;
    int noteDomains = 0;
    int navigatorCancels = 0;
    bool fileStatus = false;
    bool colorWellActive = false;
    QList<double> zoomFactors;
    // The menu of a right click on empty page.
    QMenu *pageMenu = nullptr;
};

// Draws its note as a pale grey box with a dark frame, at the page's zoom.
class BoxNoteView : public NBNoteView
{
public:
    using NBNoteView::NBNoteView;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.scale(zoom(), zoom());
        const QRectF box = note()->frame().translated(-frame().topLeft());
        painter.fillRect(box, QColor(230, 230, 230));
        painter.setPen(QPen(QColor(90, 90, 90), 1 / zoom()));
        painter.drawRect(box.adjusted(0.5 / zoom(), 0.5 / zoom(), -0.5 / zoom(), -0.5 / zoom()));
    }
};

class BoxNoteViewMaker : public NBNoteViewMaker
{
public:
    NBNoteView *makeView(const std::shared_ptr<NBNote> &note) override
    {
        ++made;
        if (refuse.contains(note->guid()))
            return nullptr;
        return custom ? custom(note) : new BoxNoteView(note);
    }
    int made = 0;
    QStringList refuse;
    // Makes the views in place of grey boxes when set.
    std::function<NBNoteView *(const std::shared_ptr<NBNote> &)> custom;
};

class PageViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NBPrefController &preferences = TestPreferences();
        preferences.setGlobalZoom(0);
        preferences.setHelpZoom(0);
        preferences.setScrollOnReturn(true);
        preferences.setShowPageBreaks(false);
        SetNoteViewMaker(&maker);
        notebook->setStorage(&storage);
        notebook->setWindowController(&owner);
        section = std::make_shared<NBSection>(QStringLiteral("5EC00000-0000-4000-8000-000000000001"));
        section->setParent(notebook);
        notebook->children().push_back(section);
        notebook->registerElement(section);
        page = addPage(QStringLiteral("9A6E0000-0000-4000-8000-000000000001"), QSizeF(600, 800));
        scrollView.setFrameShape(QFrame::NoFrame);
        scrollView.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollView.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        pageView = new NBPageView(&owner);
        owner.view = pageView;
        scrollView.setWidget(pageView);
        scrollView.resize(700, 500);
        scrollView.show();
    }
    void TearDown() override
    {
        // No notice queued for idle time outlives its test.
        RunIdleNotices();
        scrollView.close();
        delete scrollView.takeWidget();
        SetNoteViewMaker(nullptr);
    }

    std::shared_ptr<NBPage> addPage(const QString &guid, QSizeF size)
    {
        auto newPage = std::make_shared<NBPage>(guid);
        newPage->setParent(section);
        section->children().push_back(newPage);
        notebook->registerElement(newPage);
        newPage->setSize(size);
        return newPage;
    }
    std::shared_ptr<NBNote> addNote(const std::shared_ptr<NBPage> &onPage, const QRectF &frame,
                                    int32_t type = kNoteTypeText)
    {
        auto note = onPage->createNote(QString(), type);
        note->setFrame(frame);
        return note;
    }
    // The note views on the canvas, back to front.
    QList<NBNoteView *> canvasViews() const
    {
        QList<NBNoteView *> views;
        for (QWidget *child : pageView->noteHolder()->noteViews()) {
            if (auto *view = qobject_cast<NBNoteView *>(child); view && view->isVisible())
                views.append(view);
        }
        return views;
    }
    // What the scroll view shows.
    QImage picture() { return scrollView.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    BoxNoteViewMaker maker;
    TestStorage storage;
    TestPageViewOwner owner;
    std::shared_ptr<NBNotebook> notebook = std::make_shared<NBNotebook>(QStringLiteral("0B00C000-0000-4000-8000-000000000001"));
    std::shared_ptr<NBSection> section;
    std::shared_ptr<NBPage> page;
    NBScrollView scrollView;
    NBPageView *pageView = nullptr;
};

// The page view in its active window with the keyboard focus, over a notebook
// with an undo stack that undo finds among the open notebooks.
class FocusedPageViewTest : public PageViewTest, public NBOpenNotebooks
{
protected:
    void SetUp() override
    {
        PageViewTest::SetUp();
        SetOpenNotebooks(this);
        notebook->makeUndoManager();
        scrollView.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&scrollView));
    }
    void TearDown() override
    {
        SetOpenNotebooks(nullptr);
        PageViewTest::TearDown();
    }
    NBNotebookRegistry *notebookForElementGuid(const QString &guid) override
    {
        return notebook->elementForGuid(guid, 0) ? notebook.get() : nullptr;
    }
    void showFocused(const std::shared_ptr<NBPage> &shown)
    {
        pageView->setPage(shown);
        pageView->setFocus(Qt::OtherFocusReason);
    }
    // The widget pixel of a page point at the page view's zoom.
    QPoint pixel(QPointF pagePoint) const { return (pagePoint * pageView->zoomValue()).toPoint(); }
    // A mouse event at a page point, which may fall between pixels.
    void sendMouse(QEvent::Type type, QPointF pagePoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF local = pagePoint * pageView->zoomValue();
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, pageView->mapToGlobal(local),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, modifiers);
        QApplication::sendEvent(pageView, &event);
    }
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        sendMouse(QEvent::MouseButtonPress, from, modifiers);
        sendMouse(QEvent::MouseMove, to, modifiers);
        sendMouse(QEvent::MouseButtonRelease, to, modifiers);
    }
};
