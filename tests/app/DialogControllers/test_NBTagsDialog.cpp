#include "DialogControllers/NBTagsDialog.h"

#include "BWPreferences.h"
#include "Controllers/NBPrefController.h"
#include "LogCapture.h"
#include "Model/NBTagManager.h"

#include "../Views/PageViewFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace NBTagsDialogTests {

const QString kImported = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001");
const QString kMine = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000002");

// A tag manager of its own with the nine built-in tags, one tag of the
// user's and one met in a notebook, then taken as the user's own.
class TagsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPreferences().setShowDefaultTags(true);
        store.useDictionary({{QStringLiteral("hfquilo.tags"),
                              QVariantList{QVariantMap{{QStringLiteral("guid"), kMine},
                                                       {QStringLiteral("name"), QStringLiteral("Mine")}}}}});
        tags = std::make_unique<NBTagManager>(store);
        NBTag imported;
        imported.setGuid(kImported);
        imported.setName(QStringLiteral("Borrowed"));
        imported.setImageIndex(30);
        tags->registerTag(imported);
        tags->tagForGuid(kImported)->setType(kTagTypeUser);
    }

    std::unique_ptr<NBTagsDialog> dialog(uint32_t scope = NBTagsDialog::kScopeZidir)
    {
        return std::make_unique<NBTagsDialog>(scope, *tags);
    }
    static QStringList Names(const NBTagsDialog &shown, int32_t type)
    {
        QStringList names;
        for (const std::shared_ptr<NBTag> &tag : shown.category(type))
            names.append(tag->name());
        return names;
    }

    BWPreferences store;
    std::unique_ptr<NBTagManager> tags;
    LogCapture log;
};

TEST_F(TagsDialogTest, CategoriesHoldCopiesOfTheTagsByType)
{
    auto shown = dialog();
    EXPECT_EQ(Names(*shown, kTagTypeUser), (QStringList{QStringLiteral("Borrowed"), QStringLiteral("Mine")}));
    EXPECT_EQ(shown->category(kTagTypeBuiltIn).size(), 9u);
    EXPECT_TRUE(shown->category(kTagTypeRemoved).empty());
    EXPECT_NE(shown->category(kTagTypeUser).front().get(), tags->tagForGuid(kImported).get()) << "a copy";
    EXPECT_EQ(shown->tagList()->topLevelItemCount(), 4);
    EXPECT_EQ(shown->tagList()->topLevelItem(2)->text(0), QStringLiteral("Imported"));
}

// Removing a personal tag keeps it: a tag met in a notebook goes to
// "Imported", another to "Deleted"; the next personal tag (or the one before
// the last) is selected, none when "Personal" is empty. Dragged back, a tag is
// personal and editable again.
TEST_F(TagsDialogTest, RemovedTagsMoveAndComeBack)
{
    auto shown = dialog();
    shown->selectTag(shown->category(kTagTypeUser).back());  // Mine, the last
    shown->deleteTag();
    EXPECT_EQ(Names(*shown, kTagTypeRemoved), QStringList{QStringLiteral("Mine")});
    ASSERT_TRUE(shown->selectedTag());
    EXPECT_EQ(shown->selectedTag()->name(), QStringLiteral("Borrowed")) << "the one before the last";
    shown->deleteTag();
    EXPECT_EQ(Names(*shown, kTagTypeFromNotebook), QStringList{QStringLiteral("Borrowed")});
    EXPECT_FALSE(shown->selectedTag());
    EXPECT_TRUE(shown->nameField()->text().isEmpty());
    EXPECT_FALSE(shown->nameField()->isEnabled());

    const std::shared_ptr<NBTag> borrowed = shown->category(kTagTypeFromNotebook).front();
    EXPECT_EQ(shown->dropTarget(*borrowed), kTagTypeUser);
    shown->moveTag(kImported, kTagTypeRemoved);
    EXPECT_EQ(borrowed->type(), kTagTypeFromNotebook) << "refused: not its way back";
    shown->moveTag(kImported, kTagTypeUser);
    EXPECT_EQ(borrowed->type(), kTagTypeUser);
    EXPECT_EQ(shown->selectedTag(), borrowed);
    EXPECT_TRUE(shown->nameField()->isEnabled());
}

// A standard tag is neither renamed nor removed nor dragged, but its
// duplicate is a personal tag with a GUID of its own.
TEST_F(TagsDialogTest, StandardTagsAreOnlyDuplicated)
{
    auto shown = dialog();
    const std::shared_ptr<NBTag> idea = shown->tagForGuid(*NBTagManager::defaultTagForIndex(3));
    ASSERT_TRUE(idea);
    shown->selectTag(idea);
    EXPECT_FALSE(shown->nameField()->isEnabled());
    EXPECT_FALSE(shown->imageMatrix()->isEnabled());
    EXPECT_FALSE(shown->dropTarget(*idea));
    shown->deleteTag();
    EXPECT_TRUE(log.records().filter(QStringLiteral("Deleting something other than user tag")).size() == 1);
    EXPECT_EQ(shown->category(kTagTypeBuiltIn).size(), 9u);

    shown->duplicate();
    const std::shared_ptr<NBTag> copy = shown->selectedTag();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->type(), kTagTypeUser);
    EXPECT_NE(copy->guid(), idea->guid());
    EXPECT_EQ(copy->imageIndex(), idea->imageIndex());
    EXPECT_TRUE(shown->nameField()->isEnabled());
}

// A new tag is named "New Tag" and can be renamed (an empty name is not
// kept), given a picture and colours; the picture's series and cell follow.
TEST_F(TagsDialogTest, NewTagsAreEditedInPlace)
{
    auto shown = dialog();
    shown->addNewTag();
    const std::shared_ptr<NBTag> made = shown->selectedTag();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name(), QStringLiteral("New Tag"));
    QLineEdit *name = shown->nameField();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Errand"));
    EXPECT_EQ(made->name(), QStringLiteral("Errand"));
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(made->name(), QStringLiteral("Errand"));

    shown->changeSeries(true);
    shown->changeImage(5);
    EXPECT_EQ(made->imageIndex(), 30u);
    shown->forceTextColor(true);
    EXPECT_EQ(made->textKolor(), Kolor(0, 0, 0, 100));
    EXPECT_TRUE(shown->sampleView()->isVisibleTo(shown.get()));
    shown->forceTextColor(false);
    EXPECT_EQ(made->textKolor(), kNoKolor);
    EXPECT_FALSE(shown->sampleView()->isVisibleTo(shown.get()));

    // A tag with picture 30 shows series 1 with cell 5.
    shown->selectTag(shown->tagForGuid(kImported));
    shown->selectTag(made);
    EXPECT_EQ(NBTagsDialog::currentSeries(), 1);
    EXPECT_EQ(NBTagsDialog::selectedSeries(), 1);
    EXPECT_EQ(shown->selectedCell(), 5);
    EXPECT_FALSE(shown->seriesUpButton()->isHidden());
    EXPECT_FALSE(shown->seriesDownButton()->isHidden());
}

// OK and Apply install every tag into the tag manager and the settings;
// Cancel leaves them; without a scope there is no Apply.
TEST_F(TagsDialogTest, EndingInstallsOrDrops)
{
    {
        auto shown = dialog();
        shown->addNewTag();
        shown->reject();
    }
    EXPECT_EQ(tags->tags().size(), 11);

    auto shown = dialog();
    shown->addNewTag();
    const QString guid = shown->selectedTag()->guid();
    shown->ok();
    ASSERT_TRUE(tags->tagForGuid(guid));
    EXPECT_EQ(tags->tagForGuid(guid)->name(), QStringLiteral("New Tag"));
    // Written for the preferences file: the user's tags, the new one among them.
    const QVariantList saved = store.writingDict().value(QStringLiteral("hfquilo.tags")).toList();
    EXPECT_EQ(saved.size(), 3);

    EXPECT_TRUE(dialog(NBTagsDialog::kScopeNone)->applyButton()->isHidden());
    EXPECT_EQ(dialog(NBTagsDialog::kScopeText)->applyButton()->text(), QStringLiteral("Insert"));
}

// A row is selected and brought away from the view's edges; -1 clears the
// selection and a row past the end changes nothing.
TEST(CenterSelectionTest, SelectsAndCentresRowsAndIgnoresBadOnes)
{
    QStandardItemModel model;
    for (int row = 0; row < 200; ++row)
        model.appendRow(new QStandardItem(QStringLiteral("Row %1").arg(row)));
    QTreeView view;
    view.setModel(&model);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.resize(200, 300);
    view.show();

    SelectAndCenter(view, 150);
    ASSERT_EQ(view.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view.selectionModel()->selectedRows().first().row(), 150);
    const QRect shown = view.visualRect(model.index(150, 0));
    const int height = view.viewport()->height();
    EXPECT_GT(shown.top(), 0);
    EXPECT_LT(shown.bottom(), height);
    EXPECT_GE(shown.top(), height / 3 - shown.height()) << "away from the top band";

    SelectAndCenter(view, 500);
    EXPECT_EQ(view.selectionModel()->selectedRows().first().row(), 150);
    SelectAndCenter(view, -1);
    EXPECT_TRUE(view.selectionModel()->selectedRows().isEmpty());
}

} // namespace NBTagsDialogTests
