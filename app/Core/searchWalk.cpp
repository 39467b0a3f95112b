/*
 * Walks through the notebooks, sections, pages and notes of a search's scope and records what
 * matches. The scope is 0 for all notebooks, 1 for one notebook, 2 for one section and 3 for one
 * page. CountSearchItems comes first: it sets the total for the progress and, where the scope
 * needs it, the starting place. WalkSearch then goes on from the place kept in the state until its
 * work limit is passed or the search ends, so a search can be spread over several calls. Counting
 * and walking must skip the same things, or the progress will not match.
 */
#include "Core/searchWalk.h"

#include "Controllers/NBNotebookManager.h"
#include "Controllers/Q3FileController.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"

#include "bwDayIndex.h"

namespace {

// Work units of visiting a page and a note.
constexpr uint64_t kPageWork = 1;
constexpr uint64_t kNoteWork = 5;

// Children of other kinds are left out, so a section index counts sections only. Every use of
// sectionIndex must go through this list and not through the notebook's children.
std::vector<std::shared_ptr<NBSection>> SectionsOf(const NBNotebook &notebook)
{
    std::vector<std::shared_ptr<NBSection>> sections;
    for (const std::shared_ptr<NBElement> &child : notebook.children())
        if (auto section = std::dynamic_pointer_cast<NBSection>(child))
            sections.push_back(std::move(section));
    return sections;
}

NBNotebookManager *Manager()
{
    return NBNotebookManager::current();
}

// Both the count and the walk ask this, which keeps their totals equal. A search limited to the
// help notebook itself still visits it.
bool SkipsHelpNotebook(const NBSearchState &state, const NBNotebook &notebook)
{
    const bool forTagsOrBookmarks = state.searchBookmarks || state.searchTags || !state.tagGuid.isEmpty();
    return state.searchScope == 0 && forTagsOrBookmarks && notebook.notebookType() == kNotebookTypeHelp;
}

bool HasDateRange(const NBSearchState &state)
{
    return state.startDate != 0 || state.endDate != 0;
}

// A page's zidir are visited only for a criterion they can meet.
bool HasNoteCriterion(const NBSearchState &state)
{
    return !state.string.isEmpty() || !state.tagGuid.isEmpty() || state.searchTags || state.searchBookmarks;
}

bool PageInRange(const NBSearchState &state, const NBPage &page)
{
    if (!HasDateRange(state))
        return true;
    const uint64_t time = state.useModDate ? page.modificationTime() : page.pageTime();
    const DayIndex day = DayIndexForDate(QDateTime::fromSecsSinceEpoch(qint64(time)));
    // Both end days belong to the range. Comparing day indexes leaves the time of day out of it.
    return state.startDate <= day && day <= state.endDate;
}

// Whether the note is compared, and with which tag in its record.
bool ChooseNote(const NBSearchState &state, const NBNote &note, QString &tagGuid)
{
    // Without a string, a text note is compared whatever its own tag is, because its text can hold
    // tags itself. The tag for the record then stays empty; an image note with another tag is
    // passed over.
    const bool taglessText = note.noteType() == kNoteTypeText && state.string.isEmpty();
    if (!state.tagGuid.isEmpty()) {
        if (note.tagGuid() == state.tagGuid) {
            tagGuid = state.tagGuid;
            return true;
        }
        return taglessText;
    }
    if (state.searchTags) {
        if (!note.tagGuid().isEmpty()) {
            tagGuid = note.tagGuid();
            return true;
        }
        return taglessText;
    }
    return true;
}

template <typename Elements>
int64_t IndexOfGuid(const Elements &elements, const QString &guid)
{
    for (size_t index = 0; index < elements.size(); ++index)
        if (elements[index]->guid() == guid)
            return int64_t(index);
    return -1;
}

// The walk's moves past what it finished; each answers whether the search
// finished with it.
bool EndNotebook(NBSearchState &state, const NBNotebook *notebook)
{
    // Only a search of all notebooks moves on; in the other scopes the end of the notebook ends
    // the search.
    NBNotebook *next = state.searchScope == 0 && notebook ? Manager()->nextNotebook(notebook) : nullptr;
    if (!next)
        return true;
    state.currentNotebook = next->guid();
    state.sectionIndex = state.pageIndex = state.noteIndex = 0;
    return false;
}

bool EndSection(NBSearchState &state, const NBNotebook &notebook)
{
    if (state.searchScope >= 2)
        return true;
    ++state.sectionIndex;
    // The inner indexes start again at 0, since VisitPage takes note index 0 as the arrival at a
    // page.
    state.pageIndex = state.noteIndex = 0;
    if (state.sectionIndex < SectionsOf(notebook).size())
        return false;
    return EndNotebook(state, &notebook);
}

bool EndPage(NBSearchState &state)
{
    if (state.searchScope == 3)
        return true;
    ++state.pageIndex;
    state.noteIndex = 0;
    return false;
}

void VisitNote(NBSearchState &state, const NBPage &page, NBNote &note)
{
    ++state.itemsSearched;
    state.throttle += kNoteWork;
    NBFoundNote found;
    // The note is counted above before it is chosen, so notes passed over still move the progress
    // on.
    if (!ChooseNote(state, note, found.tagGuid))
        return;
    found.noteGuid = note.guid();
    if (_CompareNoteCore(state, note, found))
        _RecordFoundPage(state, page, found, state.results);
}

// Visits the page from its note index; true when the search finished.
bool VisitPage(NBSearchState &state, const NBPage &page)
{
    const std::vector<std::shared_ptr<NBNote>> notes = page.notes();
    // Index 0 means the page has just been reached, so its own item and work are counted once. A
    // page with 3 notes takes 3 steps, counts 4 items and costs 1 + 3 * 5 = 16 units of work.
    if (state.noteIndex == 0) {
        ++state.itemsSearched;
        state.throttle += kPageWork;
        const bool inRange = PageInRange(state, page);
        const bool visitNotes = inRange && HasNoteCriterion(state);
        // A date range alone finds pages by their date.
        if (inRange && !visitNotes)
            _RecordFoundPage(state, page, NBFoundNote{}, state.results);
        if (!visitNotes) {
            // The notes passed over are counted too, as the total includes them.
            state.itemsSearched += notes.size();
            return EndPage(state);
        }
    }
    if (state.noteIndex >= notes.size())
        return EndPage(state);
    // The index moves on before the note is compared, so the state already points past it.
    VisitNote(state, page, *notes[state.noteIndex++]);
    if (state.noteIndex >= notes.size())
        return EndPage(state);
    return false;
}

// One step of the walk; true when the search finished.
bool WalkStep(NBSearchState &state)
{
    // The state keeps guids and indexes instead of pointers, so each step finds its place again
    // and copes with elements removed between passes. The local lists of sections and pages keep
    // their elements alive during the step.
    NBNotebook *notebook = Manager() ? Manager()->notebookForGuid(state.currentNotebook) : nullptr;
    if (!notebook)
        return true;
    if (SkipsHelpNotebook(state, *notebook))
        return EndNotebook(state, notebook);
    const std::vector<std::shared_ptr<NBSection>> sections = SectionsOf(*notebook);
    if (state.sectionIndex >= sections.size())
        return EndNotebook(state, notebook);
    const NBSection &section = *sections[state.sectionIndex];
    // A section that moved or went ends a search limited to it.
    if (state.searchScope >= 2 && section.guid() != state.currentSection)
        return true;
    if (section.isLocked())
        return EndSection(state, *notebook);
    const std::vector<std::shared_ptr<NBPage>> pages = section.pages();
    if (state.pageIndex >= pages.size())
        return EndSection(state, *notebook);
    const NBPage &page = *pages[state.pageIndex];
    if (state.searchScope == 3 && page.guid() != state.currentPage)
        return true;
    return VisitPage(state, page);
}

} // namespace

// One item for each page and one for each note, as VisitPage counts them. Locked sections count
// nothing because the walk passes over them.
uint64_t _CountOneSection(const NBSection &section)
{
    if (section.isLocked())
        return 0;
    uint64_t count = 0;
    for (const std::shared_ptr<NBPage> &page : section.pages())
        count += 1 + page->notes().size();
    return count;
}

uint64_t _CountSingleNotebook(const NBSearchState &state, const NBNotebook &notebook)
{
    if (SkipsHelpNotebook(state, notebook))
        return 0;
    uint64_t count = 0;
    for (const std::shared_ptr<NBSection> &section : SectionsOf(notebook))
        count += _CountOneSection(*section);
    return count;
}

// Sets the notebook together with the section's index in it, as the index means nothing without
// its notebook. The state is unchanged when the section is not found.
bool _SetCurrentSectionIndex(NBSearchState &state, const NBNotebook &notebook, const NBSection &section)
{
    const int64_t index = IndexOfGuid(SectionsOf(notebook), section.guid());
    if (index < 0)
        return false;
    state.currentNotebook = notebook.guid();
    state.sectionIndex = uint64_t(index);
    return true;
}

// Leaves the total at 0 when the start of the scope can't be found. Indexes that a scope does not
// set here are kept, so the caller must pass them in as 0 for a search from the beginning.
void CountSearchItems(NBSearchState &state)
{
    state.itemsToSearch = 0;
    NBNotebookManager *manager = Manager();
    if (!manager)
        return;
    switch (state.searchScope) {
    case 3: {
        NBSection *section = nullptr;
        NBNotebook *notebook = nullptr;
        const std::shared_ptr<NBPage> page = manager->findPage(state.currentPage, &section, &notebook);
        if (!page || !section || !notebook || !_SetCurrentSectionIndex(state, *notebook, *section))
            return;
        const int64_t pageIndex = IndexOfGuid(section->pages(), page->guid());
        if (pageIndex < 0)
            return;
        state.currentSection = section->guid();
        state.pageIndex = uint64_t(pageIndex);
        state.itemsToSearch = page->notes().size() + 1;
        return;
    }
    case 2:
        // Only the section's guid is known, so the notebooks are searched for the one that holds
        // it.
        for (NBNotebook *notebook = manager->nextNotebook(nullptr); notebook;
             notebook = manager->nextNotebook(notebook)) {
            for (const std::shared_ptr<NBSection> &section : SectionsOf(*notebook)) {
                if (section->guid() == state.currentSection && _SetCurrentSectionIndex(state, *notebook, *section)) {
                    state.itemsToSearch = _CountOneSection(*section);
                    return;
                }
            }
        }
        return;
    case 1:
        if (NBNotebook *notebook = manager->notebookForGuid(state.currentNotebook))
            state.itemsToSearch = _CountSingleNotebook(state, *notebook);
        return;
    default:
        NBNotebook *first = manager->nextNotebook(nullptr);
        if (!first)
            return;
        state.currentNotebook = first->guid();
        for (NBNotebook *notebook = first; notebook; notebook = manager->nextNotebook(notebook))
            state.itemsToSearch += _CountSingleNotebook(state, *notebook);
        return;
    }
}

// The work is only added up here and never set back, so the caller must lower throttle before the
// next pass, or the loop does not run. The limit is checked between steps, so the last step may go
// past it.
bool WalkSearch(NBSearchState &state)
{
    bool finished = false;
    while (!finished && state.throttle <= kSearchPassWork)
        finished = WalkStep(state);
    if (finished) {
        state.currentNotebook.clear();
        // Items can come or go during a search, so the count is set to the total to let the
        // progress end full.
        state.itemsSearched = state.itemsToSearch;
    }
    return finished;
}
