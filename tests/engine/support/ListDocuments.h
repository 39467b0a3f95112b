#pragma once

#include "document/LumaretDoc.h"

#include <QString>

#include <vector>

// A document whose body is one list of short paragraphs ("p0\n", "p1\n" ...)
// followed by the paragraph "after\n". Each paragraph gets the style "list 1"
// to "list 9" for its level 0 to 8, or "Normal" for a level of -1; the list's
// start kink names the list properties.
struct ListDocument
{
    LumaretDocPtr document;
    int32_t listFirstCp;
    std::vector<int32_t> levels;

    // The first cp of paragraph i, as the paragraph scan finds it.
    int32_t paragraphCp(size_t i) const;
    // The marker of paragraph i.
    QString marker(size_t i, const ListProperties &list) const;
    // The markers of every paragraph, "<none>" standing for a null marker;
    // "<normal>" for a paragraph without a list style, which has none.
    std::vector<QString> markers(const ListProperties &list) const;
};

ListDocument MakeListDocument(const std::vector<int32_t> &levels, const ListProperties &list);

// Gives the paragraphs of the range the style "list 1" to "list 9" for a level
// 0-8, "Normal" for -1.
void SetParagraphLevel(LumaretDoc *document, int32_t first, int32_t limit, int32_t level);

// A list whose every marker inherits: numbered "1.", "2." ...
ListProperties InheritingList(bool showAllLevels);
