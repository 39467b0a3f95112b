#pragma once

#include "LBBackgroundOperation.h"
#include "find/find.h"

#include <QString>
#include <QVariantMap>
#include <Qt>

#include <cstdint>
#include <functional>
#include <memory>

class LBDocument;
class QObject;
struct Pane;
struct LumaretDoc;

// What the last find looked for, as the find code tells it. Finds of the
// document's structure are forgotten when that structure changes; the text
// find and the engine's finds of check boxes, links, pictures and the like
// are not.
enum class LBFindKind : int32_t {
    kNone,
    kKnot,       // a find of the document's knots
    kKnotIndex,  // a find by knot index; bit 0 of the index set keeps it over a change
    kText,
    kOther,      // the engine's finds of knots of a kind (find/find.h)
};

// What the document class asks of the layout and text services: the find
// code's state and searches, and the panes' display. The text view's code
// may install its own with SetLBTextServices; without them the engine's own
// answer (LBEngineTextServices).
class LBTextServices
{
public:
    virtual ~LBTextServices() = default;

    // The last find: its kind, what it looks for, what replaces it and its
    // options (kFindIgnoreCase...).
    virtual LBFindKind lastFindKind() = 0;
    virtual QString findString() = 0;
    virtual QString replacementString() = 0;
    virtual uint32_t findOptions() = 0;
    // Selects the next (previous) match in the pane of the document with the
    // find options and the extra ones; answers whether one was found.
    virtual bool findNext(LBDocument *document, Pane *pane, uint32_t extraOptions) = 0;
    virtual bool findPrevious(LBDocument *document, Pane *pane, uint32_t extraOptions) = 0;
    // While replacing, finds look at the text only.
    virtual void setFindTextOnly(bool textOnly) = 0;
    virtual void showSelection(LBDocument *document, Pane *pane) = 0;
    virtual void beep() = 0;

    // Display of the document's panes.
    virtual void closeAllPanes(LBDocument *document) = 0;
    virtual void redrawAfterEdit(LBDocument *document) = 0;

    // The find code's broken-link search and what it remembers of a find of
    // a document's structure: its kind and the knot index.
    virtual bool findBrokenLink(LBDocument *, Pane *, bool /*forward*/) { return false; }
    virtual uint32_t knotIndex() { return 1; }
    virtual void setLastFind(LBFindKind /*kind*/, uint32_t /*knotIndex*/) {}
    // The background groups: link detection and spelling start from the
    // document's candidates; the spelling panel shows a misspelt word.
    virtual void restartLinkScan(LBDocument *) {}
    virtual void startBackgroundSpellCheck(LBDocument *) {}
    // Forgets the document's spelling checks and removes its marks.
    virtual void clearSpelling(LBDocument *) {}
    // The background count of the characters and words of the document's
    // text from start to end, for the document's queue: it hands
    // {"character", "word"...} to report on the main thread while context
    // lives; none while no word count is installed.
    virtual std::unique_ptr<LBBackgroundOperation> wordCountOperation(LBDocument *, int32_t /*start*/,
                                                                      int32_t /*end*/, QObject * /*context*/,
                                                                      std::function<void(const QVariantMap &)> /*report*/)
    {
        return nullptr;
    }
    virtual void showBadWord(const QString &) {}
    // The width in EMU that the pane's lines are laid out in.
    virtual int32_t draftWidth(LBDocument *document, Pane *pane);

    // What the editing commands ask of the text view. The bodies here answer
    // for a view that has not taken them over: the keyboard modifiers come from
    // the application; opening the inspector logs that it is missing.
    virtual Qt::KeyboardModifiers keyModifiers();
    // The kind with which the next mouse selection of the pane's view starts (0 ordinary).
    virtual void setSelectionType(LBDocument *document, Pane *pane, int32_t type);
    // Cancels a cached search for document structure (bookmarks...), so that
    // the next find starts afresh after the structure changed.
    virtual void cancelKnotFind();
    // Opens the inspector of the current window on a format domain, at no
    // particular panel.
    virtual void selectFormatDomain(int32_t domain);
};

// The application's link dialogs, through which the document edits a link in
// its text; the owner's note view hears when the dialog closes.
class LBLinkDialogs
{
public:
    virtual ~LBLinkDialogs() = default;
    // Opens the link sheet (the e-mail link sheet for email) on the current
    // window with the address and display text, reporting to the view of
    // the document's owner.
    virtual void editLink(const QString &url, const QString &name, uint64_t owner, bool email) = 0;
};

// Installs the link dialogs (null removes them).
void SetLBLinkDialogs(LBLinkDialogs *dialogs);
LBLinkDialogs *CurrentLBLinkDialogs();

// The engine's option bit (find/find.h).
inline constexpr uint32_t kFindFromSelectionStart = kFindFromStart;

// Installs the services (null removes them).
void SetLBTextServices(LBTextServices *services);

// The installed services, or the engine's own.
LBTextServices *CurrentLBTextServices();
