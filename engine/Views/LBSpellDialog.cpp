/*
 * Shows one misspelt word at a time and turns button clicks into calls on the current document. A
 * callback registered when the panel is first made brings each word to showBadWord, which fills
 * the word field, the guesses and the Learn title. The word field is the shared state: the
 * commands read it back through badWord, so a word the user has edited is the one they act on. The
 * change, find, ignore and learn commands end in checkSpelling, so anything that concerns the
 * present word has to happen before that call. Without a document source set, they do nothing.
 */
#include "LBSpellDialog.h"

#include "LBDocument.h"
#include "LBEngineTextServices.h"
#include "LBSpellChecker.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Reachable until the process ends: the panel is never destroyed.
QPointer<LBSpellDialog> s_panel;

std::function<LBDocument *()> &DocumentSource()
{
    // A function-local static is built on the first call, so the source can be set at any point of
    // start-up. It stays empty until then, and currentDocument tests for that before calling it.
    static std::function<LBDocument *()> source;
    return source;
}

std::function<void()> &HelpHandler()
{
    static std::function<void()> help;
    return help;
}

} // namespace

LBSpellDialog &LBSpellDialog::sharedInstance()
{
    // The callback captures nothing and reads s_panel when it runs, so the pointer is assigned
    // before the callback is registered.
    if (!s_panel) {
        s_panel = new LBSpellDialog;
        EngineTextServices()->setBadWordPanel([](const QString &word) { s_panel->showBadWord(word); });
    }
    return *s_panel;
}

void LBSpellDialog::showSpelling()
{
    LBSpellDialog &panel = sharedInstance();
    panel.show();
    panel.raise();
    panel.activateWindow();
}

LBSpellDialog *LBSpellDialog::spellingPanel()
{
    // Asks without creating: a panel that was never made and one that is hidden both give null.
    return s_panel && s_panel->isVisible() ? s_panel.data() : nullptr;
}

void LBSpellDialog::setDocumentSource(std::function<LBDocument *()> source)
{
    DocumentSource() = std::move(source);
}

void LBSpellDialog::setHelpHandler(std::function<void()> help)
{
    HelpHandler() = std::move(help);
}

LBSpellDialog::LBSpellDialog()
    : QWidget(nullptr, Qt::Tool),
      m_badWordField(new QLineEdit(this)),
      m_promptField(new QLabel(QStringLiteral("This word is not in the dictionary:"), this)),
      m_guessTable(new QListWidget(this)),
      m_learnButton(new QPushButton(QStringLiteral("Learn"), this))
{
    setWindowTitle(QStringLiteral("Spelling"));
    setObjectName(QStringLiteral("SpellingDialog"));
    m_promptField->hide();
    // Makes a button wired to a member command; the panel, as parent, owns it. The Learn button is
    // built apart from these because its title changes later and needs a member to reach it.
    const auto button = [this](const QString &title, void (LBSpellDialog::*command)()) {
        auto *made = new QPushButton(title, this);
        connect(made, &QPushButton::clicked, this, command);
        return made;
    };
    connect(m_learnButton, &QPushButton::clicked, this, &LBSpellDialog::learn);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(button(QStringLiteral("Change"), &LBSpellDialog::change));
    buttons->addWidget(button(QStringLiteral("Find Next"), &LBSpellDialog::continueCheck));
    buttons->addWidget(button(QStringLiteral("Ignore"), &LBSpellDialog::ignore));
    buttons->addWidget(m_learnButton);
    buttons->addStretch();
    buttons->addWidget(button(QStringLiteral("Help"), &LBSpellDialog::giveHelp));
    auto *words = new QVBoxLayout;
    words->addWidget(m_promptField);
    words->addWidget(m_badWordField);
    words->addWidget(new QLabel(QStringLiteral("Guesses:"), this));
    words->addWidget(m_guessTable);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(words, 1);
    layout->addLayout(buttons);

    // Editing the word makes it the replacement: no guess stays chosen.
    connect(m_badWordField, &QLineEdit::textEdited, this, [this] {
        // textEdited fires for the user's typing but not for setText, so showBadWord can fill the
        // field without running this. With the selection gone, change() falls back to the typed
        // text.
        hidePrompt();
        m_guessTable->clearSelection();
        m_guessTable->setCurrentRow(-1);
        updateLearnTitle();
    });
    connect(m_guessTable, &QListWidget::itemSelectionChanged, this, [this] {
        // The signal also comes when the selection is cleared, which is no choice by the user, so
        // only a real selection hides the prompt.
        if (!m_guessTable->selectedItems().isEmpty())
            hidePrompt();
    });
}

LBDocument *LBSpellDialog::currentDocument() const
{
    // The source is asked anew on each call, so the panel follows the application from one
    // document to another and keeps no pointer that could go stale.
    LBDocument *document = DocumentSource() ? DocumentSource()() : nullptr;
    return document && !document->isLocked() ? document : nullptr;
}

void LBSpellDialog::showBadWord(const QString &word)
{
    m_badWordField->setText(word);
    m_badWordField->selectAll();
    guess();
    // Comes after guess(), because selecting the first guess there fires the selection handler,
    // which hides the prompt. An empty word leaves the prompt hidden.
    m_promptField->setVisible(!word.isEmpty());
    updateLearnTitle();
}

QString LBSpellDialog::badWord() const
{
    return m_badWordField->text();
}

bool LBSpellDialog::promptShown() const
{
    // Tests the label's own hidden flag rather than isVisible, which would also be false while the
    // whole panel is hidden.
    return !m_promptField->isHidden();
}

void LBSpellDialog::guess()
{
    LBDocument *document = currentDocument();
    m_guesses = document && !badWord().isEmpty() ? document->guessesForWord(badWord()) : QStringList();
    m_guessTable->clear();
    m_guessTable->addItems(m_guesses);
    // Preselects the first guess, so Change without further input applies it. With no guesses
    // nothing is selected and Change uses the word field.
    m_guessTable->setCurrentRow(0);
}

void LBSpellDialog::hidePrompt()
{
    m_promptField->hide();
}

void LBSpellDialog::updateLearnTitle()
{
    LBDocument *document = currentDocument();
    LBSpellChecker *checker = document ? document->spellChecker() : nullptr;
    // The same test decides in learn() whether to learn or unlearn, so the title and the action
    // have to be changed together.
    const bool learnt = checker && !badWord().isEmpty() && checker->hasLearnedWord(badWord());
    m_learnButton->setText(learnt ? QStringLiteral("Unlearn") : QStringLiteral("Learn"));
}

void LBSpellDialog::change()
{
    LBDocument *document = currentDocument();
    if (!document)
        return;
    hidePrompt();
    const QList<QListWidgetItem *> chosen = m_guessTable->selectedItems();
    // The correction goes in before the check, which moves on to the next word.
    document->correctWord(chosen.isEmpty() ? badWord() : chosen.front()->text());
    document->checkSpelling();
}

void LBSpellDialog::continueCheck()
{
    LBDocument *document = currentDocument();
    if (!document)
        return;
    hidePrompt();
    document->checkSpelling();
}

void LBSpellDialog::ignore()
{
    LBDocument *document = currentDocument();
    if (!document)
        return;
    hidePrompt();
    LBSpellChecker *checker = document->spellChecker();
    if (checker && checker->hasLearnedWord(badWord()))
        checker->unlearnWord(badWord());
    else
        document->rememberWord(badWord());
    document->checkSpelling();
}

void LBSpellDialog::learn()
{
    LBDocument *document = currentDocument();
    LBSpellChecker *checker = document ? document->spellChecker() : nullptr;
    // Takes a copy, since the field can be refilled with another word once the check runs.
    const QString word = badWord();
    if (!checker || word.isEmpty())
        return;
    if (checker->hasLearnedWord(word))
        checker->unlearnWord(word);
    else
        checker->learnWord(word);
    hidePrompt();
    document->clearSpellingError();
    document->clearGoodWordMarks(word);
    document->checkSpelling();
}

void LBSpellDialog::giveHelp()
{
    if (HelpHandler())
        HelpHandler()();
}

void LBSpellDialog::closeEvent(QCloseEvent *event)
{
    // Hiding is done by hand because ignoring the event stops Qt from closing the window itself.
    hide();
    event->ignore();
}
