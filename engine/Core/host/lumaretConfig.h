#pragma once

#include "bwKolor.h"

#include <cstdint>

// The engine's process-wide settings (g_lumaretConfig), filled by the
// application from the user's preferences. The engine only reads them.
struct LumaretConfig
{
    uint8_t richTextImport = 1;  // RTF is recognised when files are opened and text is pasted
    uint8_t naturalSizePictures = 0;  // new pictures at their natural size, else fitted to the width
    uint8_t copyHtml = 0;
    uint8_t plainPaste = 0;
    uint8_t preferBuiltinImporter = 0;
    uint8_t plainEmail = 0;  // saved e-mail opens as plain text
    uint8_t smartLinks = 0;
    uint8_t smartQuotes = 0;
    uint8_t smartCopyPaste = 0;
    uint8_t click3SelectLine = 0;
    uint8_t enterKeyJumps = 0;
    uint8_t suppressContextKey = 0;
    uint8_t textSubstitution = 0;
    uint8_t keepTypingHistory = 0;  // typed units are kept even without text substitution
    uint8_t openFileLinks = 0;
    uint8_t shrinkWithArrows = 0;
    uint8_t allowDarkMode = 0;
    uint8_t thickInsertionPoint = 0;
    uint8_t solidTitleRow = 0;
    uint8_t selectLineEnds = 1;
    uint8_t textMargins = 1;  // panes keep a horizontal text inset
    uint8_t lineBreaks = 1;   // the line formatter's line-break switch
    uint8_t beepOnFailedFind = 0;
    uint16_t bookmarkCharacter = 0;  // the character shown for a bookmark
    Kolor gutterKolor{};
    Kolor titleRowKolor{};
    int32_t distanceUnit = 0;        // the user's unit code
    int32_t menuTrackingCount = 0;   // while above 0 the caret does not blink
    float textMarginWidth = 12.0f;   // points on each side of the text
    float textMarginHeight = 0.0f;   // points above the first line
    Kolor floaterBackgroundKolor{0x64FFFFFFu};  // behind the text of a scroll view
};
