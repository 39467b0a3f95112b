#pragma once

#include "attributedText.h"
#include "bwKolor.h"

#include <QBrush>
#include <QTextBlock>

#include <vector>

struct Pane;

// A colour of the rich text as a Kolor; none for no brush or a clear colour.
Kolor KolorOf(const QBrush &brush);

// A measure of the rich text, in points, as EMU: single precision, truncated.
int32_t Emu(double points);

// Puts paragraphs of rich text, none of them in a table, at the empty range's
// cp: each fragment with its character formatting, each paragraph with its
// layout, links, pictures, and runs of list paragraphs as lists. A closed
// stretch ends with a paragraph mark; otherwise its last paragraph runs on
// into the text after it. The range becomes the new text. Answers success.
bool ImportBlocks(DocRange *range, Pane *pane, const std::vector<QTextBlock> &blocks,
                  const AttributedImportOptions &options, bool closed);
