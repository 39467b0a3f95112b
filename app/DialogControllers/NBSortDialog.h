#pragma once

#include "DialogControllers/NBSheetDialog.h"

class LBDocument;
class NBPrefController;
class QCheckBox;

// The sort sheet over the text being typed: the paragraphs, list items or
// table rows of the selection, or the whole note, list or table. Its options
// are the preferences' and change with their check boxes; OK sorts.
class NBSortDialog : public NBSheetDialog
{
    Q_OBJECT

public:
    // Opens the sheet on the window for the document's current pane: a
    // notebook window's for the note being typed in, and the way in for a
    // floating note's window (still waiting for that window) with its note.
    static NBSortDialog *runSheet(QWidget *window, LBDocument &document);

    NBSortDialog(LBDocument &document, NBPrefController &preferences);

    QCheckBox *wholeThingButton() const { return m_wholeThingButton; }
    QCheckBox *reverseButton() const { return m_reverseButton; }
    QCheckBox *stopListButton() const { return m_stopListButton; }
    QCheckBox *emptyCellButton() const { return m_emptyCellButton; }
    QCheckBox *numericButton() const { return m_numericButton; }

    void ok() override;

private:
    LBDocument &m_document;
    NBPrefController &m_preferences;
    QCheckBox *m_wholeThingButton;
    QCheckBox *m_reverseButton;
    QCheckBox *m_stopListButton;
    QCheckBox *m_emptyCellButton;
    QCheckBox *m_numericButton;
};
