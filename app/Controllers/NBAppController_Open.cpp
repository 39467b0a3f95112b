#include "Controllers/NBAppController.h"

#include "BWAlert.h"
#include "BWAlertService.h"
#include "Controllers/NBPrefController.h"
#include "Core/fileSupport.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBNotebook.h"
#include "OtherSources/commandLine.h"
#include "bwLog.h"
#include "bwPathStrings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include <sys/stat.h>
#include <utility>

// Files handed to the application (the command line, a second start, the
// desktop) and the open panel for notebooks. Files wait until launch
// completes and are then opened in arrival order.

namespace {

// The open panel's choice is opened once the panel is gone.
constexpr int kOpenDelayMilliseconds = 100;
// How often arguments waiting for a dialog to end look again.
constexpr int kWaitForDialogMilliseconds = 200;
// Names an alert lists before it counts the rest.
constexpr qsizetype kNamesListed = 3;

const QString kNotebookFilter = QStringLiteral("Notebooks (*.HFquilo3 *.HFquilo2 *.HFquilo *.zip)");

bool IsLink(const QString &argument)
{
    return argument.startsWith(QLatin1String("hfquilo:"), Qt::CaseInsensitive);
}

bool IsZip(const QString &path)
{
    return pathExtension(path).compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0;
}

void CantOpen(const QString &detail)
{
    GiveAlert(QStringLiteral("Can't open file."), detail);
}

// Paths handed to the application, sorted by whether they can be opened:
// only what is there and is a file or a folder. A pipe or a device would
// hang or exhaust whoever reads it.
struct HandedPaths {
    QStringList openable;
    QStringList missing;
    QStringList notFiles;
};

HandedPaths SortHandedPaths(const QStringList &paths)
{
    HandedPaths sorted;
    for (const QString &path : paths) {
        struct stat status = {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            sorted.missing.append(path);
        else if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))
            sorted.openable.append(path);
        else
            sorted.notFiles.append(path);
    }
    return sorted;
}

// The names of the paths, quoted, the first few listed and the rest counted.
QString ListedNames(const QStringList &paths)
{
    QStringList names;
    for (qsizetype index = 0; index < paths.size() && index < kNamesListed; ++index)
        names.append(QStringLiteral("\"%1\"").arg(QFileInfo(paths[index]).fileName()));
    if (paths.size() > kNamesListed)
        return names.join(QStringLiteral(", ")) +
               QStringLiteral(" and %1 others").arg(QLocale().toString(paths.size() - kNamesListed));
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// One alert for every path of a request that can't be opened, so that a
// flood of them is one alert too.
void ReportUnopenable(const HandedPaths &sorted)
{
    QStringList sentences;
    if (sorted.missing.size() == 1)
        sentences.append(QStringLiteral("I can't find the file %1.").arg(ListedNames(sorted.missing)));
    else if (!sorted.missing.isEmpty())
        sentences.append(QStringLiteral("I can't find the files %1.").arg(ListedNames(sorted.missing)));
    if (!sorted.notFiles.isEmpty())
        sentences.append(QStringLiteral("I can open only files and folders, not %1.").arg(ListedNames(sorted.notFiles)));
    if (!sentences.isEmpty())
        CantOpen(sentences.join(QStringLiteral("\n\n")));
}

// Whether a dialog runs its own event loop now.
bool DialogRunning()
{
    return QApplication::activeModalWidget() || BWAlert::isAlertActive();
}

// A notebook panel, of this application's own kind so that it looks and
// behaves alike everywhere (and tests can drive it). A version-1 notebook is
// a folder, which a file panel would only open for browsing: choosing or
// entering it chooses it, as choosing a notebook file does.
class NotebookPanel : public QFileDialog
{
public:
    explicit NotebookPanel(const QString &title) : QFileDialog(nullptr, title)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptOpen);
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString &folder) {
            if (IsVersion1Folder(folder))
                chooseFolder(folder);
        });
    }

    // What the user chose; empty when the panel was cancelled.
    QStringList choose()
    {
        if (exec() != QDialog::Accepted)
            return {};
        return m_folder.isEmpty() ? selectedFiles() : QStringList{m_folder};
    }

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1 && IsVersion1Folder(chosen.front()))
            chooseFolder(chosen.front());
        else
            QFileDialog::accept();
    }

private:
    static bool IsVersion1Folder(const QString &path)
    {
        return pathExtension(path).compare(QLatin1String("HFquilo"), Qt::CaseInsensitive) == 0 &&
               QFileInfo(path).isDir();
    }

    void chooseFolder(const QString &folder)
    {
        m_folder = folder;
        QDialog::accept();
    }

    QString m_folder;
};

} // namespace

void NBAppController::openArguments(const QStringList &arguments)
{
    if (!arguments.isEmpty() && arguments.front() == QLatin1String(kPrintRequestArgument)) {
        m_pendingPrintRequests.append(arguments.mid(1));
        if (m_launchComplete)
            followPendingArguments();
        return;
    }
    // Started again with nothing to open: the user is coming back.
    if (m_launchComplete && arguments.isEmpty()) {
        applicationShouldHandleReopen();
        return;
    }
    m_pendingArguments.append(arguments);
    if (m_launchComplete)
        followPendingArguments();
}

void NBAppController::followPendingArguments()
{
    // Arguments that arrive while a dialog runs its own loop wait for it to
    // end: followed inside it, each could raise a dialog of its own, nested
    // in the last, until the stack runs out.
    if (DialogRunning()) {
        if (!m_argumentsWaiting) {
            m_argumentsWaiting = new QTimer(this);
            m_argumentsWaiting->setSingleShot(true);
            m_argumentsWaiting->setInterval(kWaitForDialogMilliseconds);
            connect(m_argumentsWaiting, &QTimer::timeout, this, &NBAppController::followPendingArguments);
        }
        m_argumentsWaiting->start();
        return;
    }
    for (const QStringList &paths : std::exchange(m_pendingPrintRequests, {}))
        printRequest(paths);
    const QStringList arguments = std::exchange(m_pendingArguments, QStringList());
    if (arguments.isEmpty())
        return;
    QStringList files;
    for (const QString &argument : arguments) {
        if (IsLink(argument))
            handleLink(argument);
        else
            files.append(argument);
    }
    const HandedPaths sorted = SortHandedPaths(files);
    // Files given together arrived as one request.
    if (sorted.openable.size() == 1)
        openFile(sorted.openable.front());
    else if (!sorted.openable.isEmpty())
        openFiles(sorted.openable);
    ReportUnopenable(sorted);
}

bool NBAppController::openFile(const QString &path)
{
    if (path.isEmpty() || path == QLatin1String("/"))
        return false;
    if (!m_launchComplete) {
        m_pendingArguments.append(path);
        return true;
    }
    openFileNow(path);
    return true;
}

void NBAppController::openFiles(const QStringList &paths)
{
    m_openingMultiple = paths.size() >= 2;
    // Opened from the last, so that the first given ends in front.
    for (auto path = paths.crbegin(); path != paths.crend(); ++path)
        openFile(*path);
    m_openingMultiple = false;
}

void NBAppController::openFileNow(const QString &path)
{
    closeReturnDialog();
    const HandedPaths sorted = SortHandedPaths({path});
    if (sorted.openable.isEmpty()) {
        ReportUnopenable(sorted);
        return;
    }
    OpenFileOrCreateNote(currentNotebook(), path, m_preferences ? m_preferences->dropOption() : kDropScratchpad);
}

void NBAppController::getPathForFolder(bool folder, bool shared, NBWindowController *controller)
{
    if (folder) {
        if (!shared)
            LogString("Folder requested but not for sharing");
        else
            getShareFolder(controller);
        return;
    }
    closeReturnDialog();
    NotebookPanel panel(shared ? QStringLiteral("Select a shared notebook to open")
                               : QStringLiteral("Select a notebook to open"));
    panel.setFileMode(shared ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
    panel.setNameFilter(kNotebookFilter);
    if (!shared && !NotebookFolderPath().isEmpty())
        panel.setDirectory(NotebookFolderPath());
    if (shared)
        addOptionsToPanel(panel, NBOpenSaveOptionsVC::Layout::OpenOptionsCopy);
    m_openMasterCopy = false;
    m_panelForShare = shared;
    const QStringList chosen = panel.choose();
    delete m_optionsController;
    if (chosen.isEmpty())
        return;
    QTimer::singleShot(kOpenDelayMilliseconds, this, [this, chosen] { openUrls(chosen); });
}

void NBAppController::openUrls(const QStringList &paths)
{
    NBNotebook *first = nullptr;
    for (const QString &item : paths) {
        QString path = item;
        if (IsZip(path)) {
            const std::optional<QString> unpacked = UnzipUnknownFile(path);
            if (!unpacked) {
                CantOpen(QStringLiteral("I can't uncompress the file \"%1\".").arg(QFileInfo(path).fileName()));
                continue;
            }
            if (!IsNotebookPath(*unpacked)) {
                CantOpen(QStringLiteral("The file \"%1\" holds no notebook.").arg(QFileInfo(path).fileName()));
                continue;
            }
            path = *unpacked;
        }
        // A shared notebook chosen in its own panel opens as the shared
        // master (worked on through its local copy), or as a copy of its own.
        const int32_t type = m_panelForShare ? kNotebookTypeMaster : kNotebookTypeUser;
        const std::shared_ptr<NBNotebook> opened = m_openMasterCopy ? m_manager->copySharedNotebook(path)
                                                                    : m_manager->openNotebook(path, type, true);
        if (opened && !first)
            first = opened.get();
    }
    if (first)
        bringToFront(*first);
}

std::optional<QString> NBAppController::askForNotebook(const QString &name)
{
    NotebookPanel panel(QStringLiteral("Where is the notebook \"%1\"?").arg(name));
    panel.setFileMode(QFileDialog::ExistingFile);
    // Only the notebook of that name is offered. Patterns are split at
    // spaces and read as wildcards: a space matches any one character and
    // every wildcard character stands for itself.
    QString pattern;
    for (const QChar character : name) {
        if (character == u' ')
            pattern += u'?';
        else if (character == u'*' || character == u'?' || character == u'[' || character == u']')
            pattern += QStringLiteral("[%1]").arg(character);
        else
            pattern += character;
    }
    QStringList patterns;
    for (const QString &extension : NotebookExtensions())
        patterns.append(pattern + u'.' + extension);
    panel.setNameFilter(QStringLiteral("%1 (%2)").arg(name, patterns.join(u' ')));
    if (!NotebookFolderPath().isEmpty())
        panel.setDirectory(NotebookFolderPath());
    const QStringList chosen = panel.choose();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.front();
}

void NBAppController::reportOpenError(const QString &message)
{
    CantOpen(message);
}

void NBAppController::getShareFolder(NBWindowController *controller)
{
    NBNotebook *notebook = controller ? controller->notebook() : currentNotebook();
    if (!notebook)
        return;
    closeReturnDialog();
    QFileDialog panel(controller ? static_cast<QWidget *>(controller->window()) : nullptr,
                      QStringLiteral("Select a folder from which to share \"%1\"").arg(notebook->name()));
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Share"));
    // The master goes beside the notebook's file, unless that lies among the user's own notebooks.
    const QString folder = QFileInfo(notebook->notebookPath()).absolutePath();
    if (!PathIsInFolder(notebook->notebookPath(), NotebookFolderPath()))
        panel.setDirectory(folder);
    addOptionsToPanel(panel, NBOpenSaveOptionsVC::Layout::OpenOptionsShare);
    m_openMasterCopy = false;
    m_panelForShare = true;
    const bool chosen = panel.exec() == QDialog::Accepted && !panel.selectedFiles().isEmpty();
    delete m_optionsController;
    if (chosen && controller)
        controller->shareNotebookTo(panel.selectedFiles().front());
}
