#include "DraftViewWindow.h"
#include "EngineTest.h"
#include "LayoutDocuments.h"
#include "ListDocuments.h"
#include "Screenshots.h"
#include "TableDocuments.h"

#include "BWArrayCP.h"
#include "LBDocument.h"
#include "LBDraftScrollView.h"
#include "LBDraftView.h"
#include "knots/knotEdit.h"
#include "panes/display.h"
#include "panes/select.h"
#include "panes/selectionShow.h"
#include "properties/property.h"
#include "layout/cellRects.h"

#include <QApplication>
#include <QTest>

#include <optional>

// Under xvfb-run the X connection brings the D-Bus library along, which keeps
// a buffer of its own to the end of the process.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

// A body written piece by piece, each kink a character of its own.
struct BodyWriter
{
    std::u16string body;
    std::vector<TestKink> kinks;

    int32_t kink(KnotType type, KinkRole role)
    {
        const int32_t offset = int32_t(body.size());
        kinks.push_back({offset, type, role});
        body += u'K';
        return offset;
    }
    BodyWriter &text(const std::u16string &text)
    {
        body += text;
        return *this;
    }
};

struct Offsets
{
    int32_t listStart, listEnd, picture, table, cell;
};

// Plain, bold, italic and underlined text, a bulleted list, a blue picture and
// a table of two rows, in DejaVu Sans.
LumaretDocPtr ScreenshotDocument(Offsets *offsets)
{
    BodyWriter writer;
    writer.text(u"Plain bold italic under\n");
    offsets->listStart = writer.kink(kKnotList, kKinkStart);
    writer.text(u"Apples\nPears\n");
    offsets->listEnd = writer.kink(kKnotList, kKinkEnd);
    offsets->picture = writer.kink(kKnotPicture, kKinkSingle);
    writer.text(u" a picture\n");
    offsets->table = writer.kink(kKnotTable, kKinkStart);
    const std::vector<std::vector<std::u16string>> rows = {{u"Cell", u"Two"}, {u"Three", u"Four"}};
    for (const std::vector<std::u16string> &cells : rows) {
        writer.kink(kKnotRow, kKinkStart);
        for (size_t column = 0; column < cells.size(); ++column) {
            if (&cells == &rows.back() && column == 0)
                offsets->cell = int32_t(writer.body.size()) + 2;
            writer.text(cells[column] + u"\n");
            writer.kink(kKnotRow, column + 1 < cells.size() ? kKinkMiddle : kKinkEnd);
        }
    }
    writer.kink(kKnotTable, kKinkEnd);
    writer.text(u"The end.\n");

    LumaretDocPtr document = LayoutDocument(writer.body, writer.kinks);
    LumaretDoc *doc = document.get();
    EditCharacters(doc, kBodyStart + 6, [](CharProperties &p) { p.bold = 1; });
    EditCharacters(doc, kBodyStart + 11, [](CharProperties &p) { p.bold = 0, p.italic = 1; });
    EditCharacters(doc, kBodyStart + 18, [](CharProperties &p) { p.italic = 0, p.underline = 1; });
    EditCharacters(doc, kBodyStart + 23, [](CharProperties &p) { p.underline = 0; });
    SetPropsOnKink(doc, doc->knots->indexOfCp(kBodyStart + offsets->listStart), doc->normalListPropIndex);
    SetParagraphLevel(doc, kBodyStart + offsets->listStart + 1, kBodyStart + offsets->listEnd, 0);
    const uint32_t picture = AddPicture(doc, QSize(24, 24), QColor(40, 80, 200));
    SetKinkData(doc, offsets->picture, picture, 0);
    PropertyRecord normal;
    SetDefaultProperties(doc, kPropTable, &normal);
    TableProperties table = normal.props.tableProps;
    table.columnCount = 2;
    table.columnWidths[0] = table.columnWidths[1] = kWholeTableShare / 2;
    SetTableProperties(doc, kBodyStart + offsets->table, table);
    return document;
}

// Compares with the reference of the name in tests/fixtures/ui/, keeping the
// shot in the build folder's test output.
void ExpectLikeReference(const QImage &shot, const QString &name)
{
    ::ExpectLikeReference(shot, QStringLiteral(QUILO_FIXTURES_DIR "/ui/") + name,
                          QStringLiteral(QUILO_TEST_OUTPUT_DIR "/") + name);
}

} // namespace

// A text view in a real window on an X server; the test command runs these
// under xvfb-run (LumaretViewsUnderXvfb), and without a window system they
// are skipped.
class DraftViewScreenshotTest : public StartedEngineTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server: run under xvfb-run as LumaretViewsUnderXvfb";
        StartedEngineTest::SetUp();
    }
    void TearDown() override { window.reset(); }

    std::optional<DraftViewWindow> window;
};

TEST_F(DraftViewScreenshotTest, SelectionAndCaretMatchTheReferences)
{
    Offsets offsets{};
    window.emplace();
    ASSERT_TRUE(window->show(ScreenshotDocument(&offsets), QSize(300, 210)));
    window->setBlinking(false);
    LumaretDoc *doc = window->document()->lumaretDoc();
    CurrentPane(doc)->displayOptions.showMarks = 1;
    window->document()->trashDisplay(window->view()->pane());
    QWidget *shown = window->scrollView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    // No window manager runs on the test's server: the window takes the focus itself.
    shown->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
    ASSERT_TRUE(window->view()->hasFocus());

    SelectCpsCore(doc, CurrentPane(doc), kBodyStart + 6, kBodyStart + 17, false, false);
    ExpectLikeReference(SettledScreenshot(*shown), QStringLiteral("draft-view-selection.png"));

    // The caret in the table's second row, after "Th".
    SelectCpsCore(doc, CurrentPane(doc), kBodyStart + offsets.cell, kBodyStart + offsets.cell, false, false);
    TurnOnSel(doc, CurrentPane(doc));
    ExpectLikeReference(SettledScreenshot(*shown), QStringLiteral("draft-view-caret.png"));
}
