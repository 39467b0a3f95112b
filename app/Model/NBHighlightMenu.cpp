/*
 * Works out how a highlight menu item looks for the present selection: the tag picks the colour
 * shown, and the selection's own highlight decides the check mark. Nothing is kept between calls;
 * the selection's properties are fetched afresh for each enabled item.
 */
#include "Model/NBHighlightMenu.h"

#include "LBDocument.h"
#include "LBPaneEditor.h"
#include "properties/propertyFetch.h"

namespace {

constexpr int32_t kNumberKeysFunction = 2;

} // namespace

Kolor SelectionHighlight(LumaretDoc *document, const Pane *pane)
{
    CharProperties properties{};
    FetchCharPropsFromSelection(document, pane, &properties);
    return KolorIsValid(properties.backgroundKolor) ? properties.backgroundKolor : kNoKolor;
}

NBHighlightItemState HighlightItemState(int32_t tag, const QString &title, LBDocument *document, bool editable,
                                        Kolor mostRecent, const std::vector<NBHighlightEntry> &highlights,
                                        int32_t commandNumFunction)
{
    NBHighlightItemState state;
    state.enabled = editable && document;
    // The test also keeps a null document from being used. A disabled item is never checked.
    const Kolor current =
        state.enabled ? SelectionHighlight(document->lumaretDoc(), document->activeEditor().pane()) : kNoKolor;
    const bool numberKeys = commandNumFunction == kNumberKeysFunction;
    if (tag == -2) {
        state.colour = mostRecent;
        state.checked = state.enabled && KolorIsValid(current) && current == mostRecent;
    } else if (tag == -1) {
        state.colour = kWhiteKolor;
        state.checked = state.enabled && !KolorIsValid(current);
        state.keyEquivalent = numberKeys ? QStringLiteral("0") : QString();
    } else if (tag >= 0 && size_t(tag) < highlights.size()) {
        const NBHighlightEntry &entry = highlights[size_t(tag)];
        state.colour = entry.colour;
        if (entry.name != title)
            state.title = entry.name;
        state.checked = state.enabled && current == entry.colour;
        // Tags count from 0 and keys from 1: tag 0 gets "1" and tag 8 gets "9". From tag 9 on the
        // key is empty, as "0" belongs to the item for no highlight.
        state.keyEquivalent = numberKeys && tag < 9 ? QString::number(tag + 1) : QString();
    }
    return state;
}
