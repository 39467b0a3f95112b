#pragma once

#include "document/LumaretDoc.h"
#include "html/htmlWriter.h"
#include "knots/knotRecords.h"
#include "properties/propertyRecords.h"

#include <QString>

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

// The state of one HTML export and the steps that share it.

// A record that has a class: the record as the text uses it, by the index
// that names its class.
struct HtmlClassRecords
{
    std::map<uint32_t, PropertyRecord> records;
    uint32_t extraIndex = 0;  // the next index for a record the table does not hold
};

// A list being written: its levels as shown; the open ol/ul elements,
// outermost first, each with whether its last item is still open (a deeper
// list goes inside the item before it); and whether that item's text ended
// the output, its line not yet closed.
struct HtmlListState
{
    struct Open
    {
        bool numbered;
        bool itemOpen;
    };
    bool active = false;
    ListProperties levels{};
    std::vector<Open> open;
    bool itemInline = false;
};

struct HtmlWriterState
{
    LumaretDoc *document = nullptr;
    Pane pane{};  // the whole document as knots, for paragraph look-ups
    QString output;
    HtmlClassRecords classes;
    std::vector<HtmlLinkEntry> *links = nullptr;
    int32_t pageIndex = 0;  // -1 on a host's page
    QString imagesFolder;
    const HtmlHost *host = nullptr;
    QString *error = nullptr;
    int32_t documentNumber = 0;
    PropertyRecord referenceChar{};  // what text without a span shows
    uint32_t referenceCharClass = kNoIndex;
    int32_t indentDepth = 0;
    HtmlListState list;
    int32_t pictureCounter = 0;
    int32_t checkboxCounter = 0;
    std::unordered_map<uint32_t, QString> pictureNames;  // by picture index: each is saved once
    // The paragraph being written: its record, whether its start tag is
    // out, whether anything was written in it, and the open span's class.
    PropertyRecord paragraph{};
    bool paragraphOpen = false;
    bool paragraphHasContent = false;
    bool inListItem = false;
    uint32_t openSpanClass = kNoIndex;
    bool success = true;
};

// ---- Classes and CSS (htmlCss.cpp) ----

// The index that names the class of a record as the text uses it: its index
// in the property table, or one past the table's for a record it lacks.
uint32_t _ClassIndexFor(HtmlWriterState &state, const PropertyRecord &record);
// "c<number>_<index>" or "p<number>_<index>".
QString _ClassName(const HtmlWriterState &state, char letter, uint32_t index);
// The rules of every class used, in index order; with base rules those of the
// page's elements first.
QString _CssForDocument(const HtmlWriterState &state, bool baseRules);
// The CSS properties of a border (paragraphs, cells, pictures), each followed
// by one space; sides as drawn by the display's codes.
QString _BorderProperties(const BorderInfo &border, uint32_t top, uint32_t bottom, uint32_t left, uint32_t right);
// A value as a CSS string: quoted, with every character that could end the
// string, the style element or the comment around the sheet escaped.
QString _CssString(const QString &text);

// ---- The walk (htmlWriterText.cpp) ----

// The paragraphs of [first, limit): block knots as their elements, the
// others in their paragraphs.
void _EmitRange(HtmlWriterState &state, int32_t first, int32_t limit);
// The runs and inline knots of [first, limit) inside the open paragraph.
void _EmitRuns(HtmlWriterState &state, int32_t first, int32_t limit);
// Opens the pending paragraph's element when nothing opened it yet.
void _EnsureParagraphOpen(HtmlWriterState &state);
void _CloseSpan(HtmlWriterState &state);
// Text units, escaped.
void _EmitEscaped(HtmlWriterState &state, QStringView text);
// The indent of a structural line.
void _EmitTabs(HtmlWriterState &state);
// Closes every open list element.
void _CloseLists(HtmlWriterState &state);

// ---- Knots (htmlWriterKnots.cpp) ----

// Writes the inline knot that starts at cp; answers where the walk goes on.
int32_t _EmitInlineKnot(HtmlWriterState &state, const KnotInfo &knot);
// A whole table.
void _EmitTable(HtmlWriterState &state, const KnotInfo &table);
// The paragraphs of a list knot as list items.
void _EmitList(HtmlWriterState &state, const KnotInfo &list);
// A divider's rule.
void _EmitDivider(HtmlWriterState &state);
