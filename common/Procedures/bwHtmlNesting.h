#pragma once

#include <QByteArrayView>

// How deep the elements of HTML from outside nest, found in one pass without
// building a document. Qt's HTML reader spends time on every element in
// proportion to its depth, so a few megabytes of nested elements keep it busy
// for minutes; a page as people write or copy it nests a few dozen deep.

// The deepest nesting pasted HTML may have.
inline constexpr int kMaxPastedHtmlDepth = 100;

// True when the elements nest deeper than the limit. Start tags open elements
// and end tags close them (with any left open inside); void elements ("br",
// "img" ...), self-closed tags, comments and declarations open none; the
// content of "script", "style", "textarea" and "title" is skipped; and an
// element whose end tag HTML lets out ("p", "li", "td" ...) is closed by the
// next start tag of its kind when only such elements lie between.
bool HtmlNestsDeeperThan(QByteArrayView html, int limit);
