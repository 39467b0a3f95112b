/*
 * Checks the atom tables, which describe the fields of the property structs by type and id: width,
 * kind, offset, undo number, names and format text. The first test walks all the tables for their
 * sizes, ids and bounds, and the second compares chosen entries field by field. Expected offsets
 * come from offsetof on the structs, so they follow a change of layout, while ids, widths and
 * texts are fixed values that need editing along with the tables.
 */
#include "atoms.h"
#include "propertyRecords.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

// Two null pointers count as equal and a null never equals a string, not even an empty one. The
// null checks come first because strcmp must not be given a null pointer.
bool SameText(const char *a, const char *b)
{
    return (!a && !b) || (a && b && std::strcmp(a, b) == 0);
}

} // namespace

TEST(Atoms, TablesHaveTheirCountsAndIds)
{
    // Indexed by property type, from 0 up to and including kPropDoc. Adding an atom changes the
    // count of its type here. Type 6 has no atoms, so its inner loop is skipped and even id 0 must
    // give null.
    const uint32_t counts[] = {23, 39, 35, 26, 53, 14, 0, 9, 35};
    for (int32_t type = 0; type <= kPropDoc; ++type) {
        ASSERT_EQ(AtomCount(type), counts[type]) << type;
        for (uint32_t id = 0; id < counts[type]; ++id) {
            const AtomDescriptor *atom = AtomDescriptorFor(type, id);
            // Fatal, because the lines below read through the pointer.
            ASSERT_TRUE(atom);
            EXPECT_EQ(atom->atomId, id);
            // Atoms of kind None have no field behind them, although some have a width, such as
            // type 0, id 19 with 2. For the others the field must end within the struct. This
            // finds a field that runs past the end, not one that overlaps its neighbour.
            if (atom->kind != AtomKind::None) {
                EXPECT_LE(atom->fieldOffset + atom->width, PropertyLayoutSize(type))
                    << type << "/" << id;
            }
        }
        // The count is also the first invalid id, and the lookup has to answer it with null.
        EXPECT_EQ(AtomDescriptorFor(type, counts[type]), nullptr);
    }
    // Types just outside the range, on either side, give null as well.
    EXPECT_EQ(AtomDescriptorFor(9, 1), nullptr);
    EXPECT_EQ(AtomDescriptorFor(-1, 1), nullptr);
}

TEST(Atoms, RowsOfTheTables)
{
    using K = AtomKind;
    struct Row
    {
        int32_t type;
        uint32_t id;
        uint32_t width;
        K kind;
        // Compared for kinds other than None; the rows of kind None hold a plain 0 here.
        uint32_t offset;
        uint32_t undo;
        const char *tag;
        const char *rtf;
        const char *description;
        // Index into an array field, and 0 for a field that is no array. Names can't replace it:
        // all the listed column widths share the word "colw", and markers 1 and 9 share the tag
        // "mark".
        uint32_t element;
    };
    // The array entries show that an id can't always be worked out from the element. In type 2,
    // column 1 has id 13 and column 10 has 13 + 9 = 22. In type 4, column 1 has id 15, but column
    // 11 has 35 rather than 25, and from there column 25 follows at 35 + 14 = 49. Border fields
    // appear both inside a larger struct and in type 7, where the offset counts from the start of
    // BorderInfo itself.
    const Row rows[] = {
        {0, 0, 0, K::None, 0, 0, nullptr, nullptr, nullptr, 0},
        {0, 1, 2, K::Integer, offsetof(CharProperties, styleIndex), 69, "style", "cs", nullptr, 0},
        {0, 2, 0, K::None, 0, 67, nullptr, "plain", nullptr, 0},
        {0, 5, 4, K::Enum, offsetof(CharProperties, underline), 47, "underline", "ul",
         "underline=%@", 0},
        {0, 6, 1, K::Flag, offsetof(CharProperties, marked), 47, nullptr, nullptr, nullptr, 0},
        {0, 12, 2, K::Size, offsetof(CharProperties, quarto), 47, "size", "fs", "size=%@ point", 0},
        {0, 18, 1, K::Flag, offsetof(CharProperties, suppressLink), 47, "nolink", "lumrnolink",
         "no link", 0},
        {0, 19, 2, K::None, 0, 47, nullptr, nullptr, nullptr, 0},
        {0, 21, 1, K::Flag, offsetof(CharProperties, ignoreLeading), 47, "unleaded",
         "lumrunleaded", "no leading", 0},
        {1, 2, 0, K::None, 0, 67, nullptr, "pard", nullptr, 0},
        {1, 5, 0, K::None, 0, 0, nullptr, nullptr, nullptr, 0},
        {1, 11, 1, K::CharFormatRef, offsetof(ParaProperties, firstLineAtom), 48, "format1",
         nullptr, "1st line format=%@", 0},
        {1, 15, 10, K::Text, offsetof(ParaProperties, prefix), 48, "prefix", "lumrprefix",
         "prefix=\"%@\"", 0},
        {1, 18, 4, K::Measure, offsetof(ParaProperties, leftIndent), 55, "indentl", "li",
         "left indent=%@", 0},
        {1, 23, 4, K::Tab, offsetof(ParaProperties, tabs), 54, "tabdel", nullptr,
         "no tab [%@ %@%@]", 0},
        {1, 27, 4, K::LineWidth, offsetof(ParaProperties, borderInfo.lineWidth), 59, "bwidth",
         nullptr, "width=%@", 0},
        {1, 30, 4, K::Colour, offsetof(ParaProperties, borderInfo.backgroundKolor), 59, "back",
         "cfpat", "back color=%@", 0},
        {1, 37, 4, K::Multiple, offsetof(ParaProperties, scaledHeight), 48, "multiple", nullptr,
         "multiple=%@", 0},
        {2, 9, 1, K::Integer, offsetof(ChapterProperties, columnCount), 49, "cols", "cols",
         "columns=%d", 0},
        {2, 13, 4, K::Measure, offsetof(ChapterProperties, columnWidths[0]), 49, "c1", "colw",
         "column 1=%@", 0},
        {2, 22, 4, K::Measure, offsetof(ChapterProperties, columnWidths[9]), 49, "c10", "colw",
         "column 10=%@", 9},
        {2, 25, 0, K::None, 0, 0, nullptr, nullptr, nullptr, 0},
        {2, 34, 80, K::TextBoxes, offsetof(ChapterProperties, textBoxes), 49, "tb", nullptr,
         "text boxes=%d", 0},
        {3, 1, 0, K::None, 0, 0, nullptr, nullptr, nullptr, 0},
        {3, 7, 4, K::Index, offsetof(FrameProperties, pageAnchor), 53, "pageanchor", "lumrfpage",
         "page=%d", 0},
        {3, 24, 4, K::Colour, offsetof(FrameProperties, border.innerKolor), 59, "incolor",
         "lumrbdrinner", "inner color=%@", 0},
        {3, 25, 4, K::Integer, offsetof(FrameProperties, opacity), 53, "opacity",
         "lumrfrpopacity", "opacity=%@%%", 0},
        {4, 7, 4, K::Measure, offsetof(TableProperties, leftMargin), 92, "left", "trleft",
         "left=%@", 0},
        {4, 15, 4, K::Measure, offsetof(TableProperties, columnWidths[0]), 91, "c1", "colw",
         "column 1=%@", 0},
        {4, 35, 4, K::Measure, offsetof(TableProperties, columnWidths[10]), 91, "c11", "colw",
         "column 11=%@", 10},
        {4, 49, 4, K::Measure, offsetof(TableProperties, columnWidths[24]), 91, "c25", "colw",
         "column 25=%@", 24},
        {4, 52, 1, K::CharFormatRef, offsetof(TableProperties, firstRowFormat), 85, "format1",
         nullptr, "1st row format=%@", 0},
        {5, 5, 12, K::Marker, offsetof(ListProperties, markers[0]), 66, "mark", nullptr,
         "marker 1=%@", 0},
        {5, 13, 12, K::Marker, offsetof(ListProperties, markers[8]), 66, "mark", nullptr,
         "marker 9=%@", 8},
        {7, 3, 4, K::LineWidth, offsetof(BorderInfo, lineWidth), 59, "bwidth", nullptr,
         "width=%@", 0},
        {8, 14, 4, K::Enum, offsetof(DocProperties, cssOption), 0, nullptr, nullptr, nullptr, 0},
        {8, 22, 4, K::Measure, offsetof(DocProperties, margins.bottom), 62, "bottom", "margb",
         nullptr, 0},
        {8, 34, 1, K::Flag, offsetof(DocProperties, hideBookmarks), 50, "hidebmk", "lumrhidebmk",
         nullptr, 0},
    };
    for (const Row &row : rows) {
        const AtomDescriptor *atom = AtomDescriptorFor(row.type, row.id);
        // The type and id go into each message, because the loop reports failures of different
        // rows from the same source line.
        ASSERT_TRUE(atom) << row.type << "/" << row.id;
        EXPECT_EQ(atom->width, row.width) << row.type << "/" << row.id;
        EXPECT_EQ(atom->kind, row.kind) << row.type << "/" << row.id;
        if (row.kind != K::None) {
            EXPECT_EQ(atom->fieldOffset, row.offset) << row.type << "/" << row.id;
        }
        EXPECT_EQ(atom->undoDescriptor, row.undo) << row.type << "/" << row.id;
        // Compared through SameText because many atoms have no tag, word or description, and a
        // plain comparison would test the addresses of the strings.
        EXPECT_TRUE(SameText(atom->tag, row.tag)) << row.type << "/" << row.id;
        EXPECT_TRUE(SameText(atom->rtfWord, row.rtf)) << row.type << "/" << row.id;
        EXPECT_TRUE(SameText(atom->description, row.description)) << row.type << "/" << row.id;
        EXPECT_EQ(atom->element, row.element) << row.type << "/" << row.id;
    }
}
