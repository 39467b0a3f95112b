#pragma once

#include "attributedText.h"

#include <QTextBlock>
#include <QTextFrame>

#include <vector>

class QTextTable;
struct Pane;

// One item of a frame of rich text: a paragraph, or a table.
struct RichTextItem
{
    QTextBlock block;
    const QTextTable *table = nullptr;
};

// The paragraphs and tables of a frame in order, those of the frames within
// it in their place. The empty paragraph that the rich text keeps before and
// after each table is left out.
std::vector<RichTextItem> ItemsOf(QTextFrame::iterator at);

// Puts a table of the rich table's rows and (at most 25) columns at the cp,
// at a paragraph's start, and moves the cp after it. The last column takes the
// cells beyond; a table in a cell gives its cells' paragraphs to that cell.
// The cells keep their background colours, the table the paddings of its
// first cell and, when it has an inner cell, spacing only between its cells.
bool ImportTable(LumaretDoc *document, Pane *pane, int32_t *cp, const QTextTable &table,
                 const AttributedImportOptions &options);
