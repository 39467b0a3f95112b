/*
 * Copies links, saves the whole notebook, flips display preferences and answers Ctrl with a digit.
 * The section, page and note link commands work from what the window shows or has selected, and do
 * nothing when there is no such element. The display toggles write to the shared preferences first
 * and then post a notification. A digit key runs from handleNumberKey through NumberOfKey to
 * executeFunction, where the function code from the preferences decides whether the number means a
 * drawing tool, a highlight, a notebook or a tag.
 */
#include "Controllers/NBWindowController.h"

#include "Controllers/NBPrefController.h"
#include "Controllers/NBWindowControllerHost.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTagManager.h"
#include "Model/NBTextNote.h"
#include "NotificationCenter.h"
#include "OtherSources/noteClipboard.h"
#include "SystemBeep.h"
#include "Views/NBContainerViews.h"
#include "Views/NBFormatBrush.h"
#include "Views/NBNoteTextView.h"
#include "Views/NBPageView.h"
#include "document/LumaretDoc.h"
#include "formatting/brush.h"
#include "panes/paneRecords.h"
#include "properties/molecule.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

// The window's remaining commands: internal links to the clipboard, the full
// save, display toggles and the numbered functions of Ctrl and a digit.

namespace {

// The highest number accepted as a drawing tool: Ctrl+Alt+2 gives 2 + 9 = 11 and passes,
// Ctrl+Alt+3 gives 12 and beeps.
constexpr int64_t kLastDrawingTool = 11;
// The highlight colour as one character property.
constexpr int32_t kHighlightPropertyType = 0;
constexpr uint32_t kHighlightAtom = 16;

// The number Ctrl and a digit give: the digit, 9 more with Alt (1 to 9 only,
// as the tag menus show Ctrl+Alt+1 to 9 for the tenth to eighteenth tag).
std::optional<int64_t> NumberOfKey(const QKeyEvent &event)
{
    // Digits on the numeric keypad carry an extra modifier. It is masked out because the tests
    // below compare the whole set of modifiers for equality.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    if (key < Qt::Key_0 || key > Qt::Key_9)
        return std::nullopt;
    const int64_t digit = key - Qt::Key_0;
    if (modifiers == Qt::ControlModifier)
        return digit;
    // Zero is left out here, so Ctrl+Alt+0 gives no number rather than 9, which Ctrl+9 already
    // gives. Any further modifier, such as Shift, fails both tests.
    if (modifiers == (Qt::ControlModifier | Qt::AltModifier) && digit != 0)
        return digit + 9;
    return std::nullopt;
}

} // namespace

void NBWindowController::copyNotebookLink()
{
    CopyLink(*m_notebook);
}

void NBWindowController::copySectionLink()
{
    // The section is found through the shown page, so without a page there is nothing to copy.
    const std::shared_ptr<NBPage> page = shownPage();
    if (NBSection *section = page ? page->section() : nullptr)
        CopyLink(*section);
}

void NBWindowController::copyPageLink()
{
    if (const std::shared_ptr<NBPage> page = shownPage())
        CopyLink(*page);
}

void NBWindowController::copyNoteLink()
{
    if (const std::shared_ptr<NBNote> single = pageView()->singleSelectedNote())
        CopyLink(*single);
}

void NBWindowController::fullSave()
{
    // The text being typed keeps its selection through the rewrite.
    QVariantMap remembered;
    const std::shared_ptr<NBNote> typing = pageView()->typingNote();
    NBLumaretView *text = typingTextView();
    // Without both a typing note and a text view that has a pane, nothing is remembered and no
    // selection notice follows the save.
    if (typing && text && text->pane()) {
        const SelectState &selection = text->pane()->selectState;
        // The range is stored as start and length, not start and end: a selection from 5 to 9
        // becomes 5, 4. The note is named by its guid.
        remembered = {{QStringLiteral("text_note"), typing->guid()},
                      {QStringLiteral("range"), QVariantList{selection.firstCp, selection.limitCp - selection.firstCp}}};
    }
    m_host.startProgress(QStringLiteral("Save"),
                         QStringLiteral("Saving %1\u2026").arg(QFileInfo(m_notebook->notebookPath()).completeBaseName()));
    m_notebook->saveTo(QString(), true);
    m_host.stopProgress();
    if (!remembered.isEmpty())
        platform::Center().postNotification(QStringLiteral("hfquilo.selectText"), notice(), remembered);
}

void NBWindowController::togglePageBreaks()
{
    NBPrefController &preferences = NBPrefController::sharedInstance();
    preferences.setShowPageBreaks(!preferences.showPageBreaks());
    platform::Center().postNotification(QStringLiteral("hfquilo.pageBreak"));
}

void NBWindowController::toggleInvisibles()
{
    NBPrefController &preferences = NBPrefController::sharedInstance();
    preferences.setShowInvisibles(!preferences.showInvisibles());
    platform::Center().postNotification(QStringLiteral("hfquilo.toggleInvisibles"));
}

// Builds a brush from the most recent highlight colour and captures a copy of it. The brush is
// left unarmed, so that the next activateBrush call arms it and pastes this copy instead of
// switching it off.
void NBWindowController::loadBrushWithHighlight()
{
    const Kolor highlight = NBPrefController::sharedInstance().mostRecentHighlight();
    SetBrush(nullptr, NewMolecule(kHighlightPropertyType, kHighlightAtom, &highlight));
    g_capturedBrush = CopyBrush();
    g_brushArmed = false;
    updateToolbar();
}

// Returns whether the key was claimed. Function code 0 leaves the digits alone, so the caller can
// treat them as ordinary keys.
bool NBWindowController::handleNumberKey(const QKeyEvent &event)
{
    const int32_t function = NBPrefController::sharedInstance().commandNumFunction();
    const std::optional<int64_t> number = NumberOfKey(event);
    if (function == 0 || !number)
        return false;
    // Other events for the same key, such as its release, are claimed too but run nothing, so a
    // press and its release act once.
    if (event.type() == QEvent::KeyPress)
        executeFunction(function, *number);
    return true;
}

void NBWindowController::executeFunction(int32_t function, int64_t number)
{
    // With a sheet up the command is dropped without a beep, yet handleNumberKey still reports the
    // key as handled.
    if (hasAttachedSheet())
        return;
    switch (function) {
    case 1:
        if (number > kLastDrawingTool) {
            platform::SystemBeep();
            return;
        }
        platform::Center().postNotification(QStringLiteral("hfquilo.setDrawingTool"), notice(),
                                            {{QStringLiteral("tool"), qlonglong(number)}});
        return;
    case 2: {
        const auto &highlights = NBPrefController::sharedInstance().highlightDicts();
        auto *text = qobject_cast<NBLumaretView *>(window()->focusWidget());
        // Number 0 gives -1, passes the range test and clears the highlight below. The size is
        // cast to a signed type for this, as an unsigned comparison would turn -1 into a huge
        // value. With five highlights, 5 picks index 4 and 6 beeps.
        if (number - 1 >= int64_t(highlights.size()) || !text || !text->canSetHighlightColor()) {
            platform::SystemBeep();
            return;
        }
        text->setHighlightColor(number == 0 ? kNoKolor : highlights[size_t(number - 1)].kolor);
        return;
    }
    case 3:
        if (!m_host.selectNumberedNotebook(number))
            platform::SystemBeep();
        return;
    case 4: {
        // Zero passes a null tag instead of looking one up.
        if (number == 0) {
            applyTagToZidir(nullptr, tagUndoID(), true);
            return;
        }
        NBTagManager &manager = NBTagManager::sharedInstance();
        const bool showDefaults = NBPrefController::sharedInstance().showDefaultTags();
        int64_t shown = 0;
        for (const std::shared_ptr<NBTag> &tag : manager.orderedTags()) {
            // Only tags shown on the menu are counted, so the number matches the menu position. If
            // the second of three tags is hidden, number 2 applies the third.
            if (tag->showOnMenu(showDefaults) && ++shown == number) {
                applyTagToZidir(tag.get(), tagUndoID(), true);
                return;
            }
        }
        platform::SystemBeep();
        return;
    }
    default:
        platform::SystemBeep();
    }
}
