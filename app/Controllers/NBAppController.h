#pragma once

#include "DialogControllers/NBOpenSaveOptionsVC.h"
#include "BWAppDelegate.h"
#include "BWWindowTabManager.h"
#include "Controllers/NBNotebookManager.h"
#include "Controllers/NBPageHistory.h"
#include "Controllers/NBWindowController.h"
#include "Controllers/NBWindowControllerHost.h"
#include "Core/internalLink.h"
#include "Model/NBTemplate.h"
#include "Views/NBTemplateLibrary.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class NBNotebook;
class NBPage;
class NBMenuCommands;
class LBDocument;
class NBWindowController;
class NBPrefController;
class NBPrefModelSettings;
class NBPrefSyncPreferences;
class NBTagManager;
class QAction;
class QFileDialog;
class QMenu;
class QPrinter;
class QSessionManager;
class QSystemTrayIcon;
class QTimer;
class QWidget;
namespace platform {
class SleepWatch;
}

// What quitting asks of the recording and playback coordinator: the notebook
// whose recording or playback runs, and to finish it. The coordinator
// installs itself; without one nothing records.
class NBRecordingCoordinator
{
public:
    virtual ~NBRecordingCoordinator() = default;
    // The GUID of the notebook a recording or playback belongs to; empty for none.
    virtual QString notebookGuid() const = 0;
    // Stops the recording or playback of the notebook; a recording is
    // finished so that its file is complete.
    virtual void stopVideoForNotebook(const QString &guid) = 0;
    // Waits up to the milliseconds given for the recording's file to be
    // complete; false when it still isn't.
    virtual bool waitUntilFinished(int milliseconds) = 0;
};

// The force-quit flag: set when launch gives up; quitting then neither asks
// nor saves nor writes.
extern bool g_forceQuit;

// The application delegate: the one object every part asks for the current
// notebook window, notebook and page. It starts the application (the launch
// in two steps that main runs in order), saves on its timers while the
// application is active, and quits saving and backing up everything.
//
// Quitting runs in two steps: shouldTerminate (which may still refuse, when a
// notebook cannot be saved) and willTerminate. terminate runs both, from the
// quit command, the terminate signal and the end of the session, and then
// lets the event loop end (terminationReady).
//
// Windows. Everything about a notebook's window (making, showing, ordering,
// closing it, and which one is in front) goes through NBAppController_Windows.cpp.
//
// Process-wide, main thread only; made on first use and never destroyed (a
// test makes its own, which is the shared one while it lives).
class NBAppController : public QObject,
                       public BWAppDelegate,
                       public BWWindowTabClient,
                       private NBNotebookManagerShell,
                       private NBWindowControllerHost
{
    Q_OBJECT

public:
    // The manager, preferences and tags are the given ones (tests) or, when
    // launch asks for them, the shared ones.
    explicit NBAppController(NBNotebookManager *manager = nullptr, NBPrefController *preferences = nullptr,
                             NBTagManager *tags = nullptr);
    ~NBAppController() override;
    NBAppController(const NBAppController &) = delete;
    NBAppController &operator=(const NBAppController &) = delete;

    static NBAppController &sharedInstance();
    // The living controller, if any.
    static NBAppController *current();

    // Launch, in this order; false from either when launch gave up (the
    // force-quit flag is then set and the program ends).
    bool applicationWillFinishLaunching();
    bool applicationDidFinishLaunching();

    // Files and "hfquilo:" links handed over by the command line or another
    // process: queued until launch completes and no dialog runs, then followed
    // in arrival order; what can't be opened is told in one alert.
    // A print request is such a list headed by kPrintRequestArgument.
    void openArguments(const QStringList &arguments);
    // Prints the notebook files whole and unscaled on the printer (other
    // files are skipped), each open one where it is and each other opened
    // for printing alone and closed afterwards. Printed when any notebook
    // printed; a notebook that fails stops the request.
    NBWindowController::PrintReply printFiles(const QStringList &paths, QPrinter &printInfo, bool showPanels);

    // Current objects.
    NBNotebookManager &notebookManager() const { return *m_manager; }
    NBNotebook *currentNotebook() const override;
    NBPage *currentPage() const;
    // The widget of the current notebook's window.
    QWidget *currentWindow() const;
    QWidget *windowForNotebook(const NBNotebook &notebook) const;
    QWidget *windowForFile(const QString &path) const override;
    bool launchComplete() const override { return m_launchComplete; }
    bool launching() const override { return !m_launchComplete; }
    bool safeStart() const override { return m_safeStart; }
    uint64_t initialOpenCount() const { return m_initialOpenCount; }
    const QVariantList &favoriteNotebooks() const { return m_favoriteNotebooks; }
    const QVariantList &pageEditHistory() const override { return m_pageEditHistory; }

    // What the library asks of the application: the user's distance unit,
    // default font and, when only the primary language is to be used, the
    // spelling language, once the preferences are read.
    std::optional<int32_t> currentDistanceUnit() const override;
    std::optional<QString> defaultFontName() const override;
    std::optional<QString> singleSpellingLanguage() const override;

    // Once launch is complete, a change of displays brings every window that
    // no longer fits its screen's visible area back inside it.
    void applicationDidChangeScreenParameters();
    void adjustWindows();

    // Save and purge timers.
    void applicationDidBecomeActive();
    void applicationDidResignActive();
    void saveTimerFired();
    bool safeToSave() const override;
    void purgeTimerFired();
    bool hasSaveTimer() const { return m_saveTimer != nullptr; }
    void notifyNoBackup();
    // The clock of the save tick, in whole seconds since 1970 (tests set their own).
    void setClock(std::function<uint64_t()> clock) { m_clock = std::move(clock); }

    // Quitting.
    enum class TerminateReply { Now, Cancel };
    TerminateReply applicationShouldTerminate();
    void applicationWillTerminate();
    // The quit command: ends editing, then both steps; true when the
    // application is ending.
    bool terminate();
    bool terminated() const { return m_terminated; }
    // Catches the terminate signal from now on: it runs terminate.
    void catchTerminateSignal();
    void setRecordingCoordinator(NBRecordingCoordinator *coordinator) { m_recording = coordinator; }
    // The longest wait for a running recording to be finished at quit.
    static constexpr int kRecordingFinishMilliseconds = 5000;

    // The windows launch shows once the notebooks are reinstated: those of
    // the reinstated notebooks in their remembered order (a scratchpad the
    // user had closed stays hidden), the forced scratchpad, the help notebook
    // on a first run, and the scratchpad when nothing else would show.
    void showLaunchWindows();
    // What the session's commit-data request does: saves every notebook and
    // the preferences; false when a notebook could not be saved.
    bool commitSessionData();
    // Tells the manager when the computer is about to sleep; made on first
    // use, listening to the system from launch on.
    platform::SleepWatch &sleepWatch();

    // Application menu commands (NBAppController_Actions.cpp): those the
    // application answers whatever window is in front, named by action; the
    // item (may be null) gives the tag and takes the title and check mark.
    bool validateMenuItem(const QString &action, QAction *item);
    void performMenuAction(const QString &action, QAction *item);
    // The application's commands as menu items aim at them.
    NBMenuCommands &applicationCommands();
    // New Notebook and Open, ordinary or shared: the search stops, the
    // current notebook is saved, then the panel.
    void newDocument(bool shared);
    void openDocument(bool shared);
    void addFavorite();
    void removeFavorite();
    // Takes the favourite at the index out of the list.
    void removeFavoriteAt(int64_t index);
    void clearFavorites();
    void openFavoriteByIndex(int64_t index);
    // The index of the notebook's favourite; -1 for none.
    int64_t favoriteIndex(const NBNotebook *notebook) const;
    // The position counts from the newest entry of the page history.
    void openRecentlyEditedPage(int64_t position);
    // Forgets all history; asks first unless the application itself asks.
    void clearHistory(bool ask);
    void clearCaches();
    // The open notebook at the index, the scratchpad for none or another index.
    void selectNotebook(int64_t index);
    void moveToNextNotebook();
    void notebookPassword();
    void sectionPassword();
    void showQuiloHelp();
    // The spelling help topic; the spelling panel works on the text note
    // being typed in the current notebook's window (NBAppController_Spelling.cpp).
    void showSpellingHelp();
    LBDocument *spellingDocument() const;
    void setMeasurementUnits(int32_t unit);
    void setPageEditHistory(const QVariantList &history) { m_pageEditHistory = history; }
    // A page was edited: its record becomes the newest of the page history
    // (NBAppController_History.cpp). Pages under a password never enter it,
    // for the history is written to the preferences file in clear.
    void noteRecentPageEdit(const QString &pageGuid);
    // Floating notes (NBAppController_Floaters.cpp). A new, empty text note
    // of the scratchpad in a floating window, in front of the window that
    // was current (its making cannot be undone).
    void newFloater();
    // Brings the note's floating window forward, or opens one.
    void editNoteInFloater(NBNote &note) override;
    void closeFloatingNote(const QString &noteGuid) override;
    // Every floating window closes, the frontmost last.
    void closeAllFloaters();
    // Every record of the page history takes its page's present names; one
    // whose page is not found keeps those it had.
    void refreshPageEditHistory();
    // The preferences given, else the shared ones.
    NBPrefController &preferences() const;

    // Application menus (NBAppController_Menus.cpp). Each notebook window has
    // the application's menu bar; its menus of run-time items are rebuilt
    // here each time they show.
    // The open notebooks at the end of the menu, the current one checked;
    // a context menu lists the help notebook and the scratchpad too.
    void updateDockMenu(QMenu &menu, bool forContextMenu);
    void updateNotebookMenu(QMenu &menu, bool forContextMenu) override { updateDockMenu(menu, forContextMenu); }
    void updateRecentPageMenu(QMenu &menu);
    void updateFavoriteMenu(QMenu &menu);
    // The tag items of a tag menu of the type (NBTagMenuType), whose
    // commands go to those given (a window's menu bar's), else to the
    // application's.
    void updateTagMenu(QMenu &menu, int32_t type, NBMenuCommands *commands = nullptr);
    // The "Note Tag" submenu of a note context menu: built once (more than 4
    // items) unless forced.
    void updateContextTagSubmenu(QMenu &menu, bool forced);
    // The "Note Tag" submenus of the note context menus that carry tags;
    // forced when the tags changed ("hfquilo.tagUpdate"). Once at launch.
    void updateTagMenus(bool forced);
    // The note context menus, one per kind; the views of the page ask for
    // the menu of their kind and aim its items at themselves before it
    // shows. Items left unaimed go to the window in front. Null without a
    // QApplication (headless programs show no menus).
    QMenu *drawingNoteMenu() const { return m_drawingNoteMenu.get(); }
    QMenu *fileNoteMenu() const { return m_fileNoteMenu.get(); }
    QMenu *floatingTextMenu() const { return m_floatingTextMenu.get(); }
    QMenu *floatingPictureMenu() const { return m_floatingPictureMenu.get(); }
    QMenu *imageNoteMenu() const { return m_imageNoteMenu.get(); }
    QMenu *linkNoteMenu() const { return m_linkNoteMenu.get(); }
    QMenu *pdfNoteMenu() const { return m_pdfNoteMenu.get(); }
    QMenu *textNoteMenu() const { return m_textNoteMenu.get(); }
    // Pictures inside text.
    QMenu *pictureMenu() const { return m_pictureMenu.get(); }
    QMenu *videoNoteMenu() const { return m_videoNoteMenu.get(); }
    QMenu *webPageNoteMenu() const { return m_webPageNoteMenu.get(); }
    // The tray icon follows the showMenuWidget preference.
    void updateMenuBarWidget();
    // Forgets the page history that every window shares.
    void clearApplicationHistory() { m_applicationHistory.clear(); }
    QSystemTrayIcon *menuBarWidget() const { return m_menuBarWidget.get(); }
    // While a menu is open the text caret does not blink.
    void menuTrackStarted();
    void menuTrackStopped();
    // Opening files and links from outside, and the open panel
    // (NBAppController_Open.cpp, NBAppController_Links.cpp, the return dialog
    // in NBAppController_Return.cpp).
    // A file handed to the application: before launch completes it waits, in
    // arrival order; then a notebook opens, a zip is unpacked first, any other
    // file becomes a note where the drop preference says. False when refused.
    bool openFile(const QString &path);
    // Several files at once, opened from the last to the first.
    void openFiles(const QStringList &paths);
    // An "hfquilo:" link from outside: shows its target in its notebook's
    // window. A notebook neither open nor remembered is opened only when the
    // user agrees; a volume is never mounted for it.
    void handleLink(const QString &link);
    // The open panel for notebook files (ordinary or shared). The folder
    // panel from which a window's notebook is shared waits for the sharing
    // itself (NBNotebookSharing): until then it shows nothing.
    void getPathForFolder(bool folder, bool shared, NBWindowController *controller) override;
    // The folder panel from which the notebook (the window's, else the
    // current one) is shared, with its sync style.
    void getShareFolder(NBWindowController *controller);
    void connectSpellingPanel();
    // Opens the chosen notebook files (zips unpacked into the notebook
    // folder first) and brings the first one's window to the front.
    void openUrls(const QStringList &paths);
    // The program started again while it runs, with nothing to open: with no
    // notebook window showing, the return dialog offers what to do.
    void applicationShouldHandleReopen();
    void closeReturnDialog() override;
    QWidget *returnDialog() const { return m_returnDialog.get(); }

    // New notebooks and Save As (NBAppController_NewNotebook.cpp).
    // The save panel: for a new notebook (shared or not), else Save As of
    // the current notebook.
    void doSavePanelForNew(bool newNotebook, bool shared);
    // A new notebook at the path (its extension made "HFquilo3"), open in
    // its window: made from the notebook template chosen in the panel's
    // options, else empty; null, after an alert, when it can't be made. A
    // shared notebook is made there as its master, and what opens is its
    // local copy in the notebook folder, as when a master is opened.
    std::shared_ptr<NBNotebook> createNewNotebook(const QString &path, bool shared);
    // Saves a new notebook at the path from the template, which stays as it
    // is, every page dated now; as a master when asked. False when the
    // template can't be read or the new file can't be written.
    bool saveNotebookFromTemplate(const QString &path, const NBTemplate &notebookTemplate, bool master);
    // The notebook templates that new notebooks can be made from, in the
    // order the options of the save panel list them.
    const std::vector<NBTemplate> &notebookTemplates() const;
    void setNotebookTemplates(std::vector<NBTemplate> templates);
    // The recently used page templates, oldest first, and those the window
    // shows (NBAppController_Templates.cpp).
    const std::vector<NBTemplate> &recentTemplates() const;
    // Opens the panel that asks for template and archive files to install.
    void installTemplate();
    // Whether a new shared notebook synchronises simply (the panel's choice).
    bool simpleSync() const override { return m_simpleSync; }
    void setSimpleSync(bool simpleSync) { m_simpleSync = simpleSync; }
    // The open panel's choice for a shared notebook: a copy of its own in the
    // notebook folder rather than the shared notebook.
    bool openMasterCopy() const { return m_openMasterCopy; }
    void setOpenMasterCopy(bool copy) { m_openMasterCopy = copy; }
    // A copy of the notebook saved at the path under new GUIDs (its text
    // scrambled when asked), then opened in a window of its own; the
    // notebook itself stays as it was. False when the save failed.
    bool saveNotebookAs(NBNotebook &notebook, const QString &path, bool scramble);

private:
    void removeOldNotebooksFolder();
    platform::SleepWatch *m_sleepWatch = nullptr;
    class OpenShell;
    void installOpenShell();
    void removeOpenShell();
    void openFileNow(const QString &path);
    // The notebook of an outside link, found or opened; null when not.
    std::shared_ptr<NBNotebook> notebookForOutsideLink(const InternalLinkInfo &info);
    std::optional<QString> askForNotebook(const QString &name) override;
    void finishSavePanel(const QString &path, NBNotebook *notebook, bool newNotebook, bool shared,
                         Qt::KeyboardModifiers confirmingModifiers);
    // The template and synchronisation options below a new notebook's panel.
    void addOptionsToPanel(QFileDialog &panel, NBOpenSaveOptionsVC::Layout layout);
    // Makes the master of a new shared notebook at the path, from the
    // template when one is given, and closes it again; false when it can't.
    bool makeNewMaster(const QString &path, const NBTemplate *notebookTemplate);

    std::unique_ptr<OpenShell> m_openShell;
    void installTemplateLibrary();
    void removeTemplateLibrary();
    void loadRecentTemplates(const BWPreferences &store);
    void saveRecentTemplates(BWPreferences &store) const;
    std::unique_ptr<NBTemplateLibrary> m_templateLibrary;
    std::unique_ptr<QWidget> m_returnDialog;
    bool m_openingMultiple = false;
    bool m_panelForShare = false;
    bool m_simpleSync = false;
    bool m_openMasterCopy = false;
    QPointer<NBOpenSaveOptionsVC> m_optionsController;

Q_SIGNALS:
    // Quitting is done: the event loop may end.
    void terminationReady();

private:
    // Windows share and synchronise their notebooks through the notebooks
    // themselves; the sync's preference is the user's.
    void installNotebookSharing();
    // NBNotebookManagerShell.
    bool createWindow(NBNotebook &notebook) override;
    void bringToFront(NBNotebook &notebook) override;
    bool closeWindow(NBNotebook &notebook) override;
    void saveTypingNote() override;
    void startProgress(const QString &title, const QString &item) override;
    void setProgressStatus(const QString &status) override;
    void stopProgress() override;

    // Launch.
    void quitLaunch();
    void readStylesDocument();
    void finishAndShowWindows();
    void followPendingArguments();
    // Prints the files of a request with the preferences' paper on the
    // default printer; tells the user when nothing was printed.
    void printRequest(const QStringList &paths);

    // NBWindowControllerHost.
    bool fileStatusShowing() const override;
    // Gives the window the application's menu bar (NBAppController_Menus.cpp).
    void windowDidLoad(NBWindowController &controller) override;
    NBPageHistory &applicationHistory() override { return m_applicationHistory; }
    // A user notebook's file joins the desktop's recent files.
    void noteRecentNotebook(NBNotebook &notebook) override;
    NBNotebook *findNotebook(const QString &guid) override;
    void verifyPassword(NBContainerElement &element, NBWindowController &controller) override;
    bool selectNumberedNotebook(int64_t number) override;

    // Window tabs (NBAppController_WindowTabs.cpp): notebook windows take part.
    std::optional<QString> controllerFilePath(const QWidget *window) const override;
    void allowTabbing(QWidget *window) override;
    void loadWindowTabs() override;
    void restoreWindowTabs() override;
    void prepareToSaveWindowTabs() override;
    void registerWindowTab(NBNotebook &notebook) override;
    // Places the new window of the notebook as its saved group or the
    // frontmost window asks.
    void placeInTabGroup(NBNotebook &notebook, QWidget *window);

    // Windows (NBAppController_Windows.cpp).
    bool eventFilter(QObject *watched, QEvent *event) override;
    NBWindowController *windowController(const NBNotebook &notebook) const;
    void makeVisible(NBNotebook &notebook);
    // Visible notebook windows' notebooks, front to back.
    std::vector<NBNotebook *> notebooksFrontToBack() const;
    void closeAllWindows();

    // Quitting.
    // Saves every notebook now, whatever its time.
    void forceSave();
    void stopRecording();
    void waitForBackups();
    void makeDueBackups();
    void writeStylesDocument();
    void writeShellState();
    void reportSaveError(NBNotebook *notebook);
    // A file that could not be opened into text: the alert with the reader's message.
    void reportOpenError(const QString &message);
    void terminateSignalArrived();
    void commitData(QSessionManager &session);
    uint64_t now() const { return m_clock(); }

    NBNotebookManager *m_manager;
    NBPrefController *m_preferences;
    // The preferences installed as the model's settings while the application runs.
    std::unique_ptr<NBPrefModelSettings> m_modelSettings;
    std::unique_ptr<NBPrefSyncPreferences> m_syncPreferences;
    NBTagManager *m_tags;
    // Every notebook window made, with when it was last in front; a window
    // controller deletes itself when its window closes.
    struct ShownWindow {
        QPointer<NBWindowController> controller;
        uint64_t frontStamp = 0;
    };
    std::map<const NBNotebook *, ShownWindow> m_windows;
    NBPageHistory m_applicationHistory;
    // How deep long file work nests (see startProgress).
    int m_progressDepth = 0;
    QTimer *m_saveTimer = nullptr;
    int m_ticksSincePreferencesWrite = 0;
    QTimer *m_purgeTimer = nullptr;
    QTimer *m_argumentsWaiting = nullptr;        // arguments wait for a dialog to end
    NBRecordingCoordinator *m_recording = nullptr;
    std::function<uint64_t()> m_clock;
    QString m_supportPath;  // empty when the support folder could not be made
    QStringList m_pendingArguments;
    QList<QStringList> m_pendingPrintRequests;
    QVariantList m_favoriteNotebooks;
    QVariantList m_pageEditHistory;
    uint64_t m_initialOpenCount = 0;
    bool m_launchComplete = false;
    bool m_safeStart = false;
    bool m_willTerminateDone = false;
    bool m_terminated = false;
    bool m_catchingTerminate = false;
    // Menus (NBAppController_Menus.cpp).
    bool busy() const;
    // A favourite's title: the file name of its "path" without extension.
    static QString favoriteTitle(const QVariantMap &favorite);
    NBTagManager &tagManager() const;
    std::unique_ptr<NBMenuCommands> m_applicationCommands;
    // Where the unaimed items of the context menus go: the window in front.
    std::unique_ptr<NBMenuCommands> m_frontWindowCommands;
    void makeContextMenus();
    void fillTagItems(QMenu &menu, int32_t type, NBMenuCommands &commands);
    std::unique_ptr<QMenu> m_drawingNoteMenu;
    std::unique_ptr<QMenu> m_fileNoteMenu;
    std::unique_ptr<QMenu> m_floatingTextMenu;
    std::unique_ptr<QMenu> m_floatingPictureMenu;
    std::unique_ptr<QMenu> m_imageNoteMenu;
    std::unique_ptr<QMenu> m_linkNoteMenu;
    std::unique_ptr<QMenu> m_pdfNoteMenu;
    std::unique_ptr<QMenu> m_textNoteMenu;
    std::unique_ptr<QMenu> m_pictureMenu;
    std::unique_ptr<QMenu> m_videoNoteMenu;
    std::unique_ptr<QMenu> m_webPageNoteMenu;
    std::unique_ptr<QObject> m_menuTracker;
    std::unique_ptr<QSystemTrayIcon> m_menuBarWidget;
    std::unique_ptr<QMenu> m_widgetMenu;
};
