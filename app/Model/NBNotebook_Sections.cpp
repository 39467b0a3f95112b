/*
 * Makes, deletes, loads, copies and reorders the sections of a notebook. A new section passes
 * through createSection, which registers it and puts it at the end of the children; the other
 * routines build on that with undo, storage and placement. Deletion is split in two: deleteSection
 * guards the last section and opens the undo step, while deleteSectionCore does the removal and
 * also clears away a section whose archive failed to load. Undo steps are opened before the
 * children change, and what was added is registered with them afterwards.
 */
#include "Model/NBNotebook.h"

#include "NotificationCenter.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "bwLog.h"

#include <algorithm>

// The notebook's own operations on its sections: making, adding as a step
// of undo and deleting them.

namespace {

// The colour a scratchpad gives every section.
constexpr int64_t kScratchpadSectionColor = 7;

} // namespace

// Leaves undo, storage and the dirty mark to the caller. The section becomes the last child, which
// makeNewSection relies on for the index it returns.
std::shared_ptr<NBSection> NBNotebook::createSection(const QString &guid, const QString &name)
{
    auto section = std::make_shared<NBSection>(guid);
    section->setName(name);
    registerElement(section);
    section->setParent(shared_from_this());
    children().push_back(section);
    if (notebookType() == kNotebookTypeScratchpad)
        section->setColorIndex(kScratchpadSectionColor);
    else
        section->assignColor();
    return section;
}

size_t NBNotebook::makeNewSection()
{
    // Without an undo stack the section is made all the same, only not undoably.
    const bool undoable = setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameAddSection, {guid()});
    const std::shared_ptr<NBSection> section = createSection(QString(), QStringLiteral("Untitled"));
    const std::shared_ptr<NBPage> page = section->createPage(QString(), QStringLiteral("Untitled"), true);
    page->setDefaultOptions();
    const std::shared_ptr<NBNote> title =
        NewPageOptions().showTitle ? page->createNote(QString(), kNoteTypeTitle) : nullptr;
    if (undoable) {
        if (title)
            registerUndoGuid(title->guid());
        registerUndoGuid(page->guid());
        registerUndoGuid(section->guid());
    }
    if (m_storage) {
        if (title)
            m_storage->saveElement(title);
        m_storage->saveElement(page);
        m_storage->saveElement(section);
    }
    setDirty(true);
    updateNavigator();
    if (m_windowController)
        platform::NotificationCenter::defaultCenter().enqueueNotification(
            QStringLiteral("hfquilo.newTab"), m_windowController, {{QStringLiteral("item"), section->guid()}});
    return children().size() - 1;
}

void NBNotebook::deleteSection(const std::shared_ptr<NBSection> &section)
{
    if (!section || section->parent().get() != this)
        return;
    if (children().size() <= 1) {
        LogString("Attempt to delete last section");
        return;
    }
    // Opened before the removal: afterwards the section has no parent and its GUID is no longer
    // registered.
    setUndo(NIL_UNDO_ID, kUndoWithParentAndTree, kUndoNameDeleteSection, {section->guid()});
    deleteSectionCore(section);
    updateNavigator();
}

// Has no guard for the last section and opens no undo step, so callers must settle both first.
// Pages go before their section, from the last to the first, over a list held apart from the
// section.
void NBNotebook::deleteSectionCore(const std::shared_ptr<NBSection> &section)
{
    const std::vector<std::shared_ptr<NBPage>> pages = section->pages();
    for (auto page = pages.rbegin(); page != pages.rend(); ++page)
        section->deletePage(*page);
    unregisterGuid(section->guid());
    if (m_storage)
        m_storage->deleteElement(section);
    setDirty(true);
    section->setParent(nullptr);
    std::erase(children(), std::static_pointer_cast<NBElement>(section));
}

std::shared_ptr<NBSection> NBNotebook::loadSectionFromArchive(const QString &archive)
{
    const std::shared_ptr<NBSection> section = createSection(QString(), QString());
    // Without a notebook named the archive is read under new GUIDs.
    if (!section->loadArchive(archive, nullptr)) {
        // The section already stands in the children and the registry. The core removes it without
        // an undo step and even when it is the only one, which deleteSection would refuse.
        deleteSectionCore(section);
        return nullptr;
    }
    setDirty(true);
    return section;
}

// Moves a section of this notebook, or places a copy when it belongs elsewhere or forceCopy is
// set. The copy travels through an archive and so gets new GUIDs. Null comes back when there is no
// section or the archive can't be made or read.
std::shared_ptr<NBSection> NBNotebook::copySection(const std::shared_ptr<NBSection> &section, size_t index,
                                                   bool forceCopy)
{
    if (!section)
        return nullptr;
    const bool copy = forceCopy || section->parent().get() != this;
    // A copy stood nowhere before.
    const bool wasFirst = !copy && children().front() == section;
    std::shared_ptr<NBSection> placed;
    if (copy) {
        const std::optional<QString> archive = section->archive();
        if (!archive)
            return nullptr;
        const bool undoable = setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameCopySection, {guid()});
        placed = loadSectionFromArchive(*archive);
        if (!placed) {
            // Nothing was placed, so the step opened for the copy must not stay on the stack.
            if (undoable)
                popUndo();
            return nullptr;
        }
        // Registered so that undo takes the copy away again and redo brings it back.
        if (undoable) {
            for (const std::shared_ptr<NBElement> &page : placed->children()) {
                for (const std::shared_ptr<NBElement> &note : page->children())
                    registerUndoGuid(note->guid());
                registerUndoGuid(page->guid());
            }
            registerUndoGuid(placed->guid());
        }
    } else {
        setUndo(NIL_UNDO_ID, kUndoWithChildren, kUndoNameRearrangeSections, {guid()});
        placed = section;
    }
    // Both ways the section is already a child here, a loaded copy at the end, so it is taken out
    // before it is put in place.
    std::erase(children(), std::static_pointer_cast<NBElement>(placed));
    // The index counts the children without the moved section, and size_t(-1) means the front.
    // Moving A in A, B, C to index 2 leaves B, C and gives B, C, A; a larger index ends there too.
    const size_t at = std::min(index == size_t(-1) ? 0 : index, children().size());
    children().insert(children().begin() + qsizetype(at), placed);
    // The first section's first page is the cover: it changes when the first section does.
    placed->sectionMoved(at == 0 || wasFirst);
    setDirty(true);
    return placed;
}
