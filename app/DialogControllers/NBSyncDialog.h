#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

class NBNotebook;
class QDateTime;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace platform {
class MountWatch;
}

// The sync status window: every open shared notebook with where its master
// lies, whether that is reachable now, whether the notebook needs a sync and
// when it was last synchronised. The user synchronises all of them or those
// selected, and reconnects masters that are offline. The list is built again
// when a volume is mounted or unmounted. Main thread only.
class NBSyncDialog : public QDialog
{
    Q_OBJECT

public:
    // The window over the open shared notebooks, run modally.
    static void showSyncStatus();

    explicit NBSyncDialog(QWidget *parent = nullptr);
    ~NBSyncDialog() override;

    // One row.
    struct Candidate {
        NBNotebook *item = nullptr;
        QString name;
        QString location;  // "<Location unknown>" when none is known
        QString state;     // "Not connected", "Needs sync", "Up to date", perhaps "— but locked"
        QString lastSync;  // empty: never synchronised
        bool offline = false;
    };
    const std::vector<Candidate> &syncCandidates() const { return m_syncCandidates; }
    uint64_t upToDateCount() const { return m_upToDateCount; }
    uint64_t needSyncCount() const { return m_needSyncCount; }
    uint64_t offlineCount() const { return m_offlineCount; }

    // Builds the rows again from the open notebooks.
    void getRemoteList();
    // The buttons: every shared notebook, the selected ones, reconnecting the
    // selected offline masters.
    void syncNow();
    void syncSelection();
    void connectSelection();

    // What "Last sync:" shows: the time alone for a sync since the day began,
    // else the date and time; nothing for never.
    static QString lastSyncText(uint64_t lastSync, const QDateTime &now);
    // The master's location as shown: without the folder the desktop mounts
    // removable and network volumes in.
    static QString shownLocation(const QString &location);

    QTableWidget *notebookTable() const { return m_notebookTable; }
    QPushButton *syncOneButton() const { return m_syncOneButton; }
    QPushButton *connectButton() const { return m_connectButton; }
    QPushButton *syncAllButton() const { return m_syncAllButton; }

private:
    void selectionChanged();
    std::vector<size_t> selectedRows() const;
    void fillTable();
    void setBusy(bool busy);

    std::vector<Candidate> m_syncCandidates;
    uint64_t m_upToDateCount = 0;
    uint64_t m_needSyncCount = 0;
    uint64_t m_offlineCount = 0;
    QTableWidget *m_notebookTable = nullptr;
    QProgressBar *m_spinner = nullptr;
    QLabel *m_counts = nullptr;
    QPushButton *m_syncOneButton = nullptr;
    QPushButton *m_connectButton = nullptr;
    QPushButton *m_syncAllButton = nullptr;
    platform::MountWatch *m_mountWatch = nullptr;
};
