#pragma once

#include "DialogControllers/NBSheetDialog.h"

#include <memory>

class NBPrefController;
class NBSearchController;
class NBTagManager;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

// The "Find With Options" dialog: a search across notebooks for a string,
// one tag or any tag, in a range of page dates, over a scope. It opens with
// the preferences' last choices; OK stores them there and is enabled only
// while there is something to search for. Runs modally.
class NBFindDialog : public NBSheetDialog
{
    Q_OBJECT

public:
    // The search the user asked for, made from the choices OK stored; none
    // when the dialog was cancelled.
    static std::unique_ptr<NBSearchController> searchUsingDialog(QWidget *parent);
    // A search for the string with the preferences' options, scope, sort
    // and tag (a quick search, or the dialog's once stored).
    static std::unique_ptr<NBSearchController> searchWithString(const QString &string);

    NBFindDialog(NBPrefController &preferences, NBTagManager &tags);

    // The insert-code item of the tag (NBFindCodes.h): "^g" and "^c" stand
    // for the whole string; the others replace the field's selection.
    void insertCode(int tag);
    // A string, a date range, any tag or one tag.
    bool haveSearchCriteria() const;
    void ok() override;

    QLineEdit *findField() const { return m_findField; }
    QToolButton *codeButton() const { return m_codeButton; }
    QComboBox *scopePopup() const { return m_scopePopup; }
    QComboBox *tagPopup() const { return m_tagPopup; }
    QCheckBox *useDatesButton() const { return m_useDatesButton; }
    QDateEdit *startDateField() const { return m_startDateField; }
    QDateEdit *endDateField() const { return m_endDateField; }
    QCheckBox *useModDateButton() const { return m_useModDateButton; }
    QCheckBox *searchTagsButton() const { return m_searchTagsButton; }
    QCheckBox *wholeWordsButton() const { return m_wholeWordsButton; }
    QCheckBox *ignoreCaseButton() const { return m_ignoreCaseButton; }

private:
    void enableOK();

    NBPrefController &m_preferences;
    NBTagManager &m_tags;
    QLineEdit *m_findField;
    QToolButton *m_codeButton;
    QComboBox *m_scopePopup;
    QComboBox *m_tagPopup;
    QCheckBox *m_useDatesButton;
    QDateEdit *m_startDateField;
    QDateEdit *m_endDateField;
    QCheckBox *m_useModDateButton;
    QCheckBox *m_searchTagsButton;
    QCheckBox *m_wholeWordsButton;
    QCheckBox *m_ignoreCaseButton;
};
