#pragma once

#include <QString>

// The escaping of text written into XML and HTML, and its reverse for the
// references it writes.

// Decodes in place the references "&quot;", "&lt;", "&gt;", "&apos;", "&nbsp;"
// (a plain space) and "&amp;"; any other reference ("&" and ";" at most 14
// units apart with no "<", ">" or white space between) is deleted. Replaced
// text is not scanned again; an "&" without its ";" stays. Linear in the
// text's length.
void unescapeForHtml(QString &self);
// The rule above at one "&" (at is its index): the length of the reference
// that starts there, "&" to ";" inclusive, or 0 when none does; replacement
// receives its character, or 0 for a name that is deleted.
qsizetype NamedReferenceAt(QStringView text, qsizetype at, char16_t *replacement);
QString createUnescapedStringForHtml(const QString &string);

// The one escaping rule of every XML value the system writes: control
// characters other than tab, line feed and carriage return become spaces, then
// "&", ">", "<" and the double quote become entities, and the carriage return,
// which XML readers fold into a line feed, becomes "&#13;". The apostrophe is
// not escaped. U+FFFE, U+FFFF and unpaired surrogates, which no XML document
// may hold, become U+FFFD, so that what is written can be read back.
QString createEscapedStringForHtml(const QString &string);
// The same rule for attribute values, in which XML readers turn tab and line
// feed into spaces: they become "&#9;" and "&#10;".
QString createEscapedAttributeForHtml(const QString &string);
// The same two rules appending to out, for writers that build one long text.
void appendEscapedStringForHtml(QString &out, QStringView string);
void appendEscapedAttributeForHtml(QString &out, QStringView string);

// For text that must come back unit for unit (the runs of a rich text): the
// same markup entities, but every unit the rule above would replace, and the
// carriage return, which XML readers fold into a line feed, is written as a
// hexadecimal character reference ("&#xB;"). BWXmlDecoder reads each back as
// the one UTF-16 unit it names; format characters stay as they are.
QString createEscapedStringKeepingControls(const QString &string);
