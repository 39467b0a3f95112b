#include "text/spellText.h"

#include "properties/propertyFetch.h"
#include "document/textFetch.h"

#include <algorithm>

namespace {

constexpr char16_t kSoftHyphen = 0x00AD;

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

// Appends [first, limit) without its soft hyphens, as room allows.
void AppendParagraph(SpellTextState *state, LumaretDoc *document, int32_t first, int32_t limit)
{
    const QString raw = RawTextString(document, first, limit);
    bool newRun = true;
    for (qsizetype i = 0; i < raw.size() && state->text.size() < kMaxSpellText; ++i) {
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
}

} // namespace

bool _StoreSpellText(const DocRange &stretch, Pane *pane, const KnotInfo *knot, void *context)
{
    auto *state = static_cast<SpellTextState *>(context);
    state->started = true;
    if (knot) {
        state->lastCp = stretch.limitCp;
        return true;
    }
    LumaretDoc *document = stretch.lumaretDoc;
    for (int32_t cp = stretch.firstCp; cp < stretch.limitCp && state->text.size() < kMaxSpellText;) {
        if (state->cancel)
            return false;
        DocRange paragraph;
        PropertyRecord record;
        FetchParaProps(document, pane, cp, &paragraph, &record);
        const int32_t limit = std::min(paragraph.limitCp, stretch.limitCp);
        if (!record.props.paraProps.noSpellCheck) {
            // The paragraph's mark stays out of the text.
            const bool marked = limit == paragraph.limitCp && EndsParagraph(CharacterAtCp(document, limit - 1));
            AppendParagraph(state, document, cp, marked ? limit - 1 : limit);
        }
        state->lastCp = limit;
        cp = std::max(limit, cp + 1);
    }
    return true;
}
