/*
 * Connects the text engine to the system clipboard by registering the program's own types, the
 * readable types, a classifier and the pasteboard itself.
 */
#include "OtherSources/engineClipboard.h"

#include "Model/NBNoteClipboard.h"

#include "LBClipboard.h"
#include "LBPasteboard.h"
#include "bwPasteboard.h"
#include "host/engineState.h"

#include <memory>

namespace {

int32_t ClassifyForEngine(const QMimeData *data, const QStringList &types, QString *type)
{
    return PasteboardDataType(data, types, type);
}

} // namespace

void InstallEngineClipboard()
{
    // Static, because SetGeneralPasteboard gets a bare pointer; a repeated call reuses the same
    // pasteboard.
    static std::unique_ptr<LBPasteboard> general;
    if (!general)
        general = LBPasteboard::general();
    SetPasteboardExtraTypes(QLatin1String(kLumaretClipboardType), QLatin1String(kLinkPasteboardType));
    g_clipboardTypes = LumaretClipboardTypes(PasteboardImageTypes());
    g_pasteboardClassifier = ClassifyForEngine;
    SetGeneralPasteboard(general.get());
}
