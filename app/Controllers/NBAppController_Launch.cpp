#include "Controllers/NBAppController.h"

#include "BWAlertService.h"
#include "BWAppUpdater.h"
#include "BWFileSystem.h"
#include "BWKernel.h"
#include "BWNewsUpdater.h"
#include "BWPasswordManager.h"
#include "bwKernelInterface.h"
#include "BWPreferences.h"
#include "LBEngineTextServices.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBPrefController_Model.h"
#include "Controllers/NBWindowController.h"
#include "DialogControllers/NBExportDialog.h"
#include "Model/NBHostViews.h"
#include "Views/NBFormatDomains.h"
#include "Controllers/NBVideoController.h"
#include "Views/NBNoteMovieMaker.h"
#include "Views/NBTextNoteView.h"
#include "Views/NBTextViewPlaces.h"
#include "Core/backups.h"
#include "Core/fileSupport.h"
#include "Model/NBEngineHost.h"
#include "Model/NBNotebook.h"
#include "Model/NBTagManager.h"
#include "OtherSources/engineClipboard.h"
#include "OtherSources/pageRendering.h"
#include "SleepWatch.h"
#include "bwLog.h"
#include "host/LumaretHost.h"
#include "host/lumaret.h"
#include "lumx/lumxKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

// The two steps of launch. A step that fails ends launch: the force-quit
// flag is set, so that quitting then writes nothing.

namespace {

constexpr int kPurgeMilliseconds = 60'000;

} // namespace

bool NBAppController::applicationWillFinishLaunching()
{
    // Logout and shut-down send the terminate signal before killing: quit
    // then as the user would, saving everything.
    catchTerminateSignal();
    BWKernel::setAppDelegate(this);
    connectSpellingPanel();
    BWWindowTabManager::sharedInstance().setClient(this);
    StartKernelInterface();
    if (QString reason; !sleepWatch().watchSystemBus(&reason))
        LogString("Notebooks aren't saved before the computer sleeps: %s", qUtf8Printable(reason));

    const QString support = SupportFolderPath();
    if (QDir().mkpath(support))
        m_supportPath = support;
    else
        LogString("Can't create support folder %s. %s", qUtf8Printable(support), "The folder could not be made.");
    return true;
}

bool NBAppController::applicationDidFinishLaunching()
{
    g_safeStart = m_safeStart;
    if (!m_preferences)
        m_preferences = &NBPrefController::sharedInstance();
    m_modelSettings = std::make_unique<NBPrefModelSettings>(*m_preferences);
    installNotebookSharing();
    BWPreferences &store = m_manager->preferences();
    // A safe start forgets where the last export went.
    if (m_safeStart)
        NBExportDialog::clearMemory();

    if (m_supportPath.isEmpty()) {
        GiveAlert(QStringLiteral("Can't start Quilo."),
                  QStringLiteral("I can't create the support folders needed by Quilo in your Home folder.\n\n"
                                 "Please contact Harrowfen through its web site for assistance."));
        quitLaunch();
        return false;
    }

    BWPasswordManager::sharedInstance().setDescription(QStringLiteral("Wenlow Quilo password"));

    // The text engine: its host, the styles document and its tag tables.
    static NBEngineHost engineHost;
    SetLumaretHost(&engineHost);
    // The host answers the engine's questions about views from the widgets.
    static NBTextViewPlaces hostViews;
    if (!HostViews())
        SetHostViews(&hostViews);
    if (!FinitLumaret()) {
        quitLaunch();
        return false;
    }
    CreateLumaretXmlDecoder();
    InstallEngineClipboard();
    NBTextNoteView::installLinkDialogs();
    // The engine's commands open the inspector of the front window.
    EngineTextServices()->setFormatDomainHandler([this](int32_t domain) {
        NBNotebook *notebook = currentNotebook();
        if (NBWindowController *controller = notebook ? windowController(*notebook) : nullptr)
            controller->selectFormatDomain(domain, kFormatViewNone);
    });
    // Audio and video notes play through the media library; recording and
    // playback have one coordinator.
    static NBNoteMovieMaker movieMaker;
    SetMovieMaker(&movieMaker);
    NBVideoController::sharedInstance().install(movieMaker);
    // Notebook files carry their first page as their preview.
    InstallCoverPictures();
    readStylesDocument();

    if (m_preferences->backupsActive() && !EnsureBackupFolder()) {
        m_preferences->setBackupFrequency(0);
        QTimer::singleShot(0, this, [this] { notifyNoBackup(); });
    }
    if (!m_tags)
        m_tags = &NBTagManager::sharedInstance();
    // Notebooks carry the custom tags their zidir use, and read them back.
    SetTagRecords(m_tags);
    QTimer::singleShot(0, this, [this] { updateTagMenus(false); });

    if (!m_manager->reinstateNotebooks()) {
        quitLaunch();
        return false;
    }
    if (m_preferences->recordingPath().isEmpty())
        m_preferences->setRecordingPath(NotebookFolderPath());
    m_favoriteNotebooks.append(store.arrayForKey(QStringLiteral("hfquilo.favorites")).value_or(QVariantList()));
    m_pageEditHistory = store.arrayForKey(QStringLiteral("hfquilo.pageHistory")).value_or(QVariantList());
    loadRecentTemplates(store);

    if (m_preferences->lastRunVersion() < 3)
        removeOldNotebooksFolder();

    showLaunchWindows();

    m_launchComplete = true;
    followPendingArguments();

    m_purgeTimer = new QTimer(this);
    connect(m_purgeTimer, &QTimer::timeout, this, &NBAppController::purgeTimerFired);
    m_purgeTimer->start(kPurgeMilliseconds);
    m_manager->measureBackupUsage();
    store.finishReading();
    // Each checker runs only when the user turned it on and set its page.
    BWAppUpdater::sharedInstance().startAutoCheck();
    BWNewsUpdater::sharedInstance().startAutoCheck();
    return true;
}

void NBAppController::showLaunchWindows()
{
    finishAndShowWindows();
    bool shown = m_initialOpenCount > 0;
    if (m_preferences->forceScratchpadOpen())
        if (NBNotebook *scratchpad = m_manager->scratchpadNotebook()) {
            makeVisible(*scratchpad);
            shown = true;
        }
    // A first run of this version shows the help notebook, when it is there.
    if (m_preferences->lastRunVersion() <= 3 && !m_manager->helpNotebook())
        if (const std::shared_ptr<NBNotebook> help = m_manager->openHelpNotebook(QString(), kNotebookTypeHelp)) {
            makeVisible(*help);
            shown = true;
        }
    // With no window at all the user would be left with nothing to click:
    // until the application has its return dialog, the scratchpad stands in
    // for it.
    if (!shown)
        if (NBNotebook *scratchpad = m_manager->scratchpadNotebook())
            makeVisible(*scratchpad);
}

void NBAppController::removeOldNotebooksFolder()
{
    // Earlier versions kept a folder of their own there. Only such a folder
    // goes: neither a file of that name nor a link to somewhere else.
    const QFileInfo folder(m_supportPath + QStringLiteral("/Notebooks"));
    if (folder.isDir() && !folder.isSymLink())
        BWFileSystem::defaultFileSystem().removeItem(folder.filePath());
}

void NBAppController::quitLaunch()
{
    g_forceQuit = true;
    terminate();
}
