#include "host/fontFaces.h"

#include "bwFonts.h"
#include "host/engineState.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QRawFont>

#include <optional>

namespace {

std::optional<QFont> FontWithDatabase(const QString &fontName)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    return InstalledFont(fontName, 12);
}

} // namespace

void SetFontFaceLookup(FontFaceLookup lookup)
{
    g_fontFaceLookup = lookup;
}

QString FontFaceWithoutTrait(const QString &fontName, bool bold)
{
    return g_fontFaceLookup ? g_fontFaceLookup(fontName, bold) : QString();
}

int32_t FontFamilyClass(const QString &fontName)
{
    const std::optional<QFont> font = FontWithDatabase(fontName);
    if (!font)
        return -1;
    const QByteArray os2 = QRawFont::fromFont(*font).fontTable("OS/2");
    constexpr qsizetype kFamilyClassOffset = 30;
    if (os2.size() <= kFamilyClassOffset)
        return -1;
    return uint8_t(os2.at(kFamilyClassOffset));
}

bool FontIsFixedPitch(const QString &fontName)
{
    const std::optional<QFont> font = FontWithDatabase(fontName);
    return font && QFontInfo(*font).fixedPitch();
}
