#include "clip/clipDocument.h"

#include "host/engineState.h"
#include "document/document.h"
#include "knots/knot.h"

LumaretDocPtr NewClipDocument(DocRange *range)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    if (!document)
        return nullptr;
    document->clipContents = 0;
    *range = {document.get(), KnotLimitCp(document.get(), 0), document->userLength - 1};
    return document;
}

bool NewGlobalClipDocument(DocRange *range)
{
    LumaretDocPtr document = NewClipDocument(range);
    if (!document)
        return false;
    DestroyDocument(g_clipboardDoc);
    g_clipboardDoc = document.release();
    return true;
}

void FreeGlobalClipDocument()
{
    DestroyDocument(g_clipboardDoc);
    g_clipboardDoc = nullptr;
}
