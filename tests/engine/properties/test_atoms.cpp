#include "properties/atoms.h"
#include "properties/propertyRecords.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

bool SameText(const char *a, const char *b)
{
    return (!a && !b) || (a && b && std::strcmp(a, b) == 0);
}

} // namespace

TEST(Atoms, TablesHaveTheirCountsAndIds)
{
    const uint32_t counts[] = {23, 39, 35, 26, 53, 14, 0, 9, 35};
    for (int32_t type = 0; type <= kPropDoc; ++type) {
        ASSERT_EQ(AtomCount(type), counts[type]) << type;
        for (uint32_t id = 0; id < counts[type]; ++id) {
            const AtomDescriptor *atom = AtomDescriptorFor(type, id);
            ASSERT_TRUE(atom);
            EXPECT_EQ(atom->atomId, id);
            if (atom->kind != AtomKind::NoField) {
                EXPECT_LE(atom->fieldOffset + atom->width, PropertyLayoutSize(type))
                    << type << "/" << id;
            }
        }
        EXPECT_EQ(AtomDescriptorFor(type, counts[type]), nullptr);
    }
    EXPECT_EQ(AtomDescriptorFor(9, 1), nullptr);
    EXPECT_EQ(AtomDescriptorFor(-1, 1), nullptr);
}

TEST(Atoms, FieldsAndElementsOfTheTables)
{
    struct Row
    {
        int32_t type;
        uint32_t id;
        uint32_t offset;   // of the target field in the type's layout
        uint32_t element;  // of an array field
    };
    const Row rows[] = {
        {0, 1, offsetof(CharProperties, styleIndex), 0},
        {0, 5, offsetof(CharProperties, underline), 0},
        {0, 6, offsetof(CharProperties, marked), 0},
        {0, 12, offsetof(CharProperties, quarto), 0},
        {0, 18, offsetof(CharProperties, suppressLink), 0},
        {0, 21, offsetof(CharProperties, ignoreLeading), 0},
        {1, 11, offsetof(ParaProperties, firstLineAtom), 0},
        {1, 15, offsetof(ParaProperties, prefix), 0},
        {1, 18, offsetof(ParaProperties, leftIndent), 0},
        {1, 23, offsetof(ParaProperties, tabs), 0},
        {1, 27, offsetof(ParaProperties, borderInfo.lineWidth), 0},
        {1, 30, offsetof(ParaProperties, borderInfo.backgroundKolor), 0},
        {1, 37, offsetof(ParaProperties, scaledHeight), 0},
        {2, 9, offsetof(ChapterProperties, columnCount), 0},
        {2, 13, offsetof(ChapterProperties, columnWidths[0]), 0},
        {2, 22, offsetof(ChapterProperties, columnWidths[9]), 9},
        {2, 34, offsetof(ChapterProperties, textBoxes), 0},
        {3, 7, offsetof(FrameProperties, pageAnchor), 0},
        {3, 24, offsetof(FrameProperties, border.innerKolor), 0},
        {3, 25, offsetof(FrameProperties, opacity), 0},
        {4, 7, offsetof(TableProperties, leftMargin), 0},
        {4, 15, offsetof(TableProperties, columnWidths[0]), 0},
        {4, 35, offsetof(TableProperties, columnWidths[10]), 10},
        {4, 49, offsetof(TableProperties, columnWidths[24]), 24},
        {4, 52, offsetof(TableProperties, firstRowFormat), 0},
        {5, 5, offsetof(ListProperties, markers[0]), 0},
        {5, 13, offsetof(ListProperties, markers[8]), 8},
        {7, 3, offsetof(BorderInfo, lineWidth), 0},
        {8, 14, offsetof(DocProperties, cssOption), 0},
        {8, 22, offsetof(DocProperties, margins.bottom), 0},
        {8, 34, offsetof(DocProperties, hideBookmarks), 0},
    };
    for (const Row &row : rows) {
        const AtomDescriptor *atom = AtomDescriptorFor(row.type, row.id);
        ASSERT_TRUE(atom) << row.type << "/" << row.id;
        EXPECT_EQ(atom->fieldOffset, row.offset) << row.type << "/" << row.id;
        EXPECT_EQ(atom->element, row.element) << row.type << "/" << row.id;
    }
}

// Every atom of every type, as the native format, the RTF code and the undo
// menu know it: id, value width, kind, undo descriptor, element tag, RTF
// control word, description. Ids without a field or an effect are listed too,
// so that the table covers each type's ids completely.
TEST(Atoms, EveryAtomOfEveryType)
{
    using K = AtomKind;
    struct Row
    {
        int32_t type;
        uint32_t id;
        uint32_t width;
        K kind;
        uint32_t undo;
        const char *tag;
        const char *rtf;
        const char *description;
    };
    const Row rows[] = {
        {0, 1, 2, K::Integer, 69, "style", "cs", nullptr},
        {0, 2, 0, K::NoField, 67, nullptr, "plain", nullptr},
        {0, 3, 1, K::Flag, 47, "bold", "b", "bold"},
        {0, 4, 1, K::Flag, 47, "italic", "i", "italic"},
        {0, 5, 4, K::Enum, 47, "underline", "ul", "underline=%@"},
        {0, 6, 1, K::Flag, 47, nullptr, nullptr, nullptr},
        {0, 7, 4, K::Enum, 47, "caps", nullptr, "caps=%@"},
        {0, 8, 1, K::Flag, 47, "outline", "outl", "outline"},
        {0, 9, 1, K::Flag, 47, "strike", "strike", "strike-through"},
        {0, 10, 2, K::RelativeSize, 47, "relsize", nullptr, "rel. size=%@"},
        {0, 11, 2, K::Font, 47, "font", "f", "font=%@"},
        {0, 12, 2, K::Size, 47, "size", "fs", "size=%@ point"},
        {0, 13, 4, K::Measure, 47, "expand", nullptr, "expand=%@"},
        {0, 14, 4, K::Measure, 47, "sub", nullptr, "subscript=%@"},
        {0, 15, 4, K::Colour, 47, "color", "cf", "color=%@"},
        {0, 16, 4, K::Colour, 47, "back", "cb", "back color=%@"},
        {0, 17, 1, K::Flag, 47, "shadow", "shad", "shadow"},
        {0, 18, 1, K::Flag, 47, "nolink", "lumrnolink", "no link"},
        {0, 19, 2, K::NoField, 47, nullptr, nullptr, nullptr},
        {0, 20, 0, K::NoField, 47, nullptr, nullptr, nullptr},
        {0, 21, 1, K::Flag, 47, "unleaded", "lumrunleaded", "no leading"},
        {0, 22, 1, K::Flag, 47, nullptr, nullptr, nullptr},
        {1, 1, 2, K::Integer, 69, "style", "s", nullptr},
        {1, 2, 0, K::NoField, 67, nullptr, "pard", nullptr},
        {1, 3, 4, K::Enum, 48, "align", nullptr, "align=%@"},
        {1, 4, 1, K::Integer, 48, "drop", "dropcapli", "drop cap=%d"},
        {1, 5, 0, K::NoField, 0, nullptr, nullptr, nullptr},
        {1, 6, 1, K::Flag, 48, "pagetop", "pagebb", "top of page"},
        {1, 7, 1, K::Flag, 48, "pagebot", "lumrbotpg", "bottom of page"},
        {1, 8, 1, K::Flag, 48, "keep", "keep", "keep"},
        {1, 9, 1, K::Flag, 48, "keepnext", "keepn", "keep next"},
        {1, 10, 1, K::Flag, 48, "big1", "lumrbig", "big 1st char"},
        {1, 11, 1, K::CharFormatRef, 48, "format1", nullptr, "1st line format=%@"},
        {1, 12, 1, K::Flag, 54, "hdrtab", "lumrlcrt", "header tabs"},
        {1, 13, 0, K::NoField, 0, nullptr, nullptr, nullptr},
        {1, 14, 0, K::NoField, 0, nullptr, nullptr, nullptr},
        {1, 15, 10, K::Text, 48, "prefix", "lumrprefix", "prefix=\"%@\""},
        {1, 16, 10, K::Text, 48, "suffix", "lumrsuffix", "suffix=\"%@\""},
        {1, 17, 4, K::Measure, 56, "indent1", "fi", "1st indent=%@"},
        {1, 18, 4, K::Measure, 55, "indentl", "li", "left indent=%@"},
        {1, 19, 4, K::Measure, 57, "indentr", "ri", "right indent=%@"},
        {1, 20, 4, K::Measure, 48, "before", "sb", "space before=%@"},
        {1, 21, 4, K::Measure, 48, "after", "sa", "space after=%@"},
        {1, 22, 4, K::Height, 48, "height", "sl", "height=%@"},
        {1, 23, 4, K::Tab, 54, "tabdel", nullptr, "no tab [%@ %@%@]"},
        {1, 24, 4, K::Tab, 54, "tab", nullptr, "tab [%@ %@%@]"},
        {1, 25, 4, K::Enum, 59, "btype", nullptr, "%@"},
        {1, 26, 4, K::Enum, 59, "bline", nullptr, "line=%@"},
        {1, 27, 4, K::LineWidth, 59, "bwidth", nullptr, "width=%@"},
        {1, 28, 4, K::Measure, 59, "boff", "brsp", "offset=%@"},
        {1, 29, 4, K::Colour, 59, "color", "brdrcf", "line color=%@"},
        {1, 30, 4, K::Colour, 59, "back", "cfpat", "back color=%@"},
        {1, 31, 0, K::NoField, 0, nullptr, nullptr, nullptr},
        {1, 32, 4, K::Tab, 54, nullptr, nullptr, nullptr},
        {1, 33, 0, K::NoField, 54, nullptr, nullptr, nullptr},
        {1, 34, 1, K::Flag, 48, "nospell", "noproof", "no spelling"},
        {1, 35, 4, K::Measure, 59, "bthick", "lumrbdrthick", "thickness=%@"},
        {1, 36, 4, K::Colour, 59, "incolor", "lumrbdrinner", "inner color=%@"},
        {1, 37, 4, K::Multiple, 48, "multiple", nullptr, "multiple=%@"},
        {1, 38, 1, K::Flag, 48, "check", "lumrchecked", "checkbox on"},
        {2, 1, 2, K::Integer, 69, "style", "ds", nullptr},
        {2, 2, 4, K::Enum, 49, "chapstart", nullptr, "start=%@"},
        {2, 3, 1, K::Flag, 49, "title", "titlepg", "title page"},
        {2, 4, 0, K::NoField, 0, nullptr, nullptr, nullptr},
        {2, 5, 1, K::Flag, 49, "balance", "nocolbal", "balance columns"},
        {2, 6, 4, K::Enum, 49, "pagepos", nullptr, "auto page #"},
        {2, 7, 4, K::Enum, 49, "nof", nullptr, "page # format=%@"},
        {2, 8, 2, K::Integer, 49, "pagenum", "pgnstarts", "page # start=%d"},
        {2, 9, 1, K::Integer, 49, "cols", "cols", "columns=%d"},
        {2, 10, 1, K::Flag, 49, "colline", "linebetcol", "line between columns"},
        {2, 11, 1, K::Flag, 49, "custom", nullptr, "custom column widths"},
        {2, 12, 4, K::Measure, 49, "between", "colsx", "space between columns=%@"},
        {2, 13, 4, K::Measure, 49, "c1", "colw", "column 1=%@"},
        {2, 14, 4, K::Measure, 49, "c2", "colw", "column 2=%@"},
        {2, 15, 4, K::Measure, 49, "c3", "colw", "column 3=%@"},
        {2, 16, 4, K::Measure, 49, "c4", "colw", "column 4=%@"},
        {2, 17, 4, K::Measure, 49, "c5", "colw", "column 5=%@"},
        {2, 18, 4, K::Measure, 49, "c6", "colw", "column 6=%@"},
        {2, 19, 4, K::Measure, 49, "c7", "colw", "column 7=%@"},
        {2, 20, 4, K::Measure, 49, "c8", "colw", "column 8=%@"},
        {2, 21, 4, K::Measure, 49, "c9", "colw", "column 9=%@"},
        {2, 22, 4, K::Measure, 49, "c10", "colw", "column 10=%@"},
        {2, 23, 4, K::Measure, 64, "hoff", "headery", "header offset=%@"},
        {2, 24, 4, K::Measure, 65, "foff", "footery", "footer offset=%@"},
        {2, 25, 0, K::NoField, 0, nullptr, nullptr, nullptr},
        {2, 26, 0, K::NoField, 0, nullptr, nullptr, nullptr},
        {2, 27, 1, K::Flag, 49, "header1", "lumrnodblhdr", "single-space header/footer"},
        {2, 28, 0, K::NoField, 0, nullptr, nullptr, nullptr},
        {2, 29, 0, K::NoField, 0, nullptr, nullptr, nullptr},
        {2, 30, 0, K::NoField, 0, nullptr, nullptr, nullptr},
        {2, 31, 0, K::NoField, 0, nullptr, nullptr, nullptr},
        {2, 32, 1, K::Flag, 49, "mirrorp", nullptr, "mirror pg #=%@"},
        {2, 33, 1, K::Flag, 49, "framesTB", "lumrfrtb", "frames affect text boxes"},
        {2, 34, 80, K::TextBoxes, 49, "tb", nullptr, "text boxes=%d"},
        {3, 1, 0, K::NoField, 0, nullptr, nullptr, nullptr},
        {3, 2, 4, K::Integer, 53, "image", nullptr, "picture=%d"},
        {3, 3, 4, K::Enum, 53, "wrap", nullptr, "text %@"},
        {3, 4, 1, K::Flag, 53, "tight", nullptr, "text hugs picture"},
        {3, 5, 4, K::Measure, 53, "y", "dfrmtxty", "vert offset=%@"},
        {3, 6, 4, K::Measure, 53, "xoff", "dfrmtxtx", "horz offset=%@"},
        {3, 7, 4, K::Index, 53, "pageanchor", "lumrfpage", "page=%d"},
        {3, 8, 4, K::Index, 53, "bookmark", nullptr, "bookmark=%@"},
        {3, 9, 4, K::Measure, 53, "top", nullptr, "top=%@"},
        {3, 10, 4, K::Measure, 53, "left", nullptr, "left=%@"},
        {3, 11, 4, K::Measure, 53, "height", "absh", "height=%@"},
        {3, 12, 4, K::Measure, 53, "width", "absw", "width=%@"},
        {3, 13, 4, K::Enum, 53, "xbase", nullptr, "horz anchor=%@"},
        {3, 14, 4, K::Enum, 53, "x", nullptr, "horz position=%@"},
        {3, 15, 4, K::Enum, 53, "ybase", nullptr, "vert anchor=%@"},
        {3, 16, 4, K::Enum, 53, "ypos", nullptr, "vert position=%@"},
        {3, 17, 4, K::Enum, 59, "btype", nullptr, "%@"},
        {3, 18, 4, K::Enum, 59, "bline", nullptr, "line=%@"},
        {3, 19, 4, K::LineWidth, 59, "bwidth", nullptr, "width=%@"},
        {3, 20, 4, K::Measure, 59, "boff", "brsp", "offset=%@"},
        {3, 21, 4, K::Colour, 59, "color", "brdrcf", "line color=%@"},
        {3, 22, 4, K::Colour, 59, "back", "cfpat", "back color=%@"},
        {3, 23, 4, K::Measure, 59, "bthick", "lumrbdrthick", "thickness=%@"},
        {3, 24, 4, K::Colour, 59, "incolor", "lumrbdrinner", "inner color=%@"},
        {3, 25, 4, K::Integer, 53, "opacity", "lumrfrpopacity", "opacity=%@%%"},
        {4, 1, 2, K::Integer, 69, "style", "lumrts", nullptr},
        {4, 2, 1, K::Flag, 85, "titlerow", "trhdr", "title row"},
        {4, 3, 1, K::Flag, 85, "keep", "lumrtblkeep", "keep"},
        {4, 4, 4, K::Enum, 85, "align", nullptr, "align=%@"},
        {4, 5, 1, K::Integer, 85, "cols", "cols", "columns=%d"},
        {4, 6, 4, K::Measure, 85, "top", "lumrtbltop", "top=%@"},
        {4, 7, 4, K::Measure, 92, "left", "trleft", "left=%@"},
        {4, 8, 4, K::Measure, 85, "bottom", "lumrtblbottom", "bottom=%@"},
        {4, 9, 4, K::Measure, 93, "right", "lumrtblright", "right=%@"},
        {4, 10, 4, K::Measure, 85, "before", "lumrcellt", "cell before=%@"},
        {4, 11, 4, K::Measure, 85, "cleft", "lumrcelll", "cell left=%@"},
        {4, 12, 4, K::Measure, 85, "after", "lumrcellb", "cell after=%@"},
        {4, 13, 4, K::Measure, 85, "cright", "lumrcellr", "cell right=%@"},
        {4, 14, 4, K::Height, 85, "height", "lumrtblline", "height=%@"},
        {4, 15, 4, K::Measure, 91, "c1", "colw", "column 1=%@"},
        {4, 16, 4, K::Measure, 91, "c2", "colw", "column 2=%@"},
        {4, 17, 4, K::Measure, 91, "c3", "colw", "column 3=%@"},
        {4, 18, 4, K::Measure, 91, "c4", "colw", "column 4=%@"},
        {4, 19, 4, K::Measure, 91, "c5", "colw", "column 5=%@"},
        {4, 20, 4, K::Measure, 91, "c6", "colw", "column 6=%@"},
        {4, 21, 4, K::Measure, 91, "c7", "colw", "column 7=%@"},
        {4, 22, 4, K::Measure, 91, "c8", "colw", "column 8=%@"},
        {4, 23, 4, K::Measure, 91, "c9", "colw", "column 9=%@"},
        {4, 24, 4, K::Measure, 91, "c10", "colw", "column 10=%@"},
        {4, 25, 4, K::Enum, 59, "btype", nullptr, "%@"},
        {4, 26, 4, K::Enum, 59, "bline", nullptr, "line=%@"},
        {4, 27, 4, K::LineWidth, 59, "bwidth", nullptr, "width=%@"},
        {4, 28, 4, K::Measure, 59, "boff", "brsp", "offset=%@"},
        {4, 29, 4, K::Colour, 59, "color", "brdrcf", "line color=%@"},
        {4, 30, 4, K::Colour, 59, "back", "cfpat", "back color=%@"},
        {4, 31, 4, K::Measure, 59, "bthick", "lumrbdrthick", "thickness=%@"},
        {4, 32, 4, K::Colour, 59, "incolor", "lumrbdrinner", "inner color=%@"},
        {4, 33, 1, K::Flag, 85, "insideonly", "lumrinside", "interior spacing"},
        {4, 34, 1, K::Flag, 85, "autofit", "lumrautotbl", "auto-fit"},
        {4, 35, 4, K::Measure, 91, "c11", "colw", "column 11=%@"},
        {4, 36, 4, K::Measure, 91, "c12", "colw", "column 12=%@"},
        {4, 37, 4, K::Measure, 91, "c13", "colw", "column 13=%@"},
        {4, 38, 4, K::Measure, 91, "c14", "colw", "column 14=%@"},
        {4, 39, 4, K::Measure, 91, "c15", "colw", "column 15=%@"},
        {4, 40, 4, K::Measure, 91, "c16", "colw", "column 16=%@"},
        {4, 41, 4, K::Measure, 91, "c17", "colw", "column 17=%@"},
        {4, 42, 4, K::Measure, 91, "c18", "colw", "column 18=%@"},
        {4, 43, 4, K::Measure, 91, "c19", "colw", "column 19=%@"},
        {4, 44, 4, K::Measure, 91, "c20", "colw", "column 20=%@"},
        {4, 45, 4, K::Measure, 91, "c21", "colw", "column 21=%@"},
        {4, 46, 4, K::Measure, 91, "c22", "colw", "column 22=%@"},
        {4, 47, 4, K::Measure, 91, "c23", "colw", "column 23=%@"},
        {4, 48, 4, K::Measure, 91, "c24", "colw", "column 24=%@"},
        {4, 49, 4, K::Measure, 91, "c25", "colw", "column 25=%@"},
        {4, 50, 1, K::Flag, 85, "stripe", "lumrstripe", "stripe"},
        {4, 51, 4, K::Colour, 85, "stripecolor", "lumrstripeclr", "stripe color=%@"},
        {4, 52, 1, K::CharFormatRef, 85, "format1", nullptr, "1st row format=%@"},
        {5, 1, 2, K::Integer, 69, "style", nullptr, nullptr},
        {5, 2, 1, K::Flag, 66, "levels", nullptr, "show all levels"},
        {5, 3, 1, K::Flag, 66, "left", nullptr, "flush left"},
        {5, 4, 4, K::Measure, 66, "indent", nullptr, "indent=%@"},
        {5, 5, 12, K::Marker, 66, "mark", nullptr, "marker 1=%@"},
        {5, 6, 12, K::Marker, 66, "mark", nullptr, "marker 2=%@"},
        {5, 7, 12, K::Marker, 66, "mark", nullptr, "marker 3=%@"},
        {5, 8, 12, K::Marker, 66, "mark", nullptr, "marker 4=%@"},
        {5, 9, 12, K::Marker, 66, "mark", nullptr, "marker 5=%@"},
        {5, 10, 12, K::Marker, 66, "mark", nullptr, "marker 6=%@"},
        {5, 11, 12, K::Marker, 66, "mark", nullptr, "marker 7=%@"},
        {5, 12, 12, K::Marker, 66, "mark", nullptr, "marker 8=%@"},
        {5, 13, 12, K::Marker, 66, "mark", nullptr, "marker 9=%@"},
        {7, 1, 4, K::Enum, 59, "btype", nullptr, "%@"},
        {7, 2, 4, K::Enum, 59, "bline", nullptr, "line=%@"},
        {7, 3, 4, K::LineWidth, 59, "bwidth", nullptr, "width=%@"},
        {7, 4, 4, K::Measure, 59, "boff", "brsp", "offset=%@"},
        {7, 5, 4, K::Colour, 59, "color", "brdrcf", "line color=%@"},
        {7, 6, 4, K::Colour, 59, "back", "cfpat", "back color=%@"},
        {7, 7, 4, K::Measure, 59, "bthick", "lumrbdrthick", "thickness=%@"},
        {7, 8, 4, K::Colour, 59, "incolor", "lumrbdrinner", "inner color=%@"},
        {8, 1, 4, K::Measure, 50, "deftab", "deftab", nullptr},
        {8, 2, 4, K::Measure, 50, "gutter", "gutter", nullptr},
        {8, 3, 2, K::Integer, 50, "pagenum", "pgnstart", nullptr},
        {8, 4, 1, K::Flag, 50, "mirrorh", "facingp", nullptr},
        {8, 5, 1, K::Flag, 50, "mirrorl", "margmirror", nullptr},
        {8, 6, 1, K::Flag, 50, "ignorem", "lumrignoremarg", nullptr},
        {8, 7, 1, K::Flag, 50, "widow", "widowctrl", nullptr},
        {8, 8, 1, K::Flag, 50, "noconv", "lumrnoconv", nullptr},
        {8, 9, 1, K::Flag, 50, "nixprint", nullptr, nullptr},
        {8, 10, 1, K::Flag, 50, "noback", "lumrnoback", nullptr},
        {8, 11, 4, K::Colour, 50, "btcolor", "lumrbtcolor", nullptr},
        {8, 12, 1, K::Flag, 50, "noquotes", "lumrnoquote", nullptr},
        {8, 13, 1, K::Flag, 50, "backup", "makebackup", nullptr},
        {8, 14, 4, K::Enum, 0, nullptr, nullptr, nullptr},
        {8, 15, 1, K::Flag, 50, "back_custom", "lumrbackcustom", nullptr},
        {8, 16, 4, K::Measure, 50, "back_left", "lumrbackl", nullptr},
        {8, 17, 4, K::Measure, 50, "back_top", "lumrbackt", nullptr},
        {8, 18, 1, K::Flag, 50, "hdrempty", "lumrnoemptyhdr", nullptr},
        {8, 19, 1, K::Flag, 50, "nowrap", "lumrnodocwrap", nullptr},
        {8, 20, 4, K::Measure, 60, "top", "margt", nullptr},
        {8, 21, 4, K::Measure, 61, "left", "margl", nullptr},
        {8, 22, 4, K::Measure, 62, "bottom", "margb", nullptr},
        {8, 23, 4, K::Measure, 63, "right", "margr", nullptr},
        {8, 24, 1, K::Flag, 50, "hpush", nullptr, nullptr},
        {8, 25, 1, K::Flag, 50, "fpush", nullptr, nullptr},
        {8, 26, 1, K::Flag, 50, "nopreview", "lumrnopreview", nullptr},
        {8, 27, 4, K::Colour, 50, "back", "lumrbackclr", nullptr},
        {8, 28, 4, K::Integer, 50, "image", nullptr, nullptr},
        {8, 29, 1, K::Flag, 50, "tile", "lumrtileback", nullptr},
        {8, 30, 1, K::Flag, 50, "fill", "lumrfillpage", nullptr},
        {8, 31, 4, K::Integer, 50, "opacity", "lumrbackopacity", nullptr},
        {8, 32, 1, K::Flag, 50, "nospell", "lumrnospell", nullptr},
        {8, 33, 4, K::Integer, 50, "scale", "lumrbackscale", nullptr},
        {8, 34, 1, K::Flag, 50, "hidebmk", "lumrhidebmk", nullptr},
    };
    uint32_t listed[kPropDoc + 1] = {};
    for (const Row &row : rows) {
        const AtomDescriptor *atom = AtomDescriptorFor(row.type, row.id);
        ASSERT_TRUE(atom) << row.type << "/" << row.id;
        EXPECT_EQ(atom->width, row.width) << row.type << "/" << row.id;
        EXPECT_EQ(atom->kind, row.kind) << row.type << "/" << row.id;
        EXPECT_EQ(atom->undoDescriptor, row.undo) << row.type << "/" << row.id;
        EXPECT_TRUE(SameText(atom->tag, row.tag)) << row.type << "/" << row.id;
        EXPECT_TRUE(SameText(atom->rtfWord, row.rtf)) << row.type << "/" << row.id;
        EXPECT_TRUE(SameText(atom->description, row.description)) << row.type << "/" << row.id;
        ++listed[row.type];
    }
    for (int32_t type = 0; type <= kPropDoc; ++type)
        EXPECT_EQ(listed[type] + (AtomCount(type) > 0 ? 1 : 0), AtomCount(type)) << type;
}
