#include "BWNewsText.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace BWNewsTextTests {

constexpr DayIndex kToday = 20260315;

TEST(NewsItemHeaders, OnlyDatedLinesWithAColonAndASpace)
{
    struct Case {
        const char *text;
        DayIndex date;  // 0: no header
    };
    const Case cases[] = {
        {"x\n3/15/21: a", 20210315},
        {"x\n12/5/2018: a", 20181205},
        {"x\n12/5/2017: a", 0},  // a four-digit year before 2018
        {"x\n13/1/21: a", 0},    // month 13
        {"x\n3/15/21 a", 0},     // no colon
        {"x\n3/15/21:a", 0},     // no space after the colon
        {"x\n3/32/21: a", 0},
        {"x\n3/15/0: a", 0},
        {"x 3/15/21: a", 0},     // not at the start of a line
        {"3/15/21: a", 0},       // the month reaches back to the start
        {"x\n3/15/21: a\n2/1/21: b", 20210315},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindNextNewsItem(QString::fromUtf8(c.text), 0, kToday).date, c.date) << c.text;

    const QString text = QStringLiteral("x\n1/2/21 no\n3/15/21: a");
    const BWNewsItemHeader header = FindNextNewsItem(text, 0, kToday);
    EXPECT_EQ(text.mid(header.start, header.length), QStringLiteral("3/15/21:"));
}

// A news page as the maker writes it: a heading, items newest first, a link
// to older news and a footer.
QString NewsPage(const QString &items)
{
    return QStringLiteral("<html><body><h1>Harrowfen News</h1>") + items
           + QStringLiteral("<p><a href=\"https://example.invalid/old\">Older news</a></p><p>footer</p></body></html>");
}

TEST(NewsCutting, OnlyNewerItemsOrAllBeforeTheOlderNewsLine)
{
    const QString items = QStringLiteral("<p>3/15/21: Version 4 is out, <a href=\"https://example.invalid/4\">see</a>.</p>"
                                         "<p>2/28/21: A fix.</p>");
    struct Case {
        DayIndex previous;
        const char *text;
    };
    const Case cases[] = {
        {20210301, "3/15/21: Version 4 is out, see."},
        {0, "3/15/21: Version 4 is out, see.\n2/28/21: A fix."},
        // Nothing older than the stored date: everything up to the closing line.
        {20210201, "3/15/21: Version 4 is out, see.\n2/28/21: A fix."},
    };
    for (const Case &c : cases) {
        QTextDocument document;
        document.setHtml(NewsPage(items));
        EXPECT_EQ(HandleNewsText(document, c.previous, kToday), 20210315) << c.previous;
        EXPECT_EQ(document.toPlainText(), QString::fromUtf8(c.text)) << c.previous;
    }
}

TEST(NewsCutting, LinksLoseTheirLookAndAPageWithoutItemsIsRefused)
{
    QTextDocument document;
    document.setHtml(NewsPage(QStringLiteral("<p>3/15/21: <a href=\"https://example.invalid/4\">see</a> "
                                             "<span style=\"color:red\">red</span></p>")));
    ASSERT_EQ(HandleNewsText(document, 0, kToday), 20210315);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            EXPECT_FALSE(format.isAnchor()) << it.fragment().text().toStdString();
            EXPECT_FALSE(format.fontUnderline()) << it.fragment().text().toStdString();
            EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush)) << it.fragment().text().toStdString();
        }
    }

    QTextDocument refused;
    refused.setHtml(QStringLiteral("<p>Nothing new</p><p>Older news</p><p>x</p>"));
    EXPECT_EQ(HandleNewsText(refused, 0, kToday), 0);
    EXPECT_EQ(refused.toPlainText(), QStringLiteral("Nothing new\nOlder news\nx"));
}

TEST(NewsDates, LongMonthDayAndYear)
{
    EXPECT_EQ(NewsDateText(20210315), QStringLiteral("March 15, 2021"));
    EXPECT_EQ(NewsDateText(0), QString());
}

}  // namespace BWNewsTextTests
