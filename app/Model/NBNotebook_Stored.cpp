#include "Model/NBNotebook.h"

#include "Model/NBPage.h"
#include "Model/NBSection.h"

#include <utility>

// What the file controller asks of the notebook whose file it writes.

std::vector<std::shared_ptr<NBElement>> NBNotebook::fileRefs()
{
    std::vector<std::shared_ptr<NBElement>> refs;
    // The notes of pages not used yet have not made their references.
    for (const std::shared_ptr<NBElement> &element : repository())
        if (element->elementType() == kElementFileRef)
            refs.push_back(element);
    return refs;
}

// Only the references that changes reported since the last call: any other
// reference's use is what the commit that last checked it found.
std::vector<std::shared_ptr<NBElement>> NBNotebook::takeChangedFileRefs()
{
    m_fileRefUseMarked = false;
    std::vector<std::shared_ptr<NBElement>> changed;
    changed.reserve(size_t(m_changedFileRefGuids.size()));
    for (const QString &guid : std::exchange(m_changedFileRefGuids, {}))
        if (std::shared_ptr<NBElement> fileRef = elementForGuid(guid, kElementFileRef))
            changed.push_back(std::move(fileRef));
    return changed;
}

void NBNotebook::fileRefsUseMayHaveChanged(NBElement &element)
{
    const bool collecting = std::exchange(m_collectingUsedFileRefs, true);
    element.markUsedFileRefs();
    m_collectingUsedFileRefs = collecting;
}

// The walk that marks the used references runs at most once a commit, and
// only when a reference that may have been deleted asks.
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

namespace {

NBCoverPictureMaker *g_coverPictureMaker = nullptr;

} // namespace

void SetCoverPictureMaker(NBCoverPictureMaker *maker)
{
    g_coverPictureMaker = maker;
}

QImage NBNotebook::copyCoverPagePreview()
{
    if (!g_coverPictureMaker || suppressCoverPage() || children().empty())
        return QImage();
    const auto section = std::dynamic_pointer_cast<NBSection>(children().front());
    if (!section || !section->password().isEmpty() || section->pages().empty())
        return QImage();
    return g_coverPictureMaker->pictureOfPage(section->pages().front());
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
