#include "bwHtmlSupport.h"

#include "BWKernel.h"
#include "bwHtmlEscaping.h"
#include "bwLog.h"
#include "bwPathStrings.h"

namespace {

constexpr QLatin1String kIndexLinkLine("\t<p style=\"font-size:14px;\"><a href=\"index.html\">Index</a></p>\n");

} // namespace

QString CreateHtmlPageHead(bool inlineStyle)
{
    QString head = QStringLiteral(
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\" xml:lang=\"en\">\n"
        "<head>\n"
        "\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />\n");
    // The names go into an attribute value: escaped, so that any name keeps the page well-formed.
    head += QStringLiteral("\t<meta name=\"Generator\" content=\"%1 %2\" />\n")
                .arg(createEscapedStringForHtml(g_appName), createEscapedStringForHtml(g_appVersionString));
    head += QStringLiteral("\t<title>%1</title>\n").arg(QLatin1String(kHtmlTitlePlaceholder));
    if (inlineStyle)
        head += QStringLiteral("\t<style type=\"text/css\">\n\t</style>\n");
    else
        head += QStringLiteral("\t<link rel=\"stylesheet\" type=\"text/css\" href=\"styles.css\" />\n");
    head += QStringLiteral("</head>\n\n<body>\n");
    return head;
}

void FinishHtmlPage(QString &page, const QString &fileName, bool indexLink)
{
    const QString title = createEscapedStringForHtml(fileNameMinusExtension(fileName));
    const qsizetype placeholder = page.indexOf(QLatin1String(kHtmlTitlePlaceholder));
    BW_ASSERT(placeholder >= 0, "Title placeholder not found");
    if (placeholder >= 0)
        page.replace(placeholder, qsizetype(sizeof kHtmlTitlePlaceholder - 1), title);
    if (!indexLink)
        return;

    const qsizetype body = page.indexOf(QLatin1String("<body"));
    BW_ASSERT(body >= 0, "Body tag not found", return);
    // The start tag may carry attributes (a page background): it ends at the
    // first ">" that closes a line.
    const qsizetype tagEnd = page.indexOf(QLatin1String(">\n"), body + 5);
    BW_ASSERT(tagEnd >= 0, "Body tag end not found", return);
    page.insert(tagEnd + 2, kIndexLinkLine);
}

QLatin1String EscapeCharacterForHtml(char16_t unit)
{
    switch (unit) {
    case 0x000B:
    case 0x000C:
    case 0x2028:
        return QLatin1String("<br />");
    case u'"':
        return QLatin1String("&quot;");
    case u'&':
        return QLatin1String("&amp;");
    case u'<':
        return QLatin1String("&lt;");
    case u'>':
        return QLatin1String("&gt;");
    case 0x00A0:
    case 0x202F:
        return QLatin1String("&#160;");
    case u'\t':
        return QLatin1String();
    default:
        return unit < 0x20 ? QLatin1String("&#032;") : QLatin1String();
    }
}

QString CssColorString(Kolor kolor)
{
    if (kolor.value() < 0x1000000)
        return QStringLiteral("transparent");
    if (kolor.alphaPercent == 100)
        return QString::asprintf("rgb(%d,%d,%d)", kolor.red, kolor.green, kolor.blue);
    return QString::asprintf("rgba(%d,%d,%d,%.2f)", kolor.red, kolor.green, kolor.blue,
                             kolor.alphaPercent / 100.0);
}
