#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// What the inspector offers for a selection: its domains (the tabs of the
// format pane) and, for each domain, its panels (views, numbered as in the
// view table of NBFormatPanelTable.h). The rules are plain functions of the
// selection mask so that the pane only gathers the selection.

// The format domains, as the tabs show them and commands name them.
enum NBFormatDomain : uint32_t {
    kFormatDomainList = 0,
    kFormatDomainLocked = 1,
    kFormatDomainNotebook = 2,
    kFormatDomainNote = 3,
    kFormatDomainPage = 4,
    kFormatDomainParagraph = 5,
    kFormatDomainPicture = 6,
    kFormatDomainSection = 7,
    kFormatDomainTable = 8,
    kFormatDomainText = 9,
    kFormatDomainNone = 11,
    // What the window answers while the workbench shows another pane.
    kFormatDomainNoPane = 12,
};

// The selection mask: what the pane gathers from the window and adds to the
// text document's own mask (LBDocument.h's kMask... bits).
inline constexpr uint64_t kSelectionText = 0x1;
inline constexpr uint64_t kSelectionLockedContainer = 0x4;
inline constexpr uint64_t kSelectionNoteDomain = 0x10;
inline constexpr uint64_t kSelectionPageDomains = 0x20;
inline constexpr uint64_t kSelectionTitleNote = 0x40;
inline constexpr uint64_t kSelectionPicture = 0x400;
inline constexpr uint64_t kSelectionTable = 0x800;
inline constexpr uint64_t kSelectionList = 0x2000;
inline constexpr uint64_t kSelectionLink = 0x8000;
// A note of the type is among the selected zidir.
constexpr uint64_t SelectionNoteTypeBit(int32_t noteType)
{
    return uint64_t{0x10000} << noteType;
}
// The document's bits that neither tell selections apart nor are
// remembered: a caret or a range, a column block, a knot at the caret.
inline constexpr uint64_t kSelectionIgnoredBits = 0x8 | 0x100 | 0x200 | 0x1000;
constexpr uint64_t SelectionKind(uint64_t mask)
{
    return mask & ~kSelectionIgnoredBits;
}

// A view number past the panels: it ends a domain's list, and asks for no
// particular panel.
inline constexpr uint32_t kFormatViewNone = 47;
inline constexpr uint32_t kFormatViewDrawingLine = 4;
inline constexpr uint32_t kFormatViewNotebookSync = 20;
inline constexpr uint32_t kFormatViewNotebookAdvanced = 21;
inline constexpr uint32_t kFormatViewParagraphTabs = 27;
inline constexpr uint32_t kFormatViewTextLink = 44;
inline constexpr uint32_t kFormatViewTextAdvanced = 46;
// At most this many panels show at once; a note adds at most 3 of its own.
inline constexpr size_t kMaxPropertyViews = 12;
inline constexpr size_t kMaxPrependViews = 3;

// The domains offered for a selection mask, in tab order; the lock reason
// (of the page shown) chooses them for a locked section or notebook.
std::vector<uint32_t> DomainsForSelection(uint64_t mask, int32_t lockReason);

// The tab title of a domain: with at most 4 tabs the long title where the
// domain has one.
QString DomainTitle(uint32_t domain, size_t tabCount);

// What the panels of a domain depend on besides the mask.
struct FormatPanelContext
{
    uint64_t mask = 0;
    // The one note selected or edited; 0 for none or several.
    int32_t singleNoteType = 0;
    bool sharedNotebook = false;      // it has a shared master
    bool notebookUserLocked = false;  // locked by its "Locked" option
    bool sectionUserLocked = false;
    bool pageLocked = false;
    bool advancedUser = false;
    // The single audio or video note is being recorded into.
    bool noteRecording = false;
    bool noteHasCheckpoints = false;
};

// The panels of the domain, in order.
std::vector<uint32_t> ViewIdsForDomain(uint32_t domain, const FormatPanelContext &context);

// The note's own panels, shown before the note domain's common ones.
std::vector<uint32_t> ViewIdsForNote(const FormatPanelContext &context);
