/*
 * Puts links, dates and tables into a note's text. Each command reads the selection through the
 * engine and pane, then opens a sheet whose callback holds the note weakly and writes through the
 * document that the note has by then. A date can also go in at once, through the same callback. A
 * table is made by the sheet only where newTableAsks agrees; elsewhere newTable calls
 * convertTable. The callbacks pair each setAllowEmpty(true) with a setAllowEmpty(false), on
 * success and on cancel.
 */
#include "Views/NBTextNoteView.h"

#include "DialogControllers/NBDateDialog.h"
#include "DialogControllers/NBLinkDialog.h"
#include "DialogControllers/NBTableDialog.h"
#include "LBPaneEditor.h"
#include "LBTextServices.h"
#include "Model/NBDateText.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBTextNote.h"
#include "Model/NBTextStyles.h"
#include "Views/NBNoteTextView.h"
#include "bwSnippets.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "knots/knotVisibility.h"
#include "properties/propertyFetch.h"
#include "text/visibleText.h"

// The insert commands of a text note's text and their sheets. A sheet acts on
// the note's document when it ends, not on this view: the note may have lost
// its view meanwhile (an undo remakes it). The note is kept while a sheet is
// open, however empty, and let go of again when it ends.

namespace {

// Null comes back for a null note and also for one that no shared_ptr owns, since its
// weak_from_this() is then empty. Callers must test the result before they rely on it.
std::shared_ptr<NBTextNote> SharedNote(NBTextNote *note)
{
    return note ? std::static_pointer_cast<NBTextNote>(note->weak_from_this().lock()) : nullptr;
}

void OpenLinkSheet(NBTextNote &note, const QString &address, const QString &name, bool email)
{
    const std::weak_ptr<NBTextNote> weak = SharedNote(&note);
    if (weak.expired())
        return;
    // Set only after the check above, because the callback that takes it back needs a live note.
    note.setAllowEmpty(true);
    const auto finished = [weak](NBLinkDialog &dialog, bool success, uint32_t) {
        const std::shared_ptr<NBTextNote> shown = weak.lock();
        if (!shown)
            return;
        if (success && !dialog.address().isEmpty() && shown->document())
            shown->document()->activeEditor().insertLink(dialog.address(), dialog.name());
        // Runs after a cancelled sheet or an empty address too; otherwise the note would stay
        // allowed to be empty.
        shown->setAllowEmpty(false);
    };
    if (email || address.startsWith(QLatin1String("message://"), Qt::CaseInsensitive))
        NBEmailLinkDialog::editLink(address, name, nullptr, finished, 0);
    else
        NBLinkDialog::editLink(address, name, nullptr, finished, 0);
}

// The sheets behind the link action of a link in text.
class TextLinkDialogs : public LBLinkDialogs
{
public:
    void editLink(const QString &url, const QString &name, uint64_t owner, bool email) override
    {
        if (NBTextNote *note = TextNoteOfOwner(owner))
            OpenLinkSheet(*note, url, name, email);
    }
};

} // namespace

void NBTextNoteView::installLinkDialogs()
{
    // Static, because SetLBLinkDialogs gets a bare pointer that must stay good after this method
    // returns.
    static TextLinkDialogs dialogs;
    SetLBLinkDialogs(&dialogs);
}

void NBTextNoteView::insertLink(bool email)
{
    LumaretDoc *engine = engineDocument();
    const Pane *pane = textPane();
    if (!engine || !pane)
        return;
    const SelectState &selection = pane->selectState;
    QString address;
    QString name;
    // Starts as an empty range at the selection's start. Within a link, CpIsWithinKnot widens it
    // to the link, so the fetch below reads the knot at link.firstCp and not at the caret.
    DocRange link{engine, selection.firstCp, selection.firstCp};
    if (KnotInfo knot{}; CpIsWithinKnot(engine, selection.firstCp, kKnotLink, &link, false) &&
                         FetchKnot(engine, link.firstCp, &knot, kKnotLink)) {
        address = LinkAddress(knot);
        name = LinkText(knot);
    } else if (selection.limitCp > selection.firstCp) {
        // One trailing space is left out of the name: with "word " selected from 10 to 15, the
        // character at 14 is a space, so the name is taken from 10 to 14.
        int32_t limit = selection.limitCp;
        if (QChar(CharacterAtCp(engine, limit - 1)).isSpace())
            --limit;
        name = cleanUp(ExtractPlainText(DocRange{engine, selection.firstCp, limit}, false)).value_or(QString());
    }
    OpenLinkSheet(*textNote(), address, name, email);
}

void NBTextNoteView::insertDate(bool ask)
{
    const std::shared_ptr<NBTextNote> note = SharedNote(textNote());
    if (!note)
        return;
    const auto finished = [weak = std::weak_ptr<NBTextNote>(note)](bool success) {
        const std::shared_ptr<NBTextNote> shown = weak.lock();
        if (!shown)
            return;
        const std::optional<QString> text = success ? CurrentDateText() : std::nullopt;
        if (text && shown->document())
            shown->document()->activeEditor().insert(*text, false, false);
        shown->setAllowEmpty(false);
    };
    // Must come before the branch: without asking, finished runs right here and sets the flag back
    // to false. Set afterwards, it would stay on.
    note->setAllowEmpty(true);
    if (ask)
        NBDateDialog::getDateOptions(
            nullptr, [finished](NBDateDialog &, bool success, uint32_t) { finished(success); }, 0);
    else
        finished(true);
}

// True for a bare caret outside any table that stands at the first visible character of its
// paragraph. A selection, a caret inside a table or one in the middle of a paragraph gives false,
// as does a note without an engine or pane.
bool NBTextNoteView::newTableAsks() const
{
    LumaretDoc *engine = engineDocument();
    Pane *pane = textPane();
    if (!engine || !pane)
        return false;
    const SelectState &selection = pane->selectState;
    DocRange table{engine, selection.firstCp, selection.firstCp};
    if (selection.limitCp != selection.firstCp || CpIsWithinKnot(engine, selection.firstCp, kKnotTable, &table, false))
        return false;
    DocRange paragraph{engine, selection.firstCp, selection.firstCp};
    _SetParaRange(engine, pane, selection.firstCp, &paragraph);
    return FirstVisibleCpInPara(engine, pane, paragraph.firstCp) == selection.firstCp;
}

void NBTextNoteView::newTable()
{
    LBPaneEditor *editor = textEditor();
    const std::shared_ptr<NBTextNote> note = SharedNote(textNote());
    if (!editor || !note)
        return;
    if (!newTableAsks()) {
        editor->convertTable();
        return;
    }
    note->setAllowEmpty(true);
    // The view is watched apart from the note, since either can go first while the sheet is open.
    const QPointer<NBTextNoteView> view(this);
    NBTableDialog::getTableSize(
        nullptr,
        [weak = std::weak_ptr<NBTextNote>(note), view](NBTableDialog &dialog, bool success, uint32_t) {
            const std::shared_ptr<NBTextNote> shown = weak.lock();
            if (!shown)
                return;
            // The order of the tests matters: CreateTable runs before the view is looked at, so
            // the table is made even if the view has gone, and only focus and scrolling are
            // skipped.
            if (success && shown->document() &&
                CreateTable(*shown->document(), int32_t(dialog.rowCount()), int32_t(dialog.columnCount())) && view &&
                view->textView()) {
                view->textView()->setFocus();
                view->ensureSelectionVisible();
            }
            shown->setAllowEmpty(false);
        },
        0);
}
