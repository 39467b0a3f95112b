/*
 * Searches inside text, title and PDF notes, and lists tags and bookmarks. A string search fills
 * the caller's NBFoundNote and answers true for a match. One text note can hold many tags or
 * bookmarks, so those passes append a record for each to the state's results themselves and answer
 * false. Text is searched in a temporary document through the engine's find, whose match is read
 * back from the pane's selection. PDF notes are searched through their document's extracted text.
 */
#include "Core/searchNotes.h"

#include "Model/NBFileRef.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBPage.h"
#include "Model/NBTextNote.h"

#include "BWPDFPage.h"
#include "BWPDFText.h"
#include "bwSnippets.h"
#include "document/textFetch.h"
#include "find/find.h"
#include "knots/knot.h"
#include "links/bookmark.h"
#include "panes/paneRecords.h"
#include "text/visibleText.h"
#include "text/words.h"

#include <algorithm>

namespace {

// Work units of comparing a text or title note.
constexpr uint64_t kTextNoteWork = 10;
// A PDF match is shown from this many characters before it...
constexpr int32_t kPdfLeadIn = 25;
// ...to this many after its start, or the page's end.
constexpr int32_t kPdfRunOn = 125;
// Without a match, the page's first characters.
constexpr int32_t kPdfOpening = 100;

std::shared_ptr<NBPage> PageOfNote(const NBNote &note)
{
    // Null when the note's parent is not a page; the callers then record nothing.
    return std::dynamic_pointer_cast<NBPage>(note.parent());
}

// The visible text from the cp to the text's end.
QString VisibleTextFrom(LumaretDoc *document, int32_t cp)
{
    if (cp >= document->userLength)
        return QString();
    return ExtractPlainText({document, cp, document->userLength}, false);
}

bool WantsTag(const NBSearchState &state, const QString &tagGuid)
{
    // With searchTags set any tag will do, otherwise only the one searched for. The test for an
    // empty GUID comes first, so that an untagged note never matches a search that names no tag.
    return !tagGuid.isEmpty() && (state.searchTags || tagGuid == state.tagGuid);
}

// Takes the found note by value, and RecordTags starts each one from the compared note, so nothing
// set for one tag carries over to the next.
void RecordTag(NBSearchState &state, const NBNote &note, NBFoundNote found)
{
    if (std::shared_ptr<NBPage> page = PageOfNote(note))
        _RecordFoundPage(state, *page, found, state.results);
}

// The note's own tag, then the tags in its text, the later first, as far
// back as the last chapter.
void RecordTags(NBSearchState &state, const NBNote &note, LumaretDoc *document, const NBFoundNote &compared)
{
    if (WantsTag(state, note.tagGuid())) {
        NBFoundNote found = compared;
        found.tagGuid = note.tagGuid();
        const int32_t bodyStart = KnotLimitCp(document, 0);
        found.text = VisibleTextFrom(document, bodyStart);
        // The limit may be negative, which would become a huge number once unsigned, so it is
        // raised to 0.
        found.position = uint32_t(std::max(bodyStart, 0));
        found.keyStart = found.keyLength = 0;
        RecordTag(state, note, found);
    }
    if (!document->knots)
        return;
    // The index is unsigned, so it is tested before it is lowered: a count of 3 visits 2, 1 and 0,
    // and a count of 0 visits nothing.
    for (uint64_t index = document->knots->count(); index-- > 0;) {
        KinkEntry kink{};
        document->knots->getEntry(&kink, index);
        if (kink.knotType == kKnotChapter)
            break;
        // A knot has several entries in the table; taking only its start entry records each tag
        // once.
        if (kink.knotType != kKnotTag || kink.kinkRole != kKinkStart)
            continue;
        KnotInfo knot{};
        if (!FetchKnot(document, int32_t(document->knots->cpAtIndex(index)), &knot, kKnotTag) || knot.kinkCount < 2)
            continue;
        // The tag's GUID is stored as raw text between the knot's first two kinks, hence the
        // demand for at least two. The 1 added skips the first kink's own character.
        const QString tagGuid = RawTextString(document, knot.kinkCps[0] + 1, knot.kinkCps[1]);
        if (!WantsTag(state, tagGuid))
            continue;
        NBFoundNote found = compared;
        found.tagGuid = tagGuid;
        // The text shown begins behind the tag, while the position and length cover the tag
        // itself: a knot from 40 to 80 shows the text from 80 and records position 40, length 40.
        found.text = VisibleTextFrom(document, knot.limitCp);
        found.position = uint32_t(knot.firstCp);
        found.keyStart = 0;
        found.keyLength = uint32_t(knot.limitCp - knot.firstCp);
        RecordTag(state, note, found);
    }
}

// Where the shown text of a match starts: its word, or the word before it
// when its word does not start its paragraph.
int32_t ShownTextStart(LumaretDoc *document, Pane *pane, int32_t matchCp)
{
    const int32_t bodyStart = std::max(KnotLimitCp(document, 0), 0);
    const int32_t wordStart = WordStart(document, pane, matchCp);
    // At the body's start or right after a paragraph end there is no earlier word to show. The
    // first test also keeps the second from reading before the body.
    if (wordStart <= bodyStart || EndsParagraph(CharacterAtCp(document, wordStart - 1)))
        return wordStart;
    int32_t before = wordStart - 1;
    // Steps back over a run of spaces to the word before. In "One red fox" a match in "fox" has
    // its word start at 8; the step goes from 7 to 6, and that word's start, 4, shows "red fox".
    while (before > bodyStart && CharacterAtCp(document, before) == u' ')
        --before;
    // Held at the body's start, so that a knot at the beginning of the text is never part of what
    // is shown.
    return std::max(WordStart(document, pane, before), bodyStart);
}

} // namespace

bool CompareTextNote(NBSearchState &state, NBNote &note, NBFoundNote &found)
{
    auto *textNote = dynamic_cast<NBTextNote *>(&note);
    if (!textNote)
        return false;
    // A document of its own, so that the find moves no selection a view shows.
    std::unique_ptr<NBLumaretDocument> document = NBTextNote::lumaretDocumentFromNote(*textNote);
    if (!document || !document->lumaretDoc())
        return false;
    state.throttle += kTextNoteWork;
    LumaretDoc *doc = document->lumaretDoc();
    if (state.string.isEmpty()) {
        // A search without string is a tag search here. The records are already in the results, so
        // the note itself doesn't count as a match.
        RecordTags(state, note, doc, found);
        return false;
    }
    Pane *pane = CurrentPane(doc);
    if (!pane)
        return false;
    // Failing the string, its typographic quotes anywhere.
    const uint32_t secondOptions = kFindFromStart | (state.ignoreCase ? kFindIgnoreCase : 0);
    // FindNext isn't given the state's string, so the engine's find must already be set up for the
    // search when this runs. The second search brings its own string and options, starts from the
    // beginning and asks for no whole words.
    if (!FindNext(doc, pane, true, nullptr)
        && (state.secondString.isEmpty()
            || !FindText(doc, pane, state.secondString, secondOptions, true, nullptr, false)))
        return false;
    // A successful find leaves its match selected. A selection from 8 to 11 gives position 8 and
    // key length 3.
    const int32_t first = pane->selectState.firstCp;
    const int32_t limit = pane->selectState.limitCp;
    found.text = VisibleTextFrom(doc, ShownTextStart(doc, pane, first));
    found.position = uint32_t(first);
    found.keyStart = 0;
    found.keyLength = uint32_t(limit - first);
    return true;
}

bool ListBookmarks(NBSearchState &state, NBNote &note)
{
    auto *textNote = dynamic_cast<NBTextNote *>(&note);
    std::shared_ptr<NBPage> page = PageOfNote(note);
    if (!textNote || !page)
        return false;
    std::unique_ptr<NBLumaretDocument> temporary;
    NBLumaretDocument *document = textNote->document();
    // Listing only reads, so the note's open document is used when there is one. Otherwise a
    // temporary document is made, which must live until the loop has ended.
    if (!document) {
        temporary = NBTextNote::lumaretDocumentFromNote(*textNote);
        document = temporary.get();
    }
    LumaretDoc *doc = document ? document->lumaretDoc() : nullptr;
    if (!doc || !doc->bookmarkKnots)
        return false;
    for (uint64_t index = 0; index < doc->bookmarkKnots->count(); ++index) {
        NBFoundPage record = NewFoundPageDict(page->guid());
        // An empty record means that the page is in no open notebook, which holds for the
        // remaining bookmarks too, so the listing stops.
        if (record.isEmpty())
            return false;
        const int32_t after = KnotLimitCp(doc, int32_t(doc->bookmarkKnots->cpAtIndex(index)));
        QString shown = extract(VisibleTextFrom(doc, after));
        // A single character, such as a lone paragraph mark, is too little to show, so a fixed
        // text takes its place.
        if (shown.size() < 2)
            shown = QStringLiteral("<No text follows bookmark>");
        record.insert(QStringLiteral("text_note"), note.guid());
        record.insert(QStringLiteral("bookmark"), BookmarkGuid(doc, uint32_t(index)));
        record.insert(QStringLiteral("extract"), shown);
        state.results.append(record);
    }
    return false;
}

bool ComparePdfNote(NBSearchState &state, NBFileRef &fileRef, NBFoundNote &found)
{
    const std::shared_ptr<BWPDFDocument> document = fileRef.pdfDocument();
    if (!document || document->pageCount() < 1)
        return false;
    // These starting values serve a search without string, which shows the opening of the first
    // page. They also stay in force when a match names a page but no range on it.
    int pageIndex = 0;
    int32_t start = 0;
    int32_t length = kPdfOpening;
    if (!state.string.isEmpty()) {
        const std::optional<BWPDFSelection> match = FindInDocument(document, state.string, {}, state.ignoreCase);
        if (!match || match->pages().empty())
            return false;
        pageIndex = match->pages().front();
        const std::vector<BWPDFRange> &ranges = match->rangesOnPage(pageIndex);
        if (!ranges.empty()) {
            const int32_t location = ranges.front().location;
            // A match at 60 shows the text from 35, with the key at 25 and a length of 150, so up
            // to 125 characters after the match's start. A match at 10 shows the text from 0, with
            // the key at 10 and a length of 135. Only the first range on the first matching page
            // is shown.
            start = location <= kPdfLeadIn ? 0 : location - kPdfLeadIn;
            found.keyStart = uint32_t(location - start);
            length = int32_t(found.keyStart) + kPdfRunOn;
        }
    }
    // mid stops at the page's end by itself, so the length may run past it.
    found.text = document->pageText(pageIndex).text.mid(start, length);
    found.position = kNoFoundPosition;
    return true;
}
