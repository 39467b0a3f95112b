/*
 * Puts a line edit over a tab's title and writes its text back to the page or section when the
 * edit ends. renameTab opens the field and enters NavModeRenaming; stopRenaming leaves that mode
 * and either drops the text or hands over to acceptNewTabName, which stores, saves and announces
 * the name. They share m_renameField, which is null when no rename is under way, and
 * m_selectedIndex, through which the element is found again at the end.
 */
#include "Views/NBNavigationBar.h"

#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBUndo.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBPageView.h"

#include "NotificationCenter.h"
#include "bwKolor.h"
#include "bwQtColor.h"
#include "bwUISupport.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>

// Renaming a tab in place: a text field over the tab's name. Return or
// leaving the field takes the name, Escape drops it, Tab takes it and asks
// the window to go on to the page's text. A name keeps its first line and at
// most 200 characters; an unchanged name records no undo step.

namespace {

constexpr qsizetype kMaxNameLength = 200;
// The field sits this much further right on a section tab, past the triangle.
constexpr double kSectionFieldIndent = 22;

// Ends of lines a pasted name may hold.
qsizetype FirstLineBreak(const QString &text)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        // A CR LF pair is cut at its CR, so neither half stays in the name.
        if (c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029')
            return at;
    }
    return -1;
}

// How the field tells the view of Escape and Tab, which a line edit keeps to
// itself.
class RenameKeys : public QObject
{
public:
    // The field is the parent, so Qt deletes the filter together with it.
    RenameKeys(QLineEdit *field, std::function<void(int key)> handler) : QObject(field), m_handler(std::move(handler))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Shift+Tab arrives as Key_Backtab and so passes on to the field.
        if (key != Qt::Key_Escape && key != Qt::Key_Tab)
            return false;
        // The handler ends the rename, which only schedules the field's deletion, so the field and
        // this filter still exist when the call returns.
        m_handler(key);
        return true;
    }

private:
    std::function<void(int key)> m_handler;
};

// The cut at the line break comes first, then the length limit: a break at 12 leaves 12
// characters, one at 250 leaves 200.
QString NavigatorName(const QString &text)
{
    QString name = text;
    if (const qsizetype at = FirstLineBreak(name); at >= 0)
        name.truncate(at);
    name.truncate(kMaxNameLength);
    return name;
}

} // namespace

// A section is refused in a scratchpad notebook, when it is locked itself or when its notebook is.
// A page is refused when its section or a container is locked, and an element that is neither is
// refused too.
bool Q4NavigationView::renameRefused(const NBContainerElement &element) const
{
    if (const auto *section = dynamic_cast<const NBSection *>(&element)) {
        const bool scratchpad = m_notebook && m_notebook->notebookType() == kNotebookTypeScratchpad;
        return scratchpad || section->isLocked() || (m_notebook && m_notebook->isLocked());
    }
    const auto *page = dynamic_cast<const NBPage *>(&element);
    return !page || (page->section() && page->section()->isLocked()) ||
           AnyContainerLock(const_cast<NBPage *>(page));
}

void Q4NavigationView::renameTab(int64_t index)
{
    // An open rename is finished first, since it uses the same field, index and mode that this one
    // is about to claim.
    stopRenaming(true);
    const std::shared_ptr<NBContainerElement> element = elementAt(index);
    if (!element)
        return;
    displaySetup();
    if (renameRefused(*element))
        return;
    NavigatorEntryInfo info;
    getInfo(info, *element, tabRect(index));
    info.isRenaming = true;
    QRectF rect;
    QSizeF size;
    entryTitle(info, rect, size);
    rect.translate(0, 1);
    // Only the left edge moves, so the field gets narrower and keeps its right end.
    if (!info.isPage)
        rect.adjust(kSectionFieldIndent, 0, 0, 0);
    const QFont &font = entryFont(info);
    QLineEdit *field = NewTextField(
        this, [this](QLineEdit *) { stopRenaming(true); }, element->name(), &font, rect.toAlignedRect());
    field->setAutoFillBackground(true);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, QColorFromColor(GrayColor(1)));
    palette.setColor(QPalette::Window, QColorFromColor(GrayColor(1)));
    palette.setColor(QPalette::Text, QColorFromColor(GrayColor(7)));
    field->setPalette(palette);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->selectAll();
    // Qt sends editingFinished on Return as well as on loss of focus; while the field still has
    // the focus this handler leaves the rename alone.
    connect(field, &QLineEdit::editingFinished, this, [this] {
        if (m_renameField && !m_renameField->hasFocus())
            stopRenaming(true);
    });
    new RenameKeys(field, [this](int key) {
        if (key == Qt::Key_Escape) {
            stopRenaming(false);
            return;
        }
        // The name is stored before the notice is queued, so whoever receives it finds the rename
        // finished.
        stopRenaming(true);
        if (m_inNotebookWindow)
            platform::Center().enqueueNotification(QStringLiteral("lmb.tabFromTitle"), m_windowNotice);
    });
    m_renameField = field;
    // acceptNewTabName finds the element by this index, so it must go on matching the list until
    // the rename ends.
    m_selectedIndex = index;
    m_mode = NavModeRenaming;
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    // Without a reload a filled list is kept and the selection argument has no effect, so the
    // index set above stands.
    updateNavigator(false, true);
}

void Q4NavigationView::renamePage()
{
    // Finds the current page's row anew; it is kNotFound when there is no page or its section is
    // closed.
    displaySetup();
    if (m_currentPageIndex != kNotFound)
        renameTab(int64_t(m_currentPageIndex));
}

void Q4NavigationView::renameSection()
{
    displaySetup();
    if (m_currentSectionIndex != kNotFound)
        renameTab(int64_t(m_currentSectionIndex));
}

void Q4NavigationView::stopRenaming(bool accept)
{
    if (!m_renameField)
        return;
    m_mode = NavModeIdle;
    if (accept) {
        acceptNewTabName();
        return;
    }
    QLineEdit *field = m_renameField;
    // Cleared before the field is hidden: hiding it can take its focus and send editingFinished,
    // whose handler would then accept the name that Escape is dropping.
    m_renameField = nullptr;
    if (m_selectedIndex >= 0)
        update();
    field->hide();
    field->deleteLater();
}

void Q4NavigationView::acceptNewTabName()
{
    QLineEdit *field = m_renameField;
    if (!field)
        return;
    // Cleared before hide() for the same reason as in stopRenaming, so that the loss of focus
    // can't start a second accept.
    m_renameField = nullptr;
    m_mode = NavModeIdle;
    field->hide();
    field->deleteLater();
    const std::shared_ptr<NBContainerElement> element = elementAt(m_selectedIndex);
    if (!element || !m_notebook)
        return;
    // The text can still be read here, as deleteLater waits for the event loop.
    const QString name = NavigatorName(field->text());
    // Compared after the cut, so pasting "Plan" with a second line over "Plan" counts as
    // unchanged.
    if (name == element->name())
        return;
    if (auto page = std::dynamic_pointer_cast<NBPage>(element)) {
        NBPageView *pageView = NBPageView::pageViewForElement(m_notebook);
        const bool shown = pageView && pageView->page() == page;
        // When the page is on show, the title note comes from its page view, otherwise from the
        // page itself.
        const std::shared_ptr<NBNote> title = shown ? pageView->titleNote() : page->titleNote();
        // The undo step is recorded while the old name is still in place, under the title note's
        // guid or, without one, the page's.
        SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNamePageTitle, title ? title->guid() : page->guid());
        page->setName(name);
        platform::Center().postNotification(QStringLiteral("hfquilo.externalRename"), m_windowNotice,
                                            {{QStringLiteral("renamedItem"), page->guid()},
                                             {QStringLiteral("sender"), QVariant::fromValue<void *>(this)}});
    } else {
        SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameRenameSection, element->guid());
        element->setName(name);
    }
    if (m_notebook->storage())
        m_notebook->storage()->saveElement(element);
    updateNavigator(false, true);
    // Sent for pages and sections alike, after the save and the new layout; pages have already had
    // externalRename as well.
    platform::Center().postNotification(QStringLiteral("hfquilo.itemRename"), m_windowNotice,
                                        {{QStringLiteral("renamedItem"), element->guid()}});
}

void Q4NavigationView::startNamingNewTab(const QString &guid)
{
    // The reload brings a newly added element into the list, where renameTab can find it.
    updateNavigator(true, true);
    const std::shared_ptr<NBPage> page = currentPage();
    if (!page)
        return;
    // Only the current page or its section can match; for another guid nothing happens, nor for a
    // page that has a title note.
    if (page->section() && page->section()->guid() == guid) {
        renameSection();
    } else if (page->guid() == guid && !page->titleNote()) {
        renamePage();
    }
}
