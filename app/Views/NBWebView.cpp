/*
 * Wraps the engine's page widget so that it fills this widget, and ties presses in the page to the
 * note selection. The note is known only by its GUID and is looked up in the notebook at each
 * press that needs it. Focus given to the wrapper goes to the engine's widget, and a copy command
 * is passed to the page.
 */
#include "Views/NBWebView.h"

#include "Model/NBElement.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Views/NBPageView.h"

#include <QApplication>
#include <QResizeEvent>

NBWebView *NBWebView::create(const QString &noteGuid)
{
    std::unique_ptr<platform::WebView> page = platform::MakeWebView();
    return page ? new NBWebView(std::move(page), noteGuid) : nullptr;
}

NBWebView::NBWebView(std::unique_ptr<platform::WebView> page, const QString &noteGuid)
    : m_page(std::move(page)), m_noteGuid(noteGuid)
{
    // The engine's widget is now a Qt child but still belongs to m_page, so the two must not both
    // delete it.
    m_page->widget().setParent(this);
    m_page->setPressHandler([this] { mouseDown(); });
    setFocusProxy(&m_page->widget());
}

// The engine's view goes before this widget would delete it as a child.
NBWebView::~NBWebView() = default;

void NBWebView::resizeEvent(QResizeEvent *event)
{
    m_page->widget().setGeometry(QRect(QPoint(0, 0), event->size()));
}

void NBWebView::mouseDown()
{
    NBPageView *pageView = NBPageView::pageViewForView(this);
    const std::shared_ptr<NBNote> selected = pageView ? pageView->singleSelectedNote() : nullptr;
    NBNotebook *notebook = pageView ? pageView->notebook() : nullptr;
    // A note that is already the single selection is left alone. Otherwise it is looked up, and if
    // the notebook no longer has it, the selection stays as it is.
    if (notebook && (!selected || selected->guid() != m_noteGuid)) {
        if (auto note = std::dynamic_pointer_cast<NBNote>(notebook->elementForGuid(m_noteGuid, kElementNote)))
            SelectSingleNote(note.get(), kSelectFocusKeep);
    }
    QWidget *focus = QApplication::focusWidget();
    // The focus may already be in a widget inside the engine's view; setting it again would take
    // it from there. With no focus widget at all the page gets it.
    if (focus != &m_page->widget() && !m_page->widget().isAncestorOf(focus))
        setFocus(Qt::MouseFocusReason);
}

bool NBWebView::validateMenuItem(const QString &action, QAction *)
{
    return action == QLatin1String("copy");
}

void NBWebView::performAction(const QString &action, QAction *)
{
    if (action == QLatin1String("copy"))
        m_page->copy();
}
