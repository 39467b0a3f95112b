/*
 * Gives a range a style in two ways: ApplyParaStyle remaps paragraph by paragraph and keeps direct
 * formatting, while ForceRangeToStyleId lays the style's stored records over the range. Both
 * settle on a real style index first and give up if there is none.
 */
#include "styleApply.h"

#include "bwLog.h"
#include "deferDisplay.h"
#include "display.h"
#include "list.h"
#include "propertyFetch.h"
#include "replaceRange.h"
#include "style.h"

#include <algorithm>

bool ApplyParaStyle(const DocRange &range, uint32_t styleIndex)
{
    LumaretDoc *document = range.lumaretDoc;
    // Tested from the highest base down, as a pseudo-style index also passes the built-in test.
    if (styleIndex >= kPseudoStyleBase)
        styleIndex = 0;
    else if (styleIndex >= kBuiltinStyleBase)
        styleIndex = StyleIndexForStyleId(document, styleIndex - kBuiltinStyleBase, true);
    if (styleIndex == kNoIndex)
        return false;
    bool done = true;
    int32_t cp = range.firstCp;
    int32_t first = range.firstCp;
    // The body runs at least once, so an empty range still restyles the paragraph around it. A
    // failure stops the walk, but the text is still invalidated and the cached levels of the
    // paragraphs reached are dropped.
    do {
        DocRange paragraph{};
        PropertyRecord record;
        FetchParaProps(document, nullptr, cp, &paragraph, &record);
        first = std::min(first, paragraph.firstCp);
        const StyleEntry old = StyleEntryAt(document, record.props.paraProps.styleIndex);
        done = _RemapParaStyle(paragraph, record, styleIndex, old);
        cp = paragraph.limitCp;
    } while (done && cp < range.limitCp && cp < document->userLength);
    InvalText(range, true);
    // The levels counted for these paragraphs are keyed by their first cps.
    InvalListCache({document, first, std::max(cp, first + 1)});
    return done;
}

bool ForceRangeToStyleId(const DocRange &range, uint32_t styleId)
{
    LumaretDoc *document = range.lumaretDoc;
    const uint32_t styleIndex = StyleIndexForStyleId(document, styleId, true);
    if (styleIndex == kNoIndex)
        return false;
    const StyleEntry entry = StyleEntryAt(document, styleIndex);
    PropertyRecord first = StoredRecordAt(document, entry.firstFormatting);
    DocRange applied = range;
    if (styleId != kLinkStyleId) {
        if (!ApplyPropsToRange(&applied, first))
            return false;
        // Only a paragraph style has a text record to apply as well.
        if (first.propType != kPropPara)
            return true;
        // The paragraphs' text takes the style's characters; applied is now whole paragraphs.
        DocRange text = applied;
        if (!ApplyPropsToRange(&text, StoredRecordAt(document, entry.secondFormatting)))
            return false;
        InvalListCache(applied);
        return true;
    }

    // Link text keeps each run's font; the pane shows the whole link meanwhile.
    first.props.charProps.fontIndex = kKeepRunFont;
    Pane *pane = CurrentPane(document);
    BW_ASSERT(!pane->hostView || IsDisplayDeferred(), "Display must be deferred when applying linkStyleId");
    // Saved and put back around the call whether it succeeds or not, hence the result held in
    // done.
    const uint8_t showEverything = pane->displayOptions.showEverything;
    pane->displayOptions.showEverything = 1;
    const bool done = ApplyPropsToRange(&applied, first);
    pane->displayOptions.showEverything = showEverything;
    return done;
}
