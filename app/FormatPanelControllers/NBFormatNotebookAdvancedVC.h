#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

#include <QPointer>

struct BWError;
class QPushButton;
class QTableWidget;

// For advanced users: the elements of the selection and the views of the
// page, to look into what the page holds, and the two commands that keep
// the help notebook: edit its master copy, and install that copy as the
// help the program ships.
class NBFormatNotebookAdvancedVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    // One row of the element table: the GUID and the kind.
    struct ElementRow
    {
        QString guid;
        QString kind;
    };

    using NBFormatModelVC::NBFormatModelVC;

    void selectionChanged(const platform::Notification *notice) override;
    void installHelp();
    void openMasterHelp();

    const QList<ElementRow> &hierarchy() const { return m_hierarchy; }
    QTableWidget *hierarchyTable() const { return m_hierarchyTable; }
    QTableWidget *subviewTable() const { return m_subviewTable; }

    // Where the master copy of the help is kept, and where the copy the
    // program ships is built from.
    static QString masterHelpPath();
    static QString installedHelpPath();

protected:
    QWidget *loadView() override;

private:
    void listElements();
    void listViews();
    void showTables();

    QList<ElementRow> m_hierarchy;
    QList<QPointer<QWidget>> m_subviews;
    QPointer<QWidget> m_firstResponder;
    QTableWidget *m_hierarchyTable = nullptr;
    QTableWidget *m_subviewTable = nullptr;
    QPushButton *m_helpButton = nullptr;
};

// Copies the file over the target through a new file beside it, so that a
// failed copy leaves the target as it was.
bool ReplaceWithCopy(const QString &sourcePath, const QString &targetPath, BWError *error);
