#include "borders/paragraphBorder.h"

#include "knots/knot.h"
#include "knots/knotVisibility.h"
#include "properties/propertyFetch.h"
#include "tables/table.h"
#include "document/textFetch.h"

#include <cstring>

namespace {

// Whether a paragraph opens and closes a table cell; false for both outside tables.
struct CellEdges
{
    bool opens = false;
    bool closes = false;
};

CellEdges EdgesInCell(LumaretDoc *document, const DocRange &paragraph)
{
    const int32_t last = paragraph.limitCp - 1;
    KnotInfo row;
    if (!CpIsWithinKnot(document, last, kKnotRow, nullptr, false) || !FetchKnot(document, last, &row, kKnotRow))
        return {};
    DocRange cell;
    if (IndexAndRangeForCell(nullptr, &row, last, -1, &cell) < 0)
        return {};
    return {paragraph.firstCp <= cell.firstCp, paragraph.limitCp > cell.limitCp};
}

// Whether a neighbouring paragraph belongs to another bordered run.
bool BordersDiffer(const ParaProperties &a, const ParaProperties &b)
{
    return a.leftIndent != b.leftIndent || a.rightIndent != b.rightIndent
           || std::memcmp(&a.borderInfo, &b.borderInfo, sizeof a.borderInfo) != 0;
}

bool StartsRun(LumaretDoc *document, Pane *pane, const DocRange &paragraph,
               const ParaProperties &properties, int32_t firstVisible, int32_t lineFirstCp)
{
    if (firstVisible < lineFirstCp)
        return false;
    if (EdgesInCell(document, paragraph).opens)
        return true;
    const int32_t before = paragraph.firstCp - 1;
    if (before < KnotLimitCp(document, 0))
        return true;
    KinkEntry kink;
    if (KinkEntryAtCp(document, before, &kink) && kink.knotType == kKnotChapter)
        return true;
    DocRange previous;
    PropertyRecord record;
    FetchParaProps(document, pane, before, &previous, &record);
    return previous.limitCp != paragraph.firstCp || BordersDiffer(record.props.paraProps, properties);
}

bool EndsRun(LumaretDoc *document, Pane *pane, const DocRange &paragraph,
             const ParaProperties &properties, int32_t lineLimitCp)
{
    if (lineLimitCp < paragraph.limitCp)
        return false;
    if (EdgesInCell(document, paragraph).closes || paragraph.limitCp >= document->userLength)
        return true;
    KinkEntry kink;
    if (KinkEntryAtCp(document, paragraph.limitCp, &kink) && kink.knotType == kKnotChapter)
        return true;
    PropertyRecord record;
    FetchParaProps(document, pane, paragraph.limitCp, nullptr, &record);
    return BordersDiffer(record.props.paraProps, properties);
}

}  // namespace

void GetParagraphBorderEdges(LumaretDoc *document, Pane *pane, const DocRange &paragraph,
                             const ParaProperties &properties, int32_t lineFirstCp,
                             int32_t lineLimitCp, BorderDisplay *display)
{
    const int32_t firstVisible = FirstVisibleCpInPara(document, pane, paragraph.firstCp);
    const bool starts = StartsRun(document, pane, paragraph, properties, firstVisible, lineFirstCp);
    const bool ends = EndsRun(document, pane, paragraph, properties, lineLimitCp);
    const int32_t kind = properties.borderInfo.borderKind;
    uint32_t row = 0;
    uint32_t rowCount = 1;
    uint32_t column = 0;
    uint32_t columnCount = 1;
    switch (kind) {
    case kBorderLeft:
    case kBorderLeftRight:
        row = 1;
        rowCount = 3;
        break;
    case kBorderRight:
        row = 1;
        rowCount = 3;
        column = 1;
        columnCount = 2;
        break;
    case kBorderTop:
        row = starts ? 0 : 1;
        rowCount = row + 2;
        column = 1;
        columnCount = 3;
        break;
    case kBorderBottom:
        row = ends ? 2 : 1;
        rowCount = 3;
        column = 1;
        columnCount = 3;
        break;
    case kBorderTopBottom:
        row = starts ? 0 : 1;
        rowCount = ends ? row + 1 : row + 2;
        column = 1;
        columnCount = 3;
        break;
    case kBorderBox:
    case kBorderBoxBetween:
        row = starts ? 0 : 1;
        rowCount = row + 1 + (ends ? 0 : 1);
        break;
    case kBorderBetween: {
        const bool holdsFirstVisible = firstVisible >= lineFirstCp && firstVisible < lineLimitCp;
        row = !starts && holdsFirstVisible ? 1 : 0;
        rowCount = row + 1;
        break;
    }
    default:
        break;
    }
    SetBorderDisplay(kind, row, rowCount, column, columnCount, display);
    if (kind == kBorderBoxBetween)
        display->continuation = firstVisible < lineFirstCp;
    if (kind == kBorderBetween)
        display->leftBorderSide = display->rightBorderSide = 0;
}
