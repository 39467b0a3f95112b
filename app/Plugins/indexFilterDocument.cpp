/*
 * Assembles the index document in one pass, head before body, with fixed markup as literals and
 * the notebook's own strings passed through the escaping helpers on their way in.
 */
#include "indexFilterDocument.h"

#include "QuiloImporter.h"
#include "bwHtmlEscaping.h"

#include <QString>

namespace {

void AppendMeta(QString &html, const char *name, const QString &content)
{
    html += QStringLiteral("<meta name=\"%1\" content=\"").arg(QLatin1String(name));
    appendEscapedAttributeForHtml(html, content);
    html += QStringLiteral("\">\n");
}

} // namespace

QByteArray IndexDocumentHtml(const NotebookMetadata &metadata)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n"
                                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n");
    // With no authors the tag is left out altogether, while the generator tag below is written
    // even for an empty creator.
    if (!metadata.authors.isEmpty())
        AppendMeta(html, "author", metadata.authors.join(QStringLiteral(", ")));
    AppendMeta(html, "generator", metadata.creator);
    html += QStringLiteral("</head>\n<body>\n");
    if (!metadata.textContent.isEmpty()) {
        html += QStringLiteral("<p>");
        appendEscapedStringForHtml(html, metadata.textContent);
        html += QStringLiteral("</p>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");
    return html.toUtf8();
}
