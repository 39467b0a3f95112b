#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class NBPageView;
class NBPrefController;
class BWPreferences;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The find-on-page panel: finds text in the zidir of the page shown in the
// current notebook window and replaces it in the text note being typed. One
// panel serves the application; closing only hides it, keeping its texts.
//
// The find text, the replacement and the case and whole-word options are
// the search's (the preferences'): a change made in the search across
// notebooks shows up here through "hfquilo.updateSearch", and the panel
// hands its own on the same way. A find text being typed is pending: Find
// takes it at once, the preferences only once the editing ends. Texts show
// special characters as caret codes ("^p", "^t").
class NBFindOnPageDialog : public QDialog
{
    Q_OBJECT

public:
    // The page view the panel works on: the current notebook window's.
    using PageViewSource = std::function<NBPageView *()>;

    // The one panel, made on first use.
    static NBFindOnPageDialog &sharedInstance();
    // Brings the panel to the front as the active window.
    static void showFindOnPage();

    NBFindOnPageDialog(NBPrefController &preferences, BWPreferences &defaults, PageViewSource pageView,
                       QWidget *parent = nullptr);
    ~NBFindOnPageDialog() override;

    // The buttons.
    void find();
    enum ReplaceKind { kReplace = 0, kReplaceAll = 1, kReplaceAndFind = 2 };
    void replace(ReplaceKind kind);
    // The insert-code items, by tag, as in the find dialog; "^g" and "^c"
    // (9 and 10) only in the find field, where they replace the whole text.
    void insertCode(int tag);
    // The check boxes changed: stored, and the next Find starts anew.
    void updateSearchOption();

    // Commits the find text (in code form), or keeps it pending while typed.
    void setFindString(const QString &text, bool pending = false);
    void setReplaceString(const QString &text);
    void enableReplace();

    const QString &findString() const { return m_findString; }
    const QString &pendingFindString() const { return m_pendingFindString; }
    const std::optional<QString> &replaceString() const { return m_replaceString; }
    bool newFind() const { return m_newFind; }

    QLineEdit *findField() const { return m_findField; }
    QLineEdit *replaceField() const { return m_replaceField; }
    QLabel *countField() const { return m_countField; }
    QCheckBox *fromStartButton() const { return m_fromStartButton; }
    QCheckBox *wrapButton() const { return m_wrapButton; }
    QCheckBox *ignoreCaseButton() const { return m_ignoreCaseButton; }
    QCheckBox *wholeWordsButton() const { return m_wholeWordsButton; }
    QPushButton *findButton() const { return m_findButton; }
    QPushButton *replaceButton() const { return m_replaceButton; }
    QPushButton *replaceFindButton() const { return m_replaceFindButton; }
    QPushButton *replaceAllButton() const { return m_replaceAllButton; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // "hfquilo.updateSearch" from elsewhere: the search's texts and options.
    void updateSettings();
    void windowDidBecomeKey();
    // Ends the editing of either field, which commits it.
    void endEditing();

    NBPrefController &m_preferences;
    BWPreferences &m_defaults;
    PageViewSource m_pageView;
    QLabel *m_countField;
    QLineEdit *m_findField;
    QLineEdit *m_replaceField;
    QCheckBox *m_fromStartButton;
    QCheckBox *m_wrapButton;
    QCheckBox *m_ignoreCaseButton;
    QCheckBox *m_wholeWordsButton;
    QPushButton *m_findButton;
    QPushButton *m_replaceButton;
    QPushButton *m_replaceFindButton;
    QPushButton *m_replaceAllButton;
    QString m_findString;
    QString m_pendingFindString;
    std::optional<QString> m_replaceString;
    bool m_findStringIsPending = false;
    bool m_findAllowed = false;
    bool m_suppressNotify = false;
    bool m_editingStarted = false;
    bool m_newFind = true;
};
