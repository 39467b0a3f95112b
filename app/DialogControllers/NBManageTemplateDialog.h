#pragma once

#include "Model/NBTemplate.h"

#include <QDialog>

#include <vector>

class QListWidget;
class QListWidgetItem;
class QPushButton;

// Lists the user's own notebook templates for renaming (editing a name) and
// deleting; the application's built-in ones are not listed. The list follows
// "hfquilo.notebookTemplates" while the dialog is open.
class NBManageTemplateDialog : public QDialog
{
    Q_OBJECT

public:
    // Runs the dialog as a sheet on the window; it goes when done.
    static NBManageTemplateDialog *runSheetForWindow(QWidget *window);

    explicit NBManageTemplateDialog(QWidget *hostWindow);
    ~NBManageTemplateDialog() override;

    QListWidget *templateList() const { return m_templateList; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    const std::vector<NBTemplate> &userTemplates() const { return m_userTemplates; }

    void updateList();
    // Asks, then deletes the selected template's file and entry.
    void deleteTemplate();
    // Gives the template of the row the name: its file is moved to the new
    // name; a name whose file is another's is refused with an alert.
    void renameTemplate(int row, const QString &name);
    // Done: the sheet ends.
    void finishSheet();

private:
    void itemEdited(QListWidgetItem *item);

    QListWidget *m_templateList;
    QPushButton *m_deleteButton;
    std::vector<NBTemplate> m_userTemplates;
    bool m_filling = false;
};
