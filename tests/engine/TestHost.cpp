/*
 * Answers the engine's font request from the fixture's own defaultFontName and defaultQuarto.
 */
#include "TestHost.h"

#include "fontNames.h"

int32_t TestHost::SetDefaultFont(CharProperties &properties)
{
    properties.fontIndex = static_cast<uint16_t>(IndexOfFont(defaultFontName));
    properties.quarto = defaultQuarto;
    return defaultQuarto;
}
