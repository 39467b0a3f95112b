#include "host/lumaret.h"

#include "clip/clipDocument.h"
#include "host/engineState.h"
#include "document/document.h"

bool FinitLumaret()
{
    if (g_prefDoc)
        return true;
    LumaretDocPtr preferences = NewLumaretDoc(kDocPreferences);
    if (!preferences)
        return false;
    g_prefDoc = preferences.release();
    return true;
}

void QuitLumaret()
{
    FreeGlobalClipDocument();
    DestroyDocument(g_prefDoc);
    g_prefDoc = nullptr;
}
