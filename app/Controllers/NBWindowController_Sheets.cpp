/*
 * Puts links, web pages, dates and tables on the page and opens the sheets for sorting and styles.
 * The link, date and table commands first look for a text note being typed in and hand it the
 * command; without one they make a new note. The insertion point is taken before a sheet opens, so
 * the note lands where the user was when giving the command. Links and web pages meet in
 * makeLinkNote, which creates, shows and saves the note.
 */
#include "Controllers/NBWindowController.h"

#include "DialogControllers/NBDateDialog.h"
#include "DialogControllers/NBLinkDialog.h"
#include "DialogControllers/NBManageStyleDialog.h"
#include "DialogControllers/NBSortDialog.h"
#include "DialogControllers/NBTableDialog.h"
#include "DialogControllers/NBWebPageDialog.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBTextNote.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"
#include "Views/NBTextNoteView.h"

// The sheets' contexts carry the point where the new note goes.

NBTextNoteView *NBWindowController::typingTextNoteView() const
{
    // The cast serves only to call pageView from a const method.
    const NBPageView *canvas = const_cast<NBWindowController *>(this)->pageView();
    return canvas ? canvas->typingTextNoteView() : nullptr;
}

void NBWindowController::insertLink(int64_t tag)
{
    if (NBTextNoteView *typing = typingTextNoteView()) {
        typing->insertLink(tag == 1);
        return;
    }
    // One callback serves both link dialogs; a cancelled sheet or an empty address makes no note.
    const auto finished = [this](NBLinkDialog &dialog, bool success, uint32_t context) {
        if (success && !dialog.address().isEmpty())
            makeLinkNote(kNoteTypeLink, dialog.address(), dialog.name(), UnpackSheetPoint(context));
    };
    const uint32_t context = PackSheetPoint(pageView()->insertionPoint(kNoteTypeLink));
    // Tag 1 asks for an e-mail link, other tags for an ordinary one.
    if (tag == 1)
        NBEmailLinkDialog::editLink(QString(), QString(), this, finished, context);
    else
        NBLinkDialog::editLink(QString(), QString(), this, finished, context);
}

void NBWindowController::insertWebPage()
{
    NBWebPageDialog::getWebPageLink(
        window(), this,
        [this](NBWebPageDialog &dialog, bool success, uint32_t context) {
            if (success && !dialog.address().isEmpty())
                makeLinkNote(kNoteTypeWeb, dialog.address(), QString(), UnpackSheetPoint(context));
        },
        PackSheetPoint(pageView()->insertionPoint(kNoteTypeWeb)));
}

void NBWindowController::makeLinkNote(int32_t noteType, const QString &address, const QString &name, QPointF at)
{
    // The page is looked up when the sheet ends, not when it opened, and there may be none by
    // then.
    const std::shared_ptr<NBPage> page = shownPage();
    if (!page || !m_notebook)
        return;
    NoteSourceInfo info;
    info.link = address;
    info.text = name;
    const std::shared_ptr<NBNote> note =
        MakeNoteFromDataOrFile(*m_notebook, *page, noteType, info, NIL_UNDO_ID, nullptr);
    if (!note)
        return;
    // If no view results, the note is still saved below; it is just not installed or scrolled to.
    if (NBNoteView *view = NBNoteView::viewForNote(note, at)) {
        pageView()->installNote(view);
        pageView()->scrollRectToCenter(view->frame());
    }
    saveElement(note);
    saveElement(page);
}

void NBWindowController::insertDate(int64_t tag)
{
    if (NBTextNoteView *typing = typingTextNoteView()) {
        typing->insertDate(tag == 0);
        return;
    }
    const auto finished = [this](bool success, QPointF at) {
        if (!success)
            return;
        // Without a date string no note is made.
        if (const std::optional<QString> date = NBDateDialog::dateString())
            pageView()->createTextNoteWithString(*date, false, false, at);
    };
    const QPointF at = pageView()->insertionPoint(kNoteTypeText);
    // Tag 0 asks for the date options first. Other tags run the same lambda at once with success
    // set, so both ways insert alike.
    if (tag == 0) {
        // The lambda is captured by value, so the sheet can still call it after insertDate has
        // returned.
        const auto ended = [finished](NBDateDialog &, bool success, uint32_t context) {
            finished(success, UnpackSheetPoint(context));
        };
        NBDateDialog::getDateOptions(this, ended, PackSheetPoint(at));
    } else {
        finished(true, at);
    }
}

void NBWindowController::newTable()
{
    if (NBTextNoteView *typing = typingTextNoteView()) {
        typing->newTable();
        return;
    }
    // The point is on the first line's baseline; a table starts at its top.
    static constexpr double kAboveBaseline = 13;
    // An insertion point at y = 100 puts the table's top at y = 87.
    const QPointF at = pageView()->insertionPoint(kNoteTypeText) - QPointF(0, kAboveBaseline);
    NBTableDialog::getTableSize(
        this,
        [this](NBTableDialog &dialog, bool success, uint32_t context) {
            if (!success)
                return;
            NBPageView *page = pageView();
            // The inner lambda refers to the dialog and the context by reference, so it has to run
            // before this callback returns.
            page->installTableNote([&] {
                page->createTableNote(int32_t(dialog.rowCount()), int32_t(dialog.columnCount()),
                                      UnpackSheetPoint(context));
            });
        },
        PackSheetPoint(at));
}

void NBWindowController::sortText()
{
    NBTextNoteView *typing = typingTextNoteView();
    // Nothing happens unless a text note is being typed in and has a document.
    if (NBLumaretDocument *document = typing ? typing->textNote()->document() : nullptr)
        NBSortDialog::runSheet(window(), *document);
}

void NBWindowController::manageStyles()
{
    if (NBPageView *canvas = pageView())
        NBManageStyleDialog::runSheet(*canvas);
}
