/*
 * Works out the inspector's tabs and panels from plain values, without asking the window or the
 * document. A selection mask first becomes a list of domains; a domain then indexes one constant
 * table that holds its title and its usual panels. For the note domain the panels of the selected
 * note's type go in front, and locks, sharing, links and the advanced option trim or extend the
 * list. No state is kept between calls.
 */
#include "Views/NBFormatDomains.h"

#include "Model/NBLocks.h"
#include "Model/NBNote.h"

#include "bwLog.h"

#include <array>
#include <initializer_list>

namespace {

// One row a domain: its tab title, the title used when few tabs show (none:
// the tab title) and its panels in order.
struct DomainRow
{
    const char *title;
    const char *longTitle;
    std::initializer_list<uint32_t> views;
};

// The domain number is the index, so the rows must keep the order of NBFormatDomain: row 6 is
// kFormatDomainPicture. kFormatDomainNone (11) and kFormatDomainNoPane (12) lie past the end, and
// both functions that index the table check for that.
const std::array<DomainRow, 10> kDomains = {{
    {"List", nullptr, {0, 1, 34}},
    {"Locked", nullptr, {}},
    {"\u273D", "Notebook", {18, 20, 19, 35}},
    {"Note", nullptr, {13, 11, 14, 3}},
    {"Page", nullptr, {23, 22, 24, 35}},
    {"\u00B6", "Paragraph", {26, 25, 27, 34}},
    {"Pic", "Picture", {29, 28, 30}},
    {"\u00A7", "Section", {31, 32, 33, 35}},
    {"Table", nullptr, {39, 40, 37, 38, 36, 41, 34}},
    {"Text", nullptr, {43, 42, 45, 44, 34}},
}};

// Up to this many tabs show the long titles.
constexpr size_t kLongTitleTabs = 4;

// The drawing's line, fill and shadow; a note's file; a text's box.
const std::vector<uint32_t> kDrawingPanels = {4, 5, 6};
constexpr uint32_t kAudioPanel = 2;
constexpr uint32_t kFilePanel = 7;
constexpr uint32_t kVideoPanel = 16;
constexpr uint32_t kTextNotePanel = 15;

// Covers the types whose panels follow from the type alone. Audio and video also depend on
// recording and checkpoints, so ViewIdsForNote handles them.
std::vector<uint32_t> FixedNotePanels(int32_t noteType)
{
    switch (noteType) {
    case kNoteTypeDrawing:
        return kDrawingPanels;
    case kNoteTypeFile:
        return {8, kFilePanel};
    case kNoteTypeImage:
        return {9, kFilePanel};
    case kNoteTypeLink:
        return {10};
    case kNoteTypePDF:
        return {12, kFilePanel};
    case kNoteTypeText:
    case kNoteTypeTitle:
        return {kTextNotePanel};
    case kNoteTypeWeb:
        return {17};
    default:
        return {};
    }
}

// A locked element shows only its first panel.
bool StopsAfterFirst(uint32_t domain, const FormatPanelContext &context)
{
    // Asked after a panel has been added, so the first one stays; for these three domains it is
    // one that no filter skips (31, 23 and 18).
    return (domain == kFormatDomainSection && context.sectionUserLocked)
           || (domain == kFormatDomainPage && context.pageLocked)
           || (domain == kFormatDomainNotebook && context.notebookUserLocked);
}

} // namespace

std::vector<uint32_t> DomainsForSelection(uint64_t mask, int32_t lockReason)
{
    std::vector<uint32_t> domains;
    // A locked container overrides the other bits: whatever else is selected, the lock reason
    // alone picks the tabs.
    if (mask & kSelectionLockedContainer) {
        if (lockReason == kLockReasonSectionLocked)
            return {kFormatDomainSection, kFormatDomainNotebook};
        if (lockReason == kLockReasonUserLocked)
            return {kFormatDomainNotebook};
        return {kFormatDomainLocked};
    }
    // Tested before the text bit, because a title note gets no paragraph, list or table tab even
    // when that bit is set too.
    if (mask & kSelectionTitleNote) {
        domains.push_back(kFormatDomainText);
    } else if (mask & kSelectionText) {
        // The order of the pushes is the tab order. Text in a table on a page, 0x1 | 0x800 | 0x20,
        // gives Text, Paragraph, Table, Page, Section, Notebook.
        domains.push_back((mask & kSelectionPicture) ? kFormatDomainPicture : kFormatDomainText);
        domains.push_back(kFormatDomainParagraph);
        if (mask & kSelectionList)
            domains.push_back(kFormatDomainList);
        if (mask & kSelectionTable)
            domains.push_back(kFormatDomainTable);
    }
    if (mask & kSelectionNoteDomain)
        domains.push_back(kFormatDomainNote);
    if (mask & kSelectionPageDomains) {
        domains.push_back(kFormatDomainPage);
        domains.push_back(kFormatDomainSection);
        domains.push_back(kFormatDomainNotebook);
    }
    return domains;
}

QString DomainTitle(uint32_t domain, size_t tabCount)
{
    BW_ASSERT(domain < kDomains.size(), "Bad domain", return {});
    const DomainRow &row = kDomains[domain];
    if (row.longTitle && tabCount <= kLongTitleTabs)
        return QString::fromUtf8(row.longTitle);
    return QString::fromUtf8(row.title);
}

std::vector<uint32_t> ViewIdsForNote(const FormatPanelContext &context)
{
    std::vector<uint32_t> views;
    switch (context.singleNoteType) {
    // Without a single type only the mask can tell; a drawing wins over a text when both are
    // selected.
    case 0:
        if (context.mask & SelectionNoteTypeBit(kNoteTypeDrawing))
            views = kDrawingPanels;
        else if (context.mask & (SelectionNoteTypeBit(kNoteTypeText) | SelectionNoteTypeBit(kNoteTypeTitle)))
            views = {kTextNotePanel};
        break;
    case kNoteTypeAudio:
    case kNoteTypeVideo:
        // A note being recorded into has nothing of its own to show yet.
        if (context.noteRecording)
            break;
        if (context.singleNoteType == kNoteTypeAudio)
            views.push_back(kAudioPanel);
        // Audio with checkpoints gives the longest list, {2, 16, 7}, which exactly fills
        // kMaxPrependViews.
        if (context.noteHasCheckpoints)
            views.push_back(kVideoPanel);
        views.push_back(kFilePanel);
        break;
    default:
        views = FixedNotePanels(context.singleNoteType);
        break;
    }
    if (views.size() > kMaxPrependViews) {
        BW_ASSERT_FAILED("MAX_PREPEND_VIEWS is too small");
        views.resize(kMaxPrependViews);
    }
    return views;
}

std::vector<uint32_t> ViewIdsForDomain(uint32_t domain, const FormatPanelContext &context)
{
    if (domain >= kDomains.size())
        return {};
    std::vector<uint32_t> views;
    if (domain == kFormatDomainNote)
        views = ViewIdsForNote(context);
    for (const uint32_t view : kDomains[domain].views) {
        if (view == kFormatViewNotebookSync && !context.sharedNotebook)
            continue;
        if (view == kFormatViewTextLink && !(context.mask & kSelectionLink))
            continue;
        if (views.size() >= kMaxPropertyViews) {
            BW_ASSERT_FAILED("MAX_PROPERTY_VIEWS is too small");
            return views;
        }
        views.push_back(view);
        if (StopsAfterFirst(domain, context))
            break;
    }
    // The advanced panel is added after the loop, so a locked notebook still shows 18 and 21 to an
    // advanced user, and the locked domain shows 21 alone.
    if (!context.advancedUser)
        return views;
    uint32_t advanced = kFormatViewNone;
    if (domain == kFormatDomainLocked || domain == kFormatDomainNotebook || domain == kFormatDomainNote)
        advanced = kFormatViewNotebookAdvanced;
    else if (domain == kFormatDomainText)
        advanced = kFormatViewTextAdvanced;
    if (advanced == kFormatViewNone)
        return views;
    if (views.size() >= kMaxPropertyViews)
        BW_ASSERT_FAILED("MAX_PROPERTY_VIEWS is too small for advanced");
    else
        views.push_back(advanced);
    return views;
}
