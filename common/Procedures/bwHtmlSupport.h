#pragma once

#include "bwKolor.h"

#include <QLatin1String>
#include <QString>

// What the HTML exporters share: the head of every page, the page's title and
// index link, the escaping of single characters and CSS colours.

// Where a page's title goes until FinishHtmlPage puts it in.
inline constexpr char kHtmlTitlePlaceholder[] = "&###";

// The start of an XHTML 1.0 Strict page up to and including "<body>", each line
// ended by a line feed. Its title is kHtmlTitlePlaceholder; the style sheet is
// either an empty style element the exporter fills (inlineStyle) or a link to
// "styles.css". The generator named in the head is the application and its
// version (g_appName, g_appVersionString).
QString CreateHtmlPageHead(bool inlineStyle);

// Puts the file name, without its extension and escaped, in place of the title
// placeholder and, with indexLink, a paragraph linking to "index.html" on the
// line after the body start tag. Closing tags are the exporter's. A page that
// lacks the placeholder or the body start tag is reported and left as it is
// in that respect.
void FinishHtmlPage(QString &page, const QString &fileName, bool indexLink);

// The text that stands for a UTF-16 unit in HTML text: line breaks, markup
// characters, no-break spaces and control characters; a null string for a unit
// written as it is (the tab among them).
QLatin1String EscapeCharacterForHtml(char16_t unit);

// A CSS colour: "transparent" for an opacity of 0, "rgb(r,g,b)" when opaque,
// else "rgba(r,g,b,a)" with the opacity as a fraction in two decimals. Callers
// write the value that means no colour themselves.
QString CssColorString(Kolor kolor);
