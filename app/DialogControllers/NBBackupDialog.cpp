/*
 * Lists notebook backups in a modal tree, one parent row for each notebook, and opens, reveals or
 * deletes the one selected. selectBackup() builds the list and runs the dialog; the constructor
 * turns the flat list into groups of indexes and reloadOutline() turns the groups into rows.
 * Selecting a row sets m_selectedBackup, which the preview, the buttons, handleOK() and
 * deleteBackup() go by. Indexes point into m_backups, which keeps its size and order for the
 * dialog's life, so a deletion removes an index from its group and leaves the entry in place.
 * Which groups are expanded is kept outside the dialog and carries over to the next one.
 */
#include "DialogControllers/NBBackupDialog.h"

#include "BWAlertService.h"
#include "BWFileSystem.h"
#include "Controllers/NBNotebookManager.h"
#include "Controllers/NBPrefController.h"
#include "Core/Q3DB.h"
#include "DialogControllers/NBDialogHelpDialog.h"
#include "Model/NBNotebook.h"
#include "bwFileManager.h"

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Group rows hold the notebook GUID under this role and backup rows hold an index into m_backups,
// so code reading it must first know which kind of row it has; a row with a parent is a backup.
constexpr int kBackupRole = Qt::UserRole + 1;
// The modifiers that show the backup's file instead of opening it.
constexpr Qt::KeyboardModifiers kRevealModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
constexpr int kOpenDelayMilliseconds = 10;
const QSize kPreviewSize(320, 240);

// Whether each notebook's group shows its backups, by notebook GUID, for the run.
QHash<QString, bool> &ExpandedGroups()
{
    static QHash<QString, bool> expanded;
    return expanded;
}

// Passed to CreateBackupList() as its name lookup. Without a manager, or when the manager finds no
// notebook for the GUID, the result is an empty string, which the grouping treats as having no
// name.
QString NameOfOpenNotebook(const QString &guid)
{
    NBNotebookManager *manager = NBNotebookManager::current();
    NBNotebook *notebook = manager ? manager->notebookForGuid(guid) : nullptr;
    return notebook ? notebook->name() : QString();
}

} // namespace

void NBBackupDialog::selectBackup()
{
    // value_or() makes a list that couldn't be built look like an empty one, so both end in the
    // same alert.
    std::vector<NBBackupEntry> backups =
        CreateBackupList(BWFileSystem::defaultFileSystem(), QString(), NameOfOpenNotebook)
            .value_or(std::vector<NBBackupEntry>());
    if (backups.empty()) {
        GiveAlert(QStringLiteral("No backups available."),
                  QStringLiteral("I couldn't find any backups. Check the settings in the Files pane of Preferences to "
                                 "be sure backups are turned on."));
        return;
    }
    NBBackupDialog dialog(std::move(backups), QApplication::activeWindow());
    dialog.exec();
}

NBBackupDialog::NBBackupDialog(std::vector<NBBackupEntry> backups, QWidget *parent)
    : QDialog(parent), m_backups(std::move(backups))
{
    // Each run of one GUID is a group, named after the first name it has.
    for (size_t index = 0; index < m_backups.size(); ++index) {
        // Entries of one notebook must be adjacent, because the GUID is compared with the last
        // group alone: GUIDs A, A, B give the groups {0, 1} and {2}, but A, B, A would give three
        // groups.
        const NBBackupEntry &backup = m_backups[index];
        if (m_groups.empty() || m_groups.back().guid != backup.guid)
            m_groups.push_back({backup.guid, QString(), {}});
        Group &group = m_groups.back();
        group.indexes.push_back(index);
        if (group.name.isEmpty())
            group.name = backup.name;
    }
    // The placeholder is filled in before sorting, so nameless groups are sorted by that text as
    // well.
    for (Group &group : m_groups)
        if (group.name.isEmpty())
            group.name = QStringLiteral("<Unknown>");
    // Being stable, the sort leaves notebooks whose names differ just in case in the order they
    // arrived. It moves whole groups, so the indexes inside them stay right.
    std::stable_sort(m_groups.begin(), m_groups.end(), [](const Group &a, const Group &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });

    setWindowTitle(QStringLiteral("Open Backup"));
    m_outline = new QTreeWidget(this);
    m_outline->setHeaderHidden(true);
    m_outline->setSelectionMode(QAbstractItemView::SingleSelection);
    m_outline->setMinimumWidth(280);
    m_preview = new QLabel(this);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFixedSize(kPreviewSize);
    m_preview->setFrameShape(QFrame::StyledPanel);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *help = buttons->addButton(QDialogButtonBox::Help);
    m_deleteButton = buttons->addButton(QStringLiteral("Delete"), QDialogButtonBox::DestructiveRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    m_openButton = buttons->addButton(QStringLiteral("Open"), QDialogButtonBox::AcceptRole);
    m_openButton->setDefault(true);
    auto *top = new QHBoxLayout;
    top->addWidget(m_outline, 1);
    top->addWidget(m_preview);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);

    connect(help, &QPushButton::clicked, this,
            [] { NBDialogHelpDialog::giveHelp(QStringLiteral("HelpBackup"), QStringLiteral("Open Backup")); });
    connect(m_deleteButton, &QPushButton::clicked, this, &NBBackupDialog::deleteBackup);
    // Deletions take effect at once and Cancel doesn't undo them, so the backup usage may need
    // measuring on this way out too.
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        reject();
        scheduleSizeCheck();
    });
    // Comparing the masked state with the full mask requires all three modifiers together; Ctrl
    // alone still opens the backup.
    connect(m_openButton, &QPushButton::clicked, this,
            [this] { handleOK((QGuiApplication::queryKeyboardModifiers() & kRevealModifiers) == kRevealModifiers); });
    connect(m_outline, &QTreeWidget::itemSelectionChanged, this, &NBBackupDialog::selectionChanged);
    // Group rows have no parent, so double-clicking one opens nothing.
    connect(m_outline, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item && item->parent())
            handleOK((QGuiApplication::queryKeyboardModifiers() & kRevealModifiers) == kRevealModifiers);
    });
    connect(m_outline, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *item) {
        ExpandedGroups().insert(item->data(0, kBackupRole).toString(), true);
    });
    connect(m_outline, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *item) {
        ExpandedGroups().insert(item->data(0, kBackupRole).toString(), false);
    });
    reloadOutline();
}

// Takes an index into m_backups, not a row number; at() throws when it is out of range. The stored
// value is read as seconds since the Unix epoch and shown in local time, with a long date and a
// short time in the user's locale.
QString NBBackupDialog::dateForBackup(size_t index) const
{
    const std::optional<uint64_t> &lastSave = m_backups.at(index).lastSave;
    if (!lastSave)
        return QStringLiteral("<Unknown date>");
    const QDateTime date = QDateTime::fromSecsSinceEpoch(qint64(*lastSave));
    const QLocale locale;
    return locale.toString(date.date(), QLocale::LongFormat) + u' ' + locale.toString(date.time(), QLocale::ShortFormat);
}

QImage NBBackupDialog::previewOfBackup(const QString &path)
{
    // A backup with this suffix, in any case, has its preview extracted from the file itself. Any
    // other path is treated as a folder with a JPEG inside. Missing or unreadable image data gives
    // a null image either way.
    if (QFileInfo(path).suffix().compare(QStringLiteral("HFquilo3"), Qt::CaseInsensitive) == 0) {
        const std::optional<QByteArray> data = ExtractNotebookInfo(path, false, true).preview;
        return data ? QImage::fromData(*data) : QImage();
    }
    return QImage(path + QStringLiteral("/QuickLook/Preview.jpg"));
}

void NBBackupDialog::reloadOutline()
{
    // With the tree's signals blocked, rebuilding doesn't run the selection handler against
    // half-built rows, nor the expand and collapse handlers. That is why selectionChanged() is
    // called by hand at the end.
    const QSignalBlocker quiet(m_outline);
    m_outline->clear();
    for (const Group &group : m_groups) {
        auto *groupItem = new QTreeWidgetItem(m_outline, {group.name});
        // Enabled without being selectable: a group can be expanded but not chosen as a backup.
        groupItem->setFlags(Qt::ItemIsEnabled);
        groupItem->setData(0, kBackupRole, group.guid);
        for (const size_t index : group.indexes) {
            auto *backupItem = new QTreeWidgetItem(groupItem, {dateForBackup(index)});
            backupItem->setData(0, kBackupRole, qulonglong(index));
        }
        // A group seen for the first time shows its backups.
        const bool expanded = ExpandedGroups().value(group.guid, true);
        ExpandedGroups().insert(group.guid, expanded);
        groupItem->setExpanded(expanded);
    }
    m_outline->clearSelection();
    selectionChanged();
}

void NBBackupDialog::selectionChanged()
{
    const QList<QTreeWidgetItem *> selected = m_outline->selectedItems();
    QTreeWidgetItem *item = selected.isEmpty() ? nullptr : selected.front();
    // Folds "nothing selected" and "a group row" into -1, the value the rest of the dialog tests
    // for.
    m_selectedBackup = item && item->parent() ? int64_t(item->data(0, kBackupRole).toULongLong()) : -1;
    const QImage image = m_selectedBackup >= 0 ? previewOfBackup(m_backups[size_t(m_selectedBackup)].path) : QImage();
    if (image.isNull()) {
        m_preview->setPixmap(QPixmap());
        m_preview->setText(QStringLiteral("No Preview"));
    } else {
        // Scaling keeps the proportions within 320 by 240, so a 640 by 240 image becomes 320 by
        // 120. Setting a pixmap also replaces the "No Preview" text in the label.
        m_preview->setPixmap(QPixmap::fromImage(
            image.scaled(kPreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    m_openButton->setEnabled(m_selectedBackup >= 0);
    m_deleteButton->setEnabled(m_selectedBackup >= 0);
}

// Does nothing without a selection, so a double-click or a direct call needs no check of its own.
void NBBackupDialog::handleOK(bool reveal)
{
    if (m_selectedBackup < 0)
        return;
    // Works on a copy, because the name is replaced by the group's and the entry has to outlive
    // the dialog. An entry with no name of its own thus gets the name its group shows.
    NBBackupEntry chosen = m_backups[size_t(m_selectedBackup)];
    for (const Group &group : m_groups)
        if (std::find(group.indexes.begin(), group.indexes.end(), size_t(m_selectedBackup)) != group.indexes.end())
            chosen.name = group.name;
    accept();
    scheduleSizeCheck();
    if (reveal) {
        showInFinder(chosen.path);
        return;
    }
    // selectBackup() keeps the dialog on its stack, so it may be gone when the timer fires. The
    // lambda therefore captures the entry by value and is tied to qApp rather than to the dialog,
    // and it looks the manager up again when it runs.
    QTimer::singleShot(kOpenDelayMilliseconds, qApp, [chosen] {
        if (NBNotebookManager *manager = NBNotebookManager::current())
            manager->openBackupCopy(chosen);
    });
}

void NBBackupDialog::deleteBackup()
{
    if (m_selectedBackup < 0)
        return;
    // Kept in a local because reloadOutline() clears the selection and resets m_selectedBackup.
    const size_t index = size_t(m_selectedBackup);
    const auto group = std::find_if(m_groups.begin(), m_groups.end(), [index](const Group &candidate) {
        return std::find(candidate.indexes.begin(), candidate.indexes.end(), index) != candidate.indexes.end();
    });
    if (group == m_groups.end())
        return;
    const QString path = m_backups[index].path;
    NBPrefController &preferences = NBPrefController::sharedInstance();
    if (!preferences.suppressBackupWarning()) {
        bool suppress = false;
        // The result is the position of the button pressed, so anything but 0, the OK button,
        // leaves the backup alone. The suppress choice is stored after an OK, not after a Cancel.
        if (GiveAlert(QStringLiteral("Delete backup?"),
                      QStringLiteral("Are you sure you want to delete the backup of \"%1\" from %2?\n\nThis operation "
                                     "can't be undone.")
                          .arg(group->name, dateForBackup(index)),
                      {QStringLiteral("OK"), QStringLiteral("Cancel")}, &suppress) != 0)
            return;
        preferences.setSuppressBackupWarning(suppress);
    }
    // The file goes first: a backup still on disk stays listed.
    if (!removeItemAtPath(path) && QFileInfo::exists(path)) {
        GiveAlert(QStringLiteral("Can't delete backup."),
                  QStringLiteral("I can't delete the backup of \"%1\" from %2. Check that you may change the folder "
                                 "\"%3\".")
                      .arg(group->name, dateForBackup(index), QFileInfo(path).absolutePath()));
        return;
    }
    m_anyDeleted = true;
    // Drops the group along with its last backup, so no empty notebook row remains. With groups
    // {0, 1} and {2}, deleting 2 erases the second group, while 0 and 1 go on naming the same
    // entries.
    if (group->indexes.size() == 1)
        m_groups.erase(group);
    else
        group->indexes.erase(std::find(group->indexes.begin(), group->indexes.end(), index));
    reloadOutline();
}

// Asks for a new measurement only after a deletion in this dialog and when BackupUsage() isn't
// zero. It runs once as the dialog ends, not after each deletion.
void NBBackupDialog::scheduleSizeCheck()
{
    if (!m_anyDeleted || BackupUsage() == 0)
        return;
    if (NBNotebookManager *manager = NBNotebookManager::current())
        manager->measureBackupUsage();
}
