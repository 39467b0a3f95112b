/*
 * Shows one workbench pane at a time under a header and replaces it when the function changes. A
 * function code indexes a table that gives the header's name and a maker for the pane. The
 * constructor defers the preferences' function to the event loop, so that the window can choose
 * first. Every change of pane goes through setWorkbenchFunction, which makes the new pane before
 * deleting the old one.
 */
#include "Views/NBWorkbenchView.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBPage.h"
#include "Views/NBPageView.h"
#include "Views/NBWorkbenchDrawingVC.h"
#include "Views/NBWorkbenchFavoriteVC.h"
#include "Views/NBWorkbenchFormatVC.h"
#include "Views/NBWorkbenchMessageVC.h"
#include "Views/NBWorkbenchOwner.h"
#include "Views/NBWorkbenchSearchVC.h"
#include "Views/NBWorkbenchTagVC.h"
#include "Views/NBWorkbenchTemplateVC.h"

#include "NotificationCenter.h"
#include "bwAppearance.h"
#include "bwKolor.h"
#include "bwLog.h"
#include "bwQtColor.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <array>

namespace {

using PaneMaker = QWidget *(*)(NBWorkbenchOwner *owner);

// Turns a pane's constructor into a plain function pointer for the table. The pane is made without
// a parent; setWorkbenchFunction gives it one.
template <typename Pane>
QWidget *MakePane(NBWorkbenchOwner *owner)
{
    return new Pane(owner);
}

// One row a function: its header name and its pane.
struct FunctionRow
{
    const char *name;
    PaneMaker makePane;
};
// A row's position is its function code, so the order must match NBWorkbenchFunction. Codes 7
// (none yet) and 8 (closed) lie past the end and have no row.
constexpr std::array<FunctionRow, 7> kFunctions = {{
    {"Drawing Tools", MakePane<NBWorkbenchDrawingVC>},
    {"Favorites", MakePane<NBWorkbenchFavoriteVC>},
    {"Format Panel", MakePane<NBWorkbenchFormatVC>},
    {"Search Results", MakePane<NBWorkbenchSearchVC>},
    {"Tag Summary", MakePane<NBWorkbenchTagVC>},
    {"Templates", MakePane<NBWorkbenchTemplateVC>},
    {"Warnings & Messages", MakePane<NBWorkbenchMessageVC>},
}};

// Null for a negative code or one past the table: 6 gives the last row, 7 gives null.
const FunctionRow *RowOf(int32_t function)
{
    return function >= 0 && size_t(function) < kFunctions.size() ? &kFunctions[size_t(function)] : nullptr;
}

} // namespace

NBWorkbenchView::NBWorkbenchView(NBWorkbenchOwner *owner, QWidget *parent)
    : BWView(parent), m_owner(owner), m_functionField(new QLabel(this))
{
    // Qt does not erase the background under this attribute, so paintEvent must fill the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_functionField->setAlignment(Qt::AlignCenter);
    m_functionField->setGeometry(1, 0, width() - 1, kHeaderHeight - 1);
    // The window may give a function first; otherwise the preferences' shows.
    QTimer::singleShot(0, this, &NBWorkbenchView::setInitialFunction);
    platform::Center().addObserver(this, QStringLiteral("hfquilo.notebookPassword"), nullptr,
                                   [this](const platform::Notification &) { notebookUnlocked(); });
}

NBWorkbenchView::~NBWorkbenchView()
{
    platform::Center().removeObserver(this);
}

QString NBWorkbenchView::functionName(int32_t function)
{
    const FunctionRow *row = RowOf(function);
    return row ? QString::fromLatin1(row->name) : QString();
}

bool NBWorkbenchView::hasPane(int32_t function)
{
    return RowOf(function) != nullptr;
}

QString NBWorkbenchView::headerText() const
{
    return m_functionField->text();
}

void NBWorkbenchView::setInitialFunction()
{
    // If the window has chosen a function, or closed the workbench, before the timer fires, that
    // choice stands.
    if (m_function == kWorkbenchNoneYet)
        setWorkbenchFunction(NBPrefController::sharedInstance().workbenchFunction(), false);
}

void NBWorkbenchView::notebookUnlocked()
{
    const int32_t shown = m_function;
    if (shown == kWorkbenchClosed)
        return;
    // Without this reset setWorkbenchFunction would find the same function shown and refresh only
    // the header, leaving the old pane.
    m_function = kWorkbenchNoneYet;
    setWorkbenchFunction(shown, false);
}

// Returns early for the function already shown, then settles the search, then closes or swaps the
// pane. Closing is not recorded in the preferences, even with record set.
void NBWorkbenchView::setWorkbenchFunction(int32_t function, bool record)
{
    if (function == m_function) {
        refreshHeader();
        return;
    }
    // Leaving for any function but search, closing included, asks a running search to stop.
    if (function != kWorkbenchSearch)
        platform::Center().postNotification(QStringLiteral("hfquilo.stopSearch"));
    else if (m_owner)
        m_owner->updateSearchField();
    if (function == kWorkbenchClosed) {
        removePane();
        m_function = function;
        return;
    }
    const FunctionRow *row = RowOf(function);
    // Returns before removePane, so an unknown code leaves the pane and m_function as they were.
    BW_ASSERT(row, "Unknown workbench", return);
    // Made while the old pane still exists: if construction throws, the old pane stays. For a
    // moment both panes are alive.
    QWidget *pane = row->makePane(m_owner);
    removePane();
    m_currentController = pane;
    m_function = function;
    if (record)
        NBPrefController::sharedInstance().setWorkbenchFunction(function);
    pane->setParent(this);
    pane->setGeometry(1, kHeaderHeight, width() - 1, height() - kHeaderHeight);
    // Needed because setParent hides a widget in Qt, even one that was visible before.
    pane->show();
    NBPageView *pageView = m_owner ? m_owner->pageView() : nullptr;
    if (function == kWorkbenchTemplates && pageView && pageView->page()) {
        platform::Center().postNotification(QStringLiteral("hfquilo.pageChange"), this,
                                            {{QStringLiteral("page"), pageView->page()->guid()}});
    }
    // The format pane installs its domains once the selection is read.
    if (function == kWorkbenchFormat && pageView && pageView->page())
        NotifyNotebookChange(pageView->notebook(), nullptr, QStringLiteral("lmb.selectionPriorityChange"), true);
    refreshHeader();
}

void NBWorkbenchView::refreshHeader()
{
    // None yet and closed have no name: the header keeps its text.
    if (const QString name = functionName(m_function); !name.isEmpty())
        m_functionField->setText(name);
    if (m_owner)
        m_owner->updateWorkbenchButton();
}

void NBWorkbenchView::removePane()
{
    // Deleting null does nothing, and the QPointer turns null by itself, so calling this with no
    // pane is harmless.
    delete m_currentController;
}

// Repeats the geometry set at construction and in setWorkbenchFunction, so the three must change
// together. At 250 by 600 the pane gets 249 by 580, with column 0 left for the edge line.
void NBWorkbenchView::resizeEvent(QResizeEvent *event)
{
    BWView::resizeEvent(event);
    m_functionField->setGeometry(1, 0, width() - 1, kHeaderHeight - 1);
    if (m_currentController)
        m_currentController->setGeometry(1, kHeaderHeight, width() - 1, height() - kHeaderHeight);
}

void NBWorkbenchView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The colour is loaded at each paint, so a changed background shows at the next repaint.
    painter.fillRect(event->rect(), QColorFromColor(ColorFromKolor(g_formatPanelBackground.load())));
    painter.setPen(QPen(QColorFromColor(GrayColor(4)), 1));
    // QRect's bottom() is the last row inside, hence the + 1. A pen 1 wide centred on 0.5 covers
    // column 0.
    painter.drawLine(QPointF(0.5, event->rect().top()), QPointF(0.5, event->rect().bottom() + 1));
    // Centred on 19.5, the line fills row 19, which lies between the label (rows 0 to 18) and the
    // pane (from row 20).
    painter.drawLine(QPointF(0, kHeaderHeight - 0.5), QPointF(width(), kHeaderHeight - 0.5));
}
