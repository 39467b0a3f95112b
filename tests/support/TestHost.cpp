#include "TestHost.h"

#include "properties/fontNames.h"

int32_t TestHost::SetDefaultFont(CharProperties &properties)
{
    properties.fontIndex = static_cast<uint16_t>(IndexOfFont(defaultFontName));
    properties.quarto = defaultQuarto;
    return defaultQuarto;
}

LumaretObject *TestHost::CreateImageFromGuid(const QString &guid)
{
    const auto found = imagesByGuid.find(guid);
    if (found == imagesByGuid.end())
        return nullptr;
    RetainObject(found->second);
    return found->second;
}
