#include "Controllers/NBAppController.h"

#include "BWAlertService.h"
#include "Core/fileSupport.h"
#include "DialogControllers/NBOpenSaveOptionsVC.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBScrambler.h"
#include "Model/NBTemplateStore.h"
#include "bwLog.h"
#include "bwPathStrings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>

#include <algorithm>
#include <exception>

// The save panel: new notebooks and Save As. A new notebook's name keeps one
// notebook extension, "HFquilo3", whatever the user typed; a copy saved under
// another name is a notebook of its own (new GUIDs, links inside it
// following them), and the notebook saved stays open as it was.
//
// Neither ever writes over a notebook that is open: its file would change
// under it.

namespace {


// Held while Save As is confirmed: the copy's text is scrambled.
constexpr Qt::KeyboardModifiers kScrambleModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool SamePath(const QString &one, const QString &other)
{
    return QFileInfo(one).absoluteFilePath() == QFileInfo(other).absoluteFilePath();
}

} // namespace

void NBAppController::doSavePanelForNew(bool newNotebook, bool shared)
{
    // Save As holds on to the notebook while its panel is up.
    const std::shared_ptr<NBNotebook> notebook = newNotebook ? nullptr : m_manager->sharedNotebook(currentNotebook());
    if (!newNotebook && !notebook)
        return;
    m_panelForShare = newNotebook && shared;
    const QString message = !newNotebook ? QStringLiteral("Save the current notebook as\u2026")
                            : shared     ? QStringLiteral("Save the new shared notebook as\u2026")
                                         : QStringLiteral("Save the new notebook as\u2026");
    QFileDialog panel(notebook ? windowForNotebook(*notebook) : nullptr, message);
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setNameFilter(QStringLiteral("Notebooks (*.HFquilo3)"));
    panel.setDefaultSuffix(kQ3Extension);
    if (!m_panelForShare && !NotebookFolderPath().isEmpty())
        panel.setDirectory(NotebookFolderPath());
    if (notebook) {
        // A sheet on the notebook's window; the save timer leaves the
        // notebook alone meanwhile.
        panel.setWindowModality(Qt::WindowModal);
        notebook->setTooBusyToSave(true);
    } else {
        addOptionsToPanel(panel, m_panelForShare ? NBOpenSaveOptionsVC::Layout::SaveOptionsTemplatesShare
                                                 : NBOpenSaveOptionsVC::Layout::SaveOptionsTemplates);
    }
    SetScrambleEnabled(false);
    const bool confirmed = panel.exec() == QDialog::Accepted && !panel.selectedFiles().isEmpty();
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    if (notebook)
        notebook->setTooBusyToSave(false);
    if (confirmed)
        finishSavePanel(panel.selectedFiles().front(), notebook.get(), newNotebook, shared, modifiers);
    delete m_optionsController;
    SetScrambleEnabled(false);
}

void NBAppController::addOptionsToPanel(QFileDialog &panel, NBOpenSaveOptionsVC::Layout layout)
{
    // The panel drawn by Qt lays its rows out in a grid: the options take a
    // row of their own below the others.
    auto *grid = qobject_cast<QGridLayout *>(panel.layout());
    if (!grid) {
        LogString("Template list view not loaded");
        return;
    }
    m_optionsController = new NBOpenSaveOptionsVC(layout, *this, &panel);
    grid->addWidget(m_optionsController, grid->rowCount(), 0, 1, grid->columnCount());
}

void NBAppController::finishSavePanel(const QString &path, NBNotebook *notebook, bool newNotebook, bool shared,
                                      Qt::KeyboardModifiers confirmingModifiers)
{
    if (newNotebook) {
        if (shared && PathIsInFolder(path, NotebookFolderPath())) {
            GiveAlert(QStringLiteral("Can't create notebook %1.").arg(fileNameMinusExtension(path)),
                      QStringLiteral("The shared notebook should not be placed in your default notebook folder."));
            return;
        }
        createNewNotebook(path, shared);
        return;
    }
    if (!notebook)
        return;
    const QString target = FixNotebookPathExtension(path, kQ3Extension);
    bool scramble = false;
    if ((confirmingModifiers & kScrambleModifiers) == kScrambleModifiers && !SamePath(target, notebook->notebookPath())) {
        if (!OkToProceed(QStringLiteral("Save notebook with scrambled text?"),
                         QStringLiteral("Are you sure you want to save a copy of this notebook with all its text "
                                        "scrambled?")))
            return;
        scramble = true;
    }
    saveNotebookAs(*notebook, target, scramble);
}

std::shared_ptr<NBNotebook> NBAppController::createNewNotebook(const QString &path, bool shared)
{
    const QString target = FixNotebookPathExtension(path, kQ3Extension);
    const int64_t templateIndex = m_optionsController ? m_optionsController->templateIndex() : 0;
    const std::vector<NBTemplate> &templates = notebookTemplates();
    const NBTemplate *chosen = templateIndex >= 1 && uint64_t(templateIndex) <= templates.size()
                                   ? &templates[size_t(templateIndex - 1)]
                                   : nullptr;
    const auto fail = [&target, chosen] {
        const QString detail =
            chosen ? QStringLiteral("I can't use the template \"%1\" to make a new notebook at \"%2\". Please try "
                                    "another template, location, or name.")
                         .arg(fileNameMinusExtension(chosen->filePath()), target)
                   : QStringLiteral("I can't make a new notebook at \"%1\". Please try another location or name.")
                         .arg(target);
        GiveAlert(QStringLiteral("Can't create notebook %1.").arg(fileNameMinusExtension(target)), detail);
        return nullptr;
    };
    // The panel asked before replacing the file chosen, never for the one
    // its extension was changed to; an open notebook's file is never replaced.
    if (m_manager->notebookAlreadyOpenForPath(target, false) ||
        (!SamePath(target, path) && QFileInfo::exists(target)))
        return fail();

    std::shared_ptr<NBNotebook> notebook;
    bool made = false;
    SetCreatingNotebook(true);
    try {
        if (shared)
            made = makeNewMaster(target, chosen);
        else if (chosen)
            made = saveNotebookFromTemplate(target, *chosen, false);
        else
            made = (notebook = m_manager->createNotebookFile(target, kNotebookTypeUser)) != nullptr;
        // A master opens as its local copy, made in the notebook folder.
        if (made && !notebook)
            notebook = m_manager->openNotebook(target, shared ? kNotebookTypeMaster : kNotebookTypeUser, shared);
    } catch (const std::exception &) {
        LogString("Create failed");
        notebook.reset();
    }
    SetCreatingNotebook(false);
    if (!notebook && shared && made) {
        // The user was told why its local copy can't be made: the master
        // without it is taken back.
        QFile::remove(target);
        return nullptr;
    }
    if (!notebook)
        return fail();
    if (!m_manager->sharedNotebook(notebook.get()))
        m_manager->addNotebook(notebook);
    m_manager->shell().noteRecentNotebook(*notebook);
    notebook->setSimpleSync(m_simpleSync);
    notebook->setDirty(true);
    // A notebook opened from its template's copy has its window already.
    if (windowController(*notebook) || createWindow(*notebook))
        bringToFront(*notebook);
    return notebook;
}

bool NBAppController::makeNewMaster(const QString &path, const NBTemplate *notebookTemplate)
{
    if (notebookTemplate)
        return saveNotebookFromTemplate(path, *notebookTemplate, true);
    const std::shared_ptr<NBNotebook> master = m_manager->createNotebookFile(path, kNotebookTypeMasterForSync);
    if (!master)
        return false;
    master->setSimpleSync(m_simpleSync);
    master->setDirty(true);
    const bool saved = master->save(uint64_t(std::max<qint64>(0, QDateTime::currentSecsSinceEpoch())));
    master->prepareToClose(false);
    if (!saved)
        QFile::remove(path);
    return saved;
}

bool NBAppController::saveNotebookFromTemplate(const QString &path, const NBTemplate &notebookTemplate, bool master)
{
    const std::optional<QString> templatePath = ConvertOlderNotebookTemplate(notebookTemplate.filePath());
    if (!templatePath)
        return false;
    // Never opened as a master: that would make a local copy of the template.
    const std::shared_ptr<NBNotebook> source =
        m_manager->createNotebookFromFile(*templatePath, kNotebookTypeTemplate, false);
    if (!source)
        return false;
    // Locked, the template is never written to, closing included.
    source->setLocked(true);
    source->setSuppressCoverPage(false);
    // The new notebook's pages are new; a file saved from a master is one.
    const uint64_t now = uint64_t(std::max<qint64>(0, QDateTime::currentSecsSinceEpoch()));
    for (const std::shared_ptr<NBElement> &section : source->children())
        for (const std::shared_ptr<NBElement> &child : section->children())
            if (const auto page = std::dynamic_pointer_cast<NBPage>(child))
                page->setPageTime(now);
    if (master) {
        source->setNotebookType(kNotebookTypeMasterForSync);
        source->setSimpleSync(m_simpleSync);
    }
    const bool saved = source->saveTo(path, false);
    source->prepareToClose(true);
    return saved;
}

bool NBAppController::saveNotebookAs(NBNotebook &notebook, const QString &path, bool scramble)
{
    const NBNotebook *open = m_manager->notebookAlreadyOpenForPath(path, false);
    if (open && open != &notebook) {
        GiveAlert(QStringLiteral("Save failed."),
                  QStringLiteral("I could not save the notebook as \"%1\": the notebook \"%2\" is open from that file. "
                                 "Please choose another name or location.")
                      .arg(fileNameMinusExtension(path), open->name()));
        return false;
    }
    SetScrambleEnabled(scramble);
    bool saved = false;
    try {
        saved = notebook.saveTo(path, true);
    } catch (const std::exception &) {
        LogString("Save failed");
        saved = false;
    }
    SetScrambleEnabled(false);
    if (!saved)
        return false;
    // The copy shows in a window of its own.
    if (const std::shared_ptr<NBNotebook> copy = m_manager->openNotebook(path, kNotebookTypeUser, true))
        bringToFront(*copy);
    return true;
}
