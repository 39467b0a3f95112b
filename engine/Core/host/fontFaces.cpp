#include "host/fontFaces.h"

#include "host/engineState.h"

void SetFontFaceLookup(FontFaceLookup lookup)
{
    g_fontFaceLookup = lookup;
}

QString FontFaceWithoutTrait(const QString &fontName, bool bold)
{
    return g_fontFaceLookup ? g_fontFaceLookup(fontName, bold) : QString();
}
