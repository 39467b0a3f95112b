#include "FormatPanelControllers/NBFormatNotebookVC.h"

#include "FormatPanelControllers/NBFormatSectionBasicsVC.h"
#include "FormatPanelControllers/NBModelPanelControls.h"

#include "Controllers/NBAppController.h"
#include "Model/NBDateText.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBUndo.h"
#include "NotificationCenter.h"
#include "SystemBeep.h"
#include "Views/NBPageView.h"
#include "Workspace.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>

namespace {

// The folders from the root down to the one holding the file, each a link
// to itself.
QString PathLinks(const QString &filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    QStringList links;
    QString walked;
    for (const QString &name : folder.split(u'/', Qt::SkipEmptyParts)) {
        walked += u'/' + name;
        links.append(QStringLiteral("<a href=\"%1\">%2</a>")
                         .arg(QUrl::fromLocalFile(walked).toString(QUrl::FullyEncoded), name.toHtmlEscaped()));
    }
    return links.join(QStringLiteral(" ▸ "));
}

} // namespace

QWidget *NBFormatNotebookVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_nameField = new QLineEdit(view);
    // The name is the file's: it is shown here, not edited.
    m_nameField->setReadOnly(true);
    m_pathControl = new QLabel(view);
    m_pathControl->setWordWrap(true);
    m_pathControl->setTextFormat(Qt::RichText);
    // Room for a deep folder's path, which wraps.
    m_pathControl->setMinimumHeight(3 * m_pathControl->fontMetrics().lineSpacing());
    m_pathControl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_previewButton = new QCheckBox(QStringLiteral("Show preview in file manager"), view);
    m_lockButton = new QCheckBox(QStringLiteral("Locked"), view);
    m_passwordButton = new QPushButton(view);
    m_saveField = new QLabel(view);
    m_backupField = new QLabel(view);
    AddPanelRow(*grid, QStringLiteral("Name:"), m_nameField);
    AddPanelRow(*grid, QStringLiteral("Folder:"), m_pathControl);
    AddPanelRow(*grid, QString(), m_previewButton);
    AddPanelRow(*grid, QString(), m_lockButton);
    AddPanelRow(*grid, QStringLiteral("Password:"), m_passwordButton);
    AddPanelRow(*grid, QStringLiteral("Saved:"), m_saveField);
    AddPanelRow(*grid, QStringLiteral("Backed up:"), m_backupField);
    FinishPanelView(*view, QStringLiteral("Notebook Basics"));
    return view;
}

void NBFormatNotebookVC::awakeFromNib()
{
    NBFormatModelVC::awakeFromNib();
    connect(m_lockButton, &QCheckBox::clicked, this, &NBFormatNotebookVC::setLocked);
    connect(m_passwordButton, &QPushButton::clicked, this, &NBFormatNotebookVC::setPassword);
    connect(m_previewButton, &QCheckBox::clicked, this, &NBFormatNotebookVC::togglePreview);
    connect(m_pathControl, &QLabel::linkActivated, this,
            [this](const QString &link) { showPath(QUrl(link).toLocalFile()); });
    platform::NotificationCenter &center = platform::Center();
    center.addObserver(this, QStringLiteral("hfquilo.itemRename"), windowNotice(),
                       [this](const platform::Notification &notice) {
                           if (notebook() && notice.userInfo.value(QStringLiteral("renamedItem")).toString() == notebook()->guid())
                               m_nameField->setText(notebook()->name());
                       });
    center.addObserver(this, QStringLiteral("hfquilo.save"), nullptr, [this](const platform::Notification &notice) {
        if (notebook() && notice.object == notebook()) {
            m_notebookGuid.clear();
            selectionChanged(nullptr);
        }
    });
    center.addObserver(this, QStringLiteral("hfquilo.notebookUndo"), notebook(),
                       [this](const platform::Notification &) { m_notebookGuid.clear(); });
}

void NBFormatNotebookVC::selectionChanged(const platform::Notification *notice)
{
    if (!notebook() || isForeignNotice(notice))
        return;
    m_notebookGuid = notebook()->guid();
    showNotebook();
}

void NBFormatNotebookVC::showNotebook()
{
    NBNotebook &shown = *notebook();
    m_nameField->setText(shown.name());
    // A local copy of a shared notebook takes its name from the master.
    m_nameField->setEnabled(!shown.masterLocator());
    m_pathControl->setText(PathLinks(shown.notebookPath()));
    const QSignalBlocker quietPreview(m_previewButton);
    const QSignalBlocker quietLock(m_lockButton);
    m_previewButton->setChecked(!shown.suppressCoverPage());
    ShowPasswordButton(*m_passwordButton, !shown.password().isEmpty(), false);
    m_lockButton->setChecked(shown.userLocked());
    const QFileInfo file(shown.notebookPath());
    m_saveField->setText(file.exists() ? MediumDateShortTimeText(uint64_t(file.lastModified().toSecsSinceEpoch()))
                                       : QStringLiteral("<Unknown>"));
    m_backupField->setText(shown.lastBackupTime() ? MediumDateShortTimeText(shown.lastBackupTime()) : QString());
}

void NBFormatNotebookVC::setLocked()
{
    NBNotebook *shown = notebook();
    if (!shown)
        return;
    shown->setLockedForUI(m_lockButton->isChecked());
    m_lockButton->setChecked(shown->userLocked());
    if (!shown->userLocked())
        return;
    // A locked notebook saves nothing: this once its lock itself is stored.
    shown->setDirty(true);
    shown->setIgnoreLocked(true);
    shown->save(CurrentElementTime());
    shown->setIgnoreLocked(false);
}

void NBFormatNotebookVC::setPassword()
{
    if (NBAppController *application = NBAppController::current())
        application->notebookPassword();
}

void NBFormatNotebookVC::togglePreview()
{
    NBNotebook *shown = notebook();
    if (!shown)
        return;
    recordNewStep(kUndoElement, kUndoNameNotebookPreview, {shown->guid()});
    shown->setSuppressCoverPage(!m_previewButton->isChecked());
    shown->setNeedCoverPage(true);
    shown->setDirty(true);
}

void NBFormatNotebookVC::showPath(const QString &folder)
{
    if (NBPageView *view = pageView())
        NBPageView::stealFirstResponder(view->page().get());
    if (folder.isEmpty() || !platform::OpenWithDesktop(QUrl::fromLocalFile(folder)))
        platform::SystemBeep();
}
