/*
 * Builds a new QTextDocument from the cps first to limit of a document. EmitRange is the
 * dispatcher: tables go to EmitTable and lists to EmitList, which call EmitRange again for what
 * they hold, and other text goes to EmitParagraph, then through EmitRuns to EmitKnot for knots
 * inside a paragraph. They all share one ExportContext, whose cursor, blockUnused flag and list
 * state must agree with the place being written, so whoever moves the cursor also sets the flag.
 * BlockFormat, CharFormat and ListFormat only translate stored properties into Qt formats and
 * write nothing.
 */
#include "attributedText.h"

#include "bwLog.h"
#include "document/textFetch.h"
#include "draw/drawPrimitives.h"
#include "html/htmlMarkers.h"
#include "knots/knot.h"
#include "knots/variable.h"
#include "lists/listMarker.h"
#include "panes/display.h"
#include "properties/fontNames.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "tables/table.h"
#include "text/runWalk.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <exception>

// The export walks the range paragraph by paragraph with a cursor at the end
// of the rich text: a table is made whole where its knot starts, and the
// paragraphs of each cell go into the cell. The rich text begins with one
// empty block, and a table leaves one after it: the next paragraph takes such
// a block instead of adding its own.

namespace {

// An inch is 914400 EMU and 72 points, so a point is 12700 EMU.
constexpr double kEmuPerPointF = 12700.0;

// The state of one export, passed by reference through the Emit functions. It is built by position
// in ExportAttributedText, so the order of the fields up to fonts matters.
struct ExportContext
{
    LumaretDoc *document;
    Pane pane;
    QTextDocument *text;
    QTextCursor cursor;
    // The end of the whole export, not of the paragraph or cell at hand: links, bookmarks, table
    // rows and cells are cut off here.
    int32_t limit;
    bool plain;
    double fontScale;
    FontNameList fonts;
    bool blockUnused = true;  // the cursor's block awaits a paragraph
    // The list being written: its levels as shown, its knot's range, and the
    // text list of each level made so far.
    bool inList = false;
    ListProperties list{};
    std::array<QTextList *, kListLevels> textLists{};
};

// Divides as double, so fractions survive: 6350 EMU give 0.5 points.
double Points(int32_t emu)
{
    return emu / kEmuPerPointF;
}

// Rich text has three bullet shapes: square characters, filled or hollow, give a square, the two
// hollow round ones a circle, and any other character a disc.
QTextListFormat::Style StyleOfBullet(char16_t bullet)
{
    switch (bullet) {
    case 0x25A0:
    case 0x25AA:
    case 0x25A1:
    case 0x25AB: return QTextListFormat::ListSquare;
    case 0x25CB:
    case 0x25E6: return QTextListFormat::ListCircle;
    default: return QTextListFormat::ListDisc;
    }
}

// Goes by the list style name of the number format; a name outside the table, whatever it is,
// gives decimal numbers.
QTextListFormat::Style StyleOfNumbers(int32_t numberFormat)
{
    const char *name = ListStyleNameForFormat(numberFormat);
    static constexpr std::pair<const char *, QTextListFormat::Style> kStyles[] = {
        {"upper-roman", QTextListFormat::ListUpperRoman}, {"lower-roman", QTextListFormat::ListLowerRoman},
        {"upper-alpha", QTextListFormat::ListUpperAlpha}, {"lower-alpha", QTextListFormat::ListLowerAlpha},
    };
    for (const auto &[known, style] : kStyles) {
        if (std::strcmp(known, name) == 0)
            return style;
    }
    return QTextListFormat::ListDecimal;
}

// The text list of a level: its marker, numbers with their prefix and
// suffix, indented by the level.
QTextListFormat ListFormat(const ListMarker &marker, int32_t level)
{
    QTextListFormat format;
    // Levels count from 0 here, while a text list's indent starts at 1 for the outermost.
    format.setIndent(level + 1);
    if (marker.markerType == kMarkerNumber) {
        format.setStyle(StyleOfNumbers(marker.numberFormat));
        format.setNumberPrefix(marker.prefix != 0 ? QString(QChar(marker.prefix)) : QString());
        format.setNumberSuffix(marker.suffix != 0 ? QString(QChar(marker.suffix)) : QString());
    } else if (marker.markerType == kMarkerCharacter) {
        // For a character marker the prefix field holds the bullet itself, not something put
        // before a number.
        format.setStyle(StyleOfBullet(marker.prefix));
    } else if (marker.markerType == kMarkerCheckbox) {
        format.setStyle(QTextListFormat::ListSquare);
    } else {
        format.setStyle(QTextListFormat::ListDisc);
    }
    return format;
}

// The top three bits of a tab are its type and the low 25 its position in EMU. For example,
// 0x400DF3E0 has type 2, a right tab, and position 914400, which is 72 points.
QTextOption::TabType TabTypeOf(uint32_t tab)
{
    switch (tab >> 29) {
    case 1: return QTextOption::CenterTab;
    case 2: return QTextOption::RightTab;
    case 3: return QTextOption::DelimiterTab;
    default: return QTextOption::LeftTab;
    }
}

// Takes the properties by value, because plain export clears some of them before the translation.
// Tabs are kept even when plain.
QTextBlockFormat BlockFormat(const ExportContext &context, ParaProperties paragraph)
{
    if (context.plain) {
        // The proportional line height is not cleared here; the test for it further down checks
        // plain itself. With forcedHeight at 0 as well, a plain paragraph gets no line height at
        // all.
        paragraph.horzAlign = 0;
        paragraph.firstIndent = paragraph.leftIndent = paragraph.rightIndent = 0;
        paragraph.spaceBefore = paragraph.spaceAfter = 0;
        paragraph.forcedHeight = 0;
    }
    QTextBlockFormat format;
    static constexpr Qt::Alignment kAlignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignJustify, Qt::AlignRight};
    // The stored values 0 to 3 are left, centre, justified and right, in the order of the array;
    // the range check keeps any other value from indexing outside it.
    format.setAlignment(paragraph.horzAlign >= 0 && paragraph.horzAlign <= 3 ? kAlignments[paragraph.horzAlign]
                                                                              : Qt::AlignLeft);
    format.setLeftMargin(Points(paragraph.leftIndent));
    format.setRightMargin(Points(paragraph.rightIndent));
    format.setTextIndent(Points(paragraph.firstIndent));
    format.setTopMargin(Points(paragraph.spaceBefore));
    format.setBottomMargin(Points(paragraph.spaceAfter));
    // A scaled height wins over a forced one, and 12700 stands for 100 percent, so 19050 gives
    // 150. The sign of a forced height picks its kind: -152400 is exactly 12 points, 152400 at
    // least 12 points.
    if (paragraph.scaledHeight != 0 && !context.plain)
        format.setLineHeight(100.0 * paragraph.scaledHeight / kEmuPerPointF, QTextBlockFormat::ProportionalHeight);
    else if (paragraph.forcedHeight != 0)
        format.setLineHeight(Points(std::abs(paragraph.forcedHeight)), paragraph.forcedHeight < 0
                                                                          ? QTextBlockFormat::FixedHeight
                                                                          : QTextBlockFormat::MinimumHeight);
    QList<QTextOption::Tab> tabs;
    // The stored count is capped at kMaxTabs so that a larger one cannot read past the array.
    for (uint16_t i = 0; i < std::min<uint16_t>(paragraph.tabCount, kMaxTabs); ++i) {
        const uint32_t tab = paragraph.tabs[i];
        const QTextOption::TabType type = TabTypeOf(tab);
        tabs.append(QTextOption::Tab(Points(int32_t(tab & 0x1FFFFFF)), type,
                                     type == QTextOption::DelimiterTab ? QChar(u'.') : QChar()));
    }
    format.setTabPositions(tabs);
    return format;
}

// Plain export does not change character formatting; only fontScale does. The paragraph's
// background is passed in because it is shown through the characters when they have none of their
// own.
QTextCharFormat CharFormat(const ExportContext &context, const CharProperties &characters, Kolor paragraphBackground)
{
    QTextCharFormat format;
    // An index outside the font list sets no family, which leaves the text in the document's
    // default font.
    if (characters.fontIndex < context.fonts->size())
        format.setFontFamilies({context.fonts->at(characters.fontIndex)});
    // Sizes are stored in quarter points: 48 with a scale of 1.5 gives 12 * 1.5 = 18 points.
    format.setFontPointSize(characters.quarto / 4.0 * context.fontScale);
    format.setFontWeight(characters.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(characters.italic != 0);
    // Kinds other than none, dotted and dashed all become a single underline.
    switch (characters.underline) {
    case 0: break;
    case 4: format.setUnderlineStyle(QTextCharFormat::DotLine); break;
    case 5: format.setUnderlineStyle(QTextCharFormat::DashUnderline); break;
    default: format.setUnderlineStyle(QTextCharFormat::SingleUnderline); break;
    }
    format.setFontStrikeOut(characters.strikeThrough != 0);
    if (characters.outline)
        format.setTextOutline(QPen(QColorFromKolor(characters.textKolor), 3.0));
    // Black text gets no explicit foreground, so it takes the default text colour of whatever
    // shows the rich text.
    if (KolorIsValid(characters.textKolor) && characters.textKolor != kBlackKolor)
        format.setForeground(QColorFromKolor(characters.textKolor));
    const Kolor background = KolorIsValid(characters.backgroundKolor) ? characters.backgroundKolor : paragraphBackground;
    if (KolorIsValid(background))
        format.setBackground(QColorFromKolor(background));
    if (characters.expand != 0) {
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(Points(characters.expand));
    }
    // Rich text knows raised and lowered text, not by how much.
    if (characters.subscript < 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (characters.subscript > 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return format;
}

// Readies the block for the next paragraph. After this call the flag is false, so a second
// paragraph adds its own block; the empty character format keeps the new block from inheriting
// that of the text before it.
void StartBlock(ExportContext &context, const QTextBlockFormat &format)
{
    if (context.blockUnused) {
        context.cursor.setBlockFormat(format);
        context.blockUnused = false;
    } else {
        context.cursor.insertBlock(format, QTextCharFormat());
    }
}

// Declared ahead because links and bookmarks send their inner text back through EmitRuns, which
// itself calls EmitKnot.
void EmitRuns(ExportContext &context, int32_t first, int32_t limit, Kolor paragraphBackground);

// A link keeps its display text; its address is the anchor's.
void EmitLink(ExportContext &context, const KnotInfo &link, Kolor paragraphBackground)
{
    // The address lies between the first and second kinks, the display text between the second and
    // third, and the + 1 steps over the kink itself. With kinks at 10, 30 and 36 the address is
    // cps 11 to 29 and the text 31 to 35.
    if (link.kinkCount < 3)
        return;
    const QString address = RawTextString(context.document, link.kinkCps[0] + 1, link.kinkCps[1]);
    const QUrl url(address);
    const int32_t first = link.kinkCps[1] + 1;
    const int32_t limit = std::min(link.kinkCps[2], context.limit);
    // Without a usable address the display text is still written, as ordinary runs, so only the
    // link is lost.
    if (!url.isValid() || address.isEmpty()) {
        LogString(QStringLiteral("Can't export link: %1").arg(address));
        EmitRuns(context, first, limit, paragraphBackground);
        return;
    }
    for (int32_t cp = first; cp < limit;) {
        DocRange run;
        PropertyRecord characters;
        FetchCharProps(context.document, cp, &run, &characters);
        // The end is at least cp + 1, so the loop advances, and at most the limit, so a run that
        // goes on past the link is cut. The loop condition keeps cp + 1 from exceeding the limit,
        // which clamp requires.
        const int32_t end = std::clamp(run.limitCp, cp + 1, limit);
        QTextCharFormat format = CharFormat(context, characters.props.charProps, paragraphBackground);
        format.setAnchor(true);
        format.setAnchorHref(url.toString());
        context.cursor.insertText(RawTextString(context.document, cp, end), format);
        cp = end;
    }
}

// Writes what a knot inside a paragraph has to show.
void EmitKnot(ExportContext &context, const KnotInfo &knot, Kolor paragraphBackground)
{
    switch (knot.kink.knotType) {
    case kKnotLink: EmitLink(context, knot, paragraphBackground); break;
    case kKnotBookmark:
        // A bookmark's text lies between its second and third kinks; with fewer kinks nothing is
        // written.
        if (knot.kinkCount >= 3)
            EmitRuns(context, knot.kinkCps[1] + 1, std::min(knot.kinkCps[2], context.limit), paragraphBackground);
        break;
    // A variable's text is computed for the whole-document pane, and all of it takes the
    // formatting of the knot's first character.
    case kKnotVariable: {
        PropertyRecord characters;
        FetchCharProps(context.document, knot.firstCp, nullptr, &characters);
        context.cursor.insertText(VariableStringForKnot(knot, &context.pane),
                                  CharFormat(context, characters.props.charProps, paragraphBackground));
        break;
    }
    default: break;  // pictures, check boxes and markers have no text to give
    }
}

// Splits the stretch into knots and runs of equal formatting. A knot is written by EmitKnot and
// its limit handed back as the answer; hidden runs are dropped.
void EmitRuns(ExportContext &context, int32_t first, int32_t limit, Kolor paragraphBackground)
{
    WalkRuns(
        context.document, first, limit,
        [&](const KnotInfo &knot) {
            EmitKnot(context, knot, paragraphBackground);
            return knot.limitCp;
        },
        [&](int32_t from, int32_t to, const PropertyRecord &characters) {
            if (!characters.props.charProps.hidden)
                context.cursor.insertText(RawTextString(context.document, from, to),
                                          CharFormat(context, characters.props.charProps, paragraphBackground));
        });
}

// One paragraph from cp, up to the limit; answers where the next begins.
int32_t EmitParagraph(ExportContext &context, int32_t cp, int32_t limit)
{
    DocRange paragraph;
    PropertyRecord record;
    FetchParaProps(context.document, &context.pane, cp, &paragraph, &record);
    const ParaProperties &properties = record.props.paraProps;
    StartBlock(context, BlockFormat(context, properties));
    // A negative level means that the style is not a list style: such a paragraph stays plain text
    // even inside a list knot.
    const int32_t level = ListLevelOfStyle(context.document, properties.styleIndex);
    if (context.inList && level >= 0) {
        // A reference, so that the list made below is remembered for the level. The first
        // paragraph of a level creates the text list around the cursor's block, and later ones
        // join it, which keeps their numbering running on. The level must be below kListLevels.
        QTextList *&list = context.textLists[size_t(level)];
        if (list)
            list->add(context.cursor.block());
        else
            list = context.cursor.createList(ListFormat(context.list.markers[level], level));
    }
    // The paragraph mark is left out, since the block itself ends the paragraph. Runs start at cp
    // rather than at the paragraph's start, so a range that begins in mid-paragraph gives only the
    // rest. For a paragraph from 20 to 35, a limit of 50 writes 20 to 34 and answers 35; a limit
    // of 30 writes up to 30 and answers 30.
    EmitRuns(context, cp, std::min(paragraph.limitCp - 1, limit), properties.borderInfo.backgroundKolor);
    return std::max(cp + 1, std::min(paragraph.limitCp, limit));
}

// Declared ahead because table cells and lists are ranges of their own, with paragraphs and
// further block knots in them.
void EmitRange(ExportContext &context, int32_t first, int32_t limit);

// Makes the table with its full size first, then fills it cell by cell, and leaves the cursor in
// the empty block after it.
void EmitTable(ExportContext &context, const KnotInfo &table)
{
    LumaretDoc *document = context.document;
    const TableProperties properties = StoredRecordAt(document, table.kink.propertyIndex).props.tableProps;
    std::vector<KnotInfo> rows;
    for (const KnotInfo &row : TableRows(document, table)) {
        // Rows that start at or after the export's limit are left out, so a range that ends inside
        // a table gives a shorter table.
        if (row.firstCp >= context.limit)
            break;
        rows.push_back(row);
    }
    const int32_t columns = std::clamp<int32_t>(properties.columnCount, 1, kMaxTableColumns);
    // With no rows nothing is inserted, and the cursor and blockUnused stay as they were.
    if (rows.empty())
        return;
    QTextTableFormat format;
    QList<QTextLength> widths;
    for (int32_t column = 0; column < columns; ++column)
        widths.append(QTextLength(QTextLength::FixedLength, Points(properties.columnWidths[column])));
    format.setColumnWidthConstraints(widths);
    format.setCellPadding(0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    // A table goes after the block at the cursor; a document's first block
    // stays before it, empty.
    QTextTable *made = context.cursor.insertTable(int(rows.size()), columns, format);
    // With three spaced columns, the left padding goes to column 0 and the right padding to column
    // 2, and the middle column gets neither. Without spacing, every cell written here gets all
    // four. Top and bottom follow the rows in the same way, where the last row is the last one
    // exported.
    const bool spaced = properties.interiorSpacing != 0;
    for (int32_t r = 0; r < int32_t(rows.size()); ++r) {
        const KnotInfo &row = rows[size_t(r)];
        // A row with fewer cells than the table has columns leaves its remaining rich cells empty.
        for (int32_t column = 0; column < std::min(columns, ColumnCount(row)); ++column) {
            QTextTableCell cell = made->cellAt(r, column);
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            const Kolor colour = CellKolor(document, row, column);
            if (KolorIsValid(colour))
                cellFormat.setBackground(QColorFromKolor(colour));
            // A table with interior spacing pads only its outer edges.
            const bool left = column == 0, right = column == columns - 1;
            const bool top = r == 0, bottom = r == int32_t(rows.size()) - 1;
            cellFormat.setLeftPadding(!spaced || left ? Points(properties.cellLeft) : 0);
            cellFormat.setRightPadding(!spaced || right ? Points(properties.cellRight) : 0);
            cellFormat.setTopPadding(!spaced || top ? Points(properties.cellBefore) : 0);
            cellFormat.setBottomPadding(!spaced || bottom ? Points(properties.cellAfter) : 0);
            cell.setFormat(cellFormat);
            DocRange range;
            // A cell without a range keeps the colour and padding set above but gets no text.
            if (IndexAndRangeForCell(nullptr, &row, kNoCp, column, &range) < 0)
                continue;
            // A new cell already holds one empty block, so the flag is set for its first paragraph
            // to take that block; otherwise the cell would begin with an empty line.
            context.cursor = cell.firstCursorPosition();
            context.blockUnused = true;
            EmitRange(context, range.firstCp, std::min(range.limitCp, context.limit));
        }
    }
    // The last position in the table is inside its last cell; one block further is the empty block
    // that follows the table.
    context.cursor = made->lastCursorPosition();
    context.cursor.movePosition(QTextCursor::NextBlock);
    context.blockUnused = true;
}

// The paragraphs of a list knot from first (its start, or a cp inside it
// where the range begins) up to the limit.
void EmitList(ExportContext &context, const KnotInfo &list, int32_t first, int32_t limit)
{
    // The outer list's state is saved and put back at the end, so that after a nested list the
    // outer one goes on with the same text lists and numbering.
    const bool outerInList = context.inList;
    const ListProperties outerList = context.list;
    const auto outerTextLists = context.textLists;
    context.inList = true;
    context.list = ShownListLevels(StoredRecordAt(context.document, list.kink.propertyIndex).props.listProps);
    // Starting with no text lists makes each list knot number its items afresh instead of joining
    // those of another list.
    context.textLists = {};
    // The cps at both ends of the knot belong to the knot itself and are skipped. For a list from
    // 40 to 60, a start at 40 writes 41 to 59, and a start at 45 writes 45 to 59.
    EmitRange(context, std::max(first, list.firstCp + 1), std::min(list.limitCp - 1, limit));
    context.inList = outerInList;
    context.list = outerList;
    context.textLists = outerTextLists;
}

// Each pass handles one block knot or one paragraph and moves cp past it. Block knots other than
// tables and lists are skipped whole.
void EmitRange(ExportContext &context, int32_t first, int32_t limit)
{
    LumaretDoc *document = context.document;
    for (int32_t cp = first; cp < limit;) {
        KnotInfo knot;
        if (BlockKnotStartsAt(document, cp, &knot)) {
            if (knot.kink.knotType == kKnotTable)
                EmitTable(context, knot);
            else if (knot.kink.knotType == kKnotList)
                EmitList(context, knot, cp, limit);
            cp = knot.limitCp;
            continue;
        }
        // A range that begins inside a list: its items are still items.
        DocRange inside{document, cp, cp};
        KnotInfo list;
        // The inList test also ends the recursion: EmitList calls back with a cp still inside the
        // same list, which would otherwise be found here again without end.
        if (!context.inList && CpIsWithinKnot(document, cp, kKnotList, &inside, false) && inside.firstCp < cp
            && FetchKnot(document, inside.firstCp, &list, kKnotList)) {
            EmitList(context, list, cp, limit);
            // At least one cp further, so that the loop advances whatever the list's limit is.
            cp = std::max(cp + 1, list.limitCp);
            continue;
        }
        cp = EmitParagraph(context, cp, limit);
    }
}

} // namespace

// The caller owns the result, which is never null: a missing document or an empty range gives an
// empty rich text.
std::unique_ptr<QTextDocument> ExportAttributedText(LumaretDoc *document, int32_t first, int32_t limit, bool plain,
                                                    double fontScale)
{
    auto text = std::make_unique<QTextDocument>();
    if (!document || first >= limit)
        return text;
    ExportContext context{document, WholeDocumentPane(document), text.get(), QTextCursor(text.get()), limit, plain,
                          fontScale, FontNamesSnapshot()};
    text->setDefaultTextOption([&] {
        QTextOption option = text->defaultTextOption();
        // Without a positive default tab width the Qt default distance stays.
        if (document->docProps.defaultTabWidth > 0)
            option.setTabStopDistance(Points(document->docProps.defaultTabWidth));
        return option;
    }());
    try {
        EmitRange(context, first, limit);
    } catch (...) {
        // An exception ends the export but is not passed on: the caller gets the text written up
        // to that point.
        LogException(std::current_exception(), QStringLiteral("Export failed"));
    }
    return text;
}
