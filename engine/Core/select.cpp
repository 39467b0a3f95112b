/*
 * Chooses the character formatting a caret takes from the text around it and stores it in the
 * pane's selection. It starts from a neighbouring character, steps left out of notes and styled
 * links, then reads the properties where it lands.
 */
#include "select.h"

#include "knot.h"
#include "knotVisibility.h"
#include "property.h"
#include "propertyFetch.h"
#include "style.h"

#include <algorithm>

namespace {

uint16_t CharacterStyleAt(LumaretDoc *document, int32_t cp)
{
    PropertyRecord record;
    FetchCharProps(document, cp, nullptr, &record);
    return record.props.charProps.styleIndex;
}

} // namespace

void SetInsertionPropsFromText(LumaretDoc *document, Pane *pane)
{
    SelectState &selection = pane->selectState;
    if (selection.firstCp != selection.limitCp)
        return;
    const bool mainText = pane->displayOptions.paneContents < 2;
    DocRange paragraph;
    FetchParaProps(document, pane, selection.firstCp, &paragraph, nullptr);
    int32_t cp = selection.firstCp;
    // The character before the caret counts, except at the paragraph's first visible position,
    // where stepping back would leave the visible paragraph.
    if (cp != FirstVisibleCpInPara(document, pane, paragraph.firstCp))
        --cp;

    const int32_t lowest = mainText ? KnotLimitCp(document, 0) : 0;
    const int32_t highest = document->userLength - 1;
    DocRange knot;
    while (cp > lowest && cp < highest) {
        if (mainText && CpIsWithinKnot(document, cp, kKnotNote, &knot, false)) {
            // Each pass must move left, or the loop would not end.
            const int32_t before = _VisibleCpCore(document, pane, knot.firstCp - 1, false, false);
            if (before >= cp)
                break;
            cp = before;
        } else if (CpIsWithinKnot(document, cp, kKnotLink, &knot, false)
                   && CharacterStyleAt(document, cp) != 0) {
            // With a link starting at 20 and cp at 29, this lands on 19.
            cp = knot.firstCp - 1;
        } else {
            break;
        }
    }
    // Stepping left can pass the lower bound, for example to -1 from position 0.
    cp = std::max(lowest, std::min(cp, highest));
    PropertyRecord record;
    FetchCharProps(document, cp, nullptr, &record);
    if ((document->lineEditor && cp == highest) || HasLinkStyle(document, record.props.charProps))
        SetDefaultProperties(document, kPropChar, &record);
    selection.charProps = record.props.charProps;
}
