/*
 * Applies tags to the selected zidir or inserts them into the text being typed. The commands find
 * their tag by its place in the tag manager's order, by the GUID of the last one used or through
 * the dialog. Tags for the zidir pass through applyTagToZidir, which has the page view apply them
 * and then posts a notification; tags for text go to the text view's insertTagCore instead.
 * validateTagCommand uses the same sender tags to set titles, check marks and the enabled state of
 * the menu items.
 */
#include "Controllers/NBWindowController.h"

#include "DialogControllers/NBTagsDialog.h"
#include "LBDocument.h"
#include "Model/NBLocks.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBTagManager.h"
#include "Model/NBTextNote.h"
#include "NotificationCenter.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBMenuBar.h"
#include "Views/NBNoteTextView.h"
#include "Views/NBPageView.h"

#include <QAction>
#include <QString>

#include <memory>
#include <vector>

// Tagging the selected zidir, or the text being typed, from the menus, the
// numbered keys and the tags dialog.
//
// Undo: consecutive tag changes of the zidir share one step while nothing
// else took the notebook's undo ID in between (the tag run's ID is still the
// current one); applying the last tag always makes a step of its own.

namespace {

const QString kTagChange = QStringLiteral("hfquilo.tagChange");

} // namespace

uint32_t NBWindowController::tagUndoID()
{
    // With the notebook at ID 7 and no tag run, the ID becomes 8 and 8 is returned. The next tag
    // change gets 8 again while the notebook stays there; if another edit has moved it to 9, the
    // tag change takes 10.
    if (m_tagUndoID == kNoUndoID || m_tagUndoID != m_notebook->currentUndoID()) {
        m_notebook->setCurrentUndoID(m_notebook->currentUndoID() + 1);
        m_tagUndoID = m_notebook->currentUndoID();
    }
    return m_tagUndoID;
}

void NBWindowController::applyTagToZidir(NBTag *tag, uint32_t undoID, bool removeSame)
{
    pageView()->applyTag(tag, undoID, removeSame);
    platform::Center().postNotification(kTagChange, notice());
}

NBLumaretView *NBWindowController::typingTextView() const
{
    auto *text = qobject_cast<NBLumaretView *>(const_cast<NBWindowController *>(this)->window()->focusWidget());
    NBTextNote *note = text ? text->note() : nullptr;
    // A focused text view in a note of another type does not count as text being typed.
    return note && note->noteType() == kNoteTypeText ? text : nullptr;
}

void NBWindowController::assignTag(int64_t index)
{
    const std::vector<std::shared_ptr<NBTag>> &tags = NBTagManager::sharedInstance().orderedTags();
    // An index outside the list, a negative one included, gives a null tag, which is passed on to
    // the page view.
    NBTag *tag = index >= 0 && index < int64_t(tags.size()) ? tags[size_t(index)].get() : nullptr;
    applyTagToZidir(tag, tagUndoID(), true);
}

void NBWindowController::applyLastTag(int64_t senderTag)
{
    NBTagManager &manager = NBTagManager::sharedInstance();
    const std::shared_ptr<NBTag> tag = manager.tagForGuid(manager.lastTagGuid());
    const std::shared_ptr<NBPage> page = shownPage();
    if (!tag || !page || AnyContainerLock(page.get()))
        return;
    NBLumaretView *text = typingTextView();
    // Sender tag 0 aims at the zidir even while text is being typed. A locked text document also
    // falls through to the zidir.
    if (text && !text->document()->isLocked() && senderTag != 0) {
        text->insertTagCore(*tag, senderTag != 2);
        return;
    }
    applyTagToZidir(tag.get(), kNoUndoID, true);
}

void NBWindowController::editTags(int64_t senderTag)
{
    NBPageView *canvas = pageView();
    // Text is chosen only for a nonzero sender tag while a note is being typed in. With no zidir
    // selected either, the dialog still opens, with no scope.
    const uint32_t scope = senderTag != 0 && canvas->typingNote() ? NBTagsDialog::kScopeText
                           : !canvas->selectedZidir().empty()       ? NBTagsDialog::kScopeZidir
                                                                     : NBTagsDialog::kScopeNone;
    const std::shared_ptr<NBTag> chosen = NBTagsDialog::customizeTags(scope, window());
    if (!chosen)
        return;
    if (scope == NBTagsDialog::kScopeText) {
        // The page's typing note may be one that typingTextView refuses, as that asks for keyboard
        // focus and a text note; the tag then goes to the zidir.
        if (NBLumaretView *text = typingTextView()) {
            text->insertTagCore(*chosen, senderTag < 0);
            return;
        }
    }
    // The dialog installed copies: the tag manager's own object is the one applied.
    const std::shared_ptr<NBTag> installed = NBTagManager::sharedInstance().tagForGuid(chosen->guid());
    applyTagToZidir(installed ? installed.get() : chosen.get(), tagUndoID(), false);
}

bool NBWindowController::validateTagCommand(const QString &action, QAction *item)
{
    NBPageView *canvas = pageView();
    const std::shared_ptr<NBPage> page = shownPage();
    // No page counts as locked, which turns off the tagging commands except editTags.
    const bool locked = !page || AnyContainerLock(page.get());
    const std::vector<std::shared_ptr<NBNote>> selected = canvas->selectedZidir();
    NBTagManager &manager = NBTagManager::sharedInstance();
    const int64_t senderTag = item ? NBMenuBar::tag(*item) : 0;
    if (action == QLatin1String("applyLastTag")) {
        const std::shared_ptr<NBTag> last = manager.tagForGuid(manager.lastTagGuid());
        // The title is set even if the item ends up disabled; with no last tag it reads "Most
        // Recent ()".
        if (item)
            item->setText(QStringLiteral("Most Recent (%1)").arg(last ? last->name() : QString()));
        const std::shared_ptr<NBNote> typing = canvas->typingNote();
        return !locked && !selected.empty() && (senderTag == 0 || (typing && typing->noteType() == kNoteTypeText));
    }
    if (action == QLatin1String("editTags"))
        return true;
    // assignTag: a check mark on the single note's own tag.
    const std::vector<std::shared_ptr<NBTag>> &tags = manager.orderedTags();
    const std::shared_ptr<NBNote> single = canvas->singleSelectedNote();
    // The range is tested before the list is indexed: with three tags, sender tag 3 is simply
    // unchecked.
    const bool checked = !locked && single && !single->locked() && senderTag >= 0 &&
                         senderTag < int64_t(tags.size()) && single->tagGuid() == tags[size_t(senderTag)]->guid();
    if (item) {
        item->setCheckable(senderTag >= 0);
        item->setChecked(checked);
    }
    if (locked || selected.empty())
        return false;
    // Several selected notes enable the command without a look at their own locks. For a single
    // note its lock counts, and a negative sender tag also needs the note to carry a tag.
    if (!single)
        return true;
    if (single->locked())
        return false;
    return senderTag >= 0 || !single->tagGuid().isEmpty();
}
