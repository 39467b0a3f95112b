#pragma once

#include <QString>

#include <cstdint>

class LBDocument;

// What the document class asks of the layout and text services: the find
// code's state and searches, and the panes' display. The text view's code
// implements it and installs it with SetLBTextServices.
class LBTextServices
{
public:
    virtual ~LBTextServices() = default;

    // The last find: its kind (kTextFindKind for a text find), what it looks
    // for, what replaces it and its options (kFindIgnoreCase...).
    virtual int32_t lastFindKind() = 0;
    virtual QString findString() = 0;
    virtual QString replacementString() = 0;
    virtual uint32_t findOptions() = 0;
    // Selects the next (previous) match in the document with the find options
    // and the extra ones; answers whether one was found.
    virtual bool findNext(LBDocument *document, uint32_t extraOptions) = 0;
    virtual bool findPrevious(LBDocument *document, uint32_t extraOptions) = 0;
    // While replacing, finds look at the text only.
    virtual void setFindTextOnly(bool textOnly) = 0;
    virtual void showSelection(LBDocument *document) = 0;
    virtual void beep() = 0;

    // Display of the document's panes.
    virtual void closeAllPanes(LBDocument *document) = 0;
    virtual void redrawAfterEdit(LBDocument *document) = 0;
};

inline constexpr int32_t kTextFindKind = 10;
inline constexpr uint32_t kFindIgnoreCase = 2;
inline constexpr uint32_t kFindFromSelectionStart = 8;

// Installs the services (null removes them).
void SetLBTextServices(LBTextServices *services);

// The installed services, or null.
LBTextServices *CurrentLBTextServices();
