#pragma once

#include "Model/NBTemplate.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class NBNotebook;

// The application's template catalogues, built from the template folders on
// first use: the page template groups (the sections of the user's and the
// built-in page-template notebooks, the user's group first with the blank
// template at its top), the notebook templates (notebook files in the
// template folders) and the recently used templates. The two page-template
// notebooks are read here and kept, unregistered and without a window, for
// the whole run. One process-wide instance; reset() forgets everything so
// that the next use reads the folders anew.
class NBTemplateLists
{
public:
    static NBTemplateLists &shared();

    std::vector<NBTemplateGroup> &pageTemplateGroups();
    std::vector<NBTemplate> &notebookTemplates();
    void setNotebookTemplates(std::vector<NBTemplate> templates);
    // The page-template notebook of the domain (0 built-in, 2 the user's),
    // after the groups were loaded; null when the domain has none.
    NBNotebook *templateNotebook(int32_t domain);
    void setTemplateNotebook(int32_t domain, std::shared_ptr<NBNotebook> notebook);

    // Oldest first, at most ten, no two with one GUID.
    const std::vector<NBTemplate> &recentTemplates() const { return m_recentTemplates; }
    void setRecentTemplates(std::vector<NBTemplate> templates) { m_recentTemplates = std::move(templates); }
    // A template without GUID is ignored; a listed one becomes the newest.
    void noteRecentTemplate(const NBTemplate &pageTemplate);
    // The newest entry with the GUID leaves the list.
    void forgetRecentTemplate(const QString &guid);

    void reset();

private:
    void loadPageTemplates();

    std::vector<NBTemplateGroup> m_groups;
    std::vector<NBTemplate> m_notebookTemplates;
    std::vector<NBTemplate> m_recentTemplates;
    std::shared_ptr<NBNotebook> m_userNotebook;
    std::shared_ptr<NBNotebook> m_builtInNotebook;
    bool m_groupsLoaded = false;
    bool m_notebookTemplatesLoaded = false;
};

inline constexpr size_t kMaxRecentTemplates = 10;

// The notebook templates of the domain: one per "HFquilo3" or "HFquilo" file
// directly in its template folder, named by the file name.
void _FindNotebookTemplates(int32_t domain, std::vector<NBTemplate> &list);
// One group per section of the domain's page-template notebook, which is
// read (and kept) on the way; nothing when the domain has none.
void _FindPageTemplates(int32_t domain, std::vector<NBTemplateGroup> &groups);

// Adds the page archive to the user's page-template notebook (made when
// missing) under the name. Unique: a name taken gets a unique one and a new
// entry. Otherwise a template of that name (any case) is replaced: its entry
// takes the new page, keeping its place in the list. The new entry's position
// in the user's group; none when an entry was replaced or nothing was saved.
std::optional<size_t> SavePageTemplate(const QString &archive, const QString &name, bool uniqueName);
// 1 when the notebook template was added to the list in name order, 0 when
// one of that name and path is listed.
int32_t RecordNotebookTemplate(const QString &name, const QString &path);
// Saves the whole notebook as a notebook template at the path. A template
// already there is replaced only once the new one is written whole. The
// notebook's cover page is left out of the copy.
bool SaveNotebookTemplate(NBNotebook &notebook, const QString &path);

// A notebook template of an older version converted into a notebook file
// beside it, the older one put into the folder "Converted Templates" there
// (deleted when it cannot be), and the listed template pointed at the new
// file; its path. A template of this version answers its own path; none when
// the conversion fails.
std::optional<QString> ConvertOlderNotebookTemplate(const QString &path);

// The page archive of the template's page; none when there is no such page.
// A template known only by name finds its page by that name.
std::optional<QString> ArchiveFromTemplate(NBTemplate &pageTemplate);
// The listed page template with the GUID, searched from the last.
NBTemplate *TemplateForGuid(const QString &guid);
// The template pages' GUIDs for stored template paths, from the loaded
// page-template notebooks (installed as the path-to-GUID finder).
void InstallPageTemplateGuidFinder();

// The preview picture's path in the cache folder: "group-name.jpg".
std::optional<QString> _PreviewPath(const NBTemplate &pageTemplate);
