#pragma once

#include "TestDocuments.h"

#include <string>
#include <vector>

// Documents with tables, laid down as the engine keeps them: a table knot whose
// two kinks enclose only rows; a row knot with a start kink, a middle kink
// between each two cells and an end kink; each cell's text ends with its
// paragraph mark.
class TableBody
{
public:
    // Appends plain text, which should end with a paragraph mark.
    TableBody &text(const std::u16string &text);
    // Appends a table of rows of cell texts (without their paragraph marks);
    // its start kink's offset goes to offsetOut when given.
    TableBody &table(const std::vector<std::vector<std::u16string>> &rows, int32_t *offsetOut = nullptr);

    // The document of the kind, every table with the document's normal table properties.
    LumaretDocPtr document(int32_t docType = kDocClip) const;
    // The document for layout, its runs in the layout tests' face, every table
    // with the document's normal table properties.
    LumaretDocPtr layoutDocument() const;

private:
    void giveNormalProperties(LumaretDoc *document) const;

    std::u16string m_body;
    std::vector<TestKink> m_kinks;
};

// Gives the table whose start kink is at cp the properties.
void SetTableProperties(LumaretDoc *document, int32_t cp, const TableProperties &properties);

// The user's text from the body's start, tables drawn: "{" and "}" a table's
// kinks, "[" and "]" a row's, "|" a kink between cells, "#" any other kink and
// "/" a paragraph mark.
std::string TableOutline(const LumaretDoc *document);

// Sets the cell colour (value) and data of the kink at cp.
void SetCellKinkData(LumaretDoc *document, int32_t cp, uint32_t value, uint16_t half1 = 0, uint16_t half2 = 0);
