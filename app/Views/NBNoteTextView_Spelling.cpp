/*
 * Every call here is guarded on a document being present, so without one the queries answer false
 * and the commands do nothing. Both menu methods know a command by its action name and take the
 * word from selectedWord, so the clear item is enabled for the same text that the command then
 * acts on.
 */
#include "Views/NBNoteTextView.h"

#include "LBDocument.h"
#include "LBSpellDialog.h"
#include "Model/NBTextNote.h"
#include "text/visibleText.h"

#include <QAction>

// Spelling of the text view: its view service hands the engine view's
// spelling requests to the document, and the Spelling menu's commands on the
// text being edited.

void NBLumaretView::clearGoodWordMarks(const QString &word)
{
    if (document())
        document()->clearGoodWordMarks(word);
}

void NBLumaretView::clearSpellingError()
{
    if (document())
        document()->clearSpellingError();
}

void NBLumaretView::correctWord(const QString &word)
{
    if (document())
        document()->correctWord(word);
}

void NBLumaretView::rememberWord(const QString &word)
{
    if (document())
        document()->rememberWord(word);
}

bool NBLumaretView::spellingErrorAt(int32_t cp)
{
    return document() && document()->spellingErrorAt(cp);
}

bool NBLumaretView::validateSpellingItem(const QString &action, QAction *item)
{
    // With a panel present the item hides it, and returning here skips the lock and empty text
    // checks below, so the panel can be hidden over a locked or empty note.
    if (action == QLatin1String("showSpellingPanel") && LBSpellDialog::spellingPanel()) {
        item->setText(QStringLiteral("Hide Spelling Panel"));
        return true;
    }
    if (action == QLatin1String("showSpellingPanel"))
        item->setText(QStringLiteral("Show Spelling Panel"));
    if (action == QLatin1String("clearGoodWordMarks"))
        return document() && !selectedWord().isEmpty();
    // What reaches this point needs an unlocked document and a text note that has some text.
    NBTextNote *shown = note();
    return document() && !document()->isLocked() && pageView() && shown && shown->noteType() == kNoteTypeText
           && !shown->plainTextString().isEmpty();
}

void NBLumaretView::performSpellingAction(const QString &action)
{
    if (!document())
        return;
    // Names other than the two tested here fall through to the panel toggle.
    if (action == QLatin1String("clearGoodWordMarks")) {
        clearGoodWordMarks(selectedWord());
    } else if (action == QLatin1String("checkSpelling")) {
        document()->checkSpelling();
    } else if (LBSpellDialog *shown = LBSpellDialog::spellingPanel()) {
        shown->hide();
    } else {
        LBSpellDialog::showSpelling();
        document()->checkSpelling();
    }
}

QString NBLumaretView::selectedWord() const
{
    LumaretDoc *engine = lumaretDoc();
    Pane *shown = engine ? pane() : nullptr;
    if (!shown)
        return QString();
    const SelectState &selection = shown->selectState;
    // Trimming turns "word " into "word" and a selection of blanks into an empty string, which
    // disables the clear command.
    return ExtractPlainText({engine, selection.firstCp, selection.limitCp}, false).trimmed();
}
