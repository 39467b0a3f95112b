#include "DialogControllers/NBSaveNoteFormatVC.h"
#include "Views/NBTextNoteView.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace NBSaveNoteFormatVCTests {

constexpr int32_t kNative = 0;
constexpr int32_t kPlainText = 2;
constexpr int32_t kRichText = 3;
constexpr int32_t kWebPage = 5;

class SaveNoteFormatTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // The panel as the note opens it, in the test's folder.
    std::unique_ptr<NBNoteSavePanel> open(const QString &name, int32_t format)
    {
        auto panel = std::make_unique<NBNoteSavePanel>(nullptr, name, NBTextNoteView::saveFormatRows(), format);
        panel->setDirectory(folder.path());
        panel->open();
        return panel;
    }
    static QLineEdit *nameField(const NBNoteSavePanel &panel)
    {
        return panel.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    }
    // Types into the panel's field with the focus in it, as a person does,
    // and presses Return.
    static void typeAndReturn(NBNoteSavePanel &panel, const QString &typed)
    {
        QLineEdit *field = nameField(panel);
        ASSERT_TRUE(field);
        panel.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        field->setFocus();
        ASSERT_TRUE(field->hasFocus()) << "the field must have the focus, as when a person types";
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
    }

    QTemporaryDir folder;
};

TEST_F(SaveNoteFormatTest, TheChosenFormatGivesTheNameItsExtension)
{
    auto panel = open(QStringLiteral("Shopping"), kPlainText);
    QComboBox *formats = panel->formatVC()->formatButton();
    ASSERT_EQ(formats->count(), 6);
    EXPECT_EQ(formats->currentText(), QStringLiteral("Plain text (.txt)"));
    QLineEdit *field = nameField(*panel);
    ASSERT_TRUE(field) << "the panel's own name field";
    EXPECT_EQ(field->text(), QStringLiteral("Shopping.txt"));
    EXPECT_EQ(field->selectedText(), QStringLiteral("Shopping")) << "ready to be typed over";
    EXPECT_EQ(panel->nameFilters(), QStringList(QStringLiteral("Plain text (*.txt)")));

    formats->setCurrentIndex(kRichText);
    formats->activated(kRichText);  // as a person choosing it does
    EXPECT_EQ(panel->formatVC()->formatIndex(), kRichText);
    EXPECT_EQ(field->text(), QStringLiteral("Shopping.rtf"));
    EXPECT_EQ(panel->nameFilters(), QStringList(QStringLiteral("Rich Text Format (*.rtf)")));
}

TEST_F(SaveNoteFormatTest, AConfirmedNameChoosesItsFormatOrTakesTheChosenOne)
{
    const struct {
        const char *typed;
        int32_t chosen;
        const char *saved;
        int32_t format;
    } cases[] = {
        {"list.html", kPlainText, "list.html", kWebPage},     // another offered format
        {"list.HFscrivo", kPlainText, "list.HFscrivo", kNative},
        {"list.doc", kRichText, "list.rtf", kRichText},       // no format has it
        {"list", kWebPage, "list.html", kWebPage},
    };
    for (const auto &test : cases) {
        auto panel = open(QStringLiteral("x"), test.chosen);
        nameField(*panel)->setText(QString::fromLatin1(test.typed));
        panel->accept();
        EXPECT_EQ(panel->result(), QDialog::Accepted) << test.typed;
        EXPECT_EQ(panel->formatVC()->formatIndex(), test.format) << test.typed;
        EXPECT_EQ(panel->formatVC()->formatButton()->currentIndex(), test.format) << test.typed;
        ASSERT_EQ(panel->selectedFiles().size(), 1) << test.typed;
        EXPECT_EQ(panel->selectedFiles().constFirst(), folder.filePath(QString::fromLatin1(test.saved))) << test.typed;
    }
}

// A person types into the panel's field, which has the focus, and presses
// Return: the panel answers the file with the format's extension, which is
// what decides the format written.
TEST_F(SaveNoteFormatTest, ANameTypedAndReturnedTakesTheChosenFormat)
{
    const struct {
        const char *typed;
        int32_t chosen;
        const char *saved;
        int32_t format;
    } cases[] = {
        {"x", kRichText, "x.rtf", kRichText},
        {"x", kWebPage, "x.html", kWebPage},
        {"x.doc", kRichText, "x.rtf", kRichText},
        {"x.html", kRichText, "x.html", kWebPage},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.typed);
        auto panel = open(QStringLiteral("Shopping"), test.chosen);
        ASSERT_NO_FATAL_FAILURE(typeAndReturn(*panel, QString::fromLatin1(test.typed)));
        EXPECT_EQ(panel->result(), QDialog::Accepted);
        EXPECT_EQ(panel->formatVC()->formatIndex(), test.format);
        ASSERT_EQ(panel->selectedFiles().size(), 1);
        EXPECT_EQ(panel->selectedFiles().constFirst(), folder.filePath(QString::fromLatin1(test.saved)));
    }

    // A folder's name typed so enters the folder: no file is named after it.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("x")));
    auto panel = open(QStringLiteral("Shopping"), kRichText);
    ASSERT_NO_FATAL_FAILURE(typeAndReturn(*panel, QStringLiteral("x")));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->directory().absolutePath(), folder.filePath(QStringLiteral("x")));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("x.rtf"))));
}

// The rule a confirmed name passes, on its own.
TEST(NoteSavePanelTest, ATypedExtensionChoosesTheFormatOrMakesWayForTheSelectedOne)
{
    const struct {
        const char *typed;
        int32_t selected;
        const char *path;
        int32_t format;
    } cases[] = {
        {"/notes/plan.rtf", 2, "/notes/plan.rtf", 3},       // another offered format is chosen
        {"/notes/plan.TXT", 0, "/notes/plan.TXT", 2},       // in any case
        {"/notes/plan.doc", 2, "/notes/plan.txt", 2},       // an extension no format has goes
        {"/notes/plan.v2.doc", 5, "/notes/plan.v2.html", 5},
        {"/notes/plan", 1, "/notes/plan.HFscrivo2", 1},     // none: the selected one's
        {"/notes/.doc", 2, "/notes/Untitled.txt", 2},       // nothing left of the name
    };
    for (const auto &test : cases) {
        const auto [path, format] = NBTextNoteView::enforceSaveFormat(QString::fromLatin1(test.typed), test.selected);
        EXPECT_EQ(path, QString::fromLatin1(test.path)) << test.typed;
        EXPECT_EQ(format, test.format) << test.typed;
    }
}

} // namespace NBSaveNoteFormatVCTests
