#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class LBDocument;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The spelling panel: the one window in which the user steps through the
// misspelt words of the text being edited. It shows the word (editable) and
// its guesses, and changes the word, moves on, ignores it in the document or
// learns it in the user's word list. Made once, on first use, and only ever
// hidden; every command but help ends by checking on to the next word. The
// commands act on the current document, which the application names, and do
// nothing while it is locked. Main thread only.
class LBSpellDialog : public QWidget
{
    Q_OBJECT

public:
    static LBSpellDialog &sharedInstance();
    // Brings the panel to the front as the active window.
    static void showSpelling();
    // The panel while it is shown; null otherwise.
    static LBSpellDialog *spellingPanel();
    // Where the commands act: the application's document being edited.
    static void setDocumentSource(std::function<LBDocument *()> source);
    // What the help button asks the application to show.
    static void setHelpHandler(std::function<void()> help);

    // Shows the word (none: the check reached the end) with its guesses.
    void showBadWord(const QString &word);
    QString badWord() const;
    QStringList guesses() const { return m_guesses; }
    bool promptShown() const;

    // The panel's commands.
    void change();
    void continueCheck();
    void ignore();
    void learn();
    void giveHelp();

protected:
    // Closing only hides the panel.
    void closeEvent(QCloseEvent *event) override;

private:
    LBSpellDialog();
    // The document being edited unless it is locked.
    LBDocument *currentDocument() const;
    void guess();
    void hidePrompt();
    void updateLearnTitle();

    QLineEdit *m_badWordField;
    QLabel *m_promptField;
    QListWidget *m_guessTable;
    QPushButton *m_learnButton;
    QStringList m_guesses;
};
