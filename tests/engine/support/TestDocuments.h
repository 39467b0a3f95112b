#pragma once

#include "document/LumaretDoc.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A kink of a test document, at an offset from the start of the body.
struct TestKink
{
    int32_t offset;
    KnotType knotType;
    KinkRole kinkRole;
    uint32_t propertyIndex = kNoIndex;

    bool operator==(const TestKink &) const = default;
};

// A new document of the kind whose body (after the initial chapter knot) is the
// given text, which should end with a paragraph mark; the engine's final mark
// is added. The kinks' characters are written over the text at their offsets.
// Runs, panes and position tables are stretched to the new length.
LumaretDocPtr DocumentWithBody(const std::u16string &body, const std::vector<TestKink> &kinks,
                               int32_t docType = kDocClip);

// A test document written as markup: the body's text with a tag for every
// kink, each standing for one character. "[list]" is a knot's start kink and
// "[/list]" its end kink, "|" a middle kink of the innermost open knot, and a
// knot of one kink ("[checkbox]", "[picture]"...) has only its opening tag.
// ":N" after the name gives the kink the property index N ("[list:4]").
// Knot names: autonum, bookmark, chapter, checkbox, divider, link, list,
// note, picture, short, table, row, tag, toc, tocentry, variable. So
// "ab\n[list]cd\n[/list]" is the body "ab\n*cd\n*" with a list's start kink
// at offset 3 and its end kink at 7.
struct DocumentMarkup
{
    std::u16string body;  // a '*' stands where each kink goes
    std::vector<TestKink> kinks;
};

// Parses markup; none, with the reason in error, for an unknown name, a tag
// left open, an end tag that does not close the innermost open knot or a "|"
// outside every knot.
std::optional<DocumentMarkup> ParseDocumentMarkup(std::u16string_view markup, std::string *error = nullptr);

// DocumentWithBody for the markup's body and kinks; markup that does not parse
// fails the test and gives an empty body.
LumaretDocPtr DocumentFromMarkup(std::u16string_view markup, int32_t docType = kDocClip);

// The first cp of the body of every new document.
inline constexpr int32_t kBodyStart = 14;

// The document's text, kink characters included.
std::u16string DocumentText(const LumaretDoc *document);
// The same from the body's first cp on.
std::u16string DocumentBody(const LumaretDoc *document);

// The character properties in force at cp.
CharProperties CharsAt(LumaretDoc *document, int32_t cp);

// Gives the text from cp to the next run start the character (paragraph) properties.
void SetCharRun(LumaretDoc *document, int32_t cp, const PropertyRecord &record);
void SetParaRun(LumaretDoc *document, int32_t cp, const PropertyRecord &record);

// Changes the data of the kink at an offset of the body.
void ChangeKinkAt(LumaretDoc *document, int32_t offset, const std::function<void(KinkEntry &)> &change);

// The cps of a knot's kinks, in order.
std::vector<int32_t> KinkCps(const KnotInfo &knot);

// The cps of the entries of a position table, its end entry included.
std::vector<int32_t> TableCps(const BWArrayCP *table);

// Makes the document's tables of find and spelling marks and its cache of list
// levels, which the engine makes with their first entry, for a test that
// writes entries itself.
void MakeMarkTables(LumaretDoc *document);

// The entries of a table of u32 values (run property indexes, style order keys).
std::vector<uint32_t> TableValues(const BWArray *table);

// Whether every position table of the document is consistent with its text:
// entries ascending and ending at documentLength, pieces non-empty, runs from
// cp 0, and exactly one knots entry at every kink character.
::testing::AssertionResult DocumentIsConsistent(const LumaretDoc *document);

// Makes new text chunks of a given size for the life of the object.
class ChunkSize
{
public:
    explicit ChunkSize(uint32_t units);
    ~ChunkSize();
    ChunkSize(const ChunkSize &) = delete;
    ChunkSize &operator=(const ChunkSize &) = delete;

private:
    uint32_t m_saved;
};

// Makes a document look as long as a document may be, less the headroom of
// characters it may still take, for the life of the object, so that an edit
// that would lengthen it further is refused. Edits that fit go in; the
// lengths step back by what was added to them.
class AtLengthLimit
{
public:
    explicit AtLengthLimit(LumaretDoc *document, int32_t headroom = 1);
    ~AtLengthLimit();
    AtLengthLimit(const AtLengthLimit &) = delete;
    AtLengthLimit &operator=(const AtLengthLimit &) = delete;

private:
    LumaretDoc *m_document;
    int32_t m_added;
};
