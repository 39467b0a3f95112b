#include "rtf/rtfStructures.h"

#include "bwLog.h"
#include "document/textFetch.h"
#include "edit/replaceRangeCore.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "links/bookmark.h"
#include "links/link.h"
#include "rtf/rtfKeys.h"
#include "rtf/rtfLists.h"
#include "rtf/rtfText.h"
#include "rtf/rtfTokenizer.h"
#include "styles/style.h"

#include <algorithm>

// Links from HYPERLINK fields, bookmarks, and the engine's private tag and
// bookmark-name destinations.
//
// A link's field result becomes the link's display text: the insertion point
// stays inside the link until the "}" that ends the result. Bookmarks of
// this engine's RTF hold their display name between bkmkstart and bkmkend;
// other programs' bookmarks span text of the document (a heading, say), so
// the bookmark goes where it starts and that text stays text.

namespace {

constexpr char16_t kFlagCharacter = 0x2691;

QString TokenString(const RtfParseState &state)
{
    return QString::fromUtf16(state.tokenText.data(), qsizetype(state.tokenText.size()));
}

// A bookmark's name as the text holds it, where the units the engine keeps
// for its own marks are spaces, without the spaces around it: so the name
// is the same when the text is written and read again.
QString BookmarkName(const QString &name)
{
    return WithoutKinkCharacters(name).trimmed();
}

// The next word of an instruction: text in word mode; empty for anything else.
std::optional<QString> NextWord(RtfParseState &state, int32_t depth, RtfCode *ended)
{
    const RtfCode code = _GetNextRtfToken(state, true, RtfTextMode::kWord);
    if (RtfReadingEnded(code))
        *ended = code;
    if (code != RtfCode::kText || state.depth < depth)
        return std::nullopt;
    return TokenString(state);
}

// The URL of a HYPERLINK instruction; none for a link to a bookmark, to a
// hidden anchor, or anything not quoted.
std::optional<QString> HyperlinkUrl(RtfParseState &state, int32_t depth, RtfCode *ended)
{
    std::optional<QString> word = NextWord(state, depth, ended);
    if (word && word->startsWith(u'\\')) {
        // "\l": the target is a bookmark, and the result is read as text.
        QString switchWord = word->mid(1);
        if (switchWord.isEmpty())
            switchWord = NextWord(state, depth, ended).value_or(QString());
        if (switchWord.startsWith(u'l', Qt::CaseInsensitive)) {
            NextWord(state, depth, ended);
            return std::nullopt;
        }
        word = std::nullopt;
    }
    // A quoted address arrives in pieces when it holds escaped braces or
    // backslashes: each escape is a word of its own.
    while (word && word->startsWith(u'"') && (word->size() < 2 || !word->endsWith(u'"'))) {
        const std::optional<QString> piece = NextWord(state, depth, ended);
        if (!piece)
            break;
        *word += *piece;
    }
    if (!word || word->size() < 4 || !word->startsWith(u'"') || !word->endsWith(u'"') || word->at(1) == u'_')
        return std::nullopt;
    return word->mid(1, word->size() - 2);
}

bool StartLink(RtfParseState &state, const QString &url, int32_t endDepth)
{
    _ExitTableIfColsExceeded(state);
    LumaretDoc *document = state.document;
    const int32_t cp = InsertionCp(state);
    state.pane.selectState.firstCp = state.pane.selectState.limitCp = cp;
    if (!InsertLink(document, &state.pane, url, std::nullopt, true))
        return false;
    RtfLinkState &link = state.structures.link;
    link.knot = {document, cp, state.pane.selectState.firstCp};
    link.resultDepth = endDepth;
    // Into the display text, before the link's end kink.
    state.target = {document, link.knot.limitCp - 1, link.knot.limitCp - 1};
    return true;
}

// The visible text of a bookmark: between its middle and end kinks.
DocRange BookmarkText(const KnotInfo &bookmark)
{
    return {bookmark.document, bookmark.kinkCps[1] + 1, bookmark.kinkCps[2]};
}

bool InBookmark(RtfParseState &state, KnotInfo *bookmark)
{
    DocRange range;
    return CpIsWithinKnot(state.document, InsertionCp(state), kKnotBookmark, &range, false)
           && FetchKnot(state.document, range.firstCp, bookmark, kKnotBookmark);
}

// The text of a private destination: its words, without the spaces between
// them; none when a control word inside makes it unreadable.
RtfCode GatherWords(RtfParseState &state, QString *text, bool *readable)
{
    const int32_t depth = state.depth;
    *readable = true;
    for (;;) {
        const RtfCode code = _GetNextRtfToken(state, true, RtfTextMode::kWord);
        if (code == RtfCode::kGroupEnd && state.depth < depth)
            return kRtfContinue;
        if (RtfReadingEnded(code))
            return code;
        if (code == RtfCode::kText) {
            *text += TokenString(state);
        } else if (code == RtfCode::kControlWord) {
            *readable = false;
            _SetRtfError(state, kRtfMemoryMessage);
            return _ScanToGroupEnd(state);
        }
    }
}

} // namespace

RtfCode _ReadFieldInstruction(RtfParseState &state)
{
    const int32_t depth = state.depth;
    bool hyperlink = false;
    for (;;) {
        const RtfCode code = _GetNextRtfToken(state, true, RtfTextMode::kLetters);
        if (code == RtfCode::kGroupEnd) {
            if (state.depth < depth)
                return kRtfContinue;
            continue;
        }
        if (RtfReadingEnded(code))
            return code;
        if (code == RtfCode::kText && state.tokenText.empty())
            continue;
        hyperlink = code == RtfCode::kControlWord && g_rtfKeyInfos[state.keyRow].propType == kPropNone
                    && state.keyRow == RtfKey("hyperlink");
        if (code == RtfCode::kControlWord && g_rtfKeyInfos[state.keyRow].propType != kPropNone)
            continue;
        break;
    }
    // A link inside a link's result would rewrite the outer one: its text is read as text.
    if (hyperlink && !state.structures.link.knot.lumaretDoc) {
        RtfCode ended = kRtfContinue;
        const std::optional<QString> url = HyperlinkUrl(state, depth, &ended);
        if (ended != kRtfContinue)
            return ended;
        // The field's group, around this instruction, ends the link at the latest.
        if (url && state.depth >= depth && !StartLink(state, *url, depth - 2))
            return _Failure(state);
    }
    return _SkipFromDepth(state, depth);
}

void _StartFieldResult(RtfParseState &state)
{
    if (state.structures.link.knot.lumaretDoc)
        state.structures.link.resultDepth = state.depth - 1;
}

void _CloseLink(RtfParseState &state)
{
    RtfLinkState &link = state.structures.link;
    link.knot = {};
    link.resultDepth = -1;
}

void _CloseLinkAtGroupEnd(RtfParseState &state)
{
    RtfLinkState &link = state.structures.link;
    if (!link.knot.lumaretDoc || state.depth != link.resultDepth)
        return;
    // The result's text, whatever its own formatting, reads as a link.
    DocRange range = link.knot;
    ForceRangeToStyleId(&range, &state.pane, kLinkStyleId);
    state.target = {state.document, link.knot.limitCp, link.knot.limitCp};
    _CloseLink(state);
}

namespace {

// The rest of a bookmark's name after its first piece of text: the pieces
// that escaped characters (\u, \') split it into, up to a space or the
// group's end, which are left to be read.
void ReadRestOfName(RtfParseState &state, QString *name)
{
    for (;;) {
        const int32_t position = state.position;
        const char16_t next = size_t(position) < state.source.size() ? state.source[size_t(position)] : u'}';
        if (next == u' ' || next == u'{' || next == u'}' || next == u'\r' || next == u'\n')
            return;
        if (_GetNextRtfToken(state, true, RtfTextMode::kWord) != RtfCode::kText) {
            state.position = position;
            return;
        }
        *name += TokenString(state);
    }
}

} // namespace

RtfCode _StartBookmark(RtfParseState &state)
{
    const int32_t depth = state.depth;
    const RtfCode code = _GetNextRtfToken(state, true, RtfTextMode::kWord);
    if (RtfReadingEnded(code))
        return code;
    if (code != RtfCode::kText || state.depth < depth)
        return code == RtfCode::kGroupEnd ? kRtfContinue : _Malformed(state);
    QString name = TokenString(state);
    ReadRestOfName(state, &name);
    name = BookmarkName(name);
    // The bookmark begins text: a list the paragraph left closes before it.
    if (!_FinishBookmark(state) || !_ListBeforeParagraph(state))
        return RtfCode::kFailure;
    if (!name.isEmpty()) {
        _ExitTableIfColsExceeded(state);
        DocRange at = state.target;
        at.limitCp = at.firstCp;
        // This engine's bookmark holds its display text up to bkmkend; another
        // program's spans text that stays the document's, and shows its name.
        const bool own = state.origin == RtfOrigin::kLumaret;
        if (ReplaceWithBookmark(&at, &state.pane, name, own ? QString() : name) == kNoIndex)
            return _Failure(state);
        const int32_t cp = own ? at.limitCp - 1 : at.limitCp;
        state.target = {state.document, cp, cp};
    }
    return _ScanToGroupEnd(state);
}

RtfCode _EndBookmark(RtfParseState &state)
{
    if (!_FinishBookmark(state))
        return RtfCode::kFailure;
    return _ScanToGroupEnd(state);
}

bool _FinishBookmark(RtfParseState &state)
{
    KnotInfo bookmark;
    if (!InBookmark(state, &bookmark))
        return true;
    DocRange knot{state.document, bookmark.firstCp, bookmark.limitCp};
    if (!_ApplyCharPropsToRange(state, knot))
        return false;
    DocRange text = BookmarkText(bookmark);
    if (text.limitCp == text.firstCp + 1 && CharacterAtCp(state.document, text.firstCp) == u' '
        && !DeleteTextInRange(&text, &state.pane)) {
        _SetRtfError(state, kRtfMemoryMessage);
        return false;
    }
    KnotInfo after;
    if (!FetchKnot(state.document, bookmark.firstCp, &after, kKnotBookmark))
        return false;
    state.target = {state.document, after.limitCp, after.limitCp};
    return true;
}

RtfCode _ReadBookmarkNames(RtfParseState &state)
{
    QString names;
    bool readable = true;
    const RtfCode code = GatherWords(state, &names, &readable);
    if (readable)
        state.structures.bookmarks.names = names;
    return code;
}

void _RecordFlagPosition(RtfParseState &state, std::u16string_view text)
{
    RtfBookmarkState &bookmarks = state.structures.bookmarks;
    if (bookmarks.names && text.size() == 1 && text[0] == kFlagCharacter)
        bookmarks.flagPositions.push_back(InsertionCp(state));
}

bool _MakeFlagBookmarks(RtfParseState &state)
{
    RtfBookmarkState &bookmarks = state.structures.bookmarks;
    if (!bookmarks.names)
        return true;
    // Names and flags pair up in order; the flags are replaced from the last,
    // so that the positions before stay where they were recorded.
    std::vector<std::pair<int32_t, QString>> pairs;
    const QStringList names = bookmarks.names->split(u',');
    for (qsizetype i = 1; i < names.size() && size_t(i - 1) < bookmarks.flagPositions.size(); ++i)
        pairs.emplace_back(bookmarks.flagPositions[size_t(i - 1)], BookmarkName(names[i]));
    bookmarks.flagPositions.clear();
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
        const int32_t cp = pair->first;
        if (cp >= state.document->userLength || CharacterAtCp(state.document, cp) != kFlagCharacter) {
            // The text there is the user's: it stays, and the bookmark goes.
            BW_ASSERT_FAILED("Flag in wrong place");
            continue;
        }
        // A bookmark needs a name; a flag without one stays text.
        if (pair->second.isEmpty())
            continue;
        DocRange flag{state.document, cp, cp + 1};
        if (ReplaceWithBookmark(&flag, &state.pane, pair->second, pair->second) == kNoIndex)
            return false;
    }
    return true;
}

RtfCode _ReadTag(RtfParseState &state)
{
    QString tag;
    bool readable = true;
    const RtfCode code = GatherWords(state, &tag, &readable);
    if (!readable || state.textOnly)
        return code;
    // The words come without the spaces between them; units the text would
    // hold as spaces go too, so that the tag reads the same when written.
    tag = WithoutKinkCharacters(tag).remove(u' ');
    KinkEntry data{};
    if (_InsertKnot(state, kKnotTag, data) != kRtfContinue)
        return RtfCode::kFailure;
    LumaretDoc *document = state.document;
    const int32_t limit = InsertionCp(state);
    DocRange content{document, limit - 1, limit - 1};
    KnotInfo knot;
    if (!ReplaceRangeWithString(&content, &state.pane, tag) || !FetchKnot(document, content.firstCp - 1, &knot, kKnotTag))
        return _Failure(state);
    state.target = {document, knot.limitCp, knot.limitCp};
    if (LumaretHost *host = CurrentLumaretHost())
        host->RecordTagFromRtf(knot);
    return code;
}
