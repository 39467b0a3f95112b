/*
 * Builds and aims the context menus of note text. A right click selects the note, asks the text
 * view for its menu and falls back on the shared text menu. The modify hooks and the fallback all
 * end in retargetTextContextMenu, which walks the items and sets their targets. noteMenu chooses
 * between the menus for page text and for floating text. Chosen e-mail actions are handled here,
 * the rest by NBNoteView, and speechText supplies the words to be spoken.
 */
#include "Views/NBNoteTextView.h"
#include "Views/NBTextNoteView.h"

#include "BWPopoverBaseVC.h"
#include "BWSpeechManager.h"
#include "Controllers/NBAppController.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBTextNote.h"
#include "Views/NBPageView.h"
#include "panes/paneRecords.h"
#include "text/visibleText.h"
#include "text/words.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>

// The context menu of text and title notes: the application's shared menu,
// its items aimed anew each time it shows at the note's view, the text view
// or the window, as each row is marked.

QMenu *NBTextNoteView::menuForEvent(QContextMenuEvent *event)
{
    if (fileStatusShowing() || !m_textView)
        return nullptr;
    // A locked note still gets a menu, but the click doesn't change which note is selected.
    if (!note()->locked())
        SelectSingleNote(note(), kSelectFocusKeep);
    if (QMenu *menu = m_textView->menuForEvent(m_textView->mapFromGlobal(QPointF(event->globalPos()))))
        return menu;
    // Where the text view has no menu of its own (beside a line) the note's menu shows.
    QMenu *menu = m_textView->mayRespond() ? m_textView->textContextMenu() : nullptr;
    if (menu)
        m_textView->retargetTextContextMenu(*menu);
    return menu;
}

bool NBTextNoteView::validateMenuItem(const QString &action, QAction *item)
{
    // Validation has a side effect here: open popovers are closed before the item is allowed.
    if (action == QLatin1String("emailText") || action == QLatin1String("saveNoteFile")) {
        BWPopoverBaseVC::closePopovers();
        return true;
    }
    return NBNoteView::validateMenuItem(action, item);
}

void NBTextNoteView::performAction(const QString &action, QAction *item)
{
    if (action == QLatin1String("emailText"))
        emailText();
    else
        NBNoteView::performAction(action, item);
}

void NBLumaretView::modifyTextMenu(QMenu &menu, const DocRange &wordRange, Pane *shown, bool spellError)
{
    // The spelling flag is dropped for text in a floater, whatever the caller found.
    LBDraftView::modifyTextMenu(menu, wordRange, shown, spellError && !shown->floater);
    retargetTextContextMenu(menu);
}

void NBLumaretView::modifyPictureMenu(QMenu &menu, const DocRange &, Pane *)
{
    retargetTextContextMenu(menu);
}

// Calls itself for submenus, so nested items are aimed as well; an item that owns a submenu gets
// no target itself.
void NBLumaretView::retargetTextContextMenu(QMenu &menu)
{
    const QList<QAction *> items = menu.actions();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        QAction &item = **it;
        if (item.isSeparator())
            continue;
        if (QMenu *submenu = item.menu()) {
            retargetTextContextMenu(*submenu);
            continue;
        }
        const QString aim = NBMenuBar::aim(item);
        const QString action = NBMenuBar::actionName(item);
        // Stays null for items with neither mark, and is set all the same: the menu is shared, so
        // a target left from another note must not survive.
        QObject *target = nullptr;
        if (aim == QLatin1String("note"))
            target = noteView();
        else if (aim == QLatin1String("text") || action == QLatin1String("insertTag") ||
                 action == QLatin1String("insertTagWithoutDelete"))
            target = this;
        NBMenuBar::setTarget(item, target);
    }
}

bool NBLumaretView::isSpellingAction(const QString &action)
{
    return action == QLatin1String("showSpellingPanel") || action == QLatin1String("checkSpelling")
           || action == QLatin1String("clearGoodWordMarks");
}

// Widens the selection to whole words and adds a blank at the end. Empty text stays empty, without
// the blank.
QString NBLumaretView::speechText() const
{
    LumaretDoc *document = lumaretDoc();
    Pane *shown = document ? pane() : nullptr;
    if (!shown)
        return QString();
    const SelectState &selection = shown->selectState;
    const int32_t first = WordStart(document, shown, selection.firstCp);
    // The last selected character, or the caret itself when nothing is selected: 3 to 8 gives 7,
    // and a caret at 5 gives max(5, 4) = 5. Using limitCp itself could draw in the following word.
    const int32_t last = std::max(selection.firstCp, selection.limitCp - 1);
    // The outer max keeps the range from running backwards when the word's limit lies before its
    // start.
    const int32_t limit = std::max(first, WordLimit(document, shown, last, false));
    const QString text = ExtractPlainText({document, first, limit}, false);
    return text.isEmpty() ? QString() : text + QLatin1Char(' ');
}

void NBLumaretView::startSpeaking()
{
    if (lumaretDoc())
        BWSpeechManager::sharedInstance().speakString(speechText());
}

QMenu *NBLumaretView::textContextMenu()
{
    const NBAppController *application = NBAppController::current();
    return application ? noteMenu(application->textNoteMenu(), application->floatingTextMenu()) : nullptr;
}

QMenu *NBLumaretView::pictureContextMenu()
{
    const NBAppController *application = NBAppController::current();
    return application ? noteMenu(application->pictureMenu(), application->floatingPictureMenu()) : nullptr;
}

// Text in a floater gets the floating menu at once, with no notice sent. Either menu may be null
// if the application has none.
QMenu *NBLumaretView::noteMenu(QMenu *onPage, QMenu *floating)
{
    const Pane *shown = pane();
    if (shown && shown->floater)
        return floating;
    NBTextNote *shownNote = note();
    const NBPageView *page = pageView();
    // Settled means that this note is the page's single selected note and this view has its
    // window's focus. If either fails, the notice below goes out before the menu is returned.
    const bool settled = shownNote && page && page->singleSelectedNote().get() == shownNote &&
                         window() && window()->focusWidget() == this;
    if (!settled && shownNote)
        NotifyNotebookChange(notebook(), document(), QStringLiteral("lmb.selectionPriorityChange"), true);
    return onPage;
}
