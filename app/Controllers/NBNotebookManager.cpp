/*
 * Keeps the open notebooks in one list of shared owners and answers look-ups by path, by GUID and
 * by contained element, largely as raw pointers that stay good while the notebook is listed. Files
 * are read through the file controller, which calls back into Makers; what Makers built waits in
 * made until the manager takes it over. A notebook read this way is not listed until addNotebook
 * is called. The constructor installs the manager as global maker and registry, and the destructor
 * closes the listed notebooks before undoing that.
 */
#include "Controllers/NBNotebookManager.h"

#include "BWPreferences.h"
#include "Core/fileSupport.h"
#include "Model/NBFileRef.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "NotificationCenter.h"
#include "bwLog.h"

#include <QFileInfo>
#include <QObject>

#include <algorithm>

// The registry of open notebooks and its look-ups, and the makers through
// which the file controller brings notebooks into being.

namespace {

NBNotebookManager *g_manager = nullptr;

// The readers and makers the notebooks read and write their elements
// with, unless the program installed its own.
void InstallModelParts()
{
    // Static, because the installed pointer stays in place after a manager is destroyed; a later
    // manager then finds a reader and leaves it.
    static NBSectionXmlReader sectionReader;
    if (!SectionReader())
        SetSectionReader(&sectionReader);
    if (!FileRefMaker())
        SetFileRefMaker(&FileRefElementMaker());
}

} // namespace

// The notebook element's initialisers for the file controller. A notebook
// made here is held until the manager takes it from the controller.
class NBNotebookManager::Makers : public Q3NotebookMaker, public Q3NewNotebookMaker
{
public:
    // A failed init can still fill standIn, which is returned to the controller but not put in
    // made. take then finds nothing for it, and readNotebook turns to the registry instead.
    Q3ControlledNotebook *openNotebook(const std::shared_ptr<Q3FileController> &controller, const QString &guid,
                                       const BWFileLocator *locator, int32_t type, const QStringList &fileRefGuids,
                                       bool reportErrors) override
    {
        NBNotebook *standIn = nullptr;
        std::shared_ptr<NBNotebook> notebook = NBNotebook::initWithFileController(
            controller, guid, locator, type, fileRefGuids, reportErrors, &standIn);
        if (!notebook)
            return standIn;
        made.push_back(notebook);
        return notebook.get();
    }
    Q3ControlledNotebook *newNotebook(const std::shared_ptr<Q3FileController> &controller, const QString &path,
                                      int32_t type) override
    {
        std::shared_ptr<NBNotebook> notebook = NBNotebook::initWithNewFile(controller, path, type);
        made.push_back(notebook);
        return notebook.get();
    }
    // Drops the reference in made by discarding what take returns; a notebook already taken is
    // prepared for closing but stays with its owner.
    void closeNotebook(Q3ControlledNotebook &notebook) override
    {
        if (auto *closing = dynamic_cast<NBNotebook *>(&notebook))
            closing->prepareToClose(false);
        take(&notebook);
    }
    // The notebook made for the controller, now the caller's.
    std::shared_ptr<NBNotebook> take(const Q3ControlledNotebook *notebook)
    {
        const auto found = std::find_if(made.begin(), made.end(), [&](const auto &m) { return m.get() == notebook; });
        if (found == made.end())
            return nullptr;
        // Copied before the erase, which would otherwise drop what may be the last owner.
        std::shared_ptr<NBNotebook> taken = *found;
        made.erase(found);
        return taken;
    }

    std::vector<std::shared_ptr<NBNotebook>> made;
};

NBNotebookManager::NBNotebookManager(BWPreferences &preferences)
    : m_preferences(preferences), m_makers(std::make_unique<Makers>()), m_context(std::make_unique<QObject>())
{
    // Returning here leaves the first manager's globals untouched; the destructor makes the same
    // distinction by comparing g_manager with this.
    BW_ASSERT(!g_manager, "A second notebook manager is refused", return);
    g_manager = this;
    InstallModelParts();
    SetOpenNotebooks(this);
    SetQ3NotebookMaker(m_makers.get());
    SetQ3NewNotebookMaker(m_makers.get());
    // The handler captures this, so the destructor has to remove the observer.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("hfquilo.clearHistory"), nullptr,
        [this](const platform::Notification &) { clearNotebookHistory(); });
}

NBNotebookManager::~NBNotebookManager()
{
    m_operationQueue.waitForDone();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (g_manager != this)
        return;
    // Ends because closeNotebookCore takes the notebook out of m_notebooks on each pass. The
    // makers and the registry hook are still installed while the notebooks close.
    while (!m_notebooks.empty())
        closeNotebookCore(m_notebooks.back().get());
    SetQ3NewNotebookMaker(nullptr);
    SetQ3NotebookMaker(nullptr);
    SetOpenNotebooks(nullptr);
    g_manager = nullptr;
}

NBNotebookManager &NBNotebookManager::sharedInstance()
{
    if (!g_manager)
        new NBNotebookManager(BWPreferences::sharedInstance());  // lives as long as the program
    return *g_manager;
}

NBNotebookManager *NBNotebookManager::current()
{
    return g_manager;
}

void NBNotebookManager::setShell(NBNotebookManagerShell *shell)
{
    // m_shell is thus never null, and calls through it need no check.
    m_shell = shell ? shell : &m_noShell;
}

// ---------------------------------------------------------------------------
// Registry and look-up.

void NBNotebookManager::addNotebook(const std::shared_ptr<NBNotebook> &notebook)
{
    // Help and scratchpad are also kept as raw pointers, which removeNotebook clears. Nothing here
    // looks for duplicates, so a caller that may hold a listed notebook asks sharedNotebook first.
    switch (notebook->notebookType()) {
    case kNotebookTypeHelp:
        m_helpNotebook = notebook.get();
        break;
    case kNotebookTypeScratchpad:
        m_scratchpadNotebook = notebook.get();
        break;
    case kNotebookTypeTemplate:
    case kNotebookTypeUser:
        rememberNotebook(*notebook);
        break;
    default:
        break;
    }
    m_notebooks.push_back(notebook);
}

void NBNotebookManager::removeNotebook(NBNotebook *notebook)
{
    if (m_helpNotebook == notebook)
        m_helpNotebook = nullptr;
    if (m_scratchpadNotebook == notebook)
        m_scratchpadNotebook = nullptr;
    std::erase_if(m_notebooks, [&](const auto &open) { return open.get() == notebook; });
}

NBNotebook *NBNotebookManager::nextNotebook(const NBNotebook *notebook) const
{
    // The first notebook is returned even when hidden; the test for hidden applies to the steps
    // after it. With A, hidden B and C listed, the walk gives A, then C, then null.
    if (!notebook)
        return m_notebooks.empty() ? nullptr : m_notebooks.front().get();
    auto at = std::find_if(m_notebooks.begin(), m_notebooks.end(),
                           [&](const auto &open) { return open.get() == notebook; });
    if (at == m_notebooks.end())
        return nullptr;
    at = std::find_if(std::next(at), m_notebooks.end(), [](const auto &open) { return !open->isHidden(); });
    return at == m_notebooks.end() ? nullptr : at->get();
}

// Turns a raw pointer into an owner and serves as the test for being listed. Only addresses are
// compared, so null or an unlisted pointer gives null; hidden notebooks are found too.
std::shared_ptr<NBNotebook> NBNotebookManager::sharedNotebook(const NBNotebook *notebook) const
{
    const auto found = std::find_if(m_notebooks.begin(), m_notebooks.end(),
                                    [&](const auto &open) { return open.get() == notebook; });
    return found == m_notebooks.end() ? nullptr : *found;
}

// Passing over hidden notebooks is what lets openBackupCopy open a file with the GUID of a
// notebook that is already open.
NBNotebook *NBNotebookManager::notebookForGuid(const QString &guid) const
{
    for (const std::shared_ptr<NBNotebook> &notebook : m_notebooks)
        if (!notebook->isHidden() && notebook->guid() == guid)
            return notebook.get();
    return nullptr;
}

NBNotebookRegistry *NBNotebookManager::notebookForElementGuid(const QString &guid)
{
    for (const std::shared_ptr<NBNotebook> &notebook : m_notebooks)
        if (!notebook->isHidden() && (notebook->guid() == guid || notebook->holdsGuid(guid)))
            return notebook.get();
    return nullptr;
}

std::shared_ptr<NBElement> NBNotebookManager::elementForGuid(const QString &guid, int32_t type) const
{
    for (const std::shared_ptr<NBNotebook> &notebook : m_notebooks) {
        if (notebook->isHidden())
            continue;
        if (std::shared_ptr<NBElement> element = notebook->elementForGuid(guid, type))
            return element;
    }
    return nullptr;
}

QString NBNotebookManager::parentGuid(const QString &guid) const
{
    const std::shared_ptr<NBElement> element = elementForGuid(guid, 0);
    return element ? element->parentGuid() : QString();
}

std::shared_ptr<NBPage> NBNotebookManager::findPage(const QString &pageGuid, NBSection **section,
                                                    NBNotebook **notebook) const
{
    // Both outputs, where asked for, are written even when no page is found, so the caller's old
    // values do not survive. The notebook is reached through the section: without a section it is
    // null.
    auto page = std::dynamic_pointer_cast<NBPage>(elementForGuid(pageGuid, kElementPage));
    auto *pageSection = page ? dynamic_cast<NBSection *>(page->parent().get()) : nullptr;
    if (section)
        *section = pageSection;
    if (notebook)
        *notebook = pageSection ? dynamic_cast<NBNotebook *>(pageSection->parent().get()) : nullptr;
    return page;
}

NBNotebook *NBNotebookManager::notebookAlreadyOpenForPath(const QString &path, bool searchByGuid) const
{
    for (const std::shared_ptr<NBNotebook> &notebook : m_notebooks)
        if (!notebook->isHidden() && notebook->notebookPath() == path)
            return notebook.get();
    // Paths are compared as text, so the same file under another spelling is found only by the
    // GUID read from it, which needs the file to exist.
    if (!searchByGuid || !QFileInfo::exists(path))
        return nullptr;
    const std::optional<QString> guid = NotebookGuidFromPath(path);
    return guid ? notebookForGuid(*guid) : nullptr;
}

bool NBNotebookManager::anySharedNotebooks() const
{
    return std::any_of(m_notebooks.begin(), m_notebooks.end(),
                       [](const auto &notebook) { return notebook->masterLocator().has_value(); });
}

// ---------------------------------------------------------------------------
// Reading notebook files.

std::shared_ptr<NBNotebook> NBNotebookManager::readNotebook(const QString &path, const BWFileLocator *locator,
                                                            QString &guid, int32_t &notebookType, bool reportErrors)
{
    // guid and notebookType go in by reference: openNotebookFile compares the type it asked for
    // with the one that comes back.
    const std::shared_ptr<Q3FileController> controller =
        Q3FileController::controllerWithOldFile(path, locator, guid, notebookType, reportErrors);
    if (!controller)
        return nullptr;
    if (std::shared_ptr<NBNotebook> made = m_makers->take(controller->notebook()))
        return made;
    // A notebook with this GUID was open already and answers for the file.
    return sharedNotebook(dynamic_cast<NBNotebook *>(controller->notebook()));
}

std::shared_ptr<NBNotebook> NBNotebookManager::createNotebookFile(const QString &path, int32_t notebookType)
{
    const std::shared_ptr<Q3FileController> controller = Q3FileController::controllerWithNewFile(path, notebookType);
    return controller ? m_makers->take(controller->notebook()) : nullptr;
}

std::shared_ptr<NBNotebook> NBNotebookManager::createNotebookFromFile(const QString &path, int32_t notebookType,
                                                                      bool reportErrors)
{
    // The GUID is dropped, and notebookType is this function's own copy, so a type changed in
    // reading does not reach the caller.
    QString guid;
    return readNotebook(path, nullptr, guid, notebookType, reportErrors);
}
