#include "Model/NBTemplateFiles.h"

#include "BWAlertService.h"
#include "BWError.h"
#include "BWFileSystem.h"
#include "Controllers/NBNotebookManager.h"
#include "Controllers/Q3FileController.h"
#include "Core/fileSupport.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookParts.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTemplateStore.h"
#include "NotificationCenter.h"
#include "Workspace.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwUniqueName.h"
#include "bwZipper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <array>

namespace {

enum class InstalledKind { PageArchive, PageTemplate, SectionArchive, NotebookTemplate };

QString TemporaryTemplatePath(const QString &extension)
{
    return QDir::tempPath() + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'.' + extension;
}

std::optional<QString> ReadTemplateText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LogString(QStringLiteral("Read of %1 failed. %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return QString::fromUtf8(file.readAll());
}

NBNotebook *NotebookReceivingArchives()
{
    NBNotebookManager *manager = NBNotebookManager::current();
    return manager ? manager->shell().currentNotebook() : nullptr;
}

std::shared_ptr<NBPage> ShownPageOf(NBNotebook &notebook)
{
    NBNotebookWindow *window = notebook.windowController();
    return window ? std::dynamic_pointer_cast<NBPage>(notebook.elementForGuid(window->shownPageGuid(), kElementPage))
                  : nullptr;
}

// A section archive goes into the current notebook, a page archive into the
// section of its shown page. The reason of a refusal; none on success.
std::optional<QString> PasteArchive(const QString &text, InstalledKind &kind)
{
    NBNotebook *notebook = NotebookReceivingArchives();
    if (text.contains(QStringLiteral("<sections>"))) {
        kind = InstalledKind::SectionArchive;
        if (notebook && notebook->notebookType() == kNotebookTypeScratchpad)
            return QStringLiteral("you can't add sections to the Scratchpad");
        if (notebook && notebook->isLocked())
            return QStringLiteral("the current notebook is locked");
        const size_t before = notebook ? notebook->children().size() : 0;
        if (notebook)
            PasteSection(text);
        if (!notebook || notebook->children().size() == before)
            return QStringLiteral("I couldn't paste the section into the current notebook");
        return std::nullopt;
    }
    kind = InstalledKind::PageArchive;
    const std::shared_ptr<NBPage> shown = notebook ? ShownPageOf(*notebook) : nullptr;
    NBSection *section = shown ? shown->section() : nullptr;
    if (notebook && (notebook->isLocked() || (section && section->isLocked())))
        return QStringLiteral("the current section or notebook is locked");
    const size_t before = section ? section->children().size() : 0;
    if (section)
        PastePage(text);
    if (!section || section->children().size() == before)
        return QStringLiteral("I couldn't paste the page into the current section");
    return std::nullopt;
}

// Installs one unpacked item; the reason of a failure, none on success.
// moved tells whether the item left the temporary folder.
std::optional<QString> InstallUnpacked(const QString &unpacked, const QString &extension, const QString &name,
                                       InstalledKind &kind, bool &counted, bool &moved)
{
    counted = true;
    if (extension == QLatin1String("page_template")) {
        kind = InstalledKind::PageTemplate;
        const std::optional<QString> text = ReadTemplateText(unpacked);
        if (!text)
            return QStringLiteral("I could not read the file");
        if (!SavePageTemplate(*text, fileNameMinusExtension(name), true))
            return QStringLiteral("I could not save the template");
        return std::nullopt;
    }
    if (extension == QLatin1String("zidir_archive")) {
        const std::optional<QString> text = ReadTemplateText(unpacked);
        if (!text)
            return QStringLiteral("I couldn't read the file");
        return PasteArchive(*text, kind);
    }
    kind = InstalledKind::NotebookTemplate;
    const QString target = UniqueFileName(SupportFolderPath(), name, QFileInfo(unpacked).suffix());
    BWError error;
    if (!BWFileSystem::defaultFileSystem().moveItem(unpacked, target, &error)) {
        LogString(QStringLiteral("Move to %1 failed. %2").arg(target, error.failureReason));
        return QStringLiteral("I could not save the template");
    }
    moved = true;
    counted = RecordNotebookTemplate(QFileInfo(target).completeBaseName(), target) == 1;
    return std::nullopt;
}

QString InstallSummary(const std::array<int, 4> &counts)
{
    static const std::array<const char *, 4> lines = {"%1 page archive%2\n", "%1 page template%2\n",
                                                      "%1 section archive%2\n", "%1 notebook template%2\n"};
    QString summary;
    for (size_t kind = 0; kind < counts.size(); ++kind)
        if (counts[kind] > 0)
            summary += QString::fromLatin1(lines[kind])
                           .arg(counts[kind])
                           .arg(counts[kind] == 1 ? QString() : QStringLiteral("s"));
    return summary;
}

} // namespace

void InstallTemplatesAndArchives(const QStringList &items)
{
    std::array<int, 4> counts{};
    for (const QString &item : items) {
        const QUrl url(item);
        const QString path = url.isLocalFile() ? url.toLocalFile() : item;
        const QString name = QFileInfo(path).completeBaseName();
        const QString extension = QFileInfo(path).suffix().toLower();
        const QStringList wanted = extension == QLatin1String("zidir_archive")   ? QStringList{extension}
                                   : extension == QLatin1String("page_template") ? QStringList{QStringLiteral("xml")}
                                                                                   : QStringList{QStringLiteral("HFquilo3"),
                                                                                                 QStringLiteral("HFquilo")};
        // Unpacked only by the safe unzipper, into a temporary folder.
        const std::optional<QString> unpacked =
            UnzipFile(BWFileSystem::defaultFileSystem(), path, QString(), wanted);
        std::optional<QString> reason = QStringLiteral("I could not unpack the archive or template");
        InstalledKind kind = InstalledKind::PageArchive;
        bool counted = false;
        bool moved = false;
        if (unpacked) {
            reason = InstallUnpacked(*unpacked, extension, name, kind, counted, moved);
            if (!moved)
                BWFileSystem::defaultFileSystem().removeItem(*unpacked);
        }
        if (reason) {
            GiveAlert(QStringLiteral("Template or archive installation failed."),
                      QStringLiteral("The file \"%1\" could not be installed because %2.").arg(name, *reason));
            break;
        }
        if (counted)
            ++counts[size_t(kind)];
    }
    if (counts[size_t(InstalledKind::PageTemplate)] > 0)
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.updateTemplates"));
    if (const QString summary = InstallSummary(counts); !summary.isEmpty())
        GiveAlert(QStringLiteral("Templates and/or archives were installed."), summary);
}

bool ShareTemplate(NBNotebook &notebook, const QString &folder, const QString &name, bool page)
{
    QString temporary;
    bool written = false;
    if (page) {
        temporary = TemporaryTemplatePath(QStringLiteral("xml"));
        const std::shared_ptr<NBPage> shown = ShownPageOf(notebook);
        if (shown)
            shown->shrinkToFit(true, false);
        const std::optional<QString> archive = shown ? shown->archive() : std::nullopt;
        QFile file(temporary);
        if (!archive) {
            LogString(QStringLiteral("Page archive failed: %1").arg(shown ? shown->guid() : QString()));
        } else if (!file.open(QIODevice::WriteOnly) || file.write(archive->toUtf8()) < 0 || !file.flush()) {
            LogString(QStringLiteral("Page archive %1 can't be written. %2").arg(temporary, file.errorString()));
        } else {
            written = true;
        }
    } else {
        temporary = TemporaryTemplatePath(QStringLiteral("HFquilo3"));
        const bool suppressed = notebook.suppressCoverPage();
        notebook.setSuppressCoverPage(true);
        written = notebook.saveTo(temporary, false);
        notebook.setSuppressCoverPage(suppressed);
        if (!written)
            LogString(QStringLiteral("Notebook archive save failed: %1").arg(temporary));
    }
    const QString extension = page ? QStringLiteral("page_template") : QStringLiteral("notebook_template");
    const std::optional<QString> zipped =
        written ? ZipFile(BWFileSystem::defaultFileSystem(), temporary, UniqueFileName(folder, name, extension))
                : std::nullopt;
    BWFileSystem::defaultFileSystem().removeItem(temporary);
    if (!zipped) {
        const std::shared_ptr<NBPage> shown = page ? ShownPageOf(notebook) : nullptr;
        GiveAlert(QStringLiteral("Template save failed."),
                  QStringLiteral("\"%1\" could not be saved as a template. Please try saving to another location.")
                      .arg(shown ? shown->name() : notebook.name()));
        return false;
    }
    platform::RevealInFolder(*zipped);
    return true;
}
