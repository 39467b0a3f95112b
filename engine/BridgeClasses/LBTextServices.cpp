#include "LBTextServices.h"

#include "LBDocument.h"
#include "layout/draftLayout.h"

namespace {
LBTextServices *g_textServices = nullptr;
}

void SetLBTextServices(LBTextServices *services)
{
    g_textServices = services;
}

LBTextServices *CurrentLBTextServices()
{
    return g_textServices;
}

int32_t LBTextServices::draftWidth(LBDocument *document, Pane *pane)
{
    return DraftWidth(document->lumaretDoc(), pane);
}
