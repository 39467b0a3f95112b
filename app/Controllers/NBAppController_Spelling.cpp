/*
 * Feeds the spelling dialog with the text being typed in the current notebook and answers its
 * request for help.
 */
#include "Controllers/NBAppController.h"

#include "Controllers/NBWindowController.h"
#include "DialogControllers/NBDialogHelpDialog.h"
#include "LBSpellDialog.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBTextNote.h"
#include "Views/NBPageView.h"

void NBAppController::connectSpellingPanel()
{
    // A callback rather than a fixed document, so the lookup follows the user from note to note.
    LBSpellDialog::setDocumentSource([this]() -> LBDocument * { return spellingDocument(); });
    LBSpellDialog::setHelpHandler([this] { showSpellingHelp(); });
}

LBDocument *NBAppController::spellingDocument() const
{
    // Any link may be missing, and a typing note of another kind fails the cast; the result is
    // then null.
    NBNotebook *notebook = currentNotebook();
    NBWindowController *controller = notebook ? windowController(*notebook) : nullptr;
    NBPageView *page = controller ? controller->pageView() : nullptr;
    auto *text = page ? dynamic_cast<NBTextNote *>(page->typingNote().get()) : nullptr;
    return text ? text->document() : nullptr;
}

void NBAppController::showSpellingHelp()
{
    NBDialogHelpDialog::giveHelp(QStringLiteral("HelpSpelling"), QStringLiteral("Spelling"));
}
