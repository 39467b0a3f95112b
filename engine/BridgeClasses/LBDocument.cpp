#include "LBDocument.h"

#include "LBOperationQueue.h"
#include "LBPaneEditor.h"
#include "LBTextServices.h"
#include "NotificationCenter.h"
#include "bwLog.h"
#include "document/document.h"
#include "edit/undoRecord.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "host/lumaret.h"
#include "panes/display.h"
#include "panes/selectionShow.h"
#include "formatting/brush.h"
#include "text/typingHistory.h"

#include <unordered_set>

const QString kDocClosingNotification = QStringLiteral("lmb.docClosing");
const QString kSelectionChangeNotification = QStringLiteral("lmb.selectionChange");
const QString kRedrawNotification = QStringLiteral("lmb.redraw");
const QString kStylePropChangeNotification = QStringLiteral("lmb.stylePropChange");

namespace {

// The documents alive, so that an object of a notification can be told for one.
std::unordered_set<const void *> &LiveDocuments()
{
    static std::unordered_set<const void *> documents;
    return documents;
}

} // namespace

LBDocument::LBDocument()
{
    LiveDocuments().insert(this);
}

bool LBDocument::isDocument(const void *object)
{
    return object && LiveDocuments().count(object) != 0;
}

std::unique_ptr<LBDocument> LBDocument::create()
{
    std::unique_ptr<LBDocument> document(new LBDocument);
    if (!document->init())
        return nullptr;
    return document;
}

bool LBDocument::init()
{
    // The engine must have made its preferences document at start-up; a
    // document made before still works, with the built-in defaults.
    BW_ASSERT(g_prefDoc != nullptr, "FinitLumaret not called");
    LumaretDocPtr engineDocument = NewLumaretDoc(kDocNote);
    if (!engineDocument)
        return false;
    m_lumaretDoc = engineDocument.release();
    m_lumaretDoc->bridgeContext = reinterpret_cast<uint64_t>(this);
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, kSelectionChangeNotification, this,
                       [this](const platform::Notification &) { selectionChanged(); });
    center.addObserver(this, kRedrawNotification, this, [this](const platform::Notification &) {
        if (LBTextServices *services = CurrentLBTextServices())
            services->redrawAfterEdit(this);
    });
    return true;
}

LBDocument::~LBDocument()
{
    LiveDocuments().erase(this);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_applicationObserver.reset();
    m_operations.reset();
    if (!m_lumaretDoc)
        return;
    if (!m_closing)
        documentWillClose();
    DestroyDocument(m_lumaretDoc);
}

BWUndoManager *LBDocument::undoManager() const
{
    return UndoManagerOf(m_lumaretDoc);
}

bool LBDocument::isDirty() const
{
    return m_lumaretDoc->dirty != 0;
}

void LBDocument::setLocked(bool locked)
{
    m_locked = locked;
    m_lumaretDoc->locked = locked;
}

int32_t LBDocument::userLength() const
{
    return m_lumaretDoc->userLength;
}

int32_t LBDocument::totalLength() const
{
    return m_lumaretDoc->documentLength;
}

void LBDocument::setActive(bool active)
{
    m_lumaretDoc->active = active;
    if (m_loading) {
        m_loading = false;
        if (LumaretHost *host = CurrentLumaretHost())
            host->NoteSelectionChanged(m_lumaretDoc);
    }
    if (m_lumaretDoc->paneCount > 0) {
        Pane *pane = activeEditor().pane();
        if (active) {
            // Showing the selection again restarts the caret's blinking.
            pane->selectState.on = 0;
            TurnOnSel(m_lumaretDoc, pane);
        } else {
            InvalidateSel(m_lumaretDoc, pane);
        }
    }
    RestartTypingHistory();
    ClearBrush();
}

LBPaneEditor LBDocument::activeEditor()
{
    return LBPaneEditor(*this, CurrentPane(m_lumaretDoc));
}

// The active selection shows in the active or the inactive colour.
void LBDocument::redrawSelection()
{
    if (!m_loading && m_lumaretDoc->paneCount > 0)
        InvalidateSel(m_lumaretDoc, activeEditor().pane());
}

void LBDocument::selectionChanged()
{
    m_undoDomain = kDomainNone;
    LBTextServices *services = CurrentLBTextServices();
    if (!services)
        return;
    if (m_linkCandidate != 0 && shouldFindLinks())
        services->restartLinkScan(this);
    if (m_spellCandidate != 0 && shouldCheckSpelling())
        services->startBackgroundSpellCheck(this);
}

void LBDocument::documentWillChange()
{
    // What a running scan finds names cps of the text before the change.
    cancelOperations();
    ++m_linkSequenceID;
    ClearBrush();
}

void LBDocument::documentDidChange()
{
    m_everEdited = true;
}

void LBDocument::documentWillClose()
{
    m_closing = true;
    if (LBTextServices *services = CurrentLBTextServices())
        services->closeAllPanes(this);
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.postNotification(kDocClosingNotification, this);
    center.removeObserver(this);
}

void LBDocument::handleFkey(LBPaneEditor &, uint64_t, uint64_t) {}

void LBDocument::setLastUndoName(int32_t) {}

bool LBDocument::autoCreateList()
{
    return false;
}

uint32_t LBDocument::newUndoID()
{
    static uint32_t nextUndoID = 1;
    return nextUndoID++;
}

void LBDocument::notifyStyleForDomain(int32_t domain)
{
    platform::NotificationCenter::defaultCenter().postNotification(
        kStylePropChangeNotification, this, QVariantMap{{QStringLiteral("domain"), domain}});
}
