#include "ProgramUnderXFixture.h"

#include "LBDocument.h"
#include "LBPaneEditor.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "document/LumaretDoc.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "properties/property.h"

#include <QDir>
#include <QFont>
#include <QTest>

#include <vector>

// A note's text commands driven as a person drives them in the program on an
// X server: from the menus, opened and walked with the keyboard. What the
// notebook file keeps is read with the model afterwards; screenshots of each
// step go to test-output.

namespace NBNoteTextViewUnderXTests {

class TextMenusUnderXTest : public ProgramUnderXTest
{
protected:
    TextMenusUnderXTest() : ProgramUnderXTest("QuiloTextMenusUnderXvfb") {}

    void shoot(const QString &window, const QString &name) const
    {
        QDir().mkpath(QStringLiteral(QUILO_TEST_OUTPUT_DIR));
        screenshot(window).save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/text_menus_under_x_%1.png").arg(name));
    }
    // Presses the keys one after the other.
    void keys(const QString &names) const
    {
        for (const QString &name : names.split(u' '))
            key(name);
    }
    // Opens a menu of the menu bar and picks the items by their underlined letters.
    void menu(const QString &letters) const
    {
        // A menu opens slowly on a busy machine: each key waits for it.
        key(QStringLiteral("alt+") + letters.front());
        for (const QChar letter : letters.mid(1)) {
            QTest::qWait(700);
            key(QString(letter));
        }
        QTest::qWait(700);
    }

    // The text note whose plain text holds the words.
    static NBTextNote *noteContaining(const NBPage &page, const QString &words)
    {
        for (const std::shared_ptr<NBNote> &note : page.notes()) {
            auto *text = dynamic_cast<NBTextNote *>(note.get());
            if (text && note->noteType() == kNoteTypeText && text->instantiateDocument() &&
                text->plainTextString().contains(words))
                return text;
        }
        return nullptr;
    }
    // The point size of the character at the offset into the note's main text.
    static int sizeAt(NBTextNote &note, int32_t offset)
    {
        LBDocument &document = *note.document();
        LBPaneEditor editor = document.activeEditor();
        editor.setSelection(KnotLimitCp(document.lumaretDoc(), 0) + offset, 1);
        return document.characterProperties(editor.pane(), true)->value(QStringLiteral("font")).value<QFont>().pointSize();
    }

    // A text typed at a click has its top this much above the click; the
    // move strip lies above the top.
    static constexpr int kStripAbove = 19;
};

TEST_F(TextMenusUnderXTest, TableCutAndFontSizeItemsChangeTheText)
{
    const QString path = notebookPath(QStringLiteral("Menus"));
    ASSERT_NO_FATAL_FAILURE(start());
    const QString window = makeNotebook(path, QStringLiteral("Menus"));
    ASSERT_FALSE(window.isEmpty()) << "no window of the new notebook";
    focus(window);
    const QRect frame = windowGeometry(window);
    const QPoint tableAt(frame.width() / 2 - 200, 240);
    const QPoint cutAt(tableAt.x(), 480);
    const QPoint sizedAt(tableAt.x() + 260, 480);
    const QPoint empty(tableAt.x(), 680);

    // Three lines of two cells, made a table from Insert, its caret put in the
    // first cell; then a row above and one below, a column of check boxes and
    // the border switched, each from Format > Table.
    click(window, tableAt);
    type(QStringLiteral("a1\ta2"));
    key(QStringLiteral("Return"));
    type(QStringLiteral("b1\tb2"));
    key(QStringLiteral("Return"));
    type(QStringLiteral("c1\tc2"));
    key(QStringLiteral("ctrl+a"));
    // The Insert menu's table item, the fifth, has no letter of its own.
    key(QStringLiteral("alt+i"));
    keys(QStringLiteral("Down Down Down Down Return"));
    // The caret from the text's start into the first cell.
    keys(QStringLiteral("ctrl+Home Right"));
    shoot(window, QStringLiteral("2_table"));
    menu(QStringLiteral("ota"));
    menu(QStringLiteral("otb"));
    // The new rows stay selected: the check boxes go into the first column.
    keys(QStringLiteral("ctrl+Home Right"));
    menu(QStringLiteral("otx"));
    shoot(window, QStringLiteral("2c_check_boxes"));
    // A new table has a border: the first switch takes it away, the second
    // draws the light one.
    menu(QStringLiteral("oto"));
    menu(QStringLiteral("oto"));
    // Typing after the border is a step of its own: its undo keeps the border.
    type(QStringLiteral("z"));
    key(QStringLiteral("ctrl+z"));
    shoot(window, QStringLiteral("3_table_changed"));
    click(window, empty);

    // A word cut from the Edit menu, which then offers to undo the cut.
    click(window, cutAt);
    type(QStringLiteral("drop keep"));
    keys(QStringLiteral("Home shift+ctrl+Right"));
    menu(QStringLiteral("et"));
    key(QStringLiteral("alt+e"));
    shoot(window, QStringLiteral("4_undo_cut_offered"));
    key(QStringLiteral("Escape"));
    key(QStringLiteral("Escape"));
    click(window, empty);

    // One word one size bigger; then the whole note, selected on the page,
    // every run one size bigger again.
    click(window, sizedAt);
    type(QStringLiteral("small BIG"));
    keys(QStringLiteral("shift+Left shift+Left shift+Left"));
    menu(QStringLiteral("ozb"));
    click(window, empty);
    click(window, sizedAt + QPoint(12, -kStripAbove));
    menu(QStringLiteral("ozb"));
    shoot(window, QStringLiteral("5_sizes"));
    click(window, empty);

    ASSERT_TRUE(quitFromMenu());

    TextEngine engine;
    ASSERT_TRUE(engine.started);
    const std::shared_ptr<NBNotebook> notebook = manager.openNotebook(path, kNotebookTypeUser, false);
    ASSERT_TRUE(notebook);
    const auto section = std::dynamic_pointer_cast<NBSection>(notebook->children().front());
    ASSERT_TRUE(section && !section->pages().empty());
    const NBPage &page = *section->pages().front();

    NBTextNote *table = noteContaining(page, QStringLiteral("b2"));
    ASSERT_TRUE(table);
    LBDocument &tableDocument = *table->document();
    LumaretDoc *engineDocument = tableDocument.lumaretDoc();
    const int32_t start = KnotLimitCp(engineDocument, 0);
    KnotInfo knot{};
    ASSERT_TRUE(FetchKnot(engineDocument, start + 1, &knot, kKnotTable)) << table->plainTextString().toStdString();
    LBPaneEditor editor = tableDocument.activeEditor();
    editor.setSelection(knot.firstCp + 1, 0);
    EXPECT_EQ(tableDocument.tableProperties(editor.pane())->value(QStringLiteral("#rows")).toInt(), 5);
    int checkboxes = 0;
    for (int32_t cp = knot.firstCp; cp < knot.limitCp; ++cp) {
        KnotInfo inner{};
        if (CharacterAtCp(engineDocument, cp) < 2 && FetchKnot(engineDocument, cp, &inner, kKnotAny) &&
            inner.kink.knotType == kKnotCheckbox && inner.firstCp == cp)
            ++checkboxes;
    }
    // The first row is the table's title row, which takes none.
    EXPECT_EQ(checkboxes, 4);
    EXPECT_FALSE(table->plainTextString().contains(u'z'));
    EXPECT_EQ(tableDocument.borderProperties(editor.pane(), kDomainTable)->value(QStringLiteral("type")).toInt(), 14);

    NBTextNote *cut = noteContaining(page, QStringLiteral("keep"));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->plainTextString().trimmed(), QStringLiteral("keep"));

    NBTextNote *sized = noteContaining(page, QStringLiteral("small"));
    ASSERT_TRUE(sized);
    const int small = sizeAt(*sized, 0);
    const int big = sizeAt(*sized, 6);
    EXPECT_GT(big, small);
    // The default size stepped once, the big word twice.
    const int normal = StepOffsetFontSize(small, -1);
    EXPECT_EQ(big, StepOffsetFontSize(StepOffsetFontSize(normal, 1), 1));
    manager.closeNotebook(notebook.get(), false);
}

} // namespace NBNoteTextViewUnderXTests
