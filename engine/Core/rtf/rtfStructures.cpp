#include "rtf/rtfStructures.h"

#include "knots/knot.h"
#include "rtf/rtfTokenizer.h"
#include "tables/table.h"
#include "tables/tableEdit.h"

#include <vector>

namespace {

// A table of one row and one cell from another program is a box around
// text: it comes in as that text, where it will be pasted or opened.
bool TablesOfOneCellToText(RtfParseState &state)
{
    LumaretDoc *document = state.document;
    if (state.origin == RtfOrigin::kLumaret || (document->docType != kDocClip && state.rtfdFolder.isEmpty()))
        return true;
    std::vector<KnotInfo> single;
    for (int32_t cp = NextKnotCp(document, 0); cp != kNoCp && cp < document->userLength;
         cp = NextKnotCp(document, cp + 1)) {
        KnotInfo table;
        if (KnotTypeAtCp(document, cp) != kKnotTable || !FetchKnot(document, cp, &table, kKnotTable))
            continue;
        const std::vector<KnotInfo> rows = TableRows(document, table);
        if (rows.size() == 1 && RowColumnCount(rows.front()) == 1)
            single.push_back(table);
    }
    for (auto table = single.rbegin(); table != single.rend(); ++table) {
        DocRange range{document, table->firstCp, table->limitCp};
        if (!TableToText(&range, &state.pane, false))
            return false;
    }
    return true;
}

// Text between a picture and another representation of it makes the second
// a picture of its own.
void ForgetLastPicture(RtfParseState &state)
{
    state.structures.picture = {};
}

} // namespace

RtfCode _SkipFromDepth(RtfParseState &state, int32_t depth)
{
    while (state.depth >= depth && state.depth > 0) {
        const RtfCode code = _ScanToGroupEnd(state);
        if (code != kRtfContinue)
            return code;
    }
    return kRtfContinue;
}

void _StructuresBeforeText(RtfParseState &state, std::u16string_view text)
{
    ForgetLastPicture(state);
    _ExitTableIfColsExceeded(state);
    _RecordFlagPosition(state, text);
}

bool _StructuresBeforeParagraph(RtfParseState &state)
{
    ForgetLastPicture(state);
    _ExitTableIfColsExceeded(state);
    if (!state.group.inTable)
        state.structures.table.continueTable = false;
    return _FinishBookmark(state);
}

RtfCode _FinishStructures(RtfParseState &state)
{
    if (!_MakeFlagBookmarks(state) || !TablesOfOneCellToText(state))
        return _Failure(state);
    return kRtfContinue;
}
