#pragma once

#include "LBClipboard.h"
#include "bwPasteboard.h"
#include "host/engineState.h"

#include <QMimeData>
#include <QString>
#include <QStringList>

// The paste types and their classification, as the application installs
// them, for tests that paste or drop without the application.
inline void InstallPasteClassification()
{
    g_clipboardTypes = LumaretClipboardTypes(PasteboardImageTypes());
    g_pasteboardClassifier = [](const QMimeData *data, const QStringList &types, QString *type) {
        return int32_t(PasteboardDataType(data, types, type));
    };
}
