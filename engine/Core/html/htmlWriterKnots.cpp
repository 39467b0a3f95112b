/*
 * Writes the HTML of the knots the text walk meets and appends it to the output in the shared
 * HtmlWriterState. The walk hands over a knot through _EmitInlineKnot, _EmitTable, _EmitList or
 * _EmitDivider, and these call back into _EmitRuns and _EmitRange for the text inside, so that
 * tables, lists and links nest by recursion. As output is only appended, order matters: a
 * paragraph's start tag must be out before inline content, and an open span is closed before a
 * link's tags. A picture that gets no file name clears the state's success flag, which ends the
 * loops over rows, cells and ranges.
 */
#include "html/htmlWriterState.h"

#include "BWArray.h"
#include "borders/borderDisplay.h"
#include "bwHtmlEscaping.h"
#include "bwHtmlSupport.h"
#include "bwLog.h"
#include "document/textFetch.h"
#include "import/imageServices.h"
#include "knots/knot.h"
#include "knots/picture.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "knots/variable.h"
#include "layout/draftLayout.h"
#include "links/bookmark.h"
#include "lists/listMarker.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "tables/table.h"

#include <QSizeF>

#include <algorithm>
#include <cstdlib>

// Knots in the walk: links, bookmarks, check boxes, pictures and field
// variables inside their paragraph; lists, tables and dividers as blocks.

namespace {

// The text between two neighbouring kinks, without the kinks themselves. With kinks at 10, 25 and
// 31, part 0 is the text from 11 up to 25 and part 1 that from 26 up to 31. It reads entry part +
// 1, so the caller checks first that the knot has at least part + 2 kinks.
QString KnotPartText(const KnotInfo &knot, uint32_t part)
{
    return RawTextString(knot.document, knot.kinkCps[part] + 1, knot.kinkCps[part + 1]);
}

void EmitAttribute(HtmlWriterState &state, const QString &value)
{
    appendEscapedAttributeForHtml(state.output, value);
}

// The URL of the text, in an attribute: a quote in it cannot end the value.
// A placeholder the host's redirect put in front stays as it is for the host
// to find; an address the host left alone is escaped whole, so that a text
// that looks like a placeholder cannot pass for one.
void EmitLink(HtmlWriterState &state, const KnotInfo &knot)
{
    _EnsureParagraphOpen(state);
    // A span left open here would be closed inside the link by the first run of another class, and
    // the tags would overlap.
    _CloseSpan(state);
    const QString url = knot.kinkCount >= 2 ? KnotPartText(knot, 0) : QString();
    const QString written = state.host && state.host->linkRedirect ? state.host->linkRedirect(url) : url;
    const QLatin1String placeholder(kHtmlLinkPlaceholder);
    state.output += QLatin1String("<a href=\"");
    if (written != url && written.startsWith(placeholder)) {
        state.output += placeholder;
        EmitAttribute(state, written.mid(placeholder.size()));
    } else {
        EmitAttribute(state, written);
    }
    state.output += QLatin1String("\">");
    // The shown text needs a third kink to end it. Its runs may open spans of their own, hence the
    // second _CloseSpan before the end tag.
    if (knot.kinkCount >= 3)
        _EmitRuns(state, knot.kinkCps[1] + 1, knot.kinkCps[2]);
    _CloseSpan(state);
    state.output += QLatin1String("</a>");
    // Set even for a link without text, so that EndParagraph adds no line break to the paragraph.
    state.paragraphHasContent = true;
}

// An anchor where the bookmark stands, then the text it shows.
void EmitBookmark(HtmlWriterState &state, const KnotInfo &knot)
{
    _EnsureParagraphOpen(state);
    // With fewer than three kinks neither the anchor nor any text is written, though the paragraph
    // is open by now.
    if (knot.kinkCount < 3)
        return;
    // The "id" before the value must match the "#id" that EmitBookmarkLink writes, or links to
    // this place find no target. The span is empty, so it may stand inside an open run's span.
    state.output += QLatin1String("<span id=\"id");
    EmitAttribute(state, KnotPartText(knot, 0));
    state.output += QLatin1String("\"></span>");
    _EmitRuns(state, knot.kinkCps[1] + 1, knot.kinkCps[2]);
}

void EmitCheckbox(HtmlWriterState &state, const KnotInfo &knot)
{
    _EnsureParagraphOpen(state);
    // The counter goes up before its use: the first box of an export is checkbox1, the next
    // checkbox2.
    state.output += QStringLiteral("<input type=\"checkbox\" name=\"checkboxes\" value=\"checkbox%1\"")
                        .arg(++state.checkboxCounter);
    // The low byte alone decides: 0x01 is checked, 0x100 is not.
    if (knot.kink.value & 0xFF)
        state.output += QLatin1String(" checked=\"checked\"");
    state.output += QLatin1String(" />");
    state.paragraphHasContent = true;
}

// A link to a bookmark of the text: its href waits for the host's page name.
void EmitBookmarkLink(HtmlWriterState &state, uint32_t bookmarkIndex)
{
    const QString guid = BookmarkGuid(state.document, bookmarkIndex);
    // Taken before the entry is added, so the number is the entry's own index in the list: 0 for
    // the first link. The href carries the same number after the placeholder, which ties the two
    // together.
    const int32_t number = int32_t(state.links->size());
    state.links->push_back({state.pageIndex, number, bookmarkIndex, QString(), guid});
    _CloseSpan(state);
    state.output += QStringLiteral("<a href=\"%1%2#id").arg(QLatin1String(kHtmlLinkPlaceholder)).arg(number);
    EmitAttribute(state, guid);
    state.output += QLatin1String("\">");
    // Written without a run's span, so there is none to close before the end tag.
    _EmitEscaped(state, BookmarkDisplayString(state.document, bookmarkIndex));
    state.output += QLatin1String("</a>");
}

void EmitVariable(HtmlWriterState &state, const KnotInfo &knot)
{
    _EnsureParagraphOpen(state);
    state.paragraphHasContent = true;
    const uint32_t type = knot.kink.value;
    if (type == kVarLink || type == kVarLinkPage) {
        const uint32_t bookmark = BookmarkIndexForGuidIndex(state.document, knot.kink.extra);
        // A link whose bookmark is not found falls through and shows the variable's plain string.
        if (bookmark != kNoIndex) {
            EmitBookmarkLink(state, bookmark);
            return;
        }
    }
    _EmitEscaped(state, VariableStringForKnot(knot, &state.pane));
}

// The file a picture is written as, saved once per export.
QString PictureFileName(HtmlWriterState &state, uint32_t pictureIndex, const PictureEntry &entry)
{
    // A picture used several times in the text is named and saved at its first use; later uses
    // take the stored name.
    const auto known = state.pictureNames.find(pictureIndex);
    if (known != state.pictureNames.end())
        return known->second;
    QString name;
    if (state.host && state.host->imageFileName) {
        // A host that names pictures takes over completely: nothing is saved to the images folder
        // here, and the picture counter stays as it is.
        name = state.host->imageFileName(entry, pictureIndex);
        if (name.isEmpty() && state.error)
            *state.error = QStringLiteral("The picture %1 could not be named.").arg(pictureIndex + 1);
    } else {
        name = QStringLiteral("Picture%1").arg(state.pictureCounter + 1);
        if (!SavePicture(entry, state.imagesFolder, true, &name, state.error) || name.isEmpty()) {
            // A reason already in the error string is kept; the general message only fills an
            // empty one.
            if (state.error && state.error->isEmpty())
                *state.error = QStringLiteral("The picture %1 could not be saved.").arg(pictureIndex + 1);
            return QString();
        }
        // Counted only after a successful save, so the default names run Picture1, Picture2
        // without gaps.
        ++state.pictureCounter;
    }
    // An empty name is not remembered; EmitPicture treats it as the failure of the export.
    if (!name.isEmpty())
        state.pictureNames.emplace(pictureIndex, name);
    return name;
}

// The size a picture shows at: its scale, or fitted to the text's width.
QSizeF PictureSize(HtmlWriterState &state, const QImage &image, uint16_t scale)
{
    QSizeF size = image.size();
    // The scale is in thousandths. For 0, 1000 and the fit value the image keeps its own size
    // unless it is wider than the text: 600 by 300 in a width of 450 becomes 450 by 225. Its
    // pixels are taken as points.
    if (scale == 0 || scale == 1000 || scale == kPictureZoomFit) {
        const double width = DraftWidth(state.document, &state.pane) / double(kEmuPerPoint);
        if (width > 0 && size.width() > width)
            size = QSizeF(width, size.height() * width / size.width());
    } else {
        // An explicit scale is not held to the text's width: 400 by 200 at 500 gives 200 by 100.
        size *= scale / 1000.0;
    }
    return size;
}

void EmitPicture(HtmlWriterState &state, const KnotInfo &knot)
{
    LumaretDoc *document = state.document;
    const uint32_t pictureIndex = knot.kink.value;
    if (!document->pictureInfos || pictureIndex >= document->pictureInfos->count())
        return;
    const PictureEntry entry = document->pictureInfos->valueAt<PictureEntry>(pictureIndex);
    const LumaretImage *image = ObjectImage(entry.image);
    if (!image || image->image().isNull())
        return;  // nothing to show: the page leaves it out
    const QString name = PictureFileName(state, pictureIndex, entry);
    if (name.isEmpty()) {
        // Stops the walk as well as this picture: the loops over ranges, rows and cells test this
        // flag.
        state.success = false;
        return;
    }
    // Opened only now, so that a picture that was left out above does not start a paragraph.
    _EnsureParagraphOpen(state);
    static constexpr const char *kAlignments[] = {"top", "bottom", "middle", "baseline"};
    // Values above the last alignment are taken as that one.
    const uint32_t alignment = std::min<uint32_t>(knot.kink.extra, kPictureAlignFull);
    state.output += QLatin1String("<img src=\"images/");
    EmitAttribute(state, name);
    state.output += QLatin1String("\" alt=\"\" style=\"vertical-align:");
    state.output += QLatin1String(kAlignments[alignment]);
    state.output += QLatin1String("; ");
    const QSizeF size = PictureSize(state, image->image(), knot.kink.half1);
    // Fractions are cut off, not rounded: 225.7 points are written as 225.
    state.output += QStringLiteral("width:%1pt; height:%2pt; ").arg(int(size.width())).arg(int(size.height()));
    if (knot.kink.propertyIndex != kNoIndex) {
        const PropertyRecord border = StoredRecordAt(document, knot.kink.propertyIndex);
        const BorderInfo &info = border.props.borderInfo;
        // The index may name a record of another type, so the type is tested too. A background
        // colour is enough to write the properties, even without a border kind.
        if (border.propType == kPropBorder && (info.borderKind != 0 || KolorIsValid(info.backgroundKolor))) {
            BorderDisplay display{};
            // The picture is treated as the single cell of a table with one row and one column, so
            // each of its sides is an outer side.
            SetBorderDisplay(info.borderKind, 0, 1, 0, 1, &display);
            ModifyBorderDisplayForKind(info.borderKind, &display);
            state.output += _BorderProperties(info, display.topBorderSide, display.bottomBorderSide,
                                              display.leftBorderSide, display.rightBorderSide);
        }
    }
    PropertyRecord characters;
    // The background of the character the knot starts at also goes behind the picture, as the
    // image gets no span of its own for its run.
    FetchCharProps(document, knot.firstCp, nullptr, &characters);
    if (KolorIsValid(characters.props.charProps.backgroundKolor))
        state.output += QStringLiteral("background-color:%1; ").arg(CssColorString(characters.props.charProps.backgroundKolor));
    state.output += QLatin1String("\" />");
    state.paragraphHasContent = true;
}

// Empty when the table has nothing to state; _EmitTable then writes the tag without a style
// attribute.
QString TableStyle(const TableProperties &table)
{
    QString style;
    if (table.align != 0)
        style += QStringLiteral("text-align:%1; ").arg(table.align == 1 ? QLatin1String("center") : QLatin1String("right"));
    if (table.leftMargin != 0 || table.rightMargin != 0)
        style += QStringLiteral("margin:%1pt %2pt %3pt %4pt; ")
                     .arg(table.topMargin / kEmuPerPoint)
                     .arg(table.rightMargin / kEmuPerPoint)
                     .arg(table.bottomMargin / kEmuPerPoint)
                     .arg(table.leftMargin / kEmuPerPoint);
    if (KolorIsValid(table.border.backgroundKolor))
        style += QStringLiteral("background-color:%1; ").arg(CssColorString(table.border.backgroundKolor));
    return style;
}

// A column past the width array counts as 0 wide. In an auto-fit table a width of 635000 gives
// 635000 * 800 / 1270000 = 400 points. The product is taken in 64 bits because it would leave 32
// bits for widths above 2684354.
int32_t ColumnWidthPoints(const TableProperties &table, int32_t column)
{
    const int32_t width = column < kMaxTableColumns ? table.columnWidths[column] : 0;
    // An auto-fit table keeps its widths as shares of the whole.
    return table.autoFit ? int32_t(int64_t(width) * 800 / 1270000) : width / kEmuPerPoint;
}

// What the cells of one row share. The pointers are borrowed from _EmitTable, which keeps both
// objects alive while the row is written.
struct RowContext
{
    const KnotInfo *table;
    const TableProperties *properties;
    bool header;
    // Set for the first row alone: its cells state the column widths for the whole table.
    bool widths;
};

QString CellStyle(HtmlWriterState &state, const RowContext &context, const KnotInfo &row, int32_t column)
{
    const TableProperties &table = *context.properties;
    const Kolor colour = CellKolor(state.document, row, column);
    const bool bordered = table.border.borderKind != kBorderNone;
    const bool spaced = table.interiorSpacing != 0;
    QString style;
    if (context.widths)
        style += QStringLiteral("width:%1pt; ").arg(ColumnWidthPoints(table, column));
    // With a border the colour goes out through _BorderProperties further down, so it is written
    // here only for cells without one.
    if (KolorIsValid(colour) && !bordered)
        style += QStringLiteral("background-color:%1; ").arg(CssColorString(colour));
    if (spaced) {
        const CellIndents indents = GetCellIndents(&table, column, context.table, &row);
        // One value when all four sides agree, otherwise the CSS order: top, right, bottom, left.
        if (indents.top == indents.right && indents.right == indents.bottom && indents.bottom == indents.left)
            style += QStringLiteral("padding:%1pt; ").arg(indents.top / kEmuPerPoint);
        else
            style += QStringLiteral("padding:%1pt %2pt %3pt %4pt; ")
                         .arg(indents.top / kEmuPerPoint)
                         .arg(indents.right / kEmuPerPoint)
                         .arg(indents.bottom / kEmuPerPoint)
                         .arg(indents.left / kEmuPerPoint);
    }
    if (bordered) {
        int32_t rowCount = 0;
        // The position in the table decides which sides the cell draws, so row and row count are
        // worked out from the table's whole range.
        const int32_t rowNumber = ApproximateRowNumber(context.table, &row, &table, context.table->firstCp,
                                                       context.table->limitCp, &rowCount);
        BorderDisplay display{};
        SetBorderDisplay(table.border.borderKind, uint32_t(rowNumber), uint32_t(rowCount), uint32_t(column),
                         uint32_t(ColumnCount(row)), &display);
        ModifyBorderDisplayForKind(table.border.borderKind, &display);
        // A cell's own colour shows over the table's background.
        BorderInfo border = table.border;
        if (KolorIsValid(colour))
            border.backgroundKolor = colour;
        border.offset = 0;
        style += _BorderProperties(border, display.topBorderSide, display.bottomBorderSide, display.leftBorderSide,
                                   display.rightBorderSide);
    }
    return style;
}

void EmitRow(HtmlWriterState &state, const RowContext &context, const KnotInfo &row)
{
    _EmitTabs(state);
    // The sign of the height plays no part in the page; 0 means that the row states none.
    const int32_t height = std::abs(context.properties->rowHeight);
    state.output += height != 0 ? QStringLiteral("<tr style=\"height:%1pt;\">\n").arg(height / kEmuPerPoint)
                                : QStringLiteral("<tr>\n");
    ++state.indentDepth;
    const QLatin1String cell(context.header ? "th" : "td");
    for (int32_t column = 0; column < ColumnCount(row) && state.success; ++column) {
        DocRange range;
        // A column without a range ends the row early, but the row's end tag is still written.
        if (IndexAndRangeForCell(nullptr, &row, kNoCp, column, &range) < 0)
            break;
        const QString style = CellStyle(state, context, row, column);
        _EmitTabs(state);
        state.output += QLatin1Char('<') + cell;
        if (!style.isEmpty())
            state.output += QLatin1String(" style=\"") + style + QLatin1Char('"');
        state.output += QLatin1String(">\n");
        ++state.indentDepth;
        // A cell's content goes through the same walk as the page, so a cell can hold paragraphs,
        // lists and further tables.
        _EmitRange(state, range.firstCp, range.limitCp);
        --state.indentDepth;
        _EmitTabs(state);
        state.output += QLatin1String("</") + cell + QLatin1String(">\n");
    }
    --state.indentDepth;
    _EmitTabs(state);
    state.output += QLatin1String("</tr>\n");
}

} // namespace

int32_t _EmitInlineKnot(HtmlWriterState &state, const KnotInfo &knot)
{
    switch (knot.kink.knotType) {
    case kKnotBookmark: EmitBookmark(state, knot); break;
    case kKnotCheckbox: EmitCheckbox(state, knot); break;
    case kKnotLink: EmitLink(state, knot); break;
    case kKnotPicture: EmitPicture(state, knot); break;
    case kKnotVariable: EmitVariable(state, knot); break;
    default: break;  // automatic numbers and tags show nothing of their own; the others are left out
    }
    // The walk goes on behind the whole knot whatever its kind. The text inside was written by the
    // function above, or is left out with the knot; any other answer would write it again.
    return knot.limitCp;
}

void _EmitTable(HtmlWriterState &state, const KnotInfo &table)
{
    const TableProperties properties = StoredRecordAt(state.document, table.kink.propertyIndex).props.tableProps;
    // A table stands between list items, not inside a list element; its
    // cells are no list items.
    _CloseLists(state);
    // The outer list is set aside with its levels and active flag but no open elements, since they
    // were just closed. Without a fresh state the paragraphs in the cells would become list items.
    const HtmlListState outerList = std::move(state.list);
    state.list = HtmlListState{};
    _EmitTabs(state);
    ++state.indentDepth;
    const QString style = TableStyle(properties);
    state.output += style.isEmpty() ? QStringLiteral("<table>\n") : QStringLiteral("<table style=\"%1\">\n").arg(style);
    bool first = true;
    for (const KnotInfo &row : TableRows(state.document, table)) {
        // After a failure no more rows follow, but the end tag and the indent are still put in
        // order.
        if (!state.success)
            break;
        EmitRow(state, RowContext{&table, &properties, first && properties.titleRow != 0, first}, row);
        first = false;
    }
    --state.indentDepth;
    _EmitTabs(state);
    state.output += QLatin1String("</table>\n");
    // The list is active again, so its next item opens the list elements anew below the table.
    state.list = outerList;
}

void _EmitList(HtmlWriterState &state, const KnotInfo &list)
{
    // Elements the outer list has open stay in this copy, out of reach of the _CloseLists below,
    // which closes only what the inner list opened.
    const HtmlListState outer = std::move(state.list);
    state.list = HtmlListState{};
    state.list.active = true;
    state.list.levels = ShownListLevels(StoredRecordAt(state.document, list.kink.propertyIndex).props.listProps);
    // Leaves out the unit at each end of the knot: for a knot from 20 to 50 the walk covers 21 up
    // to 49. Starting at 20 would meet the same list knot again.
    _EmitRange(state, list.firstCp + 1, list.limitCp - 1);
    _CloseLists(state);
    state.list = outer;
}

void _EmitDivider(HtmlWriterState &state)
{
    // The rule stands between lists, not in an item. The list itself stays active, so a later item
    // opens its elements again.
    _CloseLists(state);
    _EmitTabs(state);
    state.output += QLatin1String("<hr width=\"34%\"/>\n");
}
