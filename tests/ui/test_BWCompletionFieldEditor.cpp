#include "BWCompletionFieldEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace BWCompletionFieldEditorTests {

// Completes the last typed character from a list of months.
class Months : public BWCompletionFieldEditor::Delegate
{
public:
    QStringList completions(const QString &text, int start, int length, int *index) override
    {
        ++asked;
        *index = chosen;
        const QString last = text.mid(start, length);
        QStringList answers;
        if (text.startsWith(QLatin1String("Ja"), Qt::CaseInsensitive) && last == QLatin1String("a"))
            answers << QStringLiteral("anuary");
        if (last == QLatin1String("x"))
            answers << QStringLiteral("x");
        return answers;
    }
    int asked = 0;
    int chosen = 0;
};

class CompletionField : public ::testing::Test
{
protected:
    void SetUp() override
    {
        field.setCompletionDelegate(&months);
        field.show();
        field.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    }
    Months months;
    BWCompletionFieldEditor field;
};

TEST_F(CompletionField, TypedLetterGetsTheRestSelectedAndTypingReplacesIt)
{
    QTest::keyClicks(&field, QStringLiteral("Ja"));
    EXPECT_EQ(field.text(), QStringLiteral("January"));
    EXPECT_EQ(field.selectedText(), QStringLiteral("nuary"));
    QTest::keyClicks(&field, QStringLiteral("b"));
    EXPECT_EQ(field.text(), QStringLiteral("Jab"));
    EXPECT_FALSE(field.hasSelectedText());
}

TEST_F(CompletionField, NoCompletionAfterAnotherEditUntilTheNextTypedLetter)
{
    struct Case {
        const char *name;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"paste", [&] {
             QApplication::clipboard()->setText(QStringLiteral("a"));
             QTest::keySequence(&field, QKeySequence::Paste);
         }},
        {"deletion", [&] {
             QTest::keyClicks(&field, QStringLiteral("y"));
             QTest::keyClick(&field, Qt::Key_Backspace);
         }},
        {"movement", [&] {
             QTest::keyClick(&field, Qt::Key_Left);
             QTest::keyClick(&field, Qt::Key_End);
         }},
    };
    for (const Case &c : cases) {
        field.setText(QStringLiteral("J"));
        if (std::string(c.name) != "paste")
            field.setText(QStringLiteral("Ja"));
        c.edit();
        EXPECT_FALSE(field.allowCompletion()) << c.name;
        field.typeAhead();
        EXPECT_EQ(field.text(), QStringLiteral("Ja")) << c.name;
        EXPECT_FALSE(field.hasSelectedText()) << c.name;
    }
    // Inside the text no completion is offered either.
    field.setText(QStringLiteral("Ja"));
    field.setCursorPosition(1);
    QTest::keyClicks(&field, QStringLiteral("a"));
    EXPECT_EQ(field.text(), QStringLiteral("Jaa"));
}

TEST_F(CompletionField, OneLetterCompletionIsIgnoredAndEscapeCancels)
{
    QTest::keyClicks(&field, QStringLiteral("x"));
    EXPECT_EQ(months.asked, 1);
    EXPECT_EQ(field.text(), QStringLiteral("x"));
    EXPECT_FALSE(field.hasSelectedText());

    QSignalSpy cancelled(&field, &BWCompletionFieldEditor::cancelOperation);
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
}

TEST_F(CompletionField, IndexOutsideTheAnswerCountsAsTheFirst)
{
    months.chosen = 7;
    QTest::keyClicks(&field, QStringLiteral("Ja"));
    EXPECT_EQ(field.text(), QStringLiteral("January"));
}

}  // namespace BWCompletionFieldEditorTests
