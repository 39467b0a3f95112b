#include "styles/style.h"

#include "bwLog.h"
#include "edit/deferDisplay.h"
#include "lists/list.h"
#include "edit/replaceRange.h"

bool ForceRangeToStyleId(DocRange *range, uint32_t styleId)
{
    LumaretDoc *document = range->lumaretDoc;
    const uint32_t styleIndex = StyleIndexForStyleId(document, styleId, true);
    if (styleIndex == kNoIndex)
        return false;
    const StyleEntry entry = StyleEntryAt(document, styleIndex);
    PropertyRecord first = StoredRecordAt(document, entry.firstFormatting);
    Pane *pane = CurrentPane(document);
    const bool link = styleId == kLinkStyleId;
    uint8_t showEverything = 0;
    if (link) {
        first.props.charProps.fontIndex = kKeepRunFont;
        if (pane) {
            BW_ASSERT(!pane->hostView || IsDisplayDeferred(),
                      "Display must be deferred when applying linkStyleId");
            showEverything = pane->displayOptions.showEverything;
            pane->displayOptions.showEverything = 1;
        }
    }
    DocRange target = *range;
    bool done = ApplyPropsToRange(&target, pane, first);
    if (done && (entry.propType == uint32_t(kPropPara) || styleIndex == 0)
        && entry.secondFormatting != kNoPropertyIndex) {
        // The text of the whole paragraphs the style now covers loses its direct formatting too.
        DocRange text = target;
        done = ApplyPropsToRange(&text, pane, StoredRecordAt(document, entry.secondFormatting));
        InvalListCache(target);
    }
    if (link && pane)
        pane->displayOptions.showEverything = showEverything;
    return done;
}
