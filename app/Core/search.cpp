/*
 * Decides whether a single note matches a search and what text stands for the match.
 * _CompareNoteCore picks the comparison by the note's type: titles, file names and addresses are
 * matched here as plain strings, while text, PDF and bookmark searches go to the functions of
 * searchNotes.h. The plain strings pass through CompareWholeText into _CompareString, which tries
 * the search string and then its typographic variant. NBSearchState carries the criteria and adds
 * up the work in throttle. NBFoundNote is filled before each attempt, so its contents count only
 * after a true answer.
 */
#include "Core/search.h"

#include "Core/link.h"
#include "Core/searchNotes.h"
#include "Model/NBFileRef.h"
#include "Model/NBLinkNote.h"
#include "Model/NBMediaNote.h"
#include "Model/NBNote.h"

#include "BWKernel.h"
#include "bwCharacters.h"
#include "bwQuotes.h"

#include <QFileInfo>
#include <QUrl>

namespace {

constexpr char16_t kApostrophe = u'\'';
constexpr char16_t kRightSingleQuote = 0x2019;
// Work units of comparing a PDF note.
constexpr uint64_t kPdfWork = 100;

// Whether the unit ends a word before it or starts one after it: white
// space, a control, or punctuation other than an apostrophe, which joins a word.
bool IsWordLimit(char16_t unit)
{
    switch (TypeOfChar(unit)) {
    case kCharSpace:
    case kCharControl: return true;
    // With an apostrophe counted as part of the word, "don" is no whole word in "don't".
    case kCharPunctuation: return unit != kApostrophe && unit != kRightSingleQuote;
    default: return false;
    }
}

bool IsWholeWord(const QString &text, uint32_t start, uint32_t end)
{
    // The edges of the text count as word limits, and testing them first keeps the index inside
    // the text.
    const bool startsWord = start == 0 || IsWordLimit(text.at(start - 1).unicode());
    const bool endsWord = end >= uint32_t(text.size()) || IsWordLimit(text.at(end).unicode());
    return startsWord && endsWord;
}

// The first occurrence that is a whole word; kNoFoundPosition for none.
uint32_t WholeWordPosition(const QString &text, const QString &string, bool ignoreCase)
{
    const uint32_t length = uint32_t(string.size());
    const uint32_t textLength = uint32_t(text.size());
    if (length > textLength)
        return kNoFoundPosition;
    uint32_t from = 0;
    for (;;) {
        // Searching "cat" in "concat cat" first finds 3, which the "n" before it rules out. The
        // search goes on from 6 and finds 7, after a space and at the text's end.
        const uint32_t found = _PositionOfString(text, string, from, ignoreCase);
        if (found == kNoFoundPosition)
            return kNoFoundPosition;
        const uint32_t end = found + length;
        if (IsWholeWord(text, found, end))
            return found;
        // Added in 64 bits so that the sum can't wrap. It ends the search once the rest is shorter
        // than the string.
        if (uint64_t(end) + length > textLength)
            return kNoFoundPosition;
        from = end;
    }
}

// Matches the text; a match shows the whole text.
bool CompareWholeText(NBSearchState &state, NBFoundNote &found, const QString &text)
{
    // Null means there is nothing to compare. A text that is empty but not null goes on, and
    // matches a search without string.
    if (text.isNull())
        return false;
    found.text = text;
    if (!_CompareString(state, found))
        return false;
    // Drops only the position in the note; keyStart and keyLength keep the place of the match.
    found.position = kNoFoundPosition;
    return true;
}

bool CompareLinkNote(NBSearchState &state, NBLinkNote &link, NBFoundNote &found)
{
    if (CompareWholeText(state, found, link.displayText()))
        return true;
    const QString address = link.url();
    if (address.isEmpty() || IsInternalLink(address))
        return false;
    // Compared with its escapes decoded, so that "a b" finds an address containing "a%20b".
    if (!CompareWholeText(state, found, QUrl::fromPercentEncoding(address.toUtf8())))
        return false;
    if (!link.displayText().isEmpty())
        found.text = link.displayText();
    return true;
}

} // namespace

QString SecondSearchString(const QString &string)
{
    const QString typographic = stringBySubstitutingQuotes(string, u' ');
    return typographic == string ? QString() : typographic;
}

uint32_t _PositionOfString(const QString &text, const QString &string, uint32_t start, bool ignoreCase)
{
    if (string.isEmpty() || start >= uint32_t(text.size()))
        return kNoFoundPosition;
    const qsizetype found = text.indexOf(string, qsizetype(start), ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return found < 0 ? kNoFoundPosition : uint32_t(found);
}

// The work for a string is rounded up to whole blocks: 1 to 1024 characters cost 2, 1025 cost 4
// and an empty text costs 0. A search without string returns before anything is counted.
bool _CompareString(NBSearchState &state, NBFoundNote &found)
{
    if (state.string.isEmpty()) {
        found.position = found.keyStart = found.keyLength = 0;
        return true;
    }
    // 2 units for every started 1024 characters.
    state.throttle += ((uint64_t(found.text.size()) + 1023) >> 9) & ~uint64_t(1);
    const uint32_t position = state.wholeWords ? WholeWordPosition(found.text, state.string, state.ignoreCase)
                                               : _PositionOfString(found.text, state.string, 0, state.ignoreCase);
    if (position != kNoFoundPosition) {
        found.position = found.keyStart = position;
        found.keyLength = uint32_t(state.string.size());
        return true;
    }
    // The typographic variant is looked for without the whole-word test, even when wholeWords is
    // set. The key length then comes from the variant, the string that really matched.
    if (!state.secondString.isEmpty()) {
        const uint32_t typographic = _PositionOfString(found.text, state.secondString, 0, state.ignoreCase);
        if (typographic != kNoFoundPosition) {
            found.position = found.keyStart = typographic;
            found.keyLength = uint32_t(state.secondString.size());
            return true;
        }
    }
    found.position = kNoFoundPosition;
    return false;
}

bool _CompareNoteCore(NBSearchState &state, NBNote &note, NBFoundNote &found)
{
    // Bookmarks live only in text.
    if (state.searchBookmarks)
        return note.noteType() == kNoteTypeText && ListBookmarks(state, note);
    // Null for a note whose reference is missing or of another type, so each use below tests it.
    const auto fileRef = std::dynamic_pointer_cast<NBFileRef>(note.fileRef());
    // With g_advancedUser set, the GUIDs of the note and of its file are tried before its
    // contents, and a match leaves the GUID as the found text. Otherwise the text is cleared, so
    // that no GUID is left over for the comparisons below.
    if (g_advancedUser && !state.string.isEmpty()) {
        found.text = note.guid();
        if (_CompareString(state, found))
            return true;
        if (fileRef) {
            found.text = fileRef->guid();
            if (_CompareString(state, found))
                return true;
        }
        found.text.clear();
    }
    switch (note.noteType()) {
    case kNoteTypeAudio: {
        auto *audio = dynamic_cast<NBAudioNote *>(&note);
        return audio && CompareWholeText(state, found, audio->displayText());
    }
    case kNoteTypeFile: {
        const QString path = fileRef ? fileRef->path() : QString();
        return !path.isEmpty() && CompareWholeText(state, found, QFileInfo(path).fileName());
    }
    case kNoteTypeLink: {
        auto *link = dynamic_cast<NBLinkNote *>(&note);
        return link && CompareLinkNote(state, *link, found);
    }
    case kNoteTypePDF:
        // Charged before the file is looked at, so a PDF note without a usable file costs as much
        // as any other.
        state.throttle += kPdfWork;
        return fileRef && ComparePdfNote(state, *fileRef, found);
    case kNoteTypeText:
    case kNoteTypeTitle: return CompareTextNote(state, note, found);
    case kNoteTypeWeb: return false;
    default:
        // Zidir without text match only a search for tags, by a substitute.
        if (!state.string.isEmpty())
            return false;
        _GetTagResultForNontextualNote(note, found.text, found.image);
        // Makes an empty text null, which is how a found note says that it has no text.
        if (found.text.isEmpty())
            found.text = QString();
        found.position = kNoFoundPosition;
        return true;
    }
}
