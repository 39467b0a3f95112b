#include "Core/searchResults.h"

#include "SearchFixture.h"

#include "bwCalendar.h"

namespace {

// Wednesday 17 June 2026, 15:00 local time: the week began on Sunday the
// 14th, the month on the 1st.
QDateTime Now()
{
    return QDateTime(QDate(2026, 6, 17), QTime(15, 0));
}

uint64_t At(int year, int month, int day, int hour = 12)
{
    return uint64_t(QDateTime(QDate(year, month, day), QTime(hour, 0)).toSecsSinceEpoch());
}

QStringList Names(const std::vector<NBResultCategory> &categories)
{
    QStringList names;
    for (const NBResultCategory &category : categories)
        names.append(category.name);
    return names;
}

QStringList PageNames(const NBResultCategory &category)
{
    QStringList names;
    for (const NBFoundPage &record : category.results)
        names.append(record.value(QStringLiteral("page_name")).toString());
    return names;
}

} // namespace

class SearchResultsTest : public SearchTest
{
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        EnsureCalendar();
        times = CategoryStartTimes(Now());
        notebook = notebookNamed(QStringLiteral("Results"));
        ASSERT_TRUE(notebook);
        section = firstSection(*notebook);
        ASSERT_TRUE(section);
    }
    // A page of the section with the name and page time; its record.
    NBFoundPage pageRecord(const QString &name, uint64_t pageTime = 0,
                           const std::shared_ptr<NBSection> &in = nullptr)
    {
        const std::shared_ptr<NBSection> target = in ? in : section;
        std::shared_ptr<NBPage> page = target->createPage(QString(), name, true);
        page->setPageTime(pageTime);
        page->setModificationTime(pageTime);
        NBFoundPage record = NewFoundPageDict(page->guid());
        EXPECT_FALSE(record.isEmpty());
        return record;
    }

    NBCategoryTimes times{};
    std::shared_ptr<NBNotebook> notebook;
    std::shared_ptr<NBSection> section;
};

// With "now" fixed on a Wednesday afternoon, each page time falls in the
// first category that began no later; a time after the search began is
// "Other", also as the first record of an empty list.
TEST_F(SearchResultsTest, PageDatesFallIntoTheirDateCategories)
{
    struct Case {
        const char *name;
        uint64_t time;
        const char *category;
    } cases[] = {
        {"this morning", At(2026, 6, 17, 8), "Today"},
        {"at midnight", At(2026, 6, 17, 0), "Today"},
        {"yesterday", At(2026, 6, 16), "Yesterday"},
        {"Sunday, the week's first day", At(2026, 6, 14), "Earlier this week"},
        {"the Saturday before", At(2026, 6, 13), "Last week"},
        {"the Sunday a week before", At(2026, 6, 7), "Last week"},
        {"earlier this month", At(2026, 6, 2), "Earlier this month"},
        {"the 1st", At(2026, 6, 1, 0), "Earlier this month"},
        {"last month", At(2026, 5, 3), "Last month"},
        {"before last month", At(2026, 4, 30), "Older"},
        {"the year before", At(2025, 12, 24), "Older"},
        {"in an hour", At(2026, 6, 17, 16), "Other"},
        {"next year", At(2027, 1, 1), "Other"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<NBResultCategory> categories;
        ASSERT_TRUE(AddResultToCategory(categories, pageRecord(QString::fromLatin1(c.name), c.time), kSortByPageDate,
                                        times, NBResultList::Pages));
        ASSERT_EQ(categories.size(), 1u);
        EXPECT_EQ(categories[0].name, QLatin1String(c.category));
        EXPECT_EQ(categories[0].results.size(), 1);
    }

    // Categories keep their order whatever order the pages come in; "Other" is last.
    std::vector<NBResultCategory> categories;
    for (const Case &c : cases)
        AddResultToCategory(categories, pageRecord(QString::fromLatin1(c.name), c.time), kSortByPageDate, times,
                            NBResultList::Pages);
    EXPECT_EQ(Names(categories), (QStringList{"Today", "Yesterday", "Earlier this week", "Last week",
                                              "Earlier this month", "Last month", "Older", "Other"}));
}

// By name: one category per first letter or digit, in order; "Untitled",
// an empty name and a name without letters or digits go to "Untitled" at the
// end. Inside a category, numbers compare by value and case is ignored.
TEST_F(SearchResultsTest, SortingByNamePutsUntitledPagesLast)
{
    std::vector<NBResultCategory> categories;
    for (const char *name : {"Untitled", "beta 10", "\u2014", "", "Beta 9", "alpha", "7 seas", "(Apple)"})
        ASSERT_TRUE(AddResultToCategory(categories, pageRecord(QString::fromUtf8(name)), kSortByName, times,
                                        NBResultList::Pages));
    EXPECT_EQ(Names(categories), (QStringList{"7", "A", "B", "Untitled"}));
    EXPECT_EQ(categories.back().results.size(), 3);
    NBResultCategory &b = categories[2];
    std::stable_sort(b.results.begin(), b.results.end(),
                     [](const NBFoundPage &x, const NBFoundPage &y) { return ComparePages(x, y, kSortByName); });
    EXPECT_EQ(PageNames(b), (QStringList{"Beta 9", "beta 10"}));
    EXPECT_EQ(PageNames(categories[1]), (QStringList{"alpha", "(Apple)"}));
}

// By section: categories in order of their names; pages by name inside.
TEST_F(SearchResultsTest, SortingBySectionOrdersCategoriesByName)
{
    section->setName(QStringLiteral("Zebra"));
    const std::shared_ptr<NBSection> apes = notebook->createSection(QString(), QStringLiteral("Apes"));
    const std::shared_ptr<NBSection> moths = notebook->createSection(QString(), QStringLiteral("Moths"));
    std::vector<NBResultCategory> categories;
    for (const auto &[name, in] : {std::pair{"one", section}, {"two", moths}, {"three", apes}, {"four", moths}})
        AddResultToCategory(categories, pageRecord(QString::fromLatin1(name), 0, in), kSortBySection, times,
                            NBResultList::Pages);
    EXPECT_EQ(Names(categories), (QStringList{"Apes", "Moths", "Zebra"}));
    EXPECT_EQ(PageNames(categories[1]), (QStringList{"two", "four"}));
}

// Inside a date category pages go by day, the later first, then by name;
// a page that is gone goes after the others; an unknown sort adds nothing.
TEST_F(SearchResultsTest, PagesSortByDayThenByName)
{
    const NBFoundPage early = pageRecord(QStringLiteral("Page 10"), At(2026, 6, 17, 9));
    const NBFoundPage late = pageRecord(QStringLiteral("Page 9"), At(2026, 6, 17, 14));
    const NBFoundPage before = pageRecord(QStringLiteral("Page 1"), At(2026, 6, 16));
    NBFoundPage gone = early;
    gone.insert(QStringLiteral("guid"), QStringLiteral("no such page"));
    gone.insert(QStringLiteral("page_name"), QStringLiteral("Page 0"));
    QList<NBFoundPage> pages{gone, before, early, late};
    std::stable_sort(pages.begin(), pages.end(),
                     [](const NBFoundPage &x, const NBFoundPage &y) { return ComparePages(x, y, kSortByPageDate); });
    QStringList order;
    for (const NBFoundPage &record : pages)
        order.append(record.value(QStringLiteral("page_name")).toString());
    // The same day compares by name, numbers by value.
    EXPECT_EQ(order, (QStringList{"Page 9", "Page 10", "Page 1", "Page 0"}));

    std::vector<NBResultCategory> categories;
    AddResultToCategory(categories, gone, kSortByPageDate, times, NBResultList::Pages);
    EXPECT_EQ(Names(categories), QStringList{"Other"});
    EXPECT_FALSE(AddResultToCategory(categories, early, 9, times, NBResultList::Pages));
    EXPECT_EQ(categories.size(), 1u);
}

TEST(SearchResultNames, NamesCompareIgnoringCaseWithNumbersByValue)
{
    struct Case {
        const char *a;
        const char *b;
        int order;
    } cases[] = {
        {"Page 2", "page 10", -1}, {"Page 10", "Page 9", 1},  {"x007", "x7", 0},       {"ALPHA", "alpha", 0},
        {"file", "file2", -1},     {"2 apples", "10", -1},    {"a9b", "a9a", 1},       {"", "a", -1},
        {"12345678901234567890", "12345678901234567891", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(CompareNames(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order);
        EXPECT_EQ(CompareNames(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), -c.order);
    }
}
