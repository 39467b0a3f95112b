#include "DialogControllers/NBSaveNoteFormatVC.h"
#include "Views/NBTextNoteView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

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
