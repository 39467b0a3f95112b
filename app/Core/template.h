#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// Where template files live and how template paths are stored.

// The template folder of a domain: the support folder for the user's (2),
// "Harrowfen/Quilo" in the resource folder "Templates" otherwise.
std::optional<QString> PathForTemplates(int32_t domain);

// Encoding writes a path inside the domain's "Page Templates" folder with that
// folder replaced by one character, "~" for the user's and "#" for the
// built-in one (compared without regard to case); decoding puts the folder
// back. Domain 3 tries the built-in domain, then the user's. True when the
// path was changed.
bool EncodeTemplatePath(QString &path, int32_t domain, bool encode);

// The GUID of the page template that a stored or full template path names,
// which only the loaded page-template notebooks know: they install the finder.
// None while none is installed or when it finds no such template.
using PageTemplateGuidFinder = std::function<std::optional<QString>(const QString &path)>;
void SetPageTemplateGuidFinder(PageTemplateGuidFinder finder);
std::optional<QString> GuidFromPageTemplatePath(const QString &path);
