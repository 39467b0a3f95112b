#pragma once

#include <QString>

// The escaping of text written into XML and HTML, and its reverse for the
// references it writes.

// Decodes in place the references "&quot;", "&lt;", "&gt;", "&apos;", "&nbsp;"
// (a plain space) and "&amp;"; any other reference ("&" and ";" at most 14
// units apart with no "<", ">" or white space between) is deleted. Replaced
// text is not scanned again; an "&" without its ";" stays.
void unescapeForHtml(QString &self);
QString createUnescapedStringForHtml(const QString &string);

// The one escaping rule of every XML value and attribute the system writes:
// control characters other than tab, line feed and carriage return become
// spaces, then "&", ">", "<" and the double quote become entities. The
// apostrophe is not escaped.
QString createEscapedStringForHtml(const QString &string);
