/*
 * Connects the shared template lists to the templates pane and carries the recent templates to and
 * from the preferences. The library object passes list requests on to NBTemplateLists, but does
 * the page work itself: applying templates, making pages, drawing previews and deleting user
 * templates. The controller owns that object while the rest of the program reaches it through a
 * registered raw pointer, so installing and removing it have to be paired.
 */
#include "Controllers/NBAppController.h"

#include "BWAlertService.h"
#include "BWPreferences.h"
#include "Controllers/NBPrefController.h"
#include "Core/fileSupport.h"
#include "Core/template.h"
#include "DialogControllers/NBNewTemplateDialog.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTemplateFiles.h"
#include "Model/NBTemplateStore.h"
#include "Views/NBPagePreview.h"
#include "Views/NBTemplateLibrary.h"

#include <QFileDialog>
#include <QFileInfo>

// The application's page templates as the workbench's templates pane and the
// window's commands use them, and the recent templates kept between runs.

namespace {

const QString kRecentTemplatesKey = QStringLiteral("hfquilo.recentTemplates3");

void TellTemplateFailure(const QString &verb, const NBTemplate &pageTemplate)
{
    GiveAlert(QStringLiteral("Can't use selected template."),
              QStringLiteral("I could not %1 the template \"%2\". Please try another template.")
                  .arg(verb, pageTemplate.name()));
}

// The page templates of the template lists, for the templates pane.
class AppTemplateLibrary : public NBTemplateLibrary
{
public:
    std::vector<NBTemplateGroup> &pageTemplateGroups() override
    {
        return NBTemplateLists::shared().pageTemplateGroups();
    }
    void noteRecentTemplate(const NBTemplate &pageTemplate) override
    {
        NBTemplateLists::shared().noteRecentTemplate(pageTemplate);
    }
    void forgetRecentTemplate(const QString &guid) override { NBTemplateLists::shared().forgetRecentTemplate(guid); }
    bool applyTemplate(NBPage &page, const NBTemplate *pageTemplate) override
    {
        // The page works with a copy, so the caller's template stays as it is whatever the page
        // does with it.
        std::optional<NBTemplate> used;
        if (pageTemplate)
            used = *pageTemplate;
        if (page.applyTemplate(used ? &*used : nullptr))
            return true;
        TellTemplateFailure(QStringLiteral("apply"), *pageTemplate);
        return false;
    }
    bool makeNewPageFromTemplate(NBSection &section, const NBTemplate &pageTemplate) override
    {
        NBTemplate used = pageTemplate;
        // A negative index means that no page was made; otherwise it is the new page's place among
        // the section's children.
        const int64_t index = section.makeNewPageFromTemplate(used);
        if (index < 0) {
            TellTemplateFailure(QStringLiteral("create a page with"), pageTemplate);
            return false;
        }
        const auto page = std::dynamic_pointer_cast<NBPage>(section.children().at(size_t(index)));
        // The new page is saved before it is selected, and only when its notebook has storage.
        if (auto *owner = dynamic_cast<NBNotebook *>(section.notebook()); owner && owner->storage())
            owner->storage()->saveElement(page);
        if (NBNotebookManager *manager = NBNotebookManager::current())
            manager->selectPage(page);
        return true;
    }
    void createNewTemplate(NBPage &) override { NBNewTemplateDialog::createNewTemplate(QString(), true); }
    QImage previewImage(NBTemplate &pageTemplate) override
    {
        // A preview file that exists but does not load as an image counts as missing, and the
        // preview is drawn again.
        const std::optional<QString> path = _PreviewPath(pageTemplate);
        if (path && QFileInfo(*path).isFile()) {
            const QImage cached(*path);
            if (!cached.isNull())
                return cached;
        }
        NBNotebook *notebook = NBTemplateLists::shared().templateNotebook(pageTemplate.domain());
        const auto page = notebook ? std::dynamic_pointer_cast<NBPage>(
                                         notebook->elementForGuid(pageTemplate.guid(), kElementPage))
                                   : nullptr;
        // Drawn from a copy, not from the page in the template notebook. A missing notebook or
        // page ends in a null image.
        const auto copy = page ? std::dynamic_pointer_cast<NBPage>(page->copy()) : nullptr;
        if (!copy)
            return QImage();
        copy->copyZidir();
        return PreviewImageSavedToPath(copy, path.value_or(QString()));
    }
    bool hasUserTemplatePage(const QString &guid) override
    {
        NBNotebook *notebook = NBTemplateLists::shared().templateNotebook(kTemplateDomainUser);
        return notebook && notebook->elementForGuid(guid, kElementPage);
    }
    void deleteUserTemplatePage(const QString &guid) override
    {
        NBNotebook *notebook = NBTemplateLists::shared().templateNotebook(kTemplateDomainUser);
        const auto page =
            notebook ? std::dynamic_pointer_cast<NBPage>(notebook->elementForGuid(guid, kElementPage)) : nullptr;
        // A section can only come from a page found in the notebook, so past this check the
        // notebook is known to be non-null too.
        NBSection *section = page ? page->section() : nullptr;
        if (!section)
            return;
        // The path of the preview file comes from the listed template. For a guid that is not
        // listed no preview is removed, but the page is still deleted.
        if (NBTemplate *listed = TemplateForGuid(guid))
            if (const std::optional<QString> preview = _PreviewPath(*listed))
                QFile::remove(*preview);
        section->deletePage(page);
        notebook->save(CurrentElementTime());
    }
};

} // namespace

void NBAppController::installTemplateLibrary()
{
    // Ownership stays here; the registration below holds only the raw pointer.
    m_templateLibrary = std::make_unique<AppTemplateLibrary>();
    SetTemplateLibrary(m_templateLibrary.get());
    NBPrefController::setTemplateGroupsSource([] { return NBTemplateLists::shared().pageTemplateGroups(); });
    InstallPageTemplateGuidFinder();
}

void NBAppController::removeTemplateLibrary()
{
    // Only this controller's own registration is cleared, so a library set by someone else since
    // then stays in place.
    if (TemplateLibrary() == m_templateLibrary.get())
        SetTemplateLibrary(nullptr);
    NBPrefController::setTemplateGroupsSource(nullptr);
    SetPageTemplateGuidFinder(nullptr);
    // Freed last, once the registered pointer no longer names it.
    m_templateLibrary.reset();
}

const std::vector<NBTemplate> &NBAppController::notebookTemplates() const
{
    return NBTemplateLists::shared().notebookTemplates();
}

void NBAppController::setNotebookTemplates(std::vector<NBTemplate> templates)
{
    NBTemplateLists::shared().setNotebookTemplates(std::move(templates));
}

const std::vector<NBTemplate> &NBAppController::recentTemplates() const
{
    return NBTemplateLists::shared().recentTemplates();
}

void NBAppController::loadRecentTemplates(const BWPreferences &store)
{
    // The older key is read only when the newer one is absent and the last run was before version
    // 3: a last run of 2 falls back to it, a last run of 3 starts with an empty list.
    std::optional<QVariantList> stored = store.arrayForKey(kRecentTemplatesKey);
    if (!stored && m_preferences && m_preferences->lastRunVersion() < 3)
        stored = store.arrayForKey(QStringLiteral("hfquilo.recentTemplates"));
    std::vector<NBTemplate> recent;
    for (const QVariant &entry : stored.value_or(QVariantList())) {
        // Entries come in two forms, a dictionary or XML text. Text that does not parse is skipped
        // and the others keep their order.
        if (entry.typeId() == QMetaType::QVariantMap) {
            recent.push_back(NBTemplate::initWithDict(entry.toMap()));
        } else if (std::optional<NBTemplate> made = NBTemplate::initWithXml(entry.toString())) {
            recent.push_back(std::move(*made));
        }
    }
    NBTemplateLists::shared().setRecentTemplates(std::move(recent));
}

void NBAppController::saveRecentTemplates(BWPreferences &store) const
{
    const std::vector<NBTemplate> &recent = NBTemplateLists::shared().recentTemplates();
    // With nothing to write the store is not touched, so a list written earlier remains there.
    if (recent.empty())
        return;
    QVariantList texts;
    // Written as XML text, the form that loadRecentTemplates gives to initWithXml.
    for (const NBTemplate &entry : recent)
        texts.append(entry.xml());
    store.setObject(texts, kRecentTemplatesKey);
}

void NBAppController::installTemplate()
{
    // Hidden before the file panel opens, and not brought back when the panel is cancelled.
    closeReturnDialog();
    QFileDialog panel(nullptr, QStringLiteral("Select a template or archive to open"));
    panel.setFileMode(QFileDialog::ExistingFiles);
    panel.setNameFilter(QStringLiteral("Templates and archives (*.page_template *.notebook_template *.zidir_archive)"));
    if (panel.exec() != QDialog::Accepted)
        return;
    InstallTemplatesAndArchives(panel.selectedFiles());
}
