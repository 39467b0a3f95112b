#pragma once

#include "Model/NBNotebookParts.h"

class NBNotebook;

// The storage of a notebook that has a file: its records come from and go to
// the notebook's file controller, its backups to the backup folder. The
// notebook owns it (adoptStorage).
class NBNotebookFileStorage : public NBNotebookStorage
{
public:
    explicit NBNotebookFileStorage(NBNotebook &notebook) : m_notebook(notebook) {}

    std::optional<QString> copyString(const QString &guid) override;
    bool saveTo(NBNotebook &notebook, const QString &target, bool remember) override;
    void saveElement(const std::shared_ptr<NBElement> &element) override;
    // The file references the element used may then be freed, once nothing else uses them.
    void deleteElement(const std::shared_ptr<NBElement> &element) override;
    bool commit(NBNotebook &notebook, bool force) override;
    bool largeWriteRunning(NBNotebook &notebook) override;
    // A user-locked notebook is never backed up.
    bool performBackup(NBNotebook &notebook) override;
    // On the notebook manager's operation queue; without a manager at once.
    void startBackgroundBackup(NBNotebook &notebook) override;

private:
    NBNotebook &m_notebook;
};
