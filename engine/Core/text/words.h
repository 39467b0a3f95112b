#pragma once

#include "document/LumaretDoc.h"
#include "text/wordScan.h"

#include <cstdint>

// Words and sentences of a document's text. Words end at knots: a kink
// character is a word of its own.

// The start of the word at the cp, within the user's text.
int32_t WordStart(LumaretDoc *document, Pane *pane, int32_t cp);

// The limit of the word at the cp; with trailingSpaces the spaces after it too.
int32_t WordLimit(LumaretDoc *document, Pane *pane, int32_t cp, bool trailingSpaces);

// The first cp of the sentence that holds the cp, within its paragraph as the
// pane shows it.
int32_t SentenceStart(LumaretDoc *document, Pane *pane, int32_t cp);

// The limit of the sentence that holds the cp: after its terminator, the
// closing quotation marks and brackets after it and the spaces that follow;
// at most the paragraph's end before its mark. Kink characters count as letters.
int32_t SentenceLimit(LumaretDoc *document, Pane *pane, int32_t cp);

// SentenceLimit in the paragraph that holds the cp, read through the caller's
// reader: a scan from sentence to sentence looks each paragraph up once and
// reads each stretch of text once.
int32_t SentenceLimitInParagraph(const ShownText &text, const DocRange &paragraph, int32_t cp);

// The paragraph that holds the cp; the engine's final mark belongs to the
// user's last paragraph.
DocRange ParagraphAround(LumaretDoc *document, Pane *pane, int32_t cp);
