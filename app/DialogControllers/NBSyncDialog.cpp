/*
 * Shows the open shared notebooks in a table and runs syncs and reconnections on them.
 * getRemoteList() does the central work: it checks each notebook's master, fills m_syncCandidates
 * and the three counts, sorts, and has fillTable() draw the rows. A table row number is also an
 * index into m_syncCandidates, and the button actions rely on that to get from the selection to
 * the notebooks. The actions put the bar in its busy state while they work and build the list
 * again afterwards, as does a change of mounted volumes.
 */
#include "DialogControllers/NBSyncDialog.h"

#include "BWAlertService.h"
#include "BWFileLocator.h"
#include "Controllers/NBNotebookManager.h"
#include "DialogControllers/NBDialogHelpDialog.h"
#include "Model/NBNotebook.h"
#include "MountWatch.h"
#include "OtherSources/uiUtilities.h"
#include "Volumes.h"
#include "bwFileErrors.h"

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStorageInfo>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A cell's text: a bold first line, then the rest in the small font.
QLabel *CellLabel(const QString &first, const QString &rest)
{
    // The text is escaped before its newlines become <br>, otherwise the breaks would be escaped
    // as well. Both texts go into one arg() call, so a "%2" inside a notebook's name isn't taken
    // for a placeholder.
    auto *label = new QLabel(QStringLiteral("<b>%1</b><br><small>%2</small>")
                                 .arg(first.toHtmlEscaped(), rest.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"))));
    label->setTextFormat(Qt::RichText);
    label->setContentsMargins(4, 2, 4, 2);
    return label;
}

// Whether the path lies on a mounted volume other than the root one.
bool OnMountedVolume(const QString &path)
{
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    return std::any_of(volumes.cbegin(), volumes.cend(), [&](const QStorageInfo &volume) {
        const QString root = volume.rootPath();
        // The added slash keeps the match to whole folder names: a volume at /media/disk doesn't
        // claim /media/disk2/Notes.
        return root != QLatin1String("/") && path.startsWith(root + u'/', Qt::CaseInsensitive);
    });
}

} // namespace

void NBSyncDialog::showSyncStatus()
{
    NormalizeUIState(nullptr, true);
    NBSyncDialog dialog(QApplication::activeWindow());
    dialog.exec();
}

NBSyncDialog::NBSyncDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Sync Status"));
    m_notebookTable = new QTableWidget(0, 2, this);
    m_notebookTable->setHorizontalHeaderLabels({QStringLiteral("Notebook"), QStringLiteral("Status")});
    m_notebookTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_notebookTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_notebookTable->verticalHeader()->hide();
    m_notebookTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_notebookTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_notebookTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_notebookTable->setMinimumSize(560, 220);
    m_spinner = new QProgressBar(this);
    m_spinner->setRange(0, 1);
    m_spinner->setTextVisible(false);
    m_spinner->setMaximumWidth(120);
    m_counts = new QLabel(this);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *help = buttons->addButton(QDialogButtonBox::Help);
    QPushButton *update = buttons->addButton(QStringLiteral("Update"), QDialogButtonBox::ActionRole);
    m_connectButton = buttons->addButton(QStringLiteral("Connect"), QDialogButtonBox::ActionRole);
    m_syncOneButton = buttons->addButton(QStringLiteral("Sync"), QDialogButtonBox::ActionRole);
    m_syncAllButton = buttons->addButton(QStringLiteral("Sync All"), QDialogButtonBox::ActionRole);
    QPushButton *done = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
    done->setDefault(true);

    auto *status = new QHBoxLayout;
    status->addWidget(m_counts, 1);
    status->addWidget(m_spinner);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_notebookTable, 1);
    layout->addLayout(status);
    layout->addWidget(buttons);

    connect(help, &QPushButton::clicked, this,
            [] { NBDialogHelpDialog::giveHelp(QStringLiteral("HelpSync"), QStringLiteral("Sync Status")); });
    connect(update, &QPushButton::clicked, this, &NBSyncDialog::getRemoteList);
    connect(m_connectButton, &QPushButton::clicked, this, &NBSyncDialog::connectSelection);
    connect(m_syncOneButton, &QPushButton::clicked, this, &NBSyncDialog::syncSelection);
    connect(m_syncAllButton, &QPushButton::clicked, this, &NBSyncDialog::syncNow);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_notebookTable, &QTableWidget::itemSelectionChanged, this, &NBSyncDialog::selectionChanged);
    m_mountWatch = new platform::MountWatch(this);
    connect(m_mountWatch, &platform::MountWatch::mountsChanged, this, &NBSyncDialog::getRemoteList);
    // The first fill comes last, because it sets the counts label and, through selectionChanged(),
    // the Sync and Connect buttons, which must exist by then.
    getRemoteList();
}

NBSyncDialog::~NBSyncDialog() = default;

// Compares the sync with the start of now's day: at 14:00, a sync at 09:00 the same day gives the
// time alone, one at 23:59 the evening before gives date and time. A sync time later than now also
// gives the time alone.
QString NBSyncDialog::lastSyncText(uint64_t lastSync, const QDateTime &now)
{
    if (lastSync == 0)
        return QString();
    const QDateTime when = QDateTime::fromSecsSinceEpoch(qint64(lastSync));
    const QLocale locale;
    if (when >= now.date().startOfDay())
        return locale.toString(when.time(), QLocale::ShortFormat);
    return locale.toString(when, QLocale::ShortFormat);
}

// Cuts off the first folder that the path starts with; /mnt/ is tried last. Where no earlier
// folder matches, "/mnt/nas/Work" is shown as "nas/Work". A path outside these folders is returned
// whole.
QString NBSyncDialog::shownLocation(const QString &location)
{
    QStringList folders = platform::VolumeMountFolders();
    folders.append(QStringLiteral("/mnt/"));
    for (const QString &folder : folders)
        if (location.startsWith(folder))
            return location.mid(folder.size());
    return location;
}

// Starts from nothing each time, so the counts and rows can't mix with those of an earlier pass.
// It isn't read-only: checking a master can update the notebook's last known path and its locator.
void NBSyncDialog::getRemoteList()
{
    m_syncCandidates.clear();
    m_upToDateCount = 0;
    m_needSyncCount = 0;
    m_offlineCount = 0;
    const QDateTime now = QDateTime::currentDateTime();
    NBNotebookManager *manager = NBNotebookManager::current();
    const std::vector<std::shared_ptr<NBNotebook>> notebooks =
        manager ? manager->notebooks() : std::vector<std::shared_ptr<NBNotebook>>();
    // Notebooks without a master aren't shared and get no row; hidden ones are left out as well.
    // Without a manager the list is simply empty.
    for (const std::shared_ptr<NBNotebook> &notebook : notebooks) {
        if (!notebook->masterLocator() || notebook->isHidden())
            continue;
        Candidate candidate;
        // A plain pointer: the row doesn't keep its notebook alive, so rows must not be used after
        // the notebook has gone.
        candidate.item = notebook.get();
        candidate.name = notebook->name();
        // verify() works on a copy of the locator. The copy is put back, and the notebook marked
        // dirty, only when verify() reports a change, so merely looking at the status doesn't make
        // notebooks dirty.
        BWFileLocator master = *notebook->masterLocator();
        bool changed = false;
        if (master.verify(&changed)) {
            // A master that was found still counts as offline while its service isn't running.
            candidate.offline = !master.isServiceRunning();
            candidate.location = master.displayText();
            notebook->setLastKnownPath(master.path());
            if (changed) {
                notebook->setMasterLocator(master);
                notebook->setDirty(true);
            }
        } else {
            // The master can't be found, so the row falls back on the path stored when it was last
            // seen.
            candidate.offline = true;
            candidate.location = notebook->lastKnownPath();
        }
        candidate.location = candidate.location.isEmpty() ? QStringLiteral("<Location unknown>")
                                                          : shownLocation(candidate.location);
        if (candidate.offline) {
            candidate.state = QStringLiteral("Not connected");
            ++m_offlineCount;
        } else if (notebook->needsSync(QString())) {
            candidate.state = QStringLiteral("Needs sync");
            ++m_needSyncCount;
        } else {
            candidate.state = QStringLiteral("Up to date");
            ++m_upToDateCount;
        }
        // An offline notebook's lock isn't mentioned; "Not connected" stands alone.
        if (!candidate.offline && notebook->isLocked())
            candidate.state += QStringLiteral(" \u2014 but locked");
        candidate.lastSync = lastSyncText(notebook->lastSyncTime(), now);
        m_syncCandidates.push_back(std::move(candidate));
    }
    // The sort has to precede fillTable(), which ties row numbers to positions in this vector.
    // Notebooks with equal names keep the manager's order.
    std::stable_sort(m_syncCandidates.begin(), m_syncCandidates.end(), [](const Candidate &a, const Candidate &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    m_counts->setText(QStringLiteral("%1 up to date, %2 need sync, %3 not connected")
                          .arg(m_upToDateCount)
                          .arg(m_needSyncCount)
                          .arg(m_offlineCount));
    fillTable();
}

void NBSyncDialog::fillTable()
{
    m_notebookTable->clearSelection();
    m_notebookTable->setRowCount(int(m_syncCandidates.size()));
    for (size_t row = 0; row < m_syncCandidates.size(); ++row) {
        const Candidate &candidate = m_syncCandidates[row];
        m_notebookTable->setCellWidget(int(row), 0, CellLabel(candidate.name, QStringLiteral("  ") + candidate.location));
        m_notebookTable->setCellWidget(int(row), 1,
                                       CellLabel(candidate.state, QStringLiteral("Last sync: ") + candidate.lastSync));
    }
    m_notebookTable->resizeRowsToContents();
    // Called directly as well, because the table sends no selection signal when nothing was
    // selected before, and the buttons must still be set.
    selectionChanged();
}

// Gives the selected rows in ascending order, whatever order they were clicked in. Numbers past
// the end are dropped, since callers index m_syncCandidates with them unchecked.
std::vector<size_t> NBSyncDialog::selectedRows() const
{
    std::vector<size_t> rows;
    for (const QModelIndex &index : m_notebookTable->selectionModel()->selectedRows())
        if (size_t(index.row()) < m_syncCandidates.size())
            rows.push_back(size_t(index.row()));
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The topmost selected row alone decides both buttons: with an online notebook above an offline
// one, Connect is off.
void NBSyncDialog::selectionChanged()
{
    const std::vector<size_t> rows = selectedRows();
    if (rows.empty()) {
        m_syncOneButton->setEnabled(false);
        m_connectButton->setEnabled(false);
        return;
    }
    const Candidate &candidate = m_syncCandidates[rows.front()];
    m_connectButton->setEnabled(candidate.offline);
    m_syncOneButton->setEnabled(!candidate.item->isLocked());
}

void NBSyncDialog::setBusy(bool busy)
{
    // A bar without range runs on its own: the spinner.
    m_spinner->setRange(0, busy ? 0 : 1);
    // A sync shows the notebooks it changed, bringing their windows forward:
    // the status window comes back in front of them.
    if (!busy) {
        raise();
        activateWindow();
    }
    // Lets the bar repaint before the blocking work that follows, while holding back clicks and
    // keys that could start a second action in the middle of it.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void NBSyncDialog::syncNow()
{
    setBusy(true);
    // No list means all shared notebooks; syncSelection() passes a list instead.
    if (NBNotebookManager *manager = NBNotebookManager::current())
        manager->sync(std::nullopt);
    setBusy(false);
    getRemoteList();
}

void NBSyncDialog::syncSelection()
{
    // The notebooks are collected before setBusy(), which runs events: a mount change handled
    // there rebuilds the rows and clears the selection.
    std::vector<NBNotebook *> notebooks;
    for (size_t row : selectedRows())
        notebooks.push_back(m_syncCandidates[row].item);
    setBusy(true);
    if (NBNotebookManager *manager = NBNotebookManager::current())
        manager->sync(notebooks);
    getRemoteList();
    setBusy(false);
}

void NBSyncDialog::connectSelection()
{
    setBusy(true);
    for (size_t row : selectedRows()) {
        const Candidate &candidate = m_syncCandidates[row];
        NBNotebook *notebook = candidate.item;
        // The selection may mix states, so rows that are already online are passed over here.
        if (!candidate.offline || !notebook->masterLocator())
            continue;
        BWFileLocator master = *notebook->masterLocator();
        const QString title = QStringLiteral("Could not connect to %1.").arg(notebook->name());
        // With the service down there is no point in looking for the file yet. The service is
        // started and the row left at that; the list built at the end shows what came of it.
        if (!master.isServiceRunning()) {
            if (!master.runService())
                GiveAlert(title, QStringLiteral("I could not start the cloud file service."));
            continue;
        }
        bool changed = false;
        std::optional<BWError> error;
        if (master.verify(&changed, true, &error)) {
            notebook->setLastKnownPath(master.path());
            if (changed) {
                notebook->setMasterLocator(master);
                notebook->setDirty(true);
            }
            continue;
        }
        QString reason = error ? error->failureReason : QString();
        // For a missing file, or when no error was given, the reason is worked out from the path.
        // If its volume is mounted, the file itself must be gone; if not, the server or device is
        // what can't be reached. Other errors keep their own reason.
        if (!error || CocoaDomainErrorCode(error) == kFileNoSuchFileError)
            reason = OnMountedVolume(master.path()) ? QStringLiteral("The notebook or folder is missing.")
                                                    : QStringLiteral("I could not connect to the server or device.");
        GiveAlert(title, QStringLiteral("I could not locate the file at \"%1\". %2").arg(notebook->lastKnownPath(), reason));
    }
    setBusy(false);
    // Rebuilding replaces the rows and clears the selection that the loop walks through, so it
    // waits until the loop is done.
    getRemoteList();
}
