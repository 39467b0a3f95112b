#include "text/spellText.h"

#include "bwCharacters.h"
#include "properties/propertyFetch.h"
#include "document/textFetch.h"

#include <algorithm>

namespace {


// Notes that the text from the string's end on comes from cp.
void MapRun(SpellTextState *state, int32_t cp)
{
    const SpellTextMap &map = state->map;
    const int32_t offset = int32_t(state->text.size());
    const uint64_t count = map->count();
    if (count > 0 && map->cpAtIndex(count - 1) == offset)
        map.replaceEntryAtIndex(count - 1, cp);
    else
        map.insertEntry(cp, count, offset);
}

// Appends [first, limit) without its soft hyphens, as room allows; answers
// the cp up to which it took the text.
int32_t AppendParagraph(SpellTextState *state, LumaretDoc *document, int32_t first, int32_t limit)
{
    const QString raw = RawTextString(document, first, limit);
    bool newRun = true;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (state->text.size() >= kMaxSpellText)
            return first + int32_t(i);
        if (raw.at(i).unicode() == kSoftHyphen) {
            newRun = true;
            continue;
        }
        if (newRun)
            MapRun(state, first + int32_t(i));
        newRun = false;
        state->text += raw.at(i);
    }
    if (newRun && state->text.size() < kMaxSpellText)
        MapRun(state, limit);  // the mark that follows maps to its own cp
    if (state->text.size() < kMaxSpellText)
        state->text += u'\n';
    return limit;
}

bool IsFull(const SpellTextState *state)
{
    return state->text.size() >= kMaxSpellText;
}

} // namespace

int32_t SpellTextCp(const SpellTextState &state, qsizetype offset)
{
    const uint64_t index = state.map->indexOfCp(int32_t(offset));
    return state.map.valueAt(index) + int32_t(offset) - state.map->cpAtIndex(index);
}

bool _StoreSpellText(const DocRange &stretch, Pane *pane, const KnotInfo *knot, void *context)
{
    auto *state = static_cast<SpellTextState *>(context);
    state->started = true;
    if (IsFull(state))
        return false;
    if (knot) {
        state->lastCp = stretch.limitCp;
        return true;
    }
    LumaretDoc *document = stretch.lumaretDoc;
    for (int32_t cp = stretch.firstCp; cp < stretch.limitCp;) {
        if (state->cancel && state->cancel->load())
            return false;
        if (IsFull(state))
            return false;
        DocRange paragraph;
        PropertyRecord record;
        FetchParaProps(document, pane, cp, &paragraph, &record);
        const int32_t limit = std::min(paragraph.limitCp, stretch.limitCp);
        int32_t reached = limit;
        if (!record.props.paraProps.noSpellCheck) {
            // The paragraph's mark stays out of the text.
            const bool marked = limit == paragraph.limitCp && EndsParagraph(CharacterAtCp(document, limit - 1));
            const int32_t taken = AppendParagraph(state, document, cp, marked ? limit - 1 : limit);
            if (taken < (marked ? limit - 1 : limit))
                reached = taken;
        }
        state->lastCp = reached;
        cp = std::max(reached, cp + 1);
    }
    return true;
}
