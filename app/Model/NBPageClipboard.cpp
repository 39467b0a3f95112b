/*
 * Carries whole pages and sections through the system clipboard as archive text. Copying writes
 * the archive as UTF-8 and reports false when there is none or when an exception was logged.
 * Pasting opens the undo step first, loads the archive into its target, and then either takes the
 * step back or registers the new elements with it before updating the navigator and selecting a
 * page.
 */
#include "Model/NBPageClipboard.h"

#include "Controllers/NBNotebookManager.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"

#include "bwLog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <exception>

namespace {

bool PutArchive(const std::optional<QString> &archive, const char *type)
{
    if (!archive)
        return false;
    auto data = std::make_unique<QMimeData>();
    data->setData(QLatin1String(type), archive->toUtf8());
    // The clipboard takes ownership of the data, so the unique pointer must let go of it.
    QGuiApplication::clipboard()->setMimeData(data.release());
    return true;
}

} // namespace

bool CopyPage(NBPage &page)
{
    try {
        return PutArchive(page.archive(), kPageClipboardType);
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("Copy page failed"));
        return false;
    }
}

bool CopySection(NBSection &section)
{
    try {
        // A locked section is never asked for its archive; the empty value makes PutArchive return
        // before it touches the clipboard.
        return PutArchive(section.isLocked() ? std::nullopt : section.archive(), kSectionClipboardType);
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("Copy section failed"));
        return false;
    }
}

std::shared_ptr<NBPage> PastePage(NBSection &section, const QString &archive)
{
    NBNotebook *notebook = dynamic_cast<NBNotebook *>(section.notebook());
    if (!notebook)
        return nullptr;
    const bool undoable = notebook->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameAddPage, {section.guid()});
    const std::shared_ptr<NBPage> page = section.loadPageFromArchive(archive, kArchiveSourceClipboard);
    if (!page) {
        // Pop only a step that this call opened, or an earlier one would be taken instead.
        if (undoable)
            notebook->popUndo();
        return nullptr;
    }
    if (undoable)
        NBSection::registerPageForUndo(*notebook, *page);
    notebook->updateNavigator();
    NBNotebookManager::sharedInstance().selectPage(page);
    return page;
}

std::shared_ptr<NBSection> PasteSection(NBNotebook &notebook, const QString &archive)
{
    const bool undoable = notebook.setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameAddSection, {notebook.guid()});
    const std::shared_ptr<NBSection> section = notebook.loadSectionFromArchive(archive);
    if (!section) {
        if (undoable)
            notebook.popUndo();
        return nullptr;
    }
    if (undoable) {
        for (const std::shared_ptr<NBPage> &page : section->pages())
            NBSection::registerPageForUndo(notebook, *page);
        notebook.registerUndoGuid(section->guid());
    }
    notebook.updateNavigator();
    const std::vector<std::shared_ptr<NBPage>> pages = section->pages();
    // A section without pages gives nothing to select.
    if (!pages.empty())
        NBNotebookManager::sharedInstance().selectPage(pages.front());
    return section;
}
