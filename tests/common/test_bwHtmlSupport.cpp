#include "BWKernel.h"
#include "LogCapture.h"
#include "bwHtmlSupport.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The application's name and version while a test lives.
class ScopedAppIdentity
{
public:
    ScopedAppIdentity(const QString &name, const QString &version)
        : m_name(g_appName), m_version(g_appVersionString)
    {
        g_appName = name;
        g_appVersionString = version;
    }
    ~ScopedAppIdentity()
    {
        g_appName = m_name;
        g_appVersionString = m_version;
    }

private:
    QString m_name;
    QString m_version;
};

// xmllint's verdict on the page, validated against the DTD it names, which
// must come from the system's XML catalogue (no network).
bool IsValidXhtml(const QString &page, QString *messages)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.html"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(page.toUtf8()) < 0)
        return false;
    file.close();
    QProcess lint;
    lint.start(QStringLiteral(QUILO_XMLLINT),
               {QStringLiteral("--valid"), QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
    const bool finished = lint.waitForFinished(-1);
    *messages = QString::fromUtf8(lint.readAllStandardError());
    return finished && lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;
}

const QString kPageEnd = QStringLiteral("<p>x</p>\n</body>\n</html>\n");

} // namespace

TEST(HtmlPageHead, IsValidXhtmlStrictInBothStyleForms)
{
    const ScopedAppIdentity identity(QStringLiteral("Wenlow Quilo & Co"), QStringLiteral("3.1 \"beta\""));
    // The placeholder "&###" is no XML: a page is checked once its title is in.
    for (const bool inlineStyle : {false, true}) {
        for (const bool indexLink : {false, true}) {
            SCOPED_TRACE(testing::Message() << inlineStyle << indexLink);
            QString page = CreateHtmlPageHead(inlineStyle) + kPageEnd;
            FinishHtmlPage(page, QStringLiteral("Trip & <Tour>.html"), indexLink);
            QString messages;
            EXPECT_TRUE(IsValidXhtml(page, &messages)) << messages.toStdString();
        }
    }
    // The check itself tells an invalid page: text straight in a Strict body.
    QString page = CreateHtmlPageHead(false) + QStringLiteral("x\n</body>\n</html>\n");
    FinishHtmlPage(page, QStringLiteral("Trip.html"), false);
    QString messages;
    EXPECT_FALSE(IsValidXhtml(page, &messages));
    EXPECT_TRUE(messages.contains(QStringLiteral("does not follow the DTD"))) << messages.toStdString();
}

TEST(HtmlPageHead, LinesOfTheHead)
{
    const ScopedAppIdentity identity(QStringLiteral("Wenlow Quilo"), QStringLiteral("3.1"));
    const QStringList lines = CreateHtmlPageHead(false).split(u'\n');
    const QStringList expected = {
        QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">"),
        QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\" xml:lang=\"en\">"),
        QStringLiteral("<head>"),
        QStringLiteral("\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />"),
        QStringLiteral("\t<meta name=\"Generator\" content=\"Wenlow Quilo 3.1\" />"),
        QStringLiteral("\t<title>&###</title>"),
        QStringLiteral("\t<link rel=\"stylesheet\" type=\"text/css\" href=\"styles.css\" />"),
        QStringLiteral("</head>"),
        QString(),
        QStringLiteral("<body>"),
        QString(),  // after the last line feed
    };
    EXPECT_EQ(lines, expected);
    // The inline form leaves an empty style element for the exporter to fill.
    EXPECT_TRUE(CreateHtmlPageHead(true).contains(QStringLiteral("\n\t<style type=\"text/css\">\n\t</style>\n</head>\n")));
}

TEST(HtmlPageFinish, PutsTheTitleInAndTheIndexLinkAfterTheBodyTag)
{
    struct Case {
        QString fileName;
        bool indexLink;
        QString title;  // the title line
    };
    const Case cases[] = {
        {QStringLiteral("Trip.html"), false, QStringLiteral("\t<title>Trip</title>")},
        {QStringLiteral("Trip.html"), true, QStringLiteral("\t<title>Trip</title>")},
        {QStringLiteral("Tom & \"Jerry\" <1>.v2.html"), true,
         QStringLiteral("\t<title>Tom &amp; &quot;Jerry&quot; &lt;1&gt;.v2</title>")},
        {QStringLiteral(".html"), false, QStringLiteral("\t<title>.html</title>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        QString page = CreateHtmlPageHead(false) + kPageEnd;
        FinishHtmlPage(page, c.fileName, c.indexLink);
        const QStringList lines = page.split(u'\n');
        EXPECT_EQ(lines.at(5), c.title);
        const qsizetype body = lines.indexOf(QStringLiteral("<body>"));
        ASSERT_GE(body, 0);
        if (c.indexLink) {
            EXPECT_EQ(lines.at(body + 1),
                      QStringLiteral("\t<p style=\"font-size:14px;\"><a href=\"index.html\">Index</a></p>"));
        }
        EXPECT_EQ(lines.at(body + (c.indexLink ? 2 : 1)), QStringLiteral("<p>x</p>"));
    }
}

TEST(HtmlPageFinish, ABodyTagWithAttributesGetsTheLinkOnTheLineAfterIt)
{
    QString page = QStringLiteral("<title>&###</title>\n<body style=\"a>b\">\n<p>x</p>\n");
    FinishHtmlPage(page, QStringLiteral("Page 2.html"), true);
    EXPECT_EQ(page, QStringLiteral("<title>Page 2</title>\n<body style=\"a>b\">\n"
                                   "\t<p style=\"font-size:14px;\"><a href=\"index.html\">Index</a></p>\n"
                                   "<p>x</p>\n"));
}

TEST(HtmlPageFinish, DamagedPagesAreReportedAndKeptAsTheyAre)
{
    struct Case {
        QString page;
        QString finished;
        QStringList assertions;
    };
    const Case cases[] = {
        {QStringLiteral("<title></title>\n<body>\n"),
         QStringLiteral("<title></title>\n<body>\n\t<p style=\"font-size:14px;\"><a href=\"index.html\">Index</a></p>\n"),
         {QStringLiteral("Title placeholder not found")}},
        {QStringLiteral("<title>&###</title>\n<p>x</p>\n"), QStringLiteral("<title>T</title>\n<p>x</p>\n"),
         {QStringLiteral("Body tag not found")}},
        {QStringLiteral("<title>&###</title>\n<body>"), QStringLiteral("<title>T</title>\n<body>"),
         {QStringLiteral("Body tag end not found")}},
        {QString(), QString(), {QStringLiteral("Title placeholder not found"), QStringLiteral("Body tag not found")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        LogCapture log;
        QString page = c.page;
        FinishHtmlPage(page, QStringLiteral("T.html"), true);
        EXPECT_EQ(page, c.finished);
        EXPECT_EQ(log.assertions(), c.assertions);
    }
}

TEST(HtmlCharacterEscaping, TableOfUnits)
{
    struct Case {
        char16_t unit;
        const char *escaped;  // null: written unchanged
    };
    const Case cases[] = {
        {u'\t', nullptr},          {u'\n', "&#032;"},          {u'\r', "&#032;"},
        {0x0000, "&#032;"},        {0x001F, "&#032;"},         {0x000B, "<br />"},
        {0x000C, "<br />"},        {0x2028, "<br />"},         {0x2029, nullptr},
        {u'"', "&quot;"},          {u'\'', nullptr},           {u'&', "&amp;"},
        {u'<', "&lt;"},            {u'>', "&gt;"},             {0x00A0, "&#160;"},
        {0x202F, "&#160;"},        {u' ', nullptr},            {u'a', nullptr},
        {0x007F, nullptr},         {0x0085, nullptr},          {0x00E9, nullptr},
        {0xD83D, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.unit));
        const QLatin1String escaped = EscapeCharacterForHtml(c.unit);
        if (!c.escaped)
            EXPECT_TRUE(escaped.isNull());
        else
            EXPECT_EQ(QString(escaped), QString::fromLatin1(c.escaped));
    }
}

TEST(HtmlCssColor, TableOfColours)
{
    struct Case {
        uint32_t kolor;
        const char *css;
    };
    const Case cases[] = {
        {0x640000FF, "rgb(255,0,0)"},
        {0x32FF0000, "rgba(0,0,255,0.50)"},
        {0x00FFFFFF, "transparent"},
        {0x00000000, "transparent"},
        {0x01000000, "rgba(0,0,0,0.01)"},
        {0x63804020, "rgba(32,64,128,0.99)"},
        {0x64FFFFFF, "rgb(255,255,255)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CssColorString(Kolor(c.kolor)), QString::fromLatin1(c.css)) << std::hex << c.kolor;
}
