#pragma once

#include "DialogControllers/NBSheetDialog.h"
#include "OtherSources/exportSupport.h"

#include <QString>

#include <memory>

class NBPage;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;

// The sheet of the export command: a format, a scope around the current page
// and a destination folder. OK remembers the choices, makes the folder when
// it is missing (a destination that cannot be a folder keeps the sheet open)
// and hands the work to the format's exporter. The folder chosen last is kept
// until the program quits; only the first sheet reads the stored one.
class NBExportDialog : public NBSheetDialog
{
    Q_OBJECT

public:
    // Opens the sheet on the current window.
    static void exportCurrent();
    // Forgets the destination folder, stored and kept (a safe start).
    static void clearMemory();
    // The destination folder of the next sheet.
    static QString exportPath();

    NBExportDialog();

    // Runs the export of the page's format and scope into the folder; all
    // open notebooks go one after another, each whole, and the folder is
    // shown at the end.
    static void exportWith(const QString &folder, ExportFormat format, ExportScope scope,
                           const std::shared_ptr<NBPage> &page, bool show);

    ExportFormat exportFormat() const;
    ExportScope exportScope() const;
    bool showInFinder() const;
    QString url() const;
    void setUrl(const QString &path);
    // One button a choice, its id the format code or the scope row.
    QButtonGroup *formatMatrix() const { return m_formatMatrix; }
    QButtonGroup *scopeMatrix() const { return m_scopeMatrix; }
    QCheckBox *showButton() const { return m_showButton; }

    void ok() override;

private:
    void changeFormat();
    void changeScope();
    void chooseFolder();
    void select(QButtonGroup *group, int32_t id);
    // Makes the folder when nothing is there; false when it is no folder.
    bool ensureFolder(const QString &path);

    QButtonGroup *m_formatMatrix;
    QButtonGroup *m_scopeMatrix;
    QLabel *m_templateExplanation;
    QLineEdit *m_folderField;
    QCheckBox *m_showButton;
};
