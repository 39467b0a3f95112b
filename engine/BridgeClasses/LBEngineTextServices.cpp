/*
 * Passes each text service on to the engine's find code, to the document, or to a callback
 * installed from outside. The find state is not kept here: each query reads it at the moment of
 * the call. The object's own state is the text-only switch, which decides whether a find of
 * another kind may run, and two optional callbacks.
 */
#include "LBEngineTextServices.h"

#include "LBDocument.h"
#include "LBPaneEditor.h"
#include "LBWordCountOperation.h"
#include "SystemBeep.h"
#include "find/find.h"
#include "layout/draftLayout.h"

LBFindKind LBEngineTextServices::lastFindKind()
{
    switch (CurrentFindType()) {
    case kFindNothing:
        return LBFindKind::kNone;
    case kFindText:
        return LBFindKind::kText;
    default:
        return LBFindKind::kOther;
    }
}

QString LBEngineTextServices::findString()
{
    return CurrentFindString();
}

QString LBEngineTextServices::replacementString()
{
    return CurrentReplaceString();
}

uint32_t LBEngineTextServices::findOptions()
{
    return CurrentFindOptions();
}

// The extra options join the find's own for a text find, whose start is
// theirs: kFindFromStart among them searches from the top.
bool LBEngineTextServices::findNext(LBDocument *document, Pane *pane, uint32_t extraOptions)
{
    const int32_t type = CurrentFindType();
    if (type == kFindText) {
        // The stored from-start bit is cleared first, so a text find begins at the top only when
        // this call's extra options carry that bit; the other stored options stay in force.
        const uint32_t options = (CurrentFindOptions() & ~kFindFromStart) | extraOptions;
        return FindText(document->lumaretDoc(), pane, CurrentFindString(), options, true, nullptr, false);
    }
    // A find of another kind takes nothing but the from-start bit from the extra options. With the
    // text-only switch on it answers false without searching.
    return !m_findTextOnly && FindNext(document->lumaretDoc(), pane, extraOptions & kFindFromStart, nullptr);
}

bool LBEngineTextServices::findPrevious(LBDocument *document, Pane *pane, uint32_t)
{
    // With the text-only switch on, a last find that is not for text answers false before any
    // search. The extra options are ignored in this direction.
    return (!m_findTextOnly || CurrentFindType() == kFindText) && FindPrevious(document->lumaretDoc(), pane);
}

void LBEngineTextServices::showSelection(LBDocument *document, Pane *pane)
{
    LBPaneEditor(*document, pane).showSelection(false);
}

void LBEngineTextServices::beep()
{
    platform::SystemBeep();
}

void LBEngineTextServices::closeAllPanes(LBDocument *document)
{
    document->closeAllPanes();
}

void LBEngineTextServices::redrawAfterEdit(LBDocument *document)
{
    InvalAfterEdit(document->lumaretDoc());
}

bool LBEngineTextServices::findBrokenLink(LBDocument *document, Pane *pane, bool forward)
{
    if (FindBrokenLink(document->lumaretDoc(), pane, forward, false))
        return true;
    // The failure is already signalled here, so a caller that beeps on false would beep twice.
    beep();
    return false;
}

// A find of the document's structure that is forgotten finds nothing more.
void LBEngineTextServices::setLastFind(LBFindKind kind, uint32_t)
{
    if (kind == LBFindKind::kNone)
        ForgetFindString();
}

LBEngineTextServices *EngineTextServices()
{
    // Created on the first call and shared by every caller, so a switch or callback set through
    // one pointer holds for all of them.
    static LBEngineTextServices services;
    return &services;
}

void LBEngineTextServices::restartLinkScan(LBDocument *document)
{
    document->restartLinkScan();
}

std::unique_ptr<LBBackgroundOperation> LBEngineTextServices::wordCountOperation(
    LBDocument *document, int32_t start, int32_t end, QObject *context,
    std::function<void(const QVariantMap &)> report)
{
    // The caller owns the returned operation, which is only built here, not started.
    return std::make_unique<LBWordCountOperation>(document->lumaretDoc(), start, end, context, std::move(report),
                                                  false);
}

void LBEngineTextServices::startBackgroundSpellCheck(LBDocument *document)
{
    document->startBackgroundSpellCheck();
}

void LBEngineTextServices::clearSpelling(LBDocument *document)
{
    document->clearSpelling();
}

void LBEngineTextServices::showBadWord(const QString &word)
{
    // Until a panel is set, the word is dropped silently.
    if (m_badWordPanel)
        m_badWordPanel(word);
}

void LBEngineTextServices::selectFormatDomain(int32_t domain)
{
    if (m_formatDomainHandler)
        m_formatDomainHandler(domain);
    else
        LBTextServices::selectFormatDomain(domain);
}
