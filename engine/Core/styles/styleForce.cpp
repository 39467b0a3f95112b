#include "styles/style.h"

#include "bwLog.h"
#include "lists/list.h"
#include "edit/replaceRange.h"

bool ForceRangeToStyleId(DocRange *range, Pane *pane, uint32_t styleId)
{
    LumaretDoc *document = range->lumaretDoc;
    const uint32_t styleIndex = StyleIndexForStyleId(document, styleId, true);
    if (styleIndex == kNoIndex)
        return false;
    const StyleEntry entry = StyleEntryAt(document, styleIndex);
    PropertyRecord first = StoredRecordAt(document, entry.firstFormatting);
    const bool link = styleId == kLinkStyleId;
    // The link style reaches the parts of links that panes hide: it is applied
    // as a pane that shows everything sees the text.
    Pane everything{};
    everything.displayOptions.showEverything = 1;
    if (link) {
        first.props.charProps.fontIndex = kKeepRunFont;
        pane = &everything;
    }
    BW_ASSERT(pane, "Style without its pane", return false);
    DocRange target = *range;
    bool done = ApplyPropsToRange(&target, pane, first);
    if (done && (entry.propType == uint32_t(kPropPara) || styleIndex == 0)
        && entry.secondFormatting != kNoPropertyIndex) {
        // The text of the whole paragraphs the style now covers loses its direct formatting too.
        DocRange text = target;
        done = ApplyPropsToRange(&text, pane, StoredRecordAt(document, entry.secondFormatting));
        InvalListCache(target);
    }
    return done;
}
