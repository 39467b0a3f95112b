#pragma once

#include "Core/backups.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The browser of the automatic backups: the backups grouped by notebook (by
// name, ignoring case), each notebook's newest first, the stored preview of
// the one selected; it opens the backup as a copy of its own (or, with Ctrl,
// Alt and Meta held, shows its file) and deletes backups. Which notebooks the
// user collapsed is remembered for the rest of the run.
class NBBackupDialog : public QDialog
{
    Q_OBJECT

public:
    // The dialog over every backup, run modally; with none, an alert says so.
    static void selectBackup();

    // The backups as listed, grouped by notebook GUID, newest first in each.
    explicit NBBackupDialog(std::vector<NBBackupEntry> backups, QWidget *parent = nullptr);

    // One notebook's backups.
    struct Group {
        QString guid;
        QString name;
        std::vector<size_t> indexes;  // into the backups
    };
    const std::vector<Group> &groups() const { return m_groups; }
    // The selected backup's index into the backups; -1 for none.
    int64_t selectedBackup() const { return m_selectedBackup; }
    // The date a backup row shows.
    QString dateForBackup(size_t index) const;
    // The preview stored in a backup; null when it has none.
    static QImage previewOfBackup(const QString &path);

    // The buttons. Open asks for the backup chosen (with the name of its
    // notebook's group), as a copy or, with revealing, its file shown.
    void handleOK(bool reveal);
    void deleteBackup();

    QTreeWidget *outline() const { return m_outline; }
    QLabel *preview() const { return m_preview; }
    QPushButton *openButton() const { return m_openButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }

private:
    void reloadOutline();
    void selectionChanged();
    void scheduleSizeCheck();

    std::vector<NBBackupEntry> m_backups;
    std::vector<Group> m_groups;
    int64_t m_selectedBackup = -1;
    bool m_anyDeleted = false;
    QTreeWidget *m_outline = nullptr;
    QLabel *m_preview = nullptr;
    QPushButton *m_openButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
};
