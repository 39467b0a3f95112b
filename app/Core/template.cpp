#include "Core/template.h"

#include "Core/fileSupport.h"

namespace {

PageTemplateGuidFinder &GuidFinder()
{
    static PageTemplateGuidFinder finder;
    return finder;
}

bool EncodeForDomain(QString &path, int32_t domain, bool encode)
{
    const std::optional<QString> templates = PathForTemplates(domain);
    if (!templates)
        return false;
    const QString folder = *templates + QStringLiteral("/Page Templates");
    const QChar mark = domain == kTemplateDomainUser ? QLatin1Char('~') : QLatin1Char('#');
    if (encode) {
        if (!path.startsWith(folder, Qt::CaseInsensitive))
            return false;
        path.replace(0, folder.size(), mark);
        return true;
    }
    if (!path.startsWith(mark))
        return false;
    path.replace(0, 1, folder);
    return true;
}

} // namespace

std::optional<QString> PathForTemplates(int32_t domain)
{
    if (domain == kTemplateDomainUser)
        return SupportFolderPath();
    const std::optional<QString> resources = PathToSupportFolder(kTemplateDomainBuiltIn);
    if (!resources)
        return std::nullopt;
    return *resources + QStringLiteral("/Harrowfen/Quilo");
}

bool EncodeTemplatePath(QString &path, int32_t domain, bool encode)
{
    if (domain == kTemplateDomainBuiltInThenUser)
        return EncodeForDomain(path, kTemplateDomainBuiltIn, encode) ||
               EncodeForDomain(path, kTemplateDomainUser, encode);
    return EncodeForDomain(path, domain, encode);
}

void SetPageTemplateGuidFinder(PageTemplateGuidFinder finder)
{
    GuidFinder() = std::move(finder);
}

std::optional<QString> GuidFromPageTemplatePath(const QString &path)
{
    const PageTemplateGuidFinder &finder = GuidFinder();
    return finder ? finder(path) : std::nullopt;
}
