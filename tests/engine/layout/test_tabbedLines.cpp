#include "EngineTest.h"
#include "LayoutDocuments.h"

#include "properties/property.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Lines that start with tabs (change logs indent their entries so) break
// where QTextDocument breaks them when both use the same tab grid: the
// engine's default tab width for Qt's tab stop distance.
using TabbedLinesTest = EngineTest;

namespace {

// Change log entries that end within a word's width of a 500-point line: a tab
// stop further on or nearer by moves their last word.
const char16_t *const kEntries[] = {
    u"\t* dwarf.c (SAFE_BYTE_GET_INTERNAL): Assert only when ENABLE_CHECKING.",
    u"  \tDW_RLE_startx_endx, DW_RLE_startx_length items, pass the proper parameter",
    u"\t* bucomm.c: Don't test HAVE_TIME_T_IN_TIME_H or HAVE_TIME_T_IN_TYPES_H.",
    u"\ton systems with O_SEARCH, to avoid open(\"file\", O_SEARCH|O_DIRECTORY)",
    u"\tWRITE: bw=76.7MiB/s (80.4MB/s), 76.7MiB/s-76.7MiB/s (80.4MB/s-80.4MB/s),",
    u"\tCommit 2f438fa9f53250fb3c8b39a95eedd627b5569ca4 (basenc: A new program",
    u"\t(STAGE[+id+]_CONFIGURE_FLAGS): Add $(POSTSTAGE1_CONFIGURE_FLAGS).",
    u"\t\t* src/system.h (X2NREALLOC, X2REALLOC, DECIMAL_DIGIT_ACCUMULATE):\tfrom\there\ton",
};

// The offsets in the text where QTextDocument starts its lines, paragraphs
// ending at line ends, in a face 12 pixels high.
std::vector<int32_t> QtLineStarts(const QString &text, const QString &family, double width)
{
    QTextDocument document;
    QFont font(family);
    font.setPixelSize(12);
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    QTextOption option = document.defaultTextOption();
    option.setTabStopDistance(DefaultDocProperties().defaultTabWidth / double(kEmuPerPoint));
    document.setDefaultTextOption(option);
    document.setPlainText(text);
    document.setTextWidth(width);
    // Counting pages lays out the whole document.
    document.pageCount();
    std::vector<int32_t> starts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i)
            starts.push_back(block.position() + layout->lineAt(i).textStart());
    }
    return starts;
}

} // namespace

TEST_F(TabbedLinesTest, TabbedLinesBreakWhereQtBreaksThem)
{
    std::u16string body;
    for (const char16_t *entry : kEntries)
        body += std::u16string(entry) + u"\n";
    const QString family = QStringLiteral("Nimbus Sans");
    LumaretDocPtr document = LayoutDocument(body, {}, family, 48);
    // The last paragraph mark ends the text: QTextDocument has no empty block after it.
    const QString text = QString::fromStdU16String(body.substr(0, body.size() - 1));
    for (const float width : {500.0f, 331.0f}) {
        const std::vector<int32_t> expected = QtLineStarts(text, family, width);
        // Measuring lines and lines that keep their runs alike.
        for (const uint32_t flags : {0u, kFormatKeepRuns}) {
            SCOPED_TRACE(testing::Message() << "at " << width << " pt, flags " << flags);
            std::vector<int32_t> starts;
            for (const LaidOutLine &line : LayOutBody(document.get(), width, flags))
                starts.push_back(line.firstCp - kBodyStart);
            EXPECT_EQ(starts, expected);
        }
    }
}
