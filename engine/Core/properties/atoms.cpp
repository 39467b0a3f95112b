#include "properties/atoms.h"

#include "edit/undoRecord.h"
#include "properties/propertyRecords.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace {

using K = AtomKind;

struct Row
{
    uint8_t id;
    uint8_t width;
    K kind;
    uint32_t offset;
    uint32_t undo;
    const char *tag;
    const char *rtf;
    const char *description;
};

#define CH(f) uint32_t(offsetof(CharProperties, f))
#define PA(f) uint32_t(offsetof(ParaProperties, f))
#define PB(f) uint32_t(offsetof(ParaProperties, borderInfo) + offsetof(BorderInfo, f))
#define CP(f) uint32_t(offsetof(ChapterProperties, f))
#define FR(f) uint32_t(offsetof(FrameProperties, f))
#define FB(f) uint32_t(offsetof(FrameProperties, border) + offsetof(BorderInfo, f))
#define TA(f) uint32_t(offsetof(TableProperties, f))
#define TB(f) uint32_t(offsetof(TableProperties, border) + offsetof(BorderInfo, f))
#define LI(f) uint32_t(offsetof(ListProperties, f))
#define BO(f) uint32_t(offsetof(BorderInfo, f))
#define DO(f) uint32_t(offsetof(DocProperties, f))
#define DM(f) uint32_t(offsetof(DocProperties, margins) + offsetof(DocMargins, f))

const Row kCharRows[] = {
    {1, 2, K::Integer, CH(styleIndex), kUndoNameStyle, "style", "cs", nullptr},
    {2, 0, K::NoField, 0, kUndoNamePlain, nullptr, "plain", nullptr},
    {3, 1, K::Flag, CH(bold), kUndoNameCharFormat, "bold", "b", "bold"},
    {4, 1, K::Flag, CH(italic), kUndoNameCharFormat, "italic", "i", "italic"},
    {5, 4, K::Enum, CH(underline), kUndoNameCharFormat, "underline", "ul", "underline=%@"},
    {6, 1, K::Flag, CH(marked), kUndoNameCharFormat, nullptr, nullptr, nullptr},
    {7, 4, K::Enum, CH(capStyle), kUndoNameCharFormat, "caps", nullptr, "caps=%@"},
    {8, 1, K::Flag, CH(outline), kUndoNameCharFormat, "outline", "outl", "outline"},
    {9, 1, K::Flag, CH(strikeThrough), kUndoNameCharFormat, "strike", "strike", "strike-through"},
    {10, 2, K::RelativeSize, CH(relativeSize), kUndoNameCharFormat, "relsize", nullptr, "rel. size=%@"},
    {11, 2, K::Font, CH(fontIndex), kUndoNameCharFormat, "font", "f", "font=%@"},
    {12, 2, K::Size, CH(quarto), kUndoNameCharFormat, "size", "fs", "size=%@ point"},
    {13, 4, K::Measure, CH(expand), kUndoNameCharFormat, "expand", nullptr, "expand=%@"},
    {14, 4, K::Measure, CH(subscript), kUndoNameCharFormat, "sub", nullptr, "subscript=%@"},
    {15, 4, K::Colour, CH(textKolor), kUndoNameCharFormat, "color", "cf", "color=%@"},
    {16, 4, K::Colour, CH(backgroundKolor), kUndoNameCharFormat, "back", "cb", "back color=%@"},
    {17, 1, K::Flag, CH(shadow), kUndoNameCharFormat, "shadow", "shad", "shadow"},
    {18, 1, K::Flag, CH(suppressLink), kUndoNameCharFormat, "nolink", "lumrnolink", "no link"},
    {19, 2, K::NoField, 0, kUndoNameCharFormat, nullptr, nullptr, nullptr},
    {20, 0, K::NoField, 0, kUndoNameCharFormat, nullptr, nullptr, nullptr},
    {21, 1, K::Flag, CH(ignoreLeading), kUndoNameCharFormat, "unleaded", "lumrunleaded", "no leading"},
    {22, 1, K::Flag, CH(hidden), kUndoNameCharFormat, nullptr, nullptr, nullptr},
};

const Row kParaRows[] = {
    {1, 2, K::Integer, PA(styleIndex), kUndoNameStyle, "style", "s", nullptr},
    {2, 0, K::NoField, 0, kUndoNamePlain, nullptr, "pard", nullptr},
    {3, 4, K::Enum, PA(horzAlign), kUndoNameParaFormat, "align", nullptr, "align=%@"},
    {4, 1, K::Integer, PA(dropCapLineCount), kUndoNameParaFormat, "drop", "dropcapli", "drop cap=%d"},
    {6, 1, K::Flag, PA(topOfPage), kUndoNameParaFormat, "pagetop", "pagebb", "top of page"},
    {7, 1, K::Flag, PA(bottomOfPage), kUndoNameParaFormat, "pagebot", "lumrbotpg", "bottom of page"},
    {8, 1, K::Flag, PA(keepLinesTogether), kUndoNameParaFormat, "keep", "keep", "keep"},
    {9, 1, K::Flag, PA(keepWithNext), kUndoNameParaFormat, "keepnext", "keepn", "keep next"},
    {10, 1, K::Flag, PA(bigFirstChar), kUndoNameParaFormat, "big1", "lumrbig", "big 1st char"},
    {11, 1, K::CharFormatRef, PA(firstLineAtom), kUndoNameParaFormat, "format1", nullptr, "1st line format=%@"},
    {12, 1, K::Flag, PA(headerTabs), kUndoNameTabs, "hdrtab", "lumrlcrt", "header tabs"},
    {15, 10, K::Text, PA(prefix), kUndoNameParaFormat, "prefix", "lumrprefix", "prefix=\"%@\""},
    {16, 10, K::Text, PA(suffix), kUndoNameParaFormat, "suffix", "lumrsuffix", "suffix=\"%@\""},
    {17, 4, K::Measure, PA(firstIndent), kUndoNameFirstIndent, "indent1", "fi", "1st indent=%@"},
    {18, 4, K::Measure, PA(leftIndent), kUndoNameLeftIndent, "indentl", "li", "left indent=%@"},
    {19, 4, K::Measure, PA(rightIndent), kUndoNameRightIndent, "indentr", "ri", "right indent=%@"},
    {20, 4, K::Measure, PA(spaceBefore), kUndoNameParaFormat, "before", "sb", "space before=%@"},
    {21, 4, K::Measure, PA(spaceAfter), kUndoNameParaFormat, "after", "sa", "space after=%@"},
    {22, 4, K::Height, PA(forcedHeight), kUndoNameParaFormat, "height", "sl", "height=%@"},
    {23, 4, K::Tab, PA(tabs), kUndoNameTabs, "tabdel", nullptr, "no tab [%@ %@%@]"},
    {24, 4, K::Tab, PA(tabs), kUndoNameTabs, "tab", nullptr, "tab [%@ %@%@]"},
    {25, 4, K::Enum, PB(borderKind), kUndoNameBorder, "btype", nullptr, "%@"},
    {26, 4, K::Enum, PB(lineStyle), kUndoNameBorder, "bline", nullptr, "line=%@"},
    {27, 4, K::LineWidth, PB(lineWidth), kUndoNameBorder, "bwidth", nullptr, "width=%@"},
    {28, 4, K::Measure, PB(offset), kUndoNameBorder, "boff", "brsp", "offset=%@"},
    {29, 4, K::Colour, PB(lineKolor), kUndoNameBorder, "color", "brdrcf", "line color=%@"},
    {30, 4, K::Colour, PB(backgroundKolor), kUndoNameBorder, "back", "cfpat", "back color=%@"},
    {32, 4, K::Tab, PA(tabs), kUndoNameTabs, nullptr, nullptr, nullptr},
    {33, 0, K::NoField, PA(tabs), kUndoNameTabs, nullptr, nullptr, nullptr},
    {34, 1, K::Flag, PA(noSpellCheck), kUndoNameParaFormat, "nospell", "noproof", "no spelling"},
    {35, 4, K::Measure, PB(thickness), kUndoNameBorder, "bthick", "lumrbdrthick", "thickness=%@"},
    {36, 4, K::Colour, PB(innerKolor), kUndoNameBorder, "incolor", "lumrbdrinner", "inner color=%@"},
    {37, 4, K::Multiple, PA(scaledHeight), kUndoNameParaFormat, "multiple", nullptr, "multiple=%@"},
    {38, 1, K::Flag, PA(checkboxOn), kUndoNameParaFormat, "check", "lumrchecked", "checkbox on"},
};

const Row kChapterRows[] = {
    {1, 2, K::Integer, CP(styleIndex), kUndoNameStyle, "style", "ds", nullptr},
    {2, 4, K::Enum, CP(chapterStart), kUndoNameChapterFormat, "chapstart", nullptr, "start=%@"},
    {3, 1, K::Flag, CP(titlePage), kUndoNameChapterFormat, "title", "titlepg", "title page"},
    {5, 1, K::Flag, CP(balanceColumns), kUndoNameChapterFormat, "balance", "nocolbal", "balance columns"},
    {6, 4, K::Enum, CP(pageNumberPosition), kUndoNameChapterFormat, "pagepos", nullptr, "auto page #"},
    {7, 4, K::Enum, CP(pageNumberFormat), kUndoNameChapterFormat, "nof", nullptr, "page # format=%@"},
    {8, 2, K::Integer, CP(firstPageNumber), kUndoNameChapterFormat, "pagenum", "pgnstarts", "page # start=%d"},
    {9, 1, K::Integer, CP(columnCount), kUndoNameChapterFormat, "cols", "cols", "columns=%d"},
    {10, 1, K::Flag, CP(columnLine), kUndoNameChapterFormat, "colline", "linebetcol", "line between columns"},
    {11, 1, K::Flag, CP(customColumns), kUndoNameChapterFormat, "custom", nullptr, "custom column widths"},
    {12, 4, K::Measure, CP(columnSpacing), kUndoNameChapterFormat, "between", "colsx", "space between columns=%@"},
    {23, 4, K::Measure, CP(headerOffset), kUndoNameHeaderOffset, "hoff", "headery", "header offset=%@"},
    {24, 4, K::Measure, CP(footerOffset), kUndoNameFooterOffset, "foff", "footery", "footer offset=%@"},
    {27, 1, K::Flag, CP(singleSpaceHeaders), kUndoNameChapterFormat, "header1", "lumrnodblhdr",
     "single-space header/footer"},
    {32, 1, K::Flag, CP(mirrorPageNumber), kUndoNameChapterFormat, "mirrorp", nullptr, "mirror pg #=%@"},
    {33, 1, K::Flag, CP(framesAffectTextBoxes), kUndoNameChapterFormat, "framesTB", "lumrfrtb",
     "frames affect text boxes"},
    {34, 80, K::TextBoxes, CP(textBoxes), kUndoNameChapterFormat, "tb", nullptr, "text boxes=%d"},
};

const Row kFrameRows[] = {
    {2, 4, K::Integer, FR(pictureIndex), kUndoNameFrameFormat, "image", nullptr, "picture=%d"},
    {3, 4, K::Enum, FR(wrap), kUndoNameFrameFormat, "wrap", nullptr, "text %@"},
    {4, 1, K::Flag, FR(tight), kUndoNameFrameFormat, "tight", nullptr, "text hugs picture"},
    {5, 4, K::Measure, FR(vertOffset), kUndoNameFrameFormat, "y", "dfrmtxty", "vert offset=%@"},
    {6, 4, K::Measure, FR(horzOffset), kUndoNameFrameFormat, "xoff", "dfrmtxtx", "horz offset=%@"},
    {7, 4, K::Index, FR(pageAnchor), kUndoNameFrameFormat, "pageanchor", "lumrfpage", "page=%d"},
    {8, 4, K::Index, FR(bookmark), kUndoNameFrameFormat, "bookmark", nullptr, "bookmark=%@"},
    {9, 4, K::Measure, FR(top), kUndoNameFrameFormat, "top", nullptr, "top=%@"},
    {10, 4, K::Measure, FR(left), kUndoNameFrameFormat, "left", nullptr, "left=%@"},
    {11, 4, K::Measure, FR(height), kUndoNameFrameFormat, "height", "absh", "height=%@"},
    {12, 4, K::Measure, FR(width), kUndoNameFrameFormat, "width", "absw", "width=%@"},
    {13, 4, K::Enum, FR(horzAnchor), kUndoNameFrameFormat, "xbase", nullptr, "horz anchor=%@"},
    {14, 4, K::Enum, FR(horzPosition), kUndoNameFrameFormat, "x", nullptr, "horz position=%@"},
    {15, 4, K::Enum, FR(vertAnchor), kUndoNameFrameFormat, "ybase", nullptr, "vert anchor=%@"},
    {16, 4, K::Enum, FR(vertPosition), kUndoNameFrameFormat, "ypos", nullptr, "vert position=%@"},
    {17, 4, K::Enum, FB(borderKind), kUndoNameBorder, "btype", nullptr, "%@"},
    {18, 4, K::Enum, FB(lineStyle), kUndoNameBorder, "bline", nullptr, "line=%@"},
    {19, 4, K::LineWidth, FB(lineWidth), kUndoNameBorder, "bwidth", nullptr, "width=%@"},
    {20, 4, K::Measure, FB(offset), kUndoNameBorder, "boff", "brsp", "offset=%@"},
    {21, 4, K::Colour, FB(lineKolor), kUndoNameBorder, "color", "brdrcf", "line color=%@"},
    {22, 4, K::Colour, FB(backgroundKolor), kUndoNameBorder, "back", "cfpat", "back color=%@"},
    {23, 4, K::Measure, FB(thickness), kUndoNameBorder, "bthick", "lumrbdrthick", "thickness=%@"},
    {24, 4, K::Colour, FB(innerKolor), kUndoNameBorder, "incolor", "lumrbdrinner", "inner color=%@"},
    {25, 4, K::Integer, FR(opacity), kUndoNameFrameFormat, "opacity", "lumrfrpopacity", "opacity=%@%%"},
};

const Row kTableRows[] = {
    {1, 2, K::Integer, TA(styleIndex), kUndoNameStyle, "style", "lumrts", nullptr},
    {2, 1, K::Flag, TA(titleRow), kUndoNameTableFormat, "titlerow", "trhdr", "title row"},
    {3, 1, K::Flag, TA(keep), kUndoNameTableFormat, "keep", "lumrtblkeep", "keep"},
    {4, 4, K::Enum, TA(align), kUndoNameTableFormat, "align", nullptr, "align=%@"},
    {5, 1, K::Integer, TA(columnCount), kUndoNameTableFormat, "cols", "cols", "columns=%d"},
    {6, 4, K::Measure, TA(topMargin), kUndoNameTableFormat, "top", "lumrtbltop", "top=%@"},
    {7, 4, K::Measure, TA(leftMargin), kUndoNameTableLeft, "left", "trleft", "left=%@"},
    {8, 4, K::Measure, TA(bottomMargin), kUndoNameTableFormat, "bottom", "lumrtblbottom", "bottom=%@"},
    {9, 4, K::Measure, TA(rightMargin), kUndoNameTableRight, "right", "lumrtblright", "right=%@"},
    {10, 4, K::Measure, TA(cellBefore), kUndoNameTableFormat, "before", "lumrcellt", "cell before=%@"},
    {11, 4, K::Measure, TA(cellLeft), kUndoNameTableFormat, "cleft", "lumrcelll", "cell left=%@"},
    {12, 4, K::Measure, TA(cellAfter), kUndoNameTableFormat, "after", "lumrcellb", "cell after=%@"},
    {13, 4, K::Measure, TA(cellRight), kUndoNameTableFormat, "cright", "lumrcellr", "cell right=%@"},
    {14, 4, K::Height, TA(rowHeight), kUndoNameTableFormat, "height", "lumrtblline", "height=%@"},
    {25, 4, K::Enum, TB(borderKind), kUndoNameBorder, "btype", nullptr, "%@"},
    {26, 4, K::Enum, TB(lineStyle), kUndoNameBorder, "bline", nullptr, "line=%@"},
    {27, 4, K::LineWidth, TB(lineWidth), kUndoNameBorder, "bwidth", nullptr, "width=%@"},
    {28, 4, K::Measure, TB(offset), kUndoNameBorder, "boff", "brsp", "offset=%@"},
    {29, 4, K::Colour, TB(lineKolor), kUndoNameBorder, "color", "brdrcf", "line color=%@"},
    {30, 4, K::Colour, TB(backgroundKolor), kUndoNameBorder, "back", "cfpat", "back color=%@"},
    {31, 4, K::Measure, TB(thickness), kUndoNameBorder, "bthick", "lumrbdrthick", "thickness=%@"},
    {32, 4, K::Colour, TB(innerKolor), kUndoNameBorder, "incolor", "lumrbdrinner", "inner color=%@"},
    {33, 1, K::Flag, TA(interiorSpacing), kUndoNameTableFormat, "insideonly", "lumrinside", "interior spacing"},
    {34, 1, K::Flag, TA(autoFit), kUndoNameTableFormat, "autofit", "lumrautotbl", "auto-fit"},
    {50, 1, K::Flag, TA(stripe), kUndoNameTableFormat, "stripe", "lumrstripe", "stripe"},
    {51, 4, K::Colour, TA(stripeKolor), kUndoNameTableFormat, "stripecolor", "lumrstripeclr", "stripe color=%@"},
    {52, 1, K::CharFormatRef, TA(firstRowFormat), kUndoNameTableFormat, "format1", nullptr, "1st row format=%@"},
};

const Row kListRows[] = {
    {1, 2, K::Integer, LI(styleIndex), kUndoNameStyle, "style", nullptr, nullptr},
    {2, 1, K::Flag, LI(showAllLevels), kUndoNameListFormat, "levels", nullptr, "show all levels"},
    {3, 1, K::Flag, LI(flushLeft), kUndoNameListFormat, "left", nullptr, "flush left"},
    {4, 4, K::Measure, LI(indent), kUndoNameListFormat, "indent", nullptr, "indent=%@"},
};

const Row kBorderRows[] = {
    {1, 4, K::Enum, BO(borderKind), kUndoNameBorder, "btype", nullptr, "%@"},
    {2, 4, K::Enum, BO(lineStyle), kUndoNameBorder, "bline", nullptr, "line=%@"},
    {3, 4, K::LineWidth, BO(lineWidth), kUndoNameBorder, "bwidth", nullptr, "width=%@"},
    {4, 4, K::Measure, BO(offset), kUndoNameBorder, "boff", "brsp", "offset=%@"},
    {5, 4, K::Colour, BO(lineKolor), kUndoNameBorder, "color", "brdrcf", "line color=%@"},
    {6, 4, K::Colour, BO(backgroundKolor), kUndoNameBorder, "back", "cfpat", "back color=%@"},
    {7, 4, K::Measure, BO(thickness), kUndoNameBorder, "bthick", "lumrbdrthick", "thickness=%@"},
    {8, 4, K::Colour, BO(innerKolor), kUndoNameBorder, "incolor", "lumrbdrinner", "inner color=%@"},
};

const Row kDocRows[] = {
    {1, 4, K::Measure, DO(defaultTabWidth), kUndoNameDocFormat, "deftab", "deftab", nullptr},
    {2, 4, K::Measure, DO(gutterWidth), kUndoNameDocFormat, "gutter", "gutter", nullptr},
    {3, 2, K::Integer, DO(startPageNumber), kUndoNameDocFormat, "pagenum", "pgnstart", nullptr},
    {4, 1, K::Flag, DO(diffRightHeaders), kUndoNameDocFormat, "mirrorh", "facingp", nullptr},
    {5, 1, K::Flag, DO(mirrorLayout), kUndoNameDocFormat, "mirrorl", "margmirror", nullptr},
    {6, 1, K::Flag, DO(ignoreMargins), kUndoNameDocFormat, "ignorem", "lumrignoremarg", nullptr},
    {7, 1, K::Flag, DO(widowsAndOrphans), kUndoNameDocFormat, "widow", "widowctrl", nullptr},
    {8, 1, K::Flag, DO(suppressConversion), kUndoNameDocFormat, "noconv", "lumrnoconv", nullptr},
    {9, 1, K::Flag, DO(suppressPrintInfo), kUndoNameDocFormat, "nixprint", nullptr, nullptr},
    {10, 1, K::Flag, DO(suppressBackground), kUndoNameDocFormat, "noback", "lumrnoback", nullptr},
    {11, 4, K::Colour, DO(barTabKolor), kUndoNameDocFormat, "btcolor", "lumrbtcolor", nullptr},
    {12, 1, K::Flag, DO(suppressSmartQuotes), kUndoNameDocFormat, "noquotes", "lumrnoquote", nullptr},
    {13, 1, K::Flag, DO(backupOnSave), kUndoNameDocFormat, "backup", "makebackup", nullptr},
    {14, 4, K::Enum, DO(cssOption), 0, nullptr, nullptr, nullptr},
    {15, 1, K::Flag, DO(customBackPos), kUndoNameDocFormat, "back_custom", "lumrbackcustom", nullptr},
    {16, 4, K::Measure, DO(backLeft), kUndoNameDocFormat, "back_left", "lumrbackl", nullptr},
    {17, 4, K::Measure, DO(backTop), kUndoNameDocFormat, "back_top", "lumrbackt", nullptr},
    {18, 1, K::Flag, DO(noEmptyHeaders), kUndoNameDocFormat, "hdrempty", "lumrnoemptyhdr", nullptr},
    {19, 1, K::Flag, DO(noWrapLines), kUndoNameDocFormat, "nowrap", "lumrnodocwrap", nullptr},
    {20, 4, K::Measure, DM(top), kUndoNameTopMargin, "top", "margt", nullptr},
    {21, 4, K::Measure, DM(left), kUndoNameLeftMargin, "left", "margl", nullptr},
    {22, 4, K::Measure, DM(bottom), kUndoNameBottomMargin, "bottom", "margb", nullptr},
    {23, 4, K::Measure, DM(right), kUndoNameRightMargin, "right", "margr", nullptr},
    {24, 1, K::Flag, DO(topMarginPushes), kUndoNameDocFormat, "hpush", nullptr, nullptr},
    {25, 1, K::Flag, DO(bottomMarginPushes), kUndoNameDocFormat, "fpush", nullptr, nullptr},
    {26, 1, K::Flag, DO(noPreview), kUndoNameDocFormat, "nopreview", "lumrnopreview", nullptr},
    {27, 4, K::Colour, DO(backgroundKolor), kUndoNameDocFormat, "back", "lumrbackclr", nullptr},
    {28, 4, K::Integer, DO(pictureIndex), kUndoNameDocFormat, "image", nullptr, nullptr},
    {29, 1, K::Flag, DO(tileBackground), kUndoNameDocFormat, "tile", "lumrtileback", nullptr},
    {30, 1, K::Flag, DO(fillPage), kUndoNameDocFormat, "fill", "lumrfillpage", nullptr},
    {31, 4, K::Integer, DO(opacity), kUndoNameDocFormat, "opacity", "lumrbackopacity", nullptr},
    {32, 1, K::Flag, DO(noSpellCheck), kUndoNameDocFormat, "nospell", "lumrnospell", nullptr},
    {33, 4, K::Integer, DO(backgroundScale), kUndoNameDocFormat, "scale", "lumrbackscale", nullptr},
    {34, 1, K::Flag, DO(hideBookmarks), kUndoNameDocFormat, "hidebmk", "lumrhidebmk", nullptr},
};

// Numbered series: column widths of chapters and tables, list markers.
struct Series
{
    uint8_t firstId;
    uint8_t count;
    uint8_t firstElement;
    uint8_t width;
    K kind;
    uint32_t firstOffset;
    uint32_t stride;
    uint32_t undo;
    const char *tagFormat;          // "%d" takes element + 1
    const char *rtf;
    const char *descriptionFormat;  // "%d" takes element + 1
};

const Series kChapterSeries[] = {
    {13, 10, 0, 4, K::Measure, CP(columnWidths), 4, kUndoNameChapterFormat, "c%d", "colw", "column %d=%%@"},
};
const Series kTableSeries[] = {
    {15, 10, 0, 4, K::Measure, TA(columnWidths), 4, kUndoNameColumnWidth, "c%d", "colw", "column %d=%%@"},
    {35, 15, 10, 4, K::Measure, TA(columnWidths), 4, kUndoNameColumnWidth, "c%d", "colw", "column %d=%%@"},
};
const Series kListSeries[] = {
    {5, 9, 0, 12, K::Marker, LI(markers), uint32_t(sizeof(ListMarker)), kUndoNameListFormat, "mark", nullptr,
     "marker %d=%%@"},
};

struct Tables
{
    std::array<std::vector<AtomDescriptor>, 9> byType;
    std::deque<std::string> texts;  // formatted tags and descriptions of the series

    const char *keep(const char *format, int number)
    {
        if (!format)
            return nullptr;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, format, number);
        texts.emplace_back(buffer);
        return texts.back().c_str();
    }

    void fill(int32_t propType, uint32_t count, const Row *rows, size_t rowCount,
              const Series *series = nullptr, size_t seriesCount = 0)
    {
        std::vector<AtomDescriptor> &table = byType[size_t(propType)];
        table.resize(count);
        for (uint32_t id = 0; id < count; ++id)
            table[id] = AtomDescriptor{uint8_t(id), 0, K::NoField, 0, 0, nullptr, nullptr, nullptr, 0};
        for (const Row &row : std::span(rows, rowCount))
            table[row.id] = AtomDescriptor{row.id,   row.width, row.kind,        row.offset, row.undo,
                                           row.tag,  row.rtf,   row.description, 0};
        for (const Series &s : std::span(series, seriesCount)) {
            for (uint8_t i = 0; i < s.count; ++i) {
                const uint32_t element = s.firstElement + i;
                table[s.firstId + i] = AtomDescriptor{
                    uint8_t(s.firstId + i),
                    s.width,
                    s.kind,
                    s.firstOffset + element * s.stride,
                    s.undo,
                    std::string(s.tagFormat).find('%') == std::string::npos
                        ? s.tagFormat
                        : keep(s.tagFormat, int(element + 1)),
                    s.rtf,
                    keep(s.descriptionFormat, int(element + 1)),
                    element};
            }
        }
    }

    Tables()
    {
        fill(kPropChar, 23, kCharRows, std::size(kCharRows));
        fill(kPropPara, 39, kParaRows, std::size(kParaRows));
        fill(kPropChapter, 35, kChapterRows, std::size(kChapterRows), kChapterSeries,
             std::size(kChapterSeries));
        fill(kPropFrame, 26, kFrameRows, std::size(kFrameRows));
        fill(kPropTable, 53, kTableRows, std::size(kTableRows), kTableSeries,
             std::size(kTableSeries));
        fill(kPropList, 14, kListRows, std::size(kListRows), kListSeries, std::size(kListSeries));
        fill(kPropBorder, 9, kBorderRows, std::size(kBorderRows));
        fill(kPropDoc, 35, kDocRows, std::size(kDocRows));
    }
};

const Tables &AtomTables()
{
    static const Tables tables;
    return tables;
}

} // namespace

uint32_t AtomCount(int32_t propType)
{
    if (propType < 0 || propType > kPropDoc)
        return 0;
    return uint32_t(AtomTables().byType[size_t(propType)].size());
}

const AtomDescriptor *AtomDescriptorFor(int32_t propType, uint32_t atomId)
{
    if (atomId >= AtomCount(propType))
        return nullptr;
    return &AtomTables().byType[size_t(propType)][atomId];
}
