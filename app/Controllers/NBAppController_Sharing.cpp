/*
 * Gives the sharing code one handler object that passes sync requests to the current notebook
 * manager and share requests to the notebook itself.
 */
#include "Controllers/NBAppController.h"

#include "Controllers/NBNotebookManager.h"
#include "Controllers/NBNotebookSharing.h"
#include "Controllers/NBPrefController_Model.h"
#include "Model/NBNotebook.h"

// The program's sharing: the notebooks share and synchronise themselves, and
// the notebook manager reports how a sync went.
class NBAppNotebookSharing final : public NBNotebookSharing
{
public:
    void sync(const std::vector<NBNotebook *> &notebooks) override
    {
        // Without a current manager the request is dropped and nothing is reported.
        if (NBNotebookManager *manager = NBNotebookManager::current())
            manager->sync(notebooks);
    }
    bool canShare(const NBNotebook &notebook, QString &reason) const override { return notebook.canShare(reason); }
    void shareTo(NBNotebook &notebook, const QString &folder, bool simpleSync) override
    {
        notebook.shareTo(folder, simpleSync);
    }
};

void NBAppController::installNotebookSharing()
{
    // Static because install takes its address: the object has to outlive this call.
    static NBAppNotebookSharing sharing;
    NBNotebookSharing::install(&sharing);
    m_syncPreferences = std::make_unique<NBPrefSyncPreferences>(*m_preferences);
}
