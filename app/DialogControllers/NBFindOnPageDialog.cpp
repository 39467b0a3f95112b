/*
 * Runs a floating find and replace panel on whatever page view its source function returns at the
 * time of use. Typed find text is first held as pending; it becomes the real find string, stored
 * in the preferences and announced, when editing ends or a search starts. find and replace commit
 * the fields before they pass the work to the page view or to the document of the note being
 * typed. m_newFind is set by each change of strings or options and tells find that the next search
 * is a first one.
 */
#include "DialogControllers/NBFindOnPageDialog.h"

#include "Controllers/NBAppController.h"
#include "Controllers/NBNotebookManager.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBWindowController.h"
#include "DialogControllers/NBDialogHelpDialog.h"
#include "DialogControllers/NBFindCodes.h"
#include "Model/NBLocks.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBPageView.h"
#include "Views/NBTextNoteView.h"

#include "BWPreferences.h"
#include "NotificationCenter.h"
#include "SystemBeep.h"
#include "find/find.h"
#include "panes/paneRecords.h"
#include "text/caretCodes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kFromStartKey = QStringLiteral("hfquilo.fromStart");
const QString kWrapKey = QStringLiteral("hfquilo.wrap");
const QString kUpdateSearch = QStringLiteral("hfquilo.updateSearch");

// The text in code form: what a code stands for shown as its code.
QString CodeForm(const QString &text, bool findText)
{
    // The output comes back in as input, as when windowDidBecomeKey passes the fields' text again,
    // so the two steps together must leave text already in code form unchanged.
    if (text.isEmpty())
        return text;
    QString coded = text;
    TranslateCodes(&coded, findText);
    SubstituteCodes(&coded);
    return coded;
}

// Null as soon as one link is missing: no application, no current notebook, or a window controller
// of another class. The users of the page view have to expect that.
NBPageView *CurrentPageView()
{
    NBAppController *application = NBAppController::current();
    NBNotebook *notebook = application ? application->currentNotebook() : nullptr;
    auto *window = notebook ? dynamic_cast<NBWindowController *>(notebook->windowController()) : nullptr;
    return window ? window->pageView() : nullptr;
}

// The view of the text note (not a title) being typed on the page.
NBTextNoteView *TypingTextNoteView(NBPageView *pageView)
{
    const std::shared_ptr<NBNote> typing = pageView ? pageView->typingNote() : nullptr;
    if (!typing || typing->noteType() != kNoteTypeText)
        return nullptr;
    return pageView->typingTextNoteView();
}

bool HasSelection(const NBTextNoteView *view)
{
    const Pane *pane = view ? view->textPane() : nullptr;
    // A caret alone has equal ends and is no selection.
    return pane && pane->selectState.limitCp > pane->selectState.firstCp;
}

} // namespace

NBFindOnPageDialog &NBFindOnPageDialog::sharedInstance()
{
    // Made on first use and not deleted: closing only hides the panel, so its texts and its
    // observer last between showings.
    static NBFindOnPageDialog *panel = new NBFindOnPageDialog(
        NBPrefController::sharedInstance(), NBNotebookManager::sharedInstance().preferences(), CurrentPageView);
    return *panel;
}

void NBFindOnPageDialog::showFindOnPage()
{
    NBFindOnPageDialog &panel = sharedInstance();
    panel.show();
    panel.raise();
    panel.activateWindow();
}

NBFindOnPageDialog::NBFindOnPageDialog(NBPrefController &preferences, BWPreferences &defaults,
                                       PageViewSource pageView, QWidget *parent)
    : QDialog(parent, Qt::Tool),
      m_preferences(preferences),
      m_defaults(defaults),
      m_pageView(std::move(pageView)),
      m_countField(new QLabel(this)),
      m_findField(new QLineEdit(this)),
      m_replaceField(new QLineEdit(this)),
      m_fromStartButton(new QCheckBox(QStringLiteral("Start at top"), this)),
      m_wrapButton(new QCheckBox(QStringLiteral("Wrap around"), this)),
      m_ignoreCaseButton(new QCheckBox(QStringLiteral("Ignore case"), this)),
      m_wholeWordsButton(new QCheckBox(QStringLiteral("Whole words"), this)),
      m_findButton(new QPushButton(QStringLiteral("Find"), this)),
      m_replaceButton(new QPushButton(QStringLiteral("Replace"), this)),
      m_replaceFindButton(new QPushButton(QStringLiteral("Replace && Find"), this)),
      m_replaceAllButton(new QPushButton(QStringLiteral("Replace All"), this))
{
    setWindowTitle(QStringLiteral("Find on Page"));
    auto *codeButton = new QToolButton(this);
    codeButton->setText(QStringLiteral("Insert"));
    codeButton->setPopupMode(QToolButton::InstantPopup);
    // The button must not take the focus, since insertCode finds its target through the panel's
    // focus widget.
    codeButton->setFocusPolicy(Qt::NoFocus);
    codeButton->setMenu(MakeFindCodeMenu(codeButton, [this](int tag) { insertCode(tag); }));
    auto *helpButton = new QPushButton(QStringLiteral("?"), this);
    helpButton->setFocusPolicy(Qt::NoFocus);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Find:"), this), 0, 0);
    grid->addWidget(m_findField, 0, 1);
    grid->addWidget(codeButton, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Replace:"), this), 1, 0);
    grid->addWidget(m_replaceField, 1, 1);
    auto *options = new QHBoxLayout;
    for (QCheckBox *option : {m_fromStartButton, m_wrapButton, m_ignoreCaseButton, m_wholeWordsButton})
        options->addWidget(option);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(helpButton);
    buttons->addWidget(m_countField, 1);
    for (QPushButton *button : {m_replaceAllButton, m_replaceButton, m_replaceFindButton, m_findButton}) {
        // An auto-default button would take over Return once focused; without it Return stays with
        // Find.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    m_findButton->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(options);
    layout->addLayout(buttons);

    // These two options are kept under their own keys and read only here; the other two are shared
    // preferences, which updateSettings reads again on each notice.
    m_fromStartButton->setChecked(m_defaults.boolForKey(kFromStartKey));
    m_wrapButton->setChecked(m_defaults.boolForKey(kWrapKey));
    m_countField->clear();
    // The buttons keep their places whatever the count line says.
    m_countField->setMinimumWidth(m_countField->fontMetrics().horizontalAdvance(QStringLiteral("000 replaced")));

    connect(m_findButton, &QPushButton::clicked, this, &NBFindOnPageDialog::find);
    connect(m_replaceButton, &QPushButton::clicked, this, [this] { replace(kReplace); });
    connect(m_replaceAllButton, &QPushButton::clicked, this, [this] { replace(kReplaceAll); });
    connect(m_replaceFindButton, &QPushButton::clicked, this, [this] { replace(kReplaceAndFind); });
    connect(helpButton, &QPushButton::clicked, this,
            [] { NBDialogHelpDialog::giveHelp(QStringLiteral("HelpFindOnPage"), QStringLiteral("Find on Page")); });
    // clicked comes only from the user, unlike toggled, so setChecked in updateSettings does not
    // write the options back or reset the search.
    for (QCheckBox *option : {m_fromStartButton, m_wrapButton, m_ignoreCaseButton, m_wholeWordsButton})
        connect(option, &QCheckBox::clicked, this, &NBFindOnPageDialog::updateSearchOption);
    // textEdited is likewise silent on setText, so the setters can rewrite the field without
    // coming back here.
    connect(m_findField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_editingStarted = true;
        setFindString(text, true);
    });
    connect(m_replaceField, &QLineEdit::textEdited, this, [this] { m_editingStarted = true; });
    m_findField->installEventFilter(this);
    m_replaceField->installEventFilter(this);

    updateSettings();
    platform::Center().addObserver(this, kUpdateSearch, nullptr, [this](const platform::Notification &notice) {
        // The panel's own notice is skipped: it is posted from within setFindString, and answering
        // it would load the fields again in the middle of a commit.
        if (notice.object != this)
            updateSettings();
    });
}

NBFindOnPageDialog::~NBFindOnPageDialog()
{
    // The observer's function holds this pointer, so it must be gone before the panel is.
    platform::Center().removeObserver(this);
}

void NBFindOnPageDialog::updateSettings()
{
    // Without the flag setFindString would store the string just read and post a new notice for
    // it.
    m_suppressNotify = true;
    setFindString(m_preferences.searchString());
    setReplaceString(m_preferences.replaceString());
    m_ignoreCaseButton->setChecked(m_preferences.ignoreCase());
    m_wholeWordsButton->setChecked(m_preferences.wholeWords());
    m_suppressNotify = false;
}

bool NBFindOnPageDialog::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        windowDidBecomeKey();
    return QDialog::event(event);
}

// Runs on each activation, because the page or its lock may have changed while the user worked
// elsewhere. A page whose parent is no section counts as not allowed. The result is used only by
// enableReplace, so it holds back the replace buttons and not Find.
void NBFindOnPageDialog::windowDidBecomeKey()
{
    NBPageView *pageView = m_pageView();
    const std::shared_ptr<NBPage> page = pageView ? pageView->page() : nullptr;
    const auto section = page ? std::dynamic_pointer_cast<NBSection>(page->parent()) : nullptr;
    m_findAllowed = section && !section->isLocked();
    m_suppressNotify = true;
    // Passing the fields their own text recomputes the buttons for the present page. It also sets
    // m_newFind, so with "Start at top" the next find begins at the top again.
    setFindString(m_findField->text());
    setReplaceString(m_replaceField->text());
    m_suppressNotify = false;
}

// A field's editing ends when it loses the focus or Return is pressed in it.
bool NBFindOnPageDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The flag is set only by typing, so moving through untouched fields stores and announces
    // nothing.
    if (event->type() == QEvent::FocusOut && m_editingStarted) {
        m_editingStarted = false;
        if (watched == m_findField)
            setFindString(m_findField->text());
        else if (watched == m_replaceField)
            setReplaceString(m_replaceField->text());
    }
    return QDialog::eventFilter(watched, event);
}

// Commits typed text while the focus is still in a field, as when Return triggers Find and no
// FocusOut has come. The pending test also catches find text whose field has lost the focus.
void NBFindOnPageDialog::endEditing()
{
    if (!m_editingStarted)
        return;
    m_editingStarted = false;
    if (m_findField->hasFocus() || m_findStringIsPending)
        setFindString(m_findField->text());
    if (m_replaceField->hasFocus())
        setReplaceString(m_replaceField->text());
}

// Pending text is only remembered, and the field is left as typed so the caret is not disturbed. A
// commit also writes the code form into the field and, unless suppressed, stores and announces it.
void NBFindOnPageDialog::setFindString(const QString &text, bool pending)
{
    const QString coded = CodeForm(text, true);
    if (pending) {
        m_pendingFindString = coded;
        m_findStringIsPending = true;
    } else {
        m_findString = coded;
        m_pendingFindString.clear();
        m_findStringIsPending = false;
        // setText moves the caret to the end, so it is called only for a real difference.
        if (m_findField->text() != coded)
            m_findField->setText(coded);
        if (!m_suppressNotify) {
            m_preferences.setSearchString(coded);
            platform::Center().postNotification(kUpdateSearch, this);
        }
    }
    // Reached by both kinds of call, so Find is enabled from the first character typed.
    m_findButton->setEnabled(!coded.isEmpty());
    enableReplace();
    m_countField->clear();
    m_newFind = true;
}

// Has no pending form: typing in this field changes nothing until editing ends. Unlike the find
// string, the text is stored without a notice.
void NBFindOnPageDialog::setReplaceString(const QString &text)
{
    const QString coded = CodeForm(text, false);
    m_replaceString = coded.isEmpty() ? std::nullopt : std::optional(coded);
    if (m_replaceField->text() != coded)
        m_replaceField->setText(coded);
    m_preferences.setReplaceString(coded);
    enableReplace();
    m_countField->clear();
    m_newFind = true;
}

// All three buttons need an unlocked page with a text note being typed. Replace also needs a
// selection, Replace All a find text, and Replace & Find both. With "cat" typed and only a caret
// in the note, just Replace All is enabled.
void NBFindOnPageDialog::enableReplace()
{
    const QString &text = m_findStringIsPending ? m_pendingFindString : m_findString;
    NBPageView *pageView = m_pageView();
    const std::shared_ptr<NBPage> page = pageView ? pageView->page() : nullptr;
    NBTextNoteView *typing = TypingTextNoteView(pageView);
    const bool allowed = m_findAllowed && page && !AnyContainerLock(page.get()) && typing;
    const bool selection = allowed && HasSelection(typing);
    m_replaceButton->setEnabled(selection);
    m_replaceFindButton->setEnabled(selection && !text.isEmpty());
    m_replaceAllButton->setEnabled(allowed && !text.isEmpty());
}

void NBFindOnPageDialog::find()
{
    // Find takes what is typed, as ending the editing would.
    endEditing();
    // endEditing returns early when no editing is open; text still pending is committed here.
    if (m_findStringIsPending)
        setFindString(m_pendingFindString);
    NBPageView *pageView = m_pageView();
    if (!pageView || m_findString.isEmpty()) {
        platform::SystemBeep();
        return;
    }
    // Only the first find goes back to the top. Done on each one, the selection left by the last
    // match would be dropped and the search could not move past it.
    if (m_newFind && m_fromStartButton->isChecked()) {
        pageView->setFocus(Qt::OtherFocusReason);
        pageView->unselectAll();
        pageView->postSelectionNotification();
    }
    m_newFind = false;
    // After a failure the next find counts as a first one again, so "Start at top" applies once
    // more.
    if (!pageView->findAgain(m_wrapButton->isChecked(), m_ignoreCaseButton->isChecked())) {
        m_newFind = true;
        platform::SystemBeep();
        return;
    }
    // The search may have changed the selection, on which Replace depends.
    enableReplace();
}

void NBFindOnPageDialog::replace(ReplaceKind kind)
{
    NBTextNoteView *typing = TypingTextNoteView(m_pageView());
    endEditing();
    NBLumaretDocument *document = typing ? typing->noteDocument() : nullptr;
    Pane *pane = typing ? typing->textPane() : nullptr;
    // Without a text note being typed there is nothing to replace in, but the fields have been
    // committed by then.
    if (!document || !pane)
        return;
    // The strings and options are set through free functions and not passed to the document, so
    // they must be set before each replace. An unset replace string goes over as empty text.
    SetFindStrings(m_findString, m_replaceString.value_or(QString()));
    SetFindOptions((m_wholeWordsButton->isChecked() ? kFindWholeWords : 0) |
                   (m_ignoreCaseButton->isChecked() ? kFindIgnoreCase : 0));
    m_countField->clear();
    document->replace(pane, kind == kReplaceAll, false, true, true);
    // The line stays empty when Replace All changed nothing; three replacements read "3 replaced".
    if (kind == kReplaceAll && document->replaceCount() > 0)
        m_countField->setText(QStringLiteral("%1 replaced").arg(document->replaceCount()));
    // Last, so that the search runs on the text as already replaced.
    if (kind == kReplaceAndFind)
        find();
}

void NBFindOnPageDialog::insertCode(int tag)
{
    // The field the panel's caret is in, also while another window is active.
    auto *field = qobject_cast<QLineEdit *>(focusWidget());
    if (field != m_findField && field != m_replaceField)
        return;
    const bool inFind = field == m_findField;
    const QString code = FindCode(tag);
    // A whole-string code stands for something to be found, so it is refused in the replace field.
    if (code.isEmpty() || (tag >= kFirstWholeFindCode && !inFind))
        return;
    if (tag >= kFirstWholeFindCode)
        field->setText(code);
    else
        field->insert(code);
    // The setters may rewrite the field and so move the caret to the end. It is put back, but no
    // further than the new text reaches: caret 5 in a text of 4 goes to 4.
    const int caret = field->cursorPosition();
    if (inFind)
        setFindString(field->text());
    else
        setReplaceString(field->text());
    field->setCursorPosition(std::min(caret, int(field->text().size())));
}

// Writes all four options whichever was clicked. No notice is posted, and the next find counts as
// a first one.
void NBFindOnPageDialog::updateSearchOption()
{
    m_defaults.setBool(m_fromStartButton->isChecked(), kFromStartKey);
    m_defaults.setBool(m_wrapButton->isChecked(), kWrapKey);
    m_preferences.setIgnoreCase(m_ignoreCaseButton->isChecked());
    m_preferences.setWholeWords(m_wholeWordsButton->isChecked());
    m_countField->clear();
    m_newFind = true;
}

// Ignoring the event keeps the panel alive for the next showFindOnPage, with texts and options in
// place; only the count of the last replace is dropped.
void NBFindOnPageDialog::closeEvent(QCloseEvent *event)
{
    m_countField->clear();
    hide();
    event->ignore();
}
