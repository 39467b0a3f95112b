/*
 * Carries the manager's state from one run to the next through the preferences store. At startup
 * reinstateNotebooks settles on a writable notebook folder, merges the stored history into
 * m_history, reopens the listed notebooks and then sees that help and the scratchpad are open; a
 * false result means startup can't go on. At quit rememberNotebooks writes the same keys back and
 * sets m_quitting, after which saveNotebook returns at once, so saving has to come before it. In
 * between, rememberNotebook and notebookPathFromHistory maintain m_history, which maps a
 * notebook's guid to an archived file locator.
 */
#include "Controllers/NBNotebookManager.h"

#include "BWAlertService.h"
#include "BWFileSystem.h"
#include "BWPreferences.h"
#include "Core/Q3DB.h"
#include "Core/fileSupport.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBRecordSupport.h"
#include "Model/NBSection.h"
#include "UserFolders.h"
#include "bwFileSupportCore.h"
#include "bwPathStrings.h"

#include <QDir>
#include <QFileInfo>

// What the manager keeps across runs: the notebooks open at quit, the help
// notebook's place, the history of where each notebook was found, and the
// notebook folder.

namespace {

const QString kOpenListKey = QStringLiteral("hfquilo.openNotebookList4");
// Tried in this order, and only for reading: rememberNotebooks writes the current key alone.
const QStringList kOlderOpenListKeys = {QStringLiteral("hfquilo.openNotebookList3"),
                                        QStringLiteral("hfquilo.openNotebookList")};
const QString kHistoryKey = QStringLiteral("hfquilo.notebookHistory");
const QString kFolderKey = QStringLiteral("hfquilo.notebookFolder");
const QString kOpenHelpKey = QStringLiteral("hfquilo.openHelp");

// "Quilo" in the user's documents folder (XDG_DOCUMENTS_DIR, else ~/Documents).
QString DefaultNotebookFolder()
{
    return platform::UserFolderPath(platform::UserFolder::Documents) + QStringLiteral("/Quilo");
}

// The tests run left to right: fileExists fills isFolder before it is read, and an empty path, as
// from a missing preference, never reaches the file system.
bool IsWritableFolder(const QString &folder)
{
    bool isFolder = false;
    return !folder.isEmpty() && BWFileSystem::defaultFileSystem().fileExists(folder, &isFolder) && isFolder &&
           CanWriteToFolder(folder);
}

} // namespace

// Tries the remembered folder, then the default one, and asks the user only when neither can be
// written. The default isn't stored here; rememberNotebooks writes whichever folder is in use at
// quit.
bool NBNotebookManager::identifyNotebookFolder()
{
    const QString chosen = m_preferences.stringForKey(kFolderKey);
    if (IsWritableFolder(chosen)) {
        SetNotebookFolderPath(chosen);
        return true;
    }
    // Something else of that name is the user's own: it stays, and the user
    // is asked for a folder.
    const QString folder = DefaultNotebookFolder();
    // QFileInfo::exists follows links and is false for a link whose target is gone, so the second
    // test keeps such a link from being taken for a free name. Whether creation worked is judged
    // by the check that follows.
    if (!QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink())
        BWFileSystem::defaultFileSystem().createFolder(folder, true);
    if (IsWritableFolder(folder)) {
        SetNotebookFolderPath(folder);
        return true;
    }
    return askForNotebookFolder();
}

// Repeats until the user picks a writable folder, which is then set and stored, or cancels, which
// returns false and changes nothing.
bool NBNotebookManager::askForNotebookFolder()
{
    const QString start = QFileInfo(DefaultNotebookFolder()).isDir()
                              ? DefaultNotebookFolder()
                              : platform::UserFolderPath(platform::UserFolder::Documents);
    for (;;) {
        const std::optional<QString> folder =
            m_shell->askForFolder(QStringLiteral("Where do you want to save your notebooks?"), start);
        if (!folder)
            return false;
        if (CanWriteToFolder(*folder)) {
            rememberNotebookFolder(*folder);
            return true;
        }
        GiveAlert(QStringLiteral("I can't use that folder."),
                  QStringLiteral("The folder you selected to store your notebooks, %1, can't be modified. Please "
                                 "choose another folder.")
                      .arg(QFileInfo(*folder).fileName()));
    }
}

void NBNotebookManager::rememberNotebookFolder(const QString &folder)
{
    SetNotebookFolderPath(folder);
    m_preferences.setObject(folder, kFolderKey);
}

// Returns false if no folder was settled on or the scratchpad can't be opened. A safe start skips
// only the remembered notebooks; help and the scratchpad still open.
bool NBNotebookManager::reinstateNotebooks()
{
    std::optional<QVariantList> remembered = m_preferences.arrayForKey(kOpenListKey);
    if (!identifyNotebookFolder())
        return false;
    const QVariantMap history = m_preferences.dictForKey(kHistoryKey).value_or(QVariantMap());
    // A stored entry replaces one already in m_history under the same guid.
    for (auto entry = history.cbegin(); entry != history.cend(); ++entry)
        m_history.insert(entry.key(), entry.value());

    if (!m_shell->safeStart()) {
        // The first key that holds a list wins, even an empty one: an empty current list means no
        // older list is read.
        for (const QString &key : kOlderOpenListKeys)
            if (!remembered)
                remembered = m_preferences.arrayForKey(key);
        // The tabs are loaded before any notebook opens and restored near the end, once all
        // notebooks are open.
        if (remembered && !remembered->isEmpty())
            m_shell->loadWindowTabs();
        for (const QVariant &entry : remembered.value_or(QVariantList()))
            openRememberedNotebook(entry.toMap());
    }
    if (!m_helpNotebook && m_preferences.boolForKey(kOpenHelpKey))
        openHelpNotebook(QString(), kNotebookTypeHelp);
    // If the scratchpad won't open in the present folder, the user may choose another and it is
    // tried once more. Cancelling, or a second failure, leads to the alert below.
    if (!m_scratchpadNotebook && !openScratchpad() && askForNotebookFolder())
        openScratchpad();
    if (!m_scratchpadNotebook) {
        GiveAlert(QStringLiteral("I can't start Quilo."),
                  QStringLiteral("The notebook folder you were using before can't be used now; perhaps it is "
                                 "locked.\n\nIf you were using the Quilo folder in your Documents folder, please "
                                 "check it or rename it before you try again."));
        return false;
    }
    m_shell->restoreWindowTabs();
    return true;
}

// User notebooks go into the open list and also get a tab. Help gets a tab only, and so does the
// scratchpad unless its window is hidden. A user notebook marked deleteOnClose gets neither.
void NBNotebookManager::rememberNotebooks()
{
    m_shell->prepareToSaveWindowTabs();
    QVariantList remembered;
    for (const std::shared_ptr<NBNotebook> &notebook : m_notebooks) {
        const int32_t type = notebook->notebookType();
        if (type == kNotebookTypeUser && !notebook->deleteOnClose())
            remembered.append(dictToRememberNotebook(*notebook));
        if (type == kNotebookTypeHelp || (type == kNotebookTypeScratchpad && !notebook->hideWindow()) ||
            (type == kNotebookTypeUser && !notebook->deleteOnClose()))
            m_shell->registerWindowTab(*notebook);
    }
    // With no user notebook to list, the stored list is left as it was.
    if (!remembered.isEmpty())
        m_preferences.setObject(remembered, kOpenListKey);
    rememberHelpState();
    m_preferences.setObject(m_history, kHistoryKey);
    m_preferences.setObject(NotebookFolderPath(), kFolderKey);
    m_quitting = true;
}

// Does nothing for a notebook without a locator. If no archive can be made, an earlier history
// entry for the guid stays.
void NBNotebookManager::rememberNotebook(NBNotebook &notebook)
{
    if (!notebook.localLocator())
        return;
    if (const std::optional<QString> archive = notebook.localLocator()->archive(false))
        m_history.insert(notebook.guid(), *archive);
}

// Path and guid are always present; "alias" is there only when the locator yields an archive, so
// readers must cope without it.
QVariantMap NBNotebookManager::dictToRememberNotebook(const NBNotebook &notebook) const
{
    QVariantMap remembered = {{QStringLiteral("path"), notebook.notebookPath()},
                              {QStringLiteral("guid"), notebook.guid()}};
    if (notebook.localLocator())
        if (const std::optional<QString> archive = notebook.localLocator()->archive(false))
            remembered.insert(QStringLiteral("alias"), *archive);
    return remembered;
}

// With help closed only the open flag is written, and the layout from the last time it was open
// stays stored. Without a window, the navigator width and last page come from the notebook itself
// and the frame is an empty rectangle.
void NBNotebookManager::rememberHelpState()
{
    m_preferences.setBool(m_helpNotebook != nullptr, kOpenHelpKey);
    if (!m_helpNotebook)
        return;
    NBNotebookWindow *window = m_helpNotebook->windowController();
    QVariantMap expanded;
    // Only closed sections are recorded, each as guid to false. With two of five closed the map
    // has two entries; with none closed the key is removed, so no old entry lingers.
    for (const std::shared_ptr<NBElement> &child : m_helpNotebook->children())
        if (auto *section = dynamic_cast<NBSection *>(child.get()); section && section->isClosed())
            expanded.insert(section->guid(), false);
    if (expanded.isEmpty())
        m_preferences.removeObjectForKey(QStringLiteral("hfquilo.helpExpandNav"));
    else
        m_preferences.setObject(expanded, QStringLiteral("hfquilo.helpExpandNav"));
    m_preferences.setObject(RectText(window ? window->contentRect() : QRectF()), QStringLiteral("hfquilo.helpFrame"));
    m_preferences.setInteger(int64_t(window ? window->navigatorWidth() : m_helpNotebook->navigatorWidth()),
                             QStringLiteral("hfquilo.helpNavWidth"));
    if (const std::optional<int32_t> workbench = window ? window->workbenchFunction() : std::nullopt)
        m_preferences.setInteger(*workbench, QStringLiteral("hfquilo.helpWorkbench"));
    else
        m_preferences.removeObjectForKey(QStringLiteral("hfquilo.helpWorkbench"));
    if (window)
        window->normalize(false);
    const QString lastPage = window ? window->shownPageGuid() : m_helpNotebook->lastPage();
    // Position and page are written together, and only if the guid still leads to a page in the
    // help notebook.
    if (const auto page = std::dynamic_pointer_cast<NBPage>(m_helpNotebook->elementForGuid(lastPage, kElementPage))) {
        m_preferences.setObject(PointText(page->scrollPosition()), QStringLiteral("hfquilo.helpPosition"));
        m_preferences.setObject(lastPage, QStringLiteral("hfquilo.helpPage"));
    }
}

// Returns the path only if the located file still is the notebook with this guid; locator is
// filled then and empty on every failure. An entry that can't be resolved or verified is kept for
// a later try, while one that leads to a different file is dropped.
std::optional<QString> NBNotebookManager::notebookPathFromHistory(const QString &guid,
                                                                  std::optional<BWFileLocator> &locator)
{
    locator.reset();
    const QString archive = m_history.value(guid).toString();
    std::optional<BWFileLocator> found = archive.isEmpty() ? std::nullopt : BWFileLocator::initWithArchive(archive);
    bool changed = false;
    if (!found || !found->verify(&changed) || found->path().isEmpty())
        return std::nullopt;
    // The locator reports a change, so a fresh archive replaces the stored one.
    if (changed)
        if (const std::optional<QString> renewed = found->archive(false))
            m_history.insert(guid, *renewed);
    const QString path = found->path();
    // Case is ignored, so "Notes.hfquilo3" passes. The guid is read from the file only when the
    // extension fits.
    const bool version3 = pathExtension(path).compare(QLatin1String("HFquilo3"), Qt::CaseInsensitive) == 0;
    if (!version3 || GuidForQ3DB(path) != guid) {
        m_history.remove(guid);
        return std::nullopt;
    }
    locator = found;
    return path;
}
