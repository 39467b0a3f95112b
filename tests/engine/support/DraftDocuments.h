#pragma once

#include "LayoutDocuments.h"
#include "RecordingHost.h"

#include "panes/paneRecords.h"

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

// A laid-out display line as the tests compare them: its cp and its record.
struct TableLine
{
    int32_t cp;
    DisplayLine line;
};

bool operator==(const TableLine &a, const TableLine &b);
std::ostream &operator<<(std::ostream &out, const TableLine &line);

// The entries of a pane's display-line table, and its end cp.
std::vector<TableLine> DisplayTable(const Pane *pane);
int32_t DisplayTableEnd(const Pane *pane);

// Paragraphs of a licence text from the system's common licences, repeated to
// the count asked, each ending with a paragraph mark.
std::u16string LicenceParagraphs(int count);

// Makes the display-line tables of new panes with blocks of a given size for
// the life of the object.
class LineTableBlockSlots
{
public:
    explicit LineTableBlockSlots(uint32_t slots);
    ~LineTableBlockSlots();
    LineTableBlockSlots(const LineTableBlockSlots &) = delete;
    LineTableBlockSlots &operator=(const LineTableBlockSlots &) = delete;

private:
    uint32_t m_saved;
};

// The units of new text chunks (0: the default) and the slots of new
// line-table blocks.
struct DraftSizes
{
    uint32_t chunk;
    uint32_t lineBlock;
};

// Makes new text chunks and line tables of the sizes for the life of the object.
class ScopedDraftSizes
{
public:
    explicit ScopedDraftSizes(DraftSizes sizes) : m_blocks(sizes.lineBlock)
    {
        if (sizes.chunk)
            m_chunk.emplace(sizes.chunk);
    }

private:
    std::optional<ChunkSize> m_chunk;
    LineTableBlockSlots m_blocks;
};

// A document shown in a window through a recording host: its current pane has
// a view, is ready and lays its text out at the view's width less its margins.
class DraftTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the document; fullHeight: the pane holds every line from cp 0.
    LumaretDoc *Show(const std::u16string &body, bool fullHeight, const std::vector<TestKink> &kinks = {});
    // Shows a document made elsewhere.
    LumaretDoc *Show(LumaretDocPtr made, bool fullHeight);
    Pane *pane() const;

    RecordingHost host;
    LumaretDocPtr document;
    int window = 0;  // the opaque window and view the document is shown in
};

// Replaces first..limit by text as an edit does, the pane re-laid at its end.
bool DraftReplace(LumaretDoc *document, int32_t first, int32_t limit, const std::u16string &text);

// Changes the character size of first..limit as an edit does: the runs and the
// lines they touch, leaving the re-layout to the end of the edit.
void DraftChangeSize(LumaretDoc *document, int32_t first, int32_t limit, int16_t quarto);

// The same, then the re-layout at the end of the edit.
void DraftSetSize(LumaretDoc *document, int32_t first, int32_t limit, int16_t quarto);

// One edit drawn from random, each a finished edit with its re-layout: text
// typed, a stretch deleted (once the body is long enough), two paragraphs
// joined, a paragraph split, a character size changed. False when an edit
// that should succeed fails.
bool RandomDraftEdit(LumaretDoc *document, std::mt19937 &random);

// Where a point falls in the document, as the locator answers it: the cp, its
// line and zone, and the rectangle of the character there.
struct LocatedPoint
{
    int32_t cp, lineIndex, zone;
    uint8_t endOfLine;
    QRectF character;
    bool operator==(const LocatedPoint &) const = default;
};

std::vector<LocatedPoint> LocatePoints(LumaretDoc *document, const std::vector<QPointF> &points);
