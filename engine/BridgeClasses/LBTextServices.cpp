/*
 * Holds the installed text services and link dialogs in two unowned pointers, so whoever installs
 * them must keep them alive, and supplies some of the base class's default answers.
 */
#include "LBTextServices.h"

#include "LBDocument.h"
#include "LBEngineTextServices.h"
#include "bwLog.h"
#include "layout/draftLayout.h"

#include <QGuiApplication>

namespace {
LBTextServices *g_textServices = nullptr;
LBLinkDialogs *g_linkDialogs = nullptr;
}

void SetLBTextServices(LBTextServices *services)
{
    g_textServices = services;
}

LBTextServices *CurrentLBTextServices()
{
    // Chosen on every call, so installing null brings the engine's own back.
    return g_textServices ? g_textServices : EngineTextServices();
}

int32_t LBTextServices::draftWidth(LBDocument *document, Pane *pane)
{
    return DraftWidth(document->lumaretDoc(), pane);
}

Qt::KeyboardModifiers LBTextServices::keyModifiers()
{
    return QGuiApplication::keyboardModifiers();
}

void LBTextServices::setSelectionType(LBDocument *, Pane *, int32_t) {}

void LBTextServices::cancelKnotFind() {}

void LBTextServices::selectFormatDomain(int32_t)
{
    BW_ASSERT_FAILED("Unimplemented code");
}

void SetLBLinkDialogs(LBLinkDialogs *dialogs)
{
    g_linkDialogs = dialogs;
}

LBLinkDialogs *CurrentLBLinkDialogs()
{
    // No fallback here: null until dialogs are installed.
    return g_linkDialogs;
}
