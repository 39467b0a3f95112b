#pragma once

#include "BWFileLocator.h"
#include "Controllers/Q3FileController.h"
#include "Core/backups.h"
#include "Model/NBNotebookRegistry.h"

#include <QStringList>
#include <QThreadPool>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class BWPreferences;
class NBElement;
class NBNotebook;
class NBPage;
class NBSection;
class QObject;

// What the notebook manager asks of the application shell above the model:
// the current notebook, windows, panels and the progress window. The shell
// installs its own; without it (tests, headless programs) notebooks open
// without windows and nothing is asked.
class NBNotebookManagerShell
{
public:
    virtual ~NBNotebookManagerShell() = default;
    // The notebook of the frontmost notebook window; none.
    virtual NBNotebook *currentNotebook() const { return nullptr; }
    // Whether the application was started in safe mode.
    virtual bool safeStart() const { return false; }
    // Makes the notebook's window (its window controller); false when it can't.
    virtual bool createWindow(NBNotebook & /*notebook*/) { return true; }
    virtual void bringToFront(NBNotebook & /*notebook*/) {}
    // Closes the notebook's window, which closes the notebook; false when it has none.
    virtual bool closeWindow(NBNotebook & /*notebook*/) { return false; }
    // Adds the notebook to the recent notebooks.
    virtual void noteRecentNotebook(NBNotebook & /*notebook*/) {}
    // A note leaves its page: its floating window, when one is open, closes.
    virtual void closeFloatingNote(const QString & /*noteGuid*/) {}
    // Saves the text note being typed on the application's current page.
    virtual void saveTypingNote() {}
    // The open panel for a folder, with the message, starting in the folder; none on cancel.
    virtual std::optional<QString> askForFolder(const QString & /*message*/, const QString & /*start*/)
    {
        return std::nullopt;
    }
    // The open panel for the notebook file of that name; none on cancel.
    virtual std::optional<QString> askForNotebook(const QString & /*name*/) { return std::nullopt; }
    // Window tabs: the saved groups are read before the remembered notebooks
    // reopen and their front tabs come forward after; at quit the groups are
    // recorded afresh, window by window.
    virtual void loadWindowTabs() {}
    virtual void restoreWindowTabs() {}
    virtual void prepareToSaveWindowTabs() {}
    virtual void registerWindowTab(NBNotebook & /*notebook*/) {}
    // The progress window for long file work.
    virtual void startProgress(const QString & /*title*/, const QString & /*item*/) {}
    virtual void setProgressStatus(const QString & /*status*/) {}
    virtual void stopProgress() {}
};

// The one registry of the notebooks open in the application: it opens,
// converts, saves and closes them, keeps the notebook folder, the history of
// where each notebook was last found, the scratchpad and the help notebook,
// remembers the open notebooks across runs and runs backups. Main thread only.
//
// One manager lives at a time: the application's is made on first use of
// sharedInstance and never destroyed; a test makes its own for its duration.
// While it lives it is the file controller's notebook maker and the model's
// registry of open notebooks.
class NBNotebookManager : public NBOpenNotebooks
{
public:
    // Reads and writes its settings in the preferences store given.
    explicit NBNotebookManager(BWPreferences &preferences);
    ~NBNotebookManager() override;
    NBNotebookManager(const NBNotebookManager &) = delete;
    NBNotebookManager &operator=(const NBNotebookManager &) = delete;

    static NBNotebookManager &sharedInstance();
    // The living manager, if any (the model asks without making one).
    static NBNotebookManager *current();

    BWPreferences &preferences() const { return m_preferences; }
    void setShell(NBNotebookManagerShell *shell);
    NBNotebookManagerShell &shell() const { return *m_shell; }
    // The application's operation queue, where backups run.
    QThreadPool &operationQueue() { return m_operationQueue; }

    // Registry and look-up. Every look-up passes over hidden notebooks.
    const std::vector<std::shared_ptr<NBNotebook>> &notebooks() const { return m_notebooks; }
    const QStringList &pendingBackups() const { return m_pendingBackups; }
    NBNotebook *helpNotebook() const { return m_helpNotebook; }
    NBNotebook *scratchpadNotebook() const { return m_scratchpadNotebook; }
    uint64_t windowLockCount() const { return m_windowLockCount; }
    void setWindowLockCount(uint64_t count) { m_windowLockCount = count; }
    bool isSleeping() const { return m_sleeping; }
    // Takes the notebook into the registry; a user or template notebook's
    // place goes into the history.
    void addNotebook(const std::shared_ptr<NBNotebook> &notebook);
    // The first notebook for none; else the next one not hidden after it.
    NBNotebook *nextNotebook(const NBNotebook *notebook) const;
    NBNotebook *notebookForGuid(const QString &guid) const;
    NBNotebookRegistry *notebookForElementGuid(const QString &guid) override;
    std::shared_ptr<NBElement> elementForGuid(const QString &guid, int32_t type) const;
    QString parentGuid(const QString &guid) const;
    std::shared_ptr<NBPage> findPage(const QString &pageGuid, NBSection **section, NBNotebook **notebook) const;
    // The notebook open from the path (two missing paths are equal); failing
    // that, when asked, the one whose GUID the file carries.
    NBNotebook *notebookAlreadyOpenForPath(const QString &path, bool searchByGuid) const;
    bool anySharedNotebooks() const;
    std::shared_ptr<NBNotebook> sharedNotebook(const NBNotebook *notebook) const;

    // Opening and closing.
    std::shared_ptr<NBNotebook> openNotebook(const QString &path, int32_t notebookType, bool reportErrors);
    std::shared_ptr<NBNotebook> openNotebook(const QString &path, const BWFileLocator *locator,
                                             const QString &guid, int32_t notebookType, bool reportErrors);
    // A notebook read from the file for the caller: neither registered nor shown.
    std::shared_ptr<NBNotebook> createNotebookFromFile(const QString &path, int32_t notebookType,
                                                       bool reportErrors);
    // A new notebook of one section with one page, written as a new file at
    // the path, for the caller: neither registered nor shown. None when the
    // file can't be made.
    std::shared_ptr<NBNotebook> createNotebookFile(const QString &path, int32_t notebookType);
    std::shared_ptr<NBNotebook> openRememberedNotebook(const QVariantMap &remembered);
    std::shared_ptr<NBNotebook> openScratchpad();
    std::shared_ptr<NBNotebook> openScratchpad(const QString &path, bool version2);
    // The help notebook shipped with the program, found among the
    // application's resources (AppResourceFolders) and opened read-only as
    // the type asked for, which opening makes the help notebook's own; none
    // when it is missing or can't be read.
    std::shared_ptr<NBNotebook> openHelpNotebook(const QString &guid, int32_t notebookType);
    std::shared_ptr<NBNotebook> openBackupCopy(const NBBackupEntry &backup);
    std::shared_ptr<NBNotebook> openBackupNotebook(const QString &path, int32_t notebookType, const QString &name);
    // A copy of the shared master at the path, as a notebook of the user's own
    // in the notebook folder, opened.
    std::shared_ptr<NBNotebook> copySharedNotebook(const QString &masterPath);
    // The notebook, no longer shared, saved over its own file and opened again.
    void stopSharingNotebook(NBNotebook *notebook);
    void closeNotebook(NBNotebook *notebook, bool notifyUI);
    void closeNotebookCore(NBNotebook *notebook);
    std::shared_ptr<NBNotebook> findNotebook(const QString &guid, const QString &displayName);

    // Showing (NBNotebookManager_Show.cpp).
    // Shows the page in its notebook's window; false when the page is not
    // where its section and notebook say or its notebook has no window.
    bool selectPage(const std::shared_ptr<NBPage> &page);
    // The page with the GUID in an open notebook, shown; false when none is.
    bool selectPageByGuid(const QString &guid);
    // Shows the element with the GUID again from the model after it changed
    // wholesale: a page is reloaded (or selected), a section shows the page
    // shown when it is one of its own and else its first page, a notebook its
    // page shown or else its first page. Anything else is reported.
    void forceElementLoad(const QString &guid);

    // Saving.
    // The save loop, from the notebook of the given window (none: from the first).
    void saveStartingWith(NBNotebook *first, bool obeyTime);
    // The same at the time given (seconds since 1970), which decides when
    // time is obeyed.
    void saveStartingWith(NBNotebook *first, bool obeyTime, uint64_t now);
    // None: the current notebook.
    void saveNotebook(NBNotebook *notebook);
    void waitForAvailability(const QString &path, const QString &title, const QString &action);
    // The computer goes to sleep: backups finish, every notebook is saved.
    void sleep();

    // Remembering.
    bool reinstateNotebooks();
    void rememberNotebooks();
    void rememberNotebook(NBNotebook &notebook);
    QVariantMap dictToRememberNotebook(const NBNotebook &notebook) const;
    void rememberHelpState();
    std::optional<QString> notebookPathFromHistory(const QString &guid, std::optional<BWFileLocator> &locator);
    void rememberNotebookFolder(const QString &folder);
    void clearNotebookHistory() { m_history.clear(); }
    const QVariantMap &notebookHistory() const { return m_history; }
    bool identifyNotebookFolder();
    bool askForNotebookFolder();
    bool isQuitting() const { return m_quitting; }

    // Shared notebooks (NBNotebookManager_Sync.cpp).
    // Synchronises each notebook with its master (none: every open shared
    // notebook) and tells the user how it went; the result code of each.
    std::vector<int32_t> sync(const std::optional<std::vector<NBNotebook *>> &notebooks);

    // Backups.
    // Queues a backup of the notebook's file on the operation queue.
    void scheduleBackup(NBNotebook &notebook);
    void backupComplete(const QString &guid, const QString &path, bool success);
    // Measures the disk use of all backups on the operation queue, then
    // reports it to backupUsageComplete.
    void measureBackupUsage();
    // The measured disk use of all backups: at 500,000,000 bytes or more
    // every notebook shows the backup-space message.
    void backupUsageComplete(uint64_t total);
    void updateGlobalBackupMessage(bool show);

private:
    // openNotebook's work once the file to read is known (an old notebook is
    // converted as it is read); a new notebook is registered and shown, and
    // backed up when due if asked.
    std::shared_ptr<NBNotebook> openNotebookFile(const QString &path, const BWFileLocator *locator,
                                                 const QString &guid, int32_t notebookType, bool reportErrors,
                                                 bool backupWhenDue);
    class Makers;
    std::shared_ptr<NBNotebook> readNotebook(const QString &path, const BWFileLocator *locator, QString &guid,
                                             int32_t &notebookType, bool reportErrors);
    bool showNotebook(const std::shared_ptr<NBNotebook> &notebook);
    void removeNotebook(NBNotebook *notebook);
    std::shared_ptr<NBNotebook> openBackupCopyCore(const NBBackupEntry &backup);
    std::optional<QString> helpNotebookPath() const;
    NBNotebook *currentNotebook() const { return m_shell->currentNotebook(); }

    BWPreferences &m_preferences;
    NBNotebookManagerShell m_noShell;
    NBNotebookManagerShell *m_shell = &m_noShell;
    std::unique_ptr<Makers> m_makers;
    std::unique_ptr<QObject> m_context;  // main-thread calls from the operations
    QThreadPool m_operationQueue;
    std::vector<std::shared_ptr<NBNotebook>> m_notebooks;
    QStringList m_pendingBackups;
    NBNotebook *m_helpNotebook = nullptr;
    NBNotebook *m_scratchpadNotebook = nullptr;
    uint64_t m_windowLockCount = 0;
    bool m_sleeping = false;
    bool m_quitting = false;
    bool m_saving = false;
    QVariantMap m_history;  // notebook GUID -> the text archive of its file's locator
};
