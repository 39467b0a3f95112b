#include "Model/NBPage.h"

#include "Model/NBNotebook.h"
#include "Model/NBNotebookParts.h"
#include "Model/NBSection.h"
#include "Model/NBTemplateStore.h"
#include "Model/NBTitleNote.h"
#include "Model/NBUndo.h"

#include "NotificationCenter.h"

#include <algorithm>

// Pages made from templates and templates applied to pages.

bool NBPage::applyTemplate(NBTemplate *pageTemplate)
{
    std::optional<QString> archive;
    if (pageTemplate) {
        archive = ArchiveFromTemplate(*pageTemplate);
        if (!archive)
            return false;
    }
    // A template brings its own zoom; taking one away keeps the page's.
    const double keptZoom = pageTemplate ? 0 : zoomValue();
    const uint64_t created = creationTime();
    const uint64_t pageDate = m_pageTime;
    auto *owner = dynamic_cast<NBNotebook *>(notebook());
    if (owner)
        owner->setUndo(NIL_UNDO_ID, kUndoWithChildren, kUndoNameApplyTemplate, {guid()});

    if (m_backgroundFromTemplate && !m_backgroundGuid.isEmpty()) {
        setBackground(QString(), QString());
        m_backgroundFromTemplate = false;
        m_preserveBackground = false;
    } else {
        m_preserveBackground = true;
    }
    const std::vector<std::shared_ptr<NBNote>> zidir = notes();
    for (auto note = zidir.rbegin(); note != zidir.rend(); ++note) {
        if (!(*note)->fromTemplate())
            continue;
        auto *title = dynamic_cast<NBTitleNote *>(note->get());
        if (title)
            setName(QStringLiteral("Untitled"));
        if (title && !pageTemplate) {
            title->externalRename(QStringLiteral("Untitled"));
            title->setFromTemplate(false);
        } else {
            deleteNote(*note);
        }
    }
    setDefaultOptions();
    if (keptZoom > 0)
        setZoomValue(keptZoom);
    if (archive)
        loadArchive(*archive, nullptr, kArchiveSourceTemplate);
    setCreationTime(created);
    m_pageTime = pageDate;
    m_preserveBackground = false;
    if (owner) {
        if (owner->storage())
            owner->storage()->saveElement(shared_from_this());
        owner->updateNavigator();
        if (NBNotebookWindow *window = owner->windowController())
            window->reloadPage(guid(), false);
    }
    return true;
}

int64_t NBSection::makeNewPageFromTemplate(NBTemplate &pageTemplate)
{
    if (pageTemplate.guid().isEmpty())
        return makeNewBlankPage();
    NBNotebook *owner = owningNotebook();
    const bool undoable = owner && owner->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameAddPage, {guid()});
    const std::optional<QString> archive = ArchiveFromTemplate(pageTemplate);
    const std::shared_ptr<NBPage> page = archive ? loadPageFromArchive(*archive, kArchiveSourceTemplate) : nullptr;
    if (!page) {
        if (undoable)
            owner->popUndo();
        return -1;
    }
    if (undoable)
        registerPageForUndo(*owner, *page);
    NBNotebookWindow *window = owner ? owner->windowController() : nullptr;
    const QString current = window ? window->shownPageGuid() : QString();
    const auto shown = std::find_if(children().begin(), children().end(),
                                    [&](const std::shared_ptr<NBElement> &child) { return child->guid() == current; });
    if (shown != children().end() && std::next(shown) != children().end()) {
        const std::shared_ptr<NBElement> made = children().back();
        children().pop_back();
        children().insert(std::next(shown), made);
        if (NBNotebookStorage *store = storage())
            store->saveElement(shared_from_this());
    }
    if (window)
        platform::NotificationCenter::defaultCenter().enqueueNotification(QStringLiteral("hfquilo.newTab"), window,
                                                                          {{QStringLiteral("item"), page->guid()}});
    return int64_t(std::find(children().begin(), children().end(), page) - children().begin());
}
