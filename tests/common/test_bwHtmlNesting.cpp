#include "bwHtmlNesting.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace test_bwHtmlNestingTests {

QByteArray Repeated(const char *piece, int count)
{
    return QByteArray(piece).repeated(count);
}

// Nests of each kind at the limit pass and one deeper is refused; what opens
// no element, or closes the one before it, never adds depth.
TEST(HtmlNesting, CountsOnlyElementsThatStayOpen)
{
    constexpr int kLimit = 5;
    const struct {
        const char *what;
        QByteArray html;
        bool tooDeep;
    } cases[] = {
        {"divs at the limit", Repeated("<div>", 5) + "x" + Repeated("</div>", 5), false},
        {"divs past the limit", Repeated("<div>", 6) + "x" + Repeated("</div>", 6), true},
        {"upper-case tags", Repeated("<DIV>", 6) + Repeated("</Div>", 6), true},
        {"tables", Repeated("<table><tr><td>", 2) + "x", true},
        {"lists", Repeated("<ul><li>", 3), true},
        {"unclosed inline tags", Repeated("<b>", 6), true},
        {"siblings in a row", Repeated("<div>x</div>", 1000), false},
        {"paragraphs without end tags", Repeated("<p>x", 1000), false},
        {"rows and cells without end tags", "<table>" + Repeated("<tr><td>a<td>b", 1000) + "</table>", false},
        {"items without end tags", "<ul>" + Repeated("<li>x", 1000) + "</ul>", false},
        {"an end tag closes what is left open inside",
         Repeated("<div><b><i><u>x</div>", 1000), false},
        {"void and self-closed elements", Repeated("<br><img src=a><hr/><span/>", 1000), false},
        {"comments and declarations", "<!DOCTYPE html>" + Repeated("<!-- <div> -->", 1000), false},
        {"markup inside attribute values", Repeated("<a title=\"<div><div>\">x</a>", 1000), false},
        {"a script's content", "<script>" + Repeated("<div>", 10) + "</SCRIPT><p>x", false},
        {"a lone < in the text", Repeated("a < b ", 1000), false},
        {"an unclosed tag at the end", "<div><div", false},
        {"an unclosed comment", "<!-- <div><div>", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HtmlNestsDeeperThan(c.html, kLimit), c.tooDeep);
    }
}

} // namespace test_bwHtmlNestingTests
