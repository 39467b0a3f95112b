#pragma once

#include <QString>

#include <vector>

class NBNotebook;

// Sharing a notebook through a folder and synchronising it with its shared
// master copy, as the window's sharing commands ask for it. The program
// installs the notebooks' own (NBAppController_Sharing.cpp); tests install
// theirs. Without one the commands that need it (Sync Notebook, Share
// Notebook) stay disabled; stopping to share and showing the master need
// none of it and work on their own.
class NBNotebookSharing
{
public:
    virtual ~NBNotebookSharing() = default;

    // Synchronises each notebook with its master.
    virtual void sync(const std::vector<NBNotebook *> &notebooks) = 0;
    // Whether the notebook can be shared; when not, why (shown to the user).
    virtual bool canShare(const NBNotebook &notebook, QString &reason) const = 0;
    // Shares the notebook into the folder: the master is made there and the
    // notebook becomes its local copy. simpleSync: whole files are copied
    // over the older rather than merged.
    virtual void shareTo(NBNotebook &notebook, const QString &folder, bool simpleSync) = 0;

    // The sharing installed; null while none is. Main thread only.
    static NBNotebookSharing *installed() { return slot(); }
    static void install(NBNotebookSharing *sharing) { slot() = sharing; }

private:
    static NBNotebookSharing *&slot()
    {
        static NBNotebookSharing *sharing = nullptr;
        return sharing;
    }
};
