/*
 * Drives the remarks panel through real key events and checks the text, the undo steps and the
 * typing state of the page, section or notebook behind it. The fixture makes a panel for one
 * domain, and that number decides which element its text field loads from and writes to. Undo is
 * checked by counting steps around the edits and looking the element up again by its guid. A last
 * test, apart from the panel, checks where the spelling highlighter puts its underlines.
 */
#include "NotePanelFixture.h"

#include "FormatPanelControllers/NBFormatRemarksVC.h"
#include "Model/NBSection.h"
#include "Model/NBUndo.h"
#include "SpellService.h"
#include "Views/NBFormatDomains.h"
#include "Views/NBSpellingHighlighter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <QPlainTextEdit>

namespace {

class RemarksPanelTest : public NotePanelTest
{
protected:
    // The domain is set before view(), and pending events are run, so a caller gets a panel whose
    // field already holds the text of the right element.
    std::unique_ptr<NBFormatRemarksVC> remarksPanel(uint32_t domain)
    {
        auto panel = std::make_unique<NBFormatRemarksVC>(QStringLiteral("FormatRemarks"), page, nullptr);
        panel->setDomain(domain);
        panel->view();
        QCoreApplication::processEvents();
        return panel;
    }
    // Moves the caret to the end first, so keys append to what is there: "page notes" and "!" give
    // "page notes!".
    static void typeInto(QPlainTextEdit *field, const QString &text)
    {
        field->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, text);
    }
};

// One class in three tabs: each edits the element of its own tab.
TEST_F(RemarksPanelTest, ThePanelEditsTheElementOfItsTab)
{
    page->setRemarks(QStringLiteral("page notes"));
    section->setRemarks(QStringLiteral("section notes"));
    const struct
    {
        uint32_t domain;
        NBContainerElement *element;
    } cases[] = {
        {kFormatDomainPage, page.get()},
        {kFormatDomainSection, section.get()},
        {kFormatDomainNotebook, notebook.get()},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.domain);
        const QString before = entry.element->remarks();
        const auto panel = remarksPanel(entry.domain);
        EXPECT_EQ(panel->elementGuid(), entry.element->guid());
        EXPECT_EQ(panel->textField()->toPlainText(), before);
        typeInto(panel->textField(), QStringLiteral("!"));
        EXPECT_EQ(entry.element->remarks(), before + u'!');
    }
    // All three are read again after the loop, to show that typing in a later tab did not write to
    // the element of an earlier one.
    EXPECT_EQ(page->remarks(), QStringLiteral("page notes!"));
    EXPECT_EQ(section->remarks(), QStringLiteral("section notes!"));
    EXPECT_EQ(notebook->remarks(), QStringLiteral("!"));
}

TEST_F(RemarksPanelTest, ARunOfTypingIsOneStepAndClearingCanBeUndone)
{
    const auto panel = remarksPanel(kFormatDomainSection);
    const uint32_t before = steps();
    typeInto(panel->textField(), QStringLiteral("Ideas"));
    EXPECT_EQ(section->remarks(), QStringLiteral("Ideas"));
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(currentUndoName(), UndoName(kUndoNameRenameSection));

    // Another change of the notebook comes between: the next edit is a step of its own.
    SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameRenameSection, page->guid());
    panel->textField()->clear();
    EXPECT_EQ(section->remarks(), QString());
    // Three steps since the start: the run of typing, the step set by hand in between, and the
    // clearing.
    EXPECT_EQ(steps(), before + 3);
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(notebook->elementForGuid(section->guid(), kElementSection)->guid(), section->guid());
    // Looked up by guid instead of read through section, so the check holds even if undo puts
    // another object in its place.
    const auto restored = std::dynamic_pointer_cast<NBContainerElement>(notebook->elementForGuid(section->guid(), 0));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->remarks(), QStringLiteral("Ideas"));
}

// The text being typed stays through a selection change on the same page.
TEST_F(RemarksPanelTest, ASelectionChangeKeepsTheTextBeingTyped)
{
    const auto note = addNote(page, {10, 10, 40, 40}, kNoteTypeImage);
    showFocused(page);
    const auto panel = remarksPanel(kFormatDomainPage);
    typeInto(panel->textField(), QStringLiteral("half a th"));
    select({note});
    EXPECT_EQ(panel->textField()->toPlainText(), QStringLiteral("half a th"));
    typeInto(panel->textField(), QStringLiteral("ought"));
    EXPECT_EQ(page->remarks(), QStringLiteral("half a thought"));
}

TEST(SpellingHighlighter, UnderlinesTheWordsTheDictionaryRejects)
{
    if (!platform::SpellService::system().hasDictionary(QStringLiteral("en_US")))
        GTEST_SKIP() << "needs the en_US hunspell dictionary";
    QTextDocument text(QStringLiteral("A speling mistake and anothr"));
    NBSpellingHighlighter highlighter(&text, QStringLiteral("en_US"));
    highlighter.rehighlight();
    QList<QPair<int, int>> underlined;
    // The underlines are read from the block's layout, because a highlighter's formats are kept
    // there and not in the document's own character formats.
    for (const QTextLayout::FormatRange &range : text.firstBlock().layout()->formats()) {
        if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            underlined.append({range.start, range.length});
    }
    // Pairs of start and length: "speling" starts at 2 with 7 letters, "anothr" at 22 with 6.
    EXPECT_EQ(underlined, (QList<QPair<int, int>>{{2, 7}, {22, 6}}));
}

} // namespace
