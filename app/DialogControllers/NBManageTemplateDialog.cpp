/*
 * Shows the user's own notebook templates in an editable list, where a template can be deleted or
 * renamed in place. The dialog works on a filtered copy of the shared template list, while changes
 * go to the file on disk first and then to the shared list. A notice follows each successful
 * change, and the dialog's own observer answers it by filling the list again. Nothing is held back
 * until Done, which just closes the dialog.
 */
#include "DialogControllers/NBManageTemplateDialog.h"

#include "BWAlertService.h"
#include "BWFileSystem.h"
#include "Core/fileSupport.h"
#include "Model/NBTemplateStore.h"
#include "NotificationCenter.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kNotebookTemplatesNotice = QStringLiteral("hfquilo.notebookTemplates");

// A plain function, so that renameTemplate can hand it to a timer as well.
void PostTemplatesChanged()
{
    platform::NotificationCenter::defaultCenter().postNotification(kNotebookTemplatesNotice);
}

} // namespace

NBManageTemplateDialog *NBManageTemplateDialog::runSheetForWindow(QWidget *window)
{
    auto *dialog = new NBManageTemplateDialog(window);
    // The dialog deletes itself once closed, so the returned pointer must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Without a window to attach to, the dialog blocks the whole application instead of one
    // window. Modality has to be set before show() to take effect.
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->show();
    return dialog;
}

NBManageTemplateDialog::NBManageTemplateDialog(QWidget *hostWindow)
    : QDialog(hostWindow), m_templateList(new QListWidget(this)),
      m_deleteButton(new QPushButton(QStringLiteral("Delete"), this))
{
    setWindowTitle(QStringLiteral("Manage Notebook Templates"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_deleteButton, QDialogButtonBox::ActionRole);
    QPushButton *doneButton = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_templateList);
    layout->addWidget(buttons);

    m_deleteButton->setEnabled(false);
    connect(m_deleteButton, &QPushButton::clicked, this, &NBManageTemplateDialog::deleteTemplate);
    connect(doneButton, &QPushButton::clicked, this, &NBManageTemplateDialog::finishSheet);
    connect(m_templateList, &QListWidget::itemSelectionChanged, this,
            [this] { m_deleteButton->setEnabled(!m_templateList->selectedItems().isEmpty()); });
    connect(m_templateList, &QListWidget::itemChanged, this, &NBManageTemplateDialog::itemEdited);
    platform::NotificationCenter::defaultCenter().addObserver(this, kNotebookTemplatesNotice, nullptr,
                                                              [this](const platform::Notification &) { updateList(); });
    updateList();
}

// Covers a dialog destroyed without Done; after Done the observer has already been removed by
// finishSheet.
NBManageTemplateDialog::~NBManageTemplateDialog()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Keeps row i of the list equal to m_userTemplates[i], which deleting and renaming rely on to find
// the template of a row.
void NBManageTemplateDialog::updateList()
{
    m_userTemplates.clear();
    for (const NBTemplate &entry : NBTemplateLists::shared().notebookTemplates())
        if (entry.domain() == kTemplateDomainUser)
            m_userTemplates.push_back(entry);
    // Setting an item's flags emits itemChanged, just as an edit does. The flag makes itemEdited
    // ignore those signals, which would otherwise start renames during the fill.
    m_filling = true;
    m_templateList->clear();
    for (const NBTemplate &entry : m_userTemplates) {
        auto *item = new QListWidgetItem(entry.name(), m_templateList);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    m_filling = false;
    // Set directly, since clearing the list need not emit a selection signal.
    m_deleteButton->setEnabled(!m_templateList->selectedItems().isEmpty());
}

void NBManageTemplateDialog::deleteTemplate()
{
    const int row = m_templateList->currentRow();
    if (row < 0 || size_t(row) >= m_userTemplates.size())
        return;
    // A copy, so that it stays valid if m_userTemplates is refilled while the question is open or
    // after the notice.
    const NBTemplate chosen = m_userTemplates[size_t(row)];
    if (!OkToProceed(QStringLiteral("Delete notebook template?"),
                     QStringLiteral("Are you sure you want to delete the template %1?").arg(chosen.name())))
        return;
    // The file goes first; if that fails, the template stays in the shared list and no notice is
    // posted.
    if (!BWFileSystem::defaultFileSystem().removeItem(chosen.filePath()))
        return;
    std::vector<NBTemplate> &list = NBTemplateLists::shared().notebookTemplates();
    // The row counts the user's templates alone and is no index into the shared list, so the entry
    // is found by path and name together.
    std::erase_if(list, [&](const NBTemplate &entry) {
        return entry.filePath() == chosen.filePath() && entry.name() == chosen.name();
    });
    PostTemplatesChanged();
}

void NBManageTemplateDialog::itemEdited(QListWidgetItem *item)
{
    if (!m_filling && item)
        renameTemplate(m_templateList->row(item), item->text());
}

// Moves the file to the new name in the same folder, then updates the shared list. With "Plan.abc"
// and the name "Trip" the target is "Trip.abc". The entry in m_userTemplates keeps its old values
// until the refill, and the search below depends on them.
void NBManageTemplateDialog::renameTemplate(int row, const QString &name)
{
    if (row < 0 || size_t(row) >= m_userTemplates.size() || name.isEmpty())
        return;
    NBTemplate &chosen = m_userTemplates[size_t(row)];
    const QFileInfo old(chosen.filePath());
    // The file keeps its own extension, so that it still opens as a template;
    // another template's file of that name is never taken over.
    const QString renamed = old.absolutePath() + u'/' + name + u'.' + old.suffix();
    // If the target is the file itself, exists() would be true and the rename would be refused, so
    // both the check and the move are skipped.
    const bool same = QFileInfo(renamed) == old;
    if (!same && (QFileInfo::exists(renamed) || !BWFileSystem::defaultFileSystem().moveItem(chosen.filePath(), renamed))) {
        GiveAlert(QStringLiteral("I can't rename the template."),
                  QStringLiteral("I can't rename the template %1 to %2").arg(chosen.name(), name));
        // Nothing was stored, so the refill puts the old name back in the row. It waits for the
        // event loop because this runs inside the list's itemChanged signal, and clearing now
        // would delete the item being handled.
        QTimer::singleShot(0, this, &NBManageTemplateDialog::updateList);
        return;
    }
    std::vector<NBTemplate> &list = NBTemplateLists::shared().notebookTemplates();
    for (NBTemplate &entry : list) {
        if (entry.filePath() == chosen.filePath() && entry.name() == chosen.name()) {
            entry.setFilePath(renamed);
            entry.setName(name);
        }
    }
    // Sorts the whole shared list, not just the user's templates. QString's < compares character
    // codes, so "Zoo" comes before "apple"; entries of equal name keep their order.
    std::stable_sort(list.begin(), list.end(),
                     [](const NBTemplate &first, const NBTemplate &second) { return first.name() < second.name(); });
    // The list is filled anew after the edit ends.
    QTimer::singleShot(0, this, PostTemplatesChanged);
}

void NBManageTemplateDialog::finishSheet()
{
    // Removed before closing because Qt defers the deletion of a closed dialog, and a notice
    // arriving in between would still refill the list.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    close();
}
