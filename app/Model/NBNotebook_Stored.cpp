#include "Model/NBNotebook.h"

// What the file controller asks of the notebook whose file it writes.

std::vector<std::shared_ptr<NBElement>> NBNotebook::fileRefs()
{
    std::vector<std::shared_ptr<NBElement>> refs;
    for (const std::shared_ptr<NBElement> &element : m_repository)
        if (element->elementType() == kElementFileRef)
            refs.push_back(element);
    return refs;
}

// The model does not yet tell which references a change touched, so every
// reference counts as changed; the walk that marks the used ones runs at most
// once a commit, and only when a possibly deleted reference asks for it.
std::vector<std::shared_ptr<NBElement>> NBNotebook::takeChangedFileRefs()
{
    m_fileRefUseMarked = false;
    return fileRefs();
}

bool NBNotebook::isFileRefUsed(NBElement &fileRef)
{
    auto *stored = dynamic_cast<Q3StoredFileRef *>(&fileRef);
    if (!stored)
        return false;
    if (!m_fileRefUseMarked) {
        for (const std::shared_ptr<NBElement> &element : fileRefs())
            if (auto *ref = dynamic_cast<Q3StoredFileRef *>(element.get()))
                ref->setLinkOnly(true);
        markUsedFileRefs();
        m_fileRefUseMarked = true;
    }
    return !stored->linkOnly();
}

// The cover is the first page drawn by the print view, which lives above the
// model; until a notebook is drawn there it has no preview to store.
QImage NBNotebook::copyCoverPagePreview()
{
    return QImage();
}

bool NBNotebook::isShownPage(const QString &pageGuid) const
{
    return m_windowController && !pageGuid.isEmpty() && m_windowController->shownPageGuid() == pageGuid;
}

void NBNotebook::reloadShownPage()
{
    if (m_windowController)
        m_windowController->reloadPage(m_windowController->shownPageGuid(), true);
}

// Most kinds of note keep nothing that depends on their outside file; the
// kinds that show it make their new preview themselves when they read it.
void NBNotebook::fileWasEditedExternally(NBElement &)
{
}
