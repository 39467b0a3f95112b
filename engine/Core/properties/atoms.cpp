#include "properties/atoms.h"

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
    {1, 2, K::Integer, CH(styleIndex), 69, "style", "cs", nullptr},
    {2, 0, K::None, 0, 67, nullptr, "plain", nullptr},
    {3, 1, K::Flag, CH(bold), 47, "bold", "b", "bold"},
    {4, 1, K::Flag, CH(italic), 47, "italic", "i", "italic"},
    {5, 4, K::Enum, CH(underline), 47, "underline", "ul", "underline=%@"},
    {6, 1, K::Flag, CH(marked), 47, nullptr, nullptr, nullptr},
    {7, 4, K::Enum, CH(capStyle), 47, "caps", nullptr, "caps=%@"},
    {8, 1, K::Flag, CH(outline), 47, "outline", "outl", "outline"},
    {9, 1, K::Flag, CH(strikeThrough), 47, "strike", "strike", "strike-through"},
    {10, 2, K::RelativeSize, CH(relativeSize), 47, "relsize", nullptr, "rel. size=%@"},
    {11, 2, K::Font, CH(fontIndex), 47, "font", "f", "font=%@"},
    {12, 2, K::Size, CH(quarto), 47, "size", "fs", "size=%@ point"},
    {13, 4, K::Measure, CH(expand), 47, "expand", nullptr, "expand=%@"},
    {14, 4, K::Measure, CH(subscript), 47, "sub", nullptr, "subscript=%@"},
    {15, 4, K::Colour, CH(textKolor), 47, "color", "cf", "color=%@"},
    {16, 4, K::Colour, CH(backgroundKolor), 47, "back", "cb", "back color=%@"},
    {17, 1, K::Flag, CH(shadow), 47, "shadow", "shad", "shadow"},
    {18, 1, K::Flag, CH(suppressLink), 47, "nolink", "lumrnolink", "no link"},
    {19, 2, K::None, 0, 47, nullptr, nullptr, nullptr},
    {20, 0, K::None, 0, 47, nullptr, nullptr, nullptr},
    {21, 1, K::Flag, CH(ignoreLeading), 47, "unleaded", "lumrunleaded", "no leading"},
    {22, 1, K::Flag, CH(hidden), 47, nullptr, nullptr, nullptr},
};

const Row kParaRows[] = {
    {1, 2, K::Integer, PA(styleIndex), 69, "style", "s", nullptr},
    {2, 0, K::None, 0, 67, nullptr, "pard", nullptr},
    {3, 4, K::Enum, PA(horzAlign), 48, "align", nullptr, "align=%@"},
    {4, 1, K::Integer, PA(dropCapLineCount), 48, "drop", "dropcapli", "drop cap=%d"},
    {6, 1, K::Flag, PA(topOfPage), 48, "pagetop", "pagebb", "top of page"},
    {7, 1, K::Flag, PA(bottomOfPage), 48, "pagebot", "lumrbotpg", "bottom of page"},
    {8, 1, K::Flag, PA(keepLinesTogether), 48, "keep", "keep", "keep"},
    {9, 1, K::Flag, PA(keepWithNext), 48, "keepnext", "keepn", "keep next"},
    {10, 1, K::Flag, PA(bigFirstChar), 48, "big1", "lumrbig", "big 1st char"},
    {11, 1, K::CharFormatRef, PA(firstLineAtom), 48, "format1", nullptr, "1st line format=%@"},
    {12, 1, K::Flag, PA(headerTabs), 54, "hdrtab", "lumrlcrt", "header tabs"},
    {15, 10, K::Text, PA(prefix), 48, "prefix", "lumrprefix", "prefix=\"%@\""},
    {16, 10, K::Text, PA(suffix), 48, "suffix", "lumrsuffix", "suffix=\"%@\""},
    {17, 4, K::Measure, PA(firstIndent), 56, "indent1", "fi", "1st indent=%@"},
    {18, 4, K::Measure, PA(leftIndent), 55, "indentl", "li", "left indent=%@"},
    {19, 4, K::Measure, PA(rightIndent), 57, "indentr", "ri", "right indent=%@"},
    {20, 4, K::Measure, PA(spaceBefore), 48, "before", "sb", "space before=%@"},
    {21, 4, K::Measure, PA(spaceAfter), 48, "after", "sa", "space after=%@"},
    {22, 4, K::Height, PA(forcedHeight), 48, "height", "sl", "height=%@"},
    {23, 4, K::Tab, PA(tabs), 54, "tabdel", nullptr, "no tab [%@ %@%@]"},
    {24, 4, K::Tab, PA(tabs), 54, "tab", nullptr, "tab [%@ %@%@]"},
    {25, 4, K::Enum, PB(borderKind), 59, "btype", nullptr, "%@"},
    {26, 4, K::Enum, PB(lineStyle), 59, "bline", nullptr, "line=%@"},
    {27, 4, K::LineWidth, PB(lineWidth), 59, "bwidth", nullptr, "width=%@"},
    {28, 4, K::Measure, PB(offset), 59, "boff", "brsp", "offset=%@"},
    {29, 4, K::Colour, PB(lineKolor), 59, "color", "brdrcf", "line color=%@"},
    {30, 4, K::Colour, PB(backgroundKolor), 59, "back", "cfpat", "back color=%@"},
    {32, 4, K::Tab, PA(tabs), 54, nullptr, nullptr, nullptr},
    {33, 0, K::None, PA(tabs), 54, nullptr, nullptr, nullptr},
    {34, 1, K::Flag, PA(noSpellCheck), 48, "nospell", "noproof", "no spelling"},
    {35, 4, K::Measure, PB(thickness), 59, "bthick", "lumrbdrthick", "thickness=%@"},
    {36, 4, K::Colour, PB(innerKolor), 59, "incolor", "lumrbdrinner", "inner color=%@"},
    {37, 4, K::Multiple, PA(scaledHeight), 48, "multiple", nullptr, "multiple=%@"},
    {38, 1, K::Flag, PA(checkboxOn), 48, "check", "lumrchecked", "checkbox on"},
};

const Row kChapterRows[] = {
    {1, 2, K::Integer, CP(styleIndex), 69, "style", "ds", nullptr},
    {2, 4, K::Enum, CP(chapterStart), 49, "chapstart", nullptr, "start=%@"},
    {3, 1, K::Flag, CP(titlePage), 49, "title", "titlepg", "title page"},
    {5, 1, K::Flag, CP(balanceColumns), 49, "balance", "nocolbal", "balance columns"},
    {6, 4, K::Enum, CP(pageNumberPosition), 49, "pagepos", nullptr, "auto page #"},
    {7, 4, K::Enum, CP(pageNumberFormat), 49, "nof", nullptr, "page # format=%@"},
    {8, 2, K::Integer, CP(firstPageNumber), 49, "pagenum", "pgnstarts", "page # start=%d"},
    {9, 1, K::Integer, CP(columnCount), 49, "cols", "cols", "columns=%d"},
    {10, 1, K::Flag, CP(columnLine), 49, "colline", "linebetcol", "line between columns"},
    {11, 1, K::Flag, CP(customColumns), 49, "custom", nullptr, "custom column widths"},
    {12, 4, K::Measure, CP(columnSpacing), 49, "between", "colsx", "space between columns=%@"},
    {23, 4, K::Measure, CP(headerOffset), 64, "hoff", "headery", "header offset=%@"},
    {24, 4, K::Measure, CP(footerOffset), 65, "foff", "footery", "footer offset=%@"},
    {27, 1, K::Flag, CP(singleSpaceHeaders), 49, "header1", "lumrnodblhdr",
     "single-space header/footer"},
    {32, 1, K::Flag, CP(mirrorPageNumber), 49, "mirrorp", nullptr, "mirror pg #=%@"},
    {33, 1, K::Flag, CP(framesAffectTextBoxes), 49, "framesTB", "lumrfrtb",
     "frames affect text boxes"},
    {34, 80, K::TextBoxes, CP(textBoxes), 49, "tb", nullptr, "text boxes=%d"},
};

const Row kFrameRows[] = {
    {2, 4, K::Integer, FR(pictureIndex), 53, "image", nullptr, "picture=%d"},
    {3, 4, K::Enum, FR(wrap), 53, "wrap", nullptr, "text %@"},
    {4, 1, K::Flag, FR(tight), 53, "tight", nullptr, "text hugs picture"},
    {5, 4, K::Measure, FR(vertOffset), 53, "y", "dfrmtxty", "vert offset=%@"},
    {6, 4, K::Measure, FR(horzOffset), 53, "xoff", "dfrmtxtx", "horz offset=%@"},
    {7, 4, K::Index, FR(pageAnchor), 53, "pageanchor", "lumrfpage", "page=%d"},
    {8, 4, K::Index, FR(bookmark), 53, "bookmark", nullptr, "bookmark=%@"},
    {9, 4, K::Measure, FR(top), 53, "top", nullptr, "top=%@"},
    {10, 4, K::Measure, FR(left), 53, "left", nullptr, "left=%@"},
    {11, 4, K::Measure, FR(height), 53, "height", "absh", "height=%@"},
    {12, 4, K::Measure, FR(width), 53, "width", "absw", "width=%@"},
    {13, 4, K::Enum, FR(horzAnchor), 53, "xbase", nullptr, "horz anchor=%@"},
    {14, 4, K::Enum, FR(horzPosition), 53, "x", nullptr, "horz position=%@"},
    {15, 4, K::Enum, FR(vertAnchor), 53, "ybase", nullptr, "vert anchor=%@"},
    {16, 4, K::Enum, FR(vertPosition), 53, "ypos", nullptr, "vert position=%@"},
    {17, 4, K::Enum, FB(borderKind), 59, "btype", nullptr, "%@"},
    {18, 4, K::Enum, FB(lineStyle), 59, "bline", nullptr, "line=%@"},
    {19, 4, K::LineWidth, FB(lineWidth), 59, "bwidth", nullptr, "width=%@"},
    {20, 4, K::Measure, FB(offset), 59, "boff", "brsp", "offset=%@"},
    {21, 4, K::Colour, FB(lineKolor), 59, "color", "brdrcf", "line color=%@"},
    {22, 4, K::Colour, FB(backgroundKolor), 59, "back", "cfpat", "back color=%@"},
    {23, 4, K::Measure, FB(thickness), 59, "bthick", "lumrbdrthick", "thickness=%@"},
    {24, 4, K::Colour, FB(innerKolor), 59, "incolor", "lumrbdrinner", "inner color=%@"},
    {25, 4, K::Integer, FR(opacity), 53, "opacity", "lumrfrpopacity", "opacity=%@%%"},
};

const Row kTableRows[] = {
    {1, 2, K::Integer, TA(styleIndex), 69, "style", "lumrts", nullptr},
    {2, 1, K::Flag, TA(titleRow), 85, "titlerow", "trhdr", "title row"},
    {3, 1, K::Flag, TA(keep), 85, "keep", "lumrtblkeep", "keep"},
    {4, 4, K::Enum, TA(align), 85, "align", nullptr, "align=%@"},
    {5, 1, K::Integer, TA(columnCount), 85, "cols", "cols", "columns=%d"},
    {6, 4, K::Measure, TA(topMargin), 85, "top", "lumrtbltop", "top=%@"},
    {7, 4, K::Measure, TA(leftMargin), 92, "left", "trleft", "left=%@"},
    {8, 4, K::Measure, TA(bottomMargin), 85, "bottom", "lumrtblbottom", "bottom=%@"},
    {9, 4, K::Measure, TA(rightMargin), 93, "right", "lumrtblright", "right=%@"},
    {10, 4, K::Measure, TA(cellBefore), 85, "before", "lumrcellt", "cell before=%@"},
    {11, 4, K::Measure, TA(cellLeft), 85, "cleft", "lumrcelll", "cell left=%@"},
    {12, 4, K::Measure, TA(cellAfter), 85, "after", "lumrcellb", "cell after=%@"},
    {13, 4, K::Measure, TA(cellRight), 85, "cright", "lumrcellr", "cell right=%@"},
    {14, 4, K::Height, TA(rowHeight), 85, "height", "lumrtblline", "height=%@"},
    {25, 4, K::Enum, TB(borderKind), 59, "btype", nullptr, "%@"},
    {26, 4, K::Enum, TB(lineStyle), 59, "bline", nullptr, "line=%@"},
    {27, 4, K::LineWidth, TB(lineWidth), 59, "bwidth", nullptr, "width=%@"},
    {28, 4, K::Measure, TB(offset), 59, "boff", "brsp", "offset=%@"},
    {29, 4, K::Colour, TB(lineKolor), 59, "color", "brdrcf", "line color=%@"},
    {30, 4, K::Colour, TB(backgroundKolor), 59, "back", "cfpat", "back color=%@"},
    {31, 4, K::Measure, TB(thickness), 59, "bthick", "lumrbdrthick", "thickness=%@"},
    {32, 4, K::Colour, TB(innerKolor), 59, "incolor", "lumrbdrinner", "inner color=%@"},
    {33, 1, K::Flag, TA(interiorSpacing), 85, "insideonly", "lumrinside", "interior spacing"},
    {34, 1, K::Flag, TA(autoFit), 85, "autofit", "lumrautotbl", "auto-fit"},
    {50, 1, K::Flag, TA(stripe), 85, "stripe", "lumrstripe", "stripe"},
    {51, 4, K::Colour, TA(stripeKolor), 85, "stripecolor", "lumrstripeclr", "stripe color=%@"},
    {52, 1, K::CharFormatRef, TA(firstRowFormat), 85, "format1", nullptr, "1st row format=%@"},
};

const Row kListRows[] = {
    {1, 2, K::Integer, LI(styleIndex), 69, "style", nullptr, nullptr},
    {2, 1, K::Flag, LI(showAllLevels), 66, "levels", nullptr, "show all levels"},
    {3, 1, K::Flag, LI(flushLeft), 66, "left", nullptr, "flush left"},
    {4, 4, K::Measure, LI(indent), 66, "indent", nullptr, "indent=%@"},
};

const Row kBorderRows[] = {
    {1, 4, K::Enum, BO(borderKind), 59, "btype", nullptr, "%@"},
    {2, 4, K::Enum, BO(lineStyle), 59, "bline", nullptr, "line=%@"},
    {3, 4, K::LineWidth, BO(lineWidth), 59, "bwidth", nullptr, "width=%@"},
    {4, 4, K::Measure, BO(offset), 59, "boff", "brsp", "offset=%@"},
    {5, 4, K::Colour, BO(lineKolor), 59, "color", "brdrcf", "line color=%@"},
    {6, 4, K::Colour, BO(backgroundKolor), 59, "back", "cfpat", "back color=%@"},
    {7, 4, K::Measure, BO(thickness), 59, "bthick", "lumrbdrthick", "thickness=%@"},
    {8, 4, K::Colour, BO(innerKolor), 59, "incolor", "lumrbdrinner", "inner color=%@"},
};

const Row kDocRows[] = {
    {1, 4, K::Measure, DO(defaultTabWidth), 50, "deftab", "deftab", nullptr},
    {2, 4, K::Measure, DO(gutterWidth), 50, "gutter", "gutter", nullptr},
    {3, 2, K::Integer, DO(startPageNumber), 50, "pagenum", "pgnstart", nullptr},
    {4, 1, K::Flag, DO(diffRightHeaders), 50, "mirrorh", "facingp", nullptr},
    {5, 1, K::Flag, DO(mirrorLayout), 50, "mirrorl", "margmirror", nullptr},
    {6, 1, K::Flag, DO(ignoreMargins), 50, "ignorem", "lumrignoremarg", nullptr},
    {7, 1, K::Flag, DO(widowsAndOrphans), 50, "widow", "widowctrl", nullptr},
    {8, 1, K::Flag, DO(suppressConversion), 50, "noconv", "lumrnoconv", nullptr},
    {9, 1, K::Flag, DO(suppressPrintInfo), 50, "nixprint", nullptr, nullptr},
    {10, 1, K::Flag, DO(suppressBackground), 50, "noback", "lumrnoback", nullptr},
    {11, 4, K::Colour, DO(barTabKolor), 50, "btcolor", "lumrbtcolor", nullptr},
    {12, 1, K::Flag, DO(suppressSmartQuotes), 50, "noquotes", "lumrnoquote", nullptr},
    {13, 1, K::Flag, DO(backupOnSave), 50, "backup", "makebackup", nullptr},
    {14, 4, K::Enum, DO(cssOption), 0, nullptr, nullptr, nullptr},
    {15, 1, K::Flag, DO(customBackPos), 50, "back_custom", "lumrbackcustom", nullptr},
    {16, 4, K::Measure, DO(backLeft), 50, "back_left", "lumrbackl", nullptr},
    {17, 4, K::Measure, DO(backTop), 50, "back_top", "lumrbackt", nullptr},
    {18, 1, K::Flag, DO(noEmptyHeaders), 50, "hdrempty", "lumrnoemptyhdr", nullptr},
    {19, 1, K::Flag, DO(noWrapLines), 50, "nowrap", "lumrnodocwrap", nullptr},
    {20, 4, K::Measure, DM(top), 60, "top", "margt", nullptr},
    {21, 4, K::Measure, DM(left), 61, "left", "margl", nullptr},
    {22, 4, K::Measure, DM(bottom), 62, "bottom", "margb", nullptr},
    {23, 4, K::Measure, DM(right), 63, "right", "margr", nullptr},
    {24, 1, K::Flag, DO(topMarginPushes), 50, "hpush", nullptr, nullptr},
    {25, 1, K::Flag, DO(bottomMarginPushes), 50, "fpush", nullptr, nullptr},
    {26, 1, K::Flag, DO(noPreview), 50, "nopreview", "lumrnopreview", nullptr},
    {27, 4, K::Colour, DO(backgroundKolor), 50, "back", "lumrbackclr", nullptr},
    {28, 4, K::Integer, DO(pictureIndex), 50, "image", nullptr, nullptr},
    {29, 1, K::Flag, DO(tileBackground), 50, "tile", "lumrtileback", nullptr},
    {30, 1, K::Flag, DO(fillPage), 50, "fill", "lumrfillpage", nullptr},
    {31, 4, K::Integer, DO(opacity), 50, "opacity", "lumrbackopacity", nullptr},
    {32, 1, K::Flag, DO(noSpellCheck), 50, "nospell", "lumrnospell", nullptr},
    {33, 4, K::Integer, DO(backgroundScale), 50, "scale", "lumrbackscale", nullptr},
    {34, 1, K::Flag, DO(hideBookmarks), 50, "hidebmk", "lumrhidebmk", nullptr},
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
    {13, 10, 0, 4, K::Measure, CP(columnWidths), 4, 49, "c%d", "colw", "column %d=%%@"},
};
const Series kTableSeries[] = {
    {15, 10, 0, 4, K::Measure, TA(columnWidths), 4, 91, "c%d", "colw", "column %d=%%@"},
    {35, 15, 10, 4, K::Measure, TA(columnWidths), 4, 91, "c%d", "colw", "column %d=%%@"},
};
const Series kListSeries[] = {
    {5, 9, 0, 12, K::Marker, LI(markers), uint32_t(sizeof(ListMarker)), 66, "mark", nullptr,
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
            table[id] = AtomDescriptor{uint8_t(id), 0, K::None, 0, 0, nullptr, nullptr, nullptr, 0};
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
