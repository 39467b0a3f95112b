#pragma once

#include "Model/NBTemplate.h"

#include <QImage>
#include <QString>

#include <vector>

class NBPage;
class NBSection;

// What the workbench's templates pane asks of the application's page
// templates: their lists, their pages in the template notebooks, their cached
// previews and the new-template dialog. The template lists install it at
// launch (null removes it); without one the pane lists no template.
class NBTemplateLibrary
{
public:
    virtual ~NBTemplateLibrary() = default;

    // The page template groups; the user's group comes first, and its first
    // template is the blank template.
    virtual std::vector<NBTemplateGroup> &pageTemplateGroups() = 0;
    virtual void noteRecentTemplate(const NBTemplate &pageTemplate) = 0;
    // The last entry with the GUID leaves the recent templates.
    virtual void forgetRecentTemplate(const QString &guid) = 0;
    // The page takes the template's look; none gives it the blank page's.
    // A template that cannot be used is told to the user; false then.
    virtual bool applyTemplate(NBPage &page, const NBTemplate *pageTemplate) = 0;
    // The new page is shown; false, after telling the user, when none was made.
    virtual bool makeNewPageFromTemplate(NBSection &section, const NBTemplate &pageTemplate) = 0;
    // The new-template dialog, for a template made from the page.
    virtual void createNewTemplate(NBPage &page) = 0;
    // The template's cached preview, rendered from its page and cached when
    // the cache cannot be read; a null image when there is no page.
    virtual QImage previewImage(NBTemplate &pageTemplate) = 0;
    // Whether the user template notebook has the template's page.
    virtual bool hasUserTemplatePage(const QString &guid) = 0;
    // Deletes the page from the user template notebook, saves that notebook
    // and removes the template's cached preview.
    virtual void deleteUserTemplatePage(const QString &guid) = 0;
};

void SetTemplateLibrary(NBTemplateLibrary *library);
NBTemplateLibrary *TemplateLibrary();
