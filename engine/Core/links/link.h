#pragma once

#include "document/LumaretDoc.h"

#include <QString>

#include <optional>

// Links: three-kink knots [start][URL][middle][display text][end] in the
// built-in "link" style; the URL segment is hidden.

// Inserts a link at the pane's selection (replacing it), or rewrites
// the link the selection starts in. The URL is cleaned up and a "www." address
// gets "http://"; the display text is the given one, the cleaned URL when the
// given one is empty, and empty when none is given. Leaves an insertion point
// after the link. Answers success.
bool InsertLink(LumaretDoc *document, Pane *pane, const QString &url,
                const std::optional<QString> &display, bool noUndo);

// Writes the display text, then the URL, of the link at the range's first cp
// and gives the link the "link" style; the range then covers the link.
bool SetLinkStrings(DocRange *range, const QString &url, const QString &display);

// Gives every link whose text lacks the "link" style that style, so that no
// link reads as plain text; one the style cannot be applied to stays as it is.
void GiveLinksTheLinkStyle(LumaretDoc *document);

// Removes a link, keeping its URL as plain text that link detection leaves
// alone; one undo step made for the pane.
void DeactivateLink(const KnotInfo &link, Pane *pane);

// Whether the body is exactly one link and the last paragraph mark; the link
// goes to link when given. False for a null document.
bool DocContainsOnlyLink(LumaretDoc *document, KnotInfo *link);

// A short display text for a URL (a null string when nothing is left). The
// plain form only cuts the query or fragment.
QString _CleanLinkDisplayString(const QString &url, bool plain);

// ASCII letters, digits and ! # $ % & ' ( ) * + , - . / : ; = ? @ _
bool _IsValidUrlChar(char16_t unit);
