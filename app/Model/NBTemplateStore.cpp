#include "Model/NBTemplateStore.h"

#include "BWAlertService.h"
#include "BWError.h"
#include "BWFileSystem.h"
#include "Controllers/NBNotebookManager.h"
#include "Controllers/Q3Conversion.h"
#include "Controllers/Q3FileController.h"
#include "Core/fileSupport.h"
#include "Core/template.h"
#include "Model/NBContainerElement.h"
#include "Model/NBLocks.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwSnippets.h"
#include "bwUniqueName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kPageTemplatesFolder = QStringLiteral("Page Templates");
const QString kTemplateNotebookName = QStringLiteral("Templates.HFquilo3");
const QString kUserTemplateGroup = QStringLiteral("My Templates");
const QString kBlankTemplateName = QStringLiteral("(Blank)");
const QString kTemplateNotebookExtension = QStringLiteral("HFquilo3");
const QString kTemplateFolderExtension = QStringLiteral("HFquilo");
// Older versions kept the page templates in a version-1 notebook folder.
const QString kOldPageTemplatesName = QStringLiteral("Page Templates.zidir_templates");
const QString kConvertedTemplatesFolder = QStringLiteral("Converted Templates");

bool TemplateNameLess(const QString &first, const QString &second)
{
    return first.compare(second, Qt::CaseInsensitive) < 0;
}

// The blank template stays at the top of the user's group.
void SortTemplatesByName(std::vector<NBTemplate> &templates)
{
    const auto blank = [](const NBTemplate &entry) {
        return entry.name() == kBlankTemplateName && entry.filePath().isEmpty() && entry.storedGuid().isEmpty();
    };
    std::stable_sort(templates.begin(), templates.end(), [&](const NBTemplate &first, const NBTemplate &second) {
        if (blank(first) != blank(second))
            return blank(first);
        return TemplateNameLess(first.name(), second.name());
    });
}

std::optional<QString> PageTemplateFolder(int32_t domain)
{
    const std::optional<QString> folder = PathForTemplates(domain);
    return folder ? std::optional<QString>(*folder + u'/' + kPageTemplatesFolder) : std::nullopt;
}

std::shared_ptr<NBSection> FirstTemplateSection(NBNotebook &notebook)
{
    for (const std::shared_ptr<NBElement> &child : notebook.children())
        if (auto section = std::dynamic_pointer_cast<NBSection>(child))
            return section;
    return nullptr;
}

void SaveTemplateElement(NBNotebook &notebook, const std::shared_ptr<NBElement> &element)
{
    if (NBNotebookStorage *storage = notebook.storage())
        storage->saveElement(element);
}

// Makes the user's page-template notebook: one section "Templates" with no page.
std::shared_ptr<NBNotebook> MakeUserTemplateNotebook()
{
    const QString folder = *PageTemplateFolder(kTemplateDomainUser);
    BWError error;
    if (!BWFileSystem::defaultFileSystem().createFolder(folder, true, &error)) {
        LogString(QStringLiteral("Can't create template folder %1").arg(folder));
        GiveAlert(QStringLiteral("Can't save template."),
                  QStringLiteral("I can't create a required folder, %1, in the requested location. %2")
                      .arg(folder, error.failureReason));
        return nullptr;
    }
    const QString path = folder + u'/' + kTemplateNotebookName;
    NBNotebookManager *manager = NBNotebookManager::current();
    std::shared_ptr<NBNotebook> notebook = manager ? manager->createNotebookFile(path, kNotebookTypeTemplate) : nullptr;
    if (!notebook) {
        LogString(QStringLiteral("Can't create template notebook %1").arg(path));
        return nullptr;
    }
    notebook->setSuppressCoverPage(true);
    const std::shared_ptr<NBSection> section = FirstTemplateSection(*notebook);
    if (section) {
        const std::vector<std::shared_ptr<NBPage>> pages = section->pages();
        if (!pages.empty())
            section->deletePage(pages.front());
        section->setName(QStringLiteral("Templates"));
        SaveTemplateElement(*notebook, section);
    }
    notebook->setDirty(true);
    return notebook;
}

std::shared_ptr<NBPage> TemplatePageNamed(const NBSection &section, const QString &name, const NBPage *except)
{
    const std::vector<std::shared_ptr<NBPage>> pages = section.pages();
    for (auto page = pages.rbegin(); page != pages.rend(); ++page)
        if (page->get() != except && (*page)->name().compare(name, Qt::CaseInsensitive) == 0)
            return *page;
    return nullptr;
}

QString TemplateNameForMatch(const QString &name)
{
    return cleanUp(name, false, false).value_or(QString());
}

// The older page-template folder converted into the page-template notebook
// at the path: each old section held one template, and its first page
// becomes a page of one section "Templates", named after the old section.
// None, and no file left at the path, when that fails.
std::shared_ptr<NBNotebook> ConvertOldPageTemplates(NBNotebookManager &manager, const QString &old,
                                                    const QString &path)
{
    BWFileSystem &files = BWFileSystem::defaultFileSystem();
    const QString folder = QFileInfo(path).absolutePath();
    BWError error;
    if (!files.createFolder(folder, true, &error)) {
        LogString(QStringLiteral("Can't create template folder %1").arg(folder));
        return nullptr;
    }
    QString converted = old;
    Q3ConversionFailure failure;
    if (!ConvertOldNotebook(converted, folder, failure)) {
        LogString(QStringLiteral("Page templates %1 not converted: %2").arg(old, failure.message));
        return nullptr;
    }
    if (!files.moveItem(converted, path, &error)) {
        LogString(QStringLiteral("Move to %1 failed. %2").arg(path, error.failureReason));
        files.removeItem(converted);
        return nullptr;
    }
    std::shared_ptr<NBNotebook> notebook = manager.createNotebookFromFile(path, kNotebookTypeTemplate, false);
    const auto fail = [&]() -> std::shared_ptr<NBNotebook> {
        if (notebook)
            notebook->prepareToClose(false);
        files.removeItem(path);
        return nullptr;
    };
    if (!notebook)
        return fail();
    std::vector<std::shared_ptr<NBSection>> oldSections;
    for (const std::shared_ptr<NBElement> &child : notebook->children())
        if (auto section = std::dynamic_pointer_cast<NBSection>(child))
            oldSections.push_back(std::move(section));
    const std::shared_ptr<NBSection> templates = notebook->createSection(QString(), QStringLiteral("Templates"));
    if (!templates || notebook->copySection(templates, 0, false) != templates)
        return fail();
    for (auto section = oldSections.rbegin(); section != oldSections.rend(); ++section) {
        const std::vector<std::shared_ptr<NBPage>> pages = (*section)->pages();
        if (!pages.empty()) {
            const std::shared_ptr<NBPage> &page = pages.front();
            page->setTemplatePageTitle(page->name());
            page->setName(UniqueName((*section)->name(), QString(), [&](const QString &candidate) {
                return !TemplatePageNamed(*templates, candidate, nullptr);
            }));
            const std::shared_ptr<NBPage> moved = templates->copyPage(page, templates->pages().size(), false);
            if (!moved)
                return fail();
            SaveTemplateElement(*notebook, moved);
        }
        notebook->deleteSectionCore(*section);
    }
    SaveTemplateElement(*notebook, templates);
    notebook->setDirty(true);
    if (!notebook->save(CurrentElementTime()))
        return fail();
    return notebook;
}

} // namespace

// ---- The catalogues ----

NBTemplateLists &NBTemplateLists::shared()
{
    static NBTemplateLists lists;
    return lists;
}

std::vector<NBTemplateGroup> &NBTemplateLists::pageTemplateGroups()
{
    if (!m_groupsLoaded)
        loadPageTemplates();
    return m_groups;
}

void NBTemplateLists::loadPageTemplates()
{
    m_groupsLoaded = true;
    m_groups.clear();
    _FindPageTemplates(kTemplateDomainUser, m_groups);
    _FindPageTemplates(kTemplateDomainBuiltIn, m_groups);
    std::stable_sort(m_groups.begin(), m_groups.end(),
                     [](const NBTemplateGroup &first, const NBTemplateGroup &second) {
                         return TemplateNameLess(first.name, second.name);
                     });
    const auto user = std::find_if(m_groups.begin(), m_groups.end(),
                                   [](const NBTemplateGroup &group) { return group.userTemplates; });
    if (user == m_groups.end())
        m_groups.insert(m_groups.begin(), NBTemplateGroup{QString(), {}, true});
    else
        std::rotate(m_groups.begin(), user, user + 1);
    NBTemplateGroup &first = m_groups.front();
    first.name = QStringLiteral("%1's Templates").arg(CurrentUserFullName());
    NBTemplate blank(kBlankTemplateName);
    blank.setGroupName(first.name);
    blank.setDomain(kTemplateDomainUser);
    first.templates.insert(first.templates.begin(), blank);
}

std::vector<NBTemplate> &NBTemplateLists::notebookTemplates()
{
    if (!m_notebookTemplatesLoaded) {
        m_notebookTemplatesLoaded = true;
        m_notebookTemplates.clear();
        _FindNotebookTemplates(kTemplateDomainUser, m_notebookTemplates);
        _FindNotebookTemplates(kTemplateDomainBuiltIn, m_notebookTemplates);
        std::stable_sort(m_notebookTemplates.begin(), m_notebookTemplates.end(),
                         [](const NBTemplate &first, const NBTemplate &second) {
                             return TemplateNameLess(first.name(), second.name());
                         });
    }
    return m_notebookTemplates;
}

void NBTemplateLists::setNotebookTemplates(std::vector<NBTemplate> templates)
{
    m_notebookTemplatesLoaded = true;
    m_notebookTemplates = std::move(templates);
}

NBNotebook *NBTemplateLists::templateNotebook(int32_t domain)
{
    pageTemplateGroups();
    return domain == kTemplateDomainUser ? m_userNotebook.get() : m_builtInNotebook.get();
}

void NBTemplateLists::setTemplateNotebook(int32_t domain, std::shared_ptr<NBNotebook> notebook)
{
    (domain == kTemplateDomainUser ? m_userNotebook : m_builtInNotebook) = std::move(notebook);
}

void NBTemplateLists::noteRecentTemplate(const NBTemplate &pageTemplate)
{
    const QString guid = NBTemplate(pageTemplate).guid();
    if (guid.isEmpty())
        return;
    const auto listed = std::find_if(m_recentTemplates.rbegin(), m_recentTemplates.rend(),
                                     [&](NBTemplate &entry) { return entry.guid() == guid; });
    if (listed != m_recentTemplates.rend()) {
        // Moved to the newest place unchanged.
        std::rotate(std::prev(listed.base()), listed.base(), m_recentTemplates.end());
        return;
    }
    m_recentTemplates.push_back(pageTemplate);
    m_recentTemplates.back().setGuid(guid);
    if (m_recentTemplates.size() > kMaxRecentTemplates)
        m_recentTemplates.erase(m_recentTemplates.begin(),
                                m_recentTemplates.end() - std::ptrdiff_t(kMaxRecentTemplates));
}

void NBTemplateLists::forgetRecentTemplate(const QString &guid)
{
    const auto listed = std::find_if(m_recentTemplates.rbegin(), m_recentTemplates.rend(),
                                     [&](NBTemplate &entry) { return entry.guid() == guid; });
    if (listed != m_recentTemplates.rend())
        m_recentTemplates.erase(std::prev(listed.base()));
}

void NBTemplateLists::reset()
{
    m_groups.clear();
    m_notebookTemplates.clear();
    m_recentTemplates.clear();
    m_userNotebook.reset();
    m_builtInNotebook.reset();
    m_groupsLoaded = false;
    m_notebookTemplatesLoaded = false;
}

// ---- Reading the template folders ----

void _FindNotebookTemplates(int32_t domain, std::vector<NBTemplate> &list)
{
    const std::optional<QString> folder = PathForTemplates(domain);
    if (!folder)
        return;
    const QFileInfoList entries =
        QDir(*folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString extension = entry.suffix();
        if (extension.compare(kTemplateNotebookExtension, Qt::CaseInsensitive) != 0 &&
            extension.compare(kTemplateFolderExtension, Qt::CaseInsensitive) != 0)
            continue;
        NBTemplate notebookTemplate(entry.completeBaseName());
        notebookTemplate.setFilePath(entry.absoluteFilePath());
        notebookTemplate.setDomain(domain);
        list.push_back(std::move(notebookTemplate));
    }
}

void _FindPageTemplates(int32_t domain, std::vector<NBTemplateGroup> &groups)
{
    const std::optional<QString> folder = PageTemplateFolder(domain);
    NBNotebookManager *manager = NBNotebookManager::current();
    if (!folder || !manager)
        return;
    const QString path = *folder + u'/' + kTemplateNotebookName;
    std::shared_ptr<NBNotebook> notebook;
    if (QFileInfo(path).isFile()) {
        notebook = manager->createNotebookFromFile(path, kNotebookTypeTemplate, false);
    } else {
        // Converted once: from then on the notebook is there. A notebook that
        // is there but does not read is never replaced.
        const QString old = *PathForTemplates(domain) + u'/' + kOldPageTemplatesName;
        if (QFileInfo(old).isDir())
            notebook = ConvertOldPageTemplates(*manager, old, path);
    }
    if (!notebook)
        return;
    NBTemplateLists &lists = NBTemplateLists::shared();
    const bool user = domain == kTemplateDomainUser;
    if (!user)
        notebook->setLockReason(kLockReasonUserLocked);
    for (const std::shared_ptr<NBElement> &child : notebook->children()) {
        const auto section = std::dynamic_pointer_cast<NBSection>(child);
        if (!section)
            continue;
        NBTemplateGroup group{section->name(), {}, user};
        for (const std::shared_ptr<NBPage> &page : section->pages()) {
            NBTemplate pageTemplate(page->name());
            pageTemplate.setGroupName(user ? kUserTemplateGroup : section->name());
            pageTemplate.setGuid(page->guid());
            pageTemplate.setDomain(domain);
            group.templates.push_back(std::move(pageTemplate));
        }
        SortTemplatesByName(group.templates);
        groups.push_back(std::move(group));
    }
    lists.setTemplateNotebook(domain, std::move(notebook));
}

// ---- Saving templates ----

std::optional<size_t> SavePageTemplate(const QString &archive, const QString &name, bool uniqueName)
{
    NBTemplateLists &lists = NBTemplateLists::shared();
    std::vector<NBTemplateGroup> &groups = lists.pageTemplateGroups();
    if (!lists.templateNotebook(kTemplateDomainUser)) {
        std::shared_ptr<NBNotebook> made = MakeUserTemplateNotebook();
        if (!made)
            return std::nullopt;
        lists.setTemplateNotebook(kTemplateDomainUser, std::move(made));
    }
    NBNotebook &notebook = *lists.templateNotebook(kTemplateDomainUser);
    const std::shared_ptr<NBSection> section = FirstTemplateSection(notebook);
    const std::shared_ptr<NBPage> page =
        section ? section->loadPageFromArchive(archive, kArchiveSourceTemplate) : nullptr;
    if (!page)
        return std::nullopt;
    page->setTemplatePageTitle(page->name());

    NBTemplateGroup &userGroup = groups.front();
    QString savedName = name;
    bool replaced = false;
    if (!uniqueName) {
        if (const std::shared_ptr<NBPage> old = TemplatePageNamed(*section, name, page.get())) {
            for (NBTemplate &entry : userGroup.templates) {
                if (entry.guid() == old->guid()) {
                    entry.setGuid(page->guid());
                    entry.setName(name);
                    replaced = true;
                }
            }
            lists.forgetRecentTemplate(old->guid());
            section->deletePage(old);
        }
    } else if (TemplatePageNamed(*section, name, page.get())) {
        savedName = UniqueName(name, QString(), [&](const QString &candidate) {
            return !TemplatePageNamed(*section, candidate, page.get());
        });
    }
    page->setName(savedName);
    SaveTemplateElement(notebook, page);
    SaveTemplateElement(notebook, section);
    notebook.save(CurrentElementTime());
    NBTemplate saved(savedName);
    saved.setDomain(kTemplateDomainUser);
    saved.setGroupName(kUserTemplateGroup);
    saved.setGuid(page->guid());
    // A preview of an earlier template of that name is stale now.
    if (const std::optional<QString> preview = _PreviewPath(saved))
        QFile::remove(*preview);
    if (replaced)
        return std::nullopt;
    userGroup.templates.push_back(saved);
    SortTemplatesByName(userGroup.templates);
    const auto at = std::find_if(userGroup.templates.begin(), userGroup.templates.end(),
                                 [&](NBTemplate &entry) { return entry.guid() == saved.guid(); });
    return size_t(at - userGroup.templates.begin());
}

int32_t RecordNotebookTemplate(const QString &name, const QString &path)
{
    std::vector<NBTemplate> &list = NBTemplateLists::shared().notebookTemplates();
    const auto samePath = [&](const QString &other) {
        return (other.isEmpty() && path.isEmpty()) || other == path;
    };
    auto insertAt = list.end();
    for (auto entry = list.begin(); entry != list.end(); ++entry) {
        if (entry->name().compare(name, Qt::CaseInsensitive) == 0 && samePath(entry->filePath()))
            return 0;
        if (insertAt == list.end() && TemplateNameLess(name, entry->name()))
            insertAt = entry;
    }
    NBTemplate notebookTemplate(name);
    notebookTemplate.setFilePath(path);
    notebookTemplate.setDomain(kTemplateDomainUser);
    list.insert(insertAt, std::move(notebookTemplate));
    return 1;
}

bool SaveNotebookTemplate(NBNotebook &notebook, const QString &path)
{
    const bool suppressed = notebook.suppressCoverPage();
    notebook.setSuppressCoverPage(true);
    const QFileInfo target(path);
    // Written beside the old template, which is replaced only once the new
    // one is whole: a failed save keeps it.
    const QString fresh = UniqueFileName(target.absolutePath(), QStringLiteral(".") + target.completeBaseName(),
                                         target.suffix());
    bool saved = notebook.saveTo(fresh, false);
    if (saved) {
        BWError error;
        saved = BWFileSystem::defaultFileSystem().replaceItem(fresh, path, &error);
        if (!saved)
            LogString(QStringLiteral("Notebook template %1 not replaced. %2").arg(path, error.failureReason));
    }
    if (!saved)
        BWFileSystem::defaultFileSystem().removeItem(fresh);
    notebook.setSuppressCoverPage(suppressed);
    return saved;
}

std::optional<QString> ConvertOlderNotebookTemplate(const QString &path)
{
    if (QFileInfo(path).suffix().compare(kTemplateNotebookExtension, Qt::CaseInsensitive) == 0)
        return path;
    QString converted = path;
    Q3ConversionFailure failure;
    if (!ConvertOldNotebook(converted, QFileInfo(path).absolutePath(), failure)) {
        LogString(QStringLiteral("Notebook template %1 not converted: %2").arg(path, failure.message));
        return std::nullopt;
    }
    // The older template is put aside, so that it is not listed twice.
    BWFileSystem &files = BWFileSystem::defaultFileSystem();
    const QString aside = QFileInfo(path).absolutePath() + u'/' + kConvertedTemplatesFolder;
    const QString target = aside + u'/' + QFileInfo(path).fileName();
    BWError error;
    bool moved = files.createFolder(aside, true, &error);
    if (moved && files.fileExists(target))
        moved = files.removeItem(target, &error);
    moved = moved && files.moveItem(path, target, &error);
    if (!moved) {
        LogString(QStringLiteral("Move to %1 failed. %2").arg(target, error.failureReason));
        files.removeItem(path);
    }
    for (NBTemplate &entry : NBTemplateLists::shared().notebookTemplates())
        if (entry.filePath() == path)
            entry.setFilePath(converted);
    return converted;
}

// ---- Finding templates ----

std::optional<QString> ArchiveFromTemplate(NBTemplate &pageTemplate)
{
    NBTemplateLists &lists = NBTemplateLists::shared();
    std::vector<NBTemplateGroup> &groups = lists.pageTemplateGroups();
    if (pageTemplate.guid().isEmpty()) {
        const bool user = pageTemplate.domain() == kTemplateDomainUser;
        const QString wanted = TemplateNameForMatch(pageTemplate.name());
        const size_t first = user ? 0 : 1;
        const size_t last = user ? std::min<size_t>(1, groups.size()) : groups.size();
        for (size_t index = first; index < last && pageTemplate.guid().isEmpty(); ++index) {
            std::vector<NBTemplate> &templates = groups[index].templates;
            for (auto entry = templates.rbegin(); entry != templates.rend(); ++entry) {
                if (!entry->guid().isEmpty() &&
                    TemplateNameForMatch(entry->name()).compare(wanted, Qt::CaseInsensitive) == 0) {
                    pageTemplate.setGuid(entry->guid());
                    pageTemplate.setName(entry->name());
                    pageTemplate.setFilePath(QString());
                    break;
                }
            }
        }
    }
    const QString guid = pageTemplate.guid();
    NBNotebook *notebook = lists.templateNotebook(pageTemplate.domain() == kTemplateDomainUser ? kTemplateDomainUser
                                                                                               : kTemplateDomainBuiltIn);
    if (guid.isEmpty() || !notebook)
        return std::nullopt;
    const auto page = std::dynamic_pointer_cast<NBPage>(notebook->elementForGuid(guid, kElementPage));
    return page ? page->archive() : std::nullopt;
}

NBTemplate *TemplateForGuid(const QString &guid)
{
    if (guid.isEmpty())
        return nullptr;
    std::vector<NBTemplateGroup> &groups = NBTemplateLists::shared().pageTemplateGroups();
    for (auto group = groups.rbegin(); group != groups.rend(); ++group)
        for (auto entry = group->templates.rbegin(); entry != group->templates.rend(); ++entry)
            if (entry->guid() == guid)
                return &*entry;
    return nullptr;
}

void InstallPageTemplateGuidFinder()
{
    SetPageTemplateGuidFinder([](const QString &stored) -> std::optional<QString> {
        QString path = stored;
        EncodeTemplatePath(path, kTemplateDomainBuiltInThenUser, false);
        const std::optional<QString> builtIn = PathToSupportFolder(kTemplateDomainBuiltIn);
        const bool fromResources = builtIn && path.startsWith(*builtIn);
        NBNotebook *notebook = NBTemplateLists::shared().templateNotebook(fromResources ? kTemplateDomainBuiltIn
                                                                                        : kTemplateDomainUser);
        const std::shared_ptr<NBSection> section = notebook ? FirstTemplateSection(*notebook) : nullptr;
        const std::shared_ptr<NBPage> page =
            section ? TemplatePageNamed(*section, QFileInfo(path).completeBaseName(), nullptr) : nullptr;
        return page ? std::optional<QString>(page->guid()) : std::nullopt;
    });
}

std::optional<QString> _PreviewPath(const NBTemplate &pageTemplate)
{
    const std::optional<QString> cache = PathToCacheFolder();
    if (!cache)
        return std::nullopt;
    // Names come from template files of others: no "/" may lead elsewhere.
    const auto part = [](QString text) { return text.replace(u'/', u'-'); };
    return *cache + u'/' + part(pageTemplate.groupName()) + u'-' + part(pageTemplate.name()) + QStringLiteral(".jpg");
}
