#include "Core/xmlFileKeys.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// The names and codes exactly as the notebook format fixes them: readers of
// files written elsewhere switch on these numbers.
TEST(NotebookKeyTable, HoldsExactlyTheFormatsNamesAndCodes)
{
    const struct {
        int32_t code;
        const char *name;
    } expected[] = {
        {1, "txalign"}, {2, "annotation"}, {3, "archive"}, {4, "archover"}, {5, "arrow1"},
        {6, "arrow0"}, {7, "autoScale"}, {8, "background"}, {9, "ed"}, {10, "border"},
        {11, "cell"}, {12, "check"}, {13, "checks"}, {14, "child"}, {15, "children"},
        {16, "closed"}, {17, "cloud"}, {18, "color"}, {19, "columnCount"}, {20, "column"},
        {21, "columns"}, {22, "columnType"}, {23, "conflict"}, {24, "created"}, {25, "customColor"},
        {26, "curve"}, {27, "date"}, {28, "display"}, {29, "displayAs"}, {30, "drawing"},
        {31, "etag"}, {32, "etags"}, {33, "ev"}, {34, "expanded"}, {35, "expand"},
        {36, "file"}, {37, "files"}, {38, "frame"}, {39, "fromTemplate"}, {40, "frozen"},
        {41, "gridColor"}, {42, "group"}, {43, "id"}, {44, "height"}, {45, "hide"},
        {46, "hide_bmk"}, {47, "ignore"}, {48, "image"}, {49, "images"}, {50, "import"},
        {51, "indent"}, {52, "end"}, {53, "locked"}, {54, "v1v2"}, {55, "lastBackup"},
        {56, "lastSectionSave"}, {57, "lastPath"}, {58, "lastPage"}, {59, "lastSave"}, {60, "lastSync"},
        {61, "lastX"}, {62, "lineColor"}, {63, "style"}, {64, "link"}, {65, "alias"},
        {66, "lock"}, {67, "master"}, {68, "masterAlias"}, {69, "modified"}, {70, "modifiedBy"},
        {71, "name"}, {72, "navWidth"}, {73, "resize"}, {74, "noprint"}, {75, "notebook"},
        {76, "data"}, {77, "dtab"}, {78, "note"}, {79, "lumaret"}, {80, "rtf"},
        {81, "zidir"}, {82, "zidir_ver"}, {83, "offset"}, {84, "opacity"}, {85, "page"},
        {86, "pages"}, {87, "password"}, {88, "hint"}, {89, "path"}, {90, "point"},
        {91, "points"}, {92, "preview"}, {93, "previewData"}, {94, "previewMod"}, {95, "recording"},
        {96, "reltemplate"}, {97, "rem"}, {98, "rotatedRect"}, {99, "rotate2"}, {100, "rotate"},
        {102, "rowCount"}, {103, "row"}, {104, "rows"}, {105, "ruleLine"}, {106, "sb"},
        {107, "scale"}, {108, "scroll"}, {109, "section"}, {110, "sections"}, {111, "angle"},
        {112, "angleNorth"}, {113, "blur"}, {114, "shadowColor"}, {115, "simpleSync"}, {116, "size"},
        {117, "snapToGrid"}, {118, "spacingY"}, {119, "spacingX"}, {120, "word"}, {121, "spelling"},
        {122, "nobkg"}, {123, "nopreview"}, {124, "nospell"}, {125, "sync"}, {126, "sys_ver"},
        {127, "borders"}, {128, "table"}, {129, "tag"}, {130, "tags"}, {131, "templateGuid"},
        {132, "template"}, {133, "templateMap"}, {134, "t_title"}, {135, "thickness"}, {136, "tile"},
        {137, "time"}, {138, "title"}, {139, "type"}, {140, "user"}, {141, "version"},
        {142, "width"}, {143, "workbench"}, {144, "zoom"},
    };
    const BWXmlKeyTable &table = NotebookKeyTable();
    EXPECT_EQ(table.size(), 143);
    EXPECT_EQ(std::size(expected), 143u);
    for (const auto &key : expected)
        EXPECT_EQ(table.value(QString::fromLatin1(key.name), -1), key.code) << key.name;
    QList<int32_t> codes = table.values();
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end());
    EXPECT_FALSE(codes.contains(101));
    EXPECT_EQ(codes.first(), 1);
    EXPECT_EQ(codes.last(), 144);
}

TEST(NotebookKeyTable, ReadersMadeAfterItsCreationKnowTheNames)
{
    const std::optional<BWXmlKeyTable> previous = BWXmlDecoder::classKeyDecoder();
    CreateNotebookKeyTable();
    const std::unique_ptr<BWXmlDecoder> decoder =
        BWXmlDecoder::create(QStringLiteral("<?xml version=\"1.0\"?>\n<zidir><zidir_ver>3</zidir_ver></zidir>"));
    ASSERT_TRUE(decoder);
    ASSERT_TRUE(decoder->getNextTag());
    EXPECT_EQ(decoder->key(), kNBKeyZidir);
    ASSERT_TRUE(decoder->getNextTag());
    EXPECT_EQ(decoder->key(), kNBKeyZidirVer);
    BWXmlDecoder::setClassKeyDecoder(previous);
}

TEST(NotebookKeyTable, ANameEnteredTwiceIsReportedAndTheLaterCodeWins)
{
    BWXmlKeyTable table = NotebookKeyTable();
    LogCapture log;
    EnterNotebookKey(table, 200, QStringLiteral("zoom"));
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Duplicate tag")));
    EXPECT_EQ(table.value(QStringLiteral("zoom")), 200);
    log.clear();
    EnterNotebookKey(table, 201, QStringLiteral("zoomed"));
    EXPECT_TRUE(log.assertions().isEmpty());
}
