#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

#include <QSortFilterProxyModel>

#include <memory>
#include <vector>

class NBFileRef;
class NBNotebook;
class QFileInfo;
class QLabel;
class QPushButton;

// The file behind one selected audio, video, file, image or PDF note: where
// it lies (or that the notebook keeps it), when it was changed, and, for an
// outside file that cannot be found, a way to find it again. Finding it
// offers to relink the other missing files of the same folder that lie in
// the new one under the same names.
class NBFormatNoteFileVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;

    void selectionChanged(const platform::Notification *notice) override;

    // Asks where the missing file is, in a file dialog that enables only
    // files of its name, then relinks it (fileWasFound).
    void findFile();
    // The note's file now lies at the new path: the note or its reference
    // take it, are saved, and the other missing files of the old folder found
    // in the new one are relinked when the user agrees.
    void fileWasFound(const std::shared_ptr<NBNote> &note, const QString &oldPath, const QString &newPath);
    // Shows the outside file in the file manager; a beep when it cannot.
    void forcedShow();
    void openFile();
    // A component of the path clicked: a folder opens, anything else is shown
    // in the file manager; a beep when neither works.
    void showPath(const QString &path);

    QLabel *pathControl() const { return m_pathControl; }
    QLabel *inNotebookMessage() const { return m_inNotebookMessage; }
    QLabel *dateField() const { return m_dateField; }
    QPushButton *findFileButton() const { return m_findFileButton; }
    QPushButton *openFileButton() const { return m_openFileButton; }
    QPushButton *forcedShowButton() const { return m_forcedShowButton; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    std::shared_ptr<NBNote> fileNote(const platform::Notification *notice) const;

    QLabel *m_pathControl = nullptr;
    QLabel *m_inNotebookMessage = nullptr;
    QLabel *m_dateField = nullptr;
    QPushButton *m_findFileButton = nullptr;
    QPushButton *m_openFileButton = nullptr;
    QPushButton *m_forcedShowButton = nullptr;
};

// A missing file of another note that the new folder holds under its name.
struct NBMovedFile {
    std::shared_ptr<NBFileRef> ref;
    QString name;
    std::shared_ptr<NBNote> note;
};

// The notes of the notebook, other than the one found, whose outside files
// lay in the old folder, cannot be found there any more and lie in the new
// folder under the same names.
std::vector<NBMovedFile> OtherMissingFilesInFolder(NBNotebook &notebook, const NBNote &found,
                                                   const QString &oldFolder, const QString &newFolder);

// Each component of the path as a link to the path up to it.
QString FilePathLinks(const QString &path);

// Whether the find-file dialog lets the item be chosen: any folder, and a
// file only when its name is the required one (ignoring case).
bool FindFileEnables(const QFileInfo &item, const QString &requiredName);

// The find-file dialog's model: items it may not choose are shown disabled.
class NBRequiredNameFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    NBRequiredNameFilter(const QString &requiredName, QObject *parent) : QSortFilterProxyModel(parent), m_requiredName(requiredName) {}
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QString m_requiredName;
};
