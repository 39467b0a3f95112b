#pragma once

#include "document/LumaretDoc.h"

#include <QString>

#include <cstdint>
#include <type_traits>

// The data of one entry of a document's styles (the entry's string is the
// style's name).
struct StyleEntry
{
    uint32_t styleId;   // built-in id 0-29, or kUserStyleId
    uint32_t propType;  // 0 character, 1 paragraph, 4 table, 5 list; kPropNone when deleted
    uint32_t basedOn;   // kNoStyle only for "Normal"
    uint32_t nextStyle;  // paragraph styles; kNoStyle while it means the style itself
    uint32_t copyMark;   // kNoStyle, 0 while the style is copied into another document
    uint32_t firstFormatting;   // the paragraph record of a paragraph style, else its only record
    uint32_t secondFormatting;  // a paragraph style's character record; kNoPropertyIndex otherwise
};
static_assert(std::is_trivially_copyable_v<StyleEntry> && sizeof(StyleEntry) == 28,
              "style entries keep the widths of the stored records");

inline constexpr uint32_t kNoStyle = 32767;
inline constexpr uint32_t kUserStyleId = 254;
inline constexpr uint32_t kBuiltinStyleCount = 30;
inline constexpr uint32_t kLinkStyleId = 6;
inline constexpr uint32_t kFirstListStyleId = 21;  // "list 1" ... "list 9"
inline constexpr uint32_t kLastListStyleId = 29;
// Style indexes: 0 ... 3999 entries of styles; 4000 + id a built-in style;
// 5000 + a property type the normal pseudo-style of that kind.
inline constexpr uint32_t kMaxStyles = 3999;
inline constexpr uint32_t kBuiltinStyleBase = 4000;
inline constexpr uint32_t kPseudoStyleBase = 5000;

extern const char *const g_builtinStyleNames[kBuiltinStyleCount];

// The built-in id of a name (the first of two equal names), else kUserStyleId.
uint32_t StyleIdForName(const QString &name);

// The kind of a style index (a property type).
uint32_t PropTypeForStyle(const LumaretDoc *document, uint32_t styleIndex);

// The definition of a built-in style of kind 0 (character) or 1 (paragraph):
// its entry and its first and second records. A document with a window or of
// kind 4 takes it from the preferences document when that defines the id.
void GetBuiltinStyleDef(LumaretDoc *document, uint32_t kind, uint32_t styleId, StyleEntry *entry,
                        PropertyRecord *first, PropertyRecord *second);

// Rebuilds styleOrder: the pseudo-styles, then every live style, by kind and
// then by name. False when the table cannot grow.
bool RebuildStyleList(LumaretDoc *document);

// Inserts a style just added to the entries at its place in a sorted
// styleOrder (a deleted entry is not listed). False when the table cannot grow.
bool AddToStyleList(LumaretDoc *document, uint32_t styleIndex);

// The index of the live style with a built-in id (0 answers 0); when there is
// none, with create the built-in style is made, else kNoIndex. Ids of 30 and
// above assert "Bad styleId" and answer kNoIndex.
uint32_t StyleIndexForStyleId(LumaretDoc *document, uint32_t styleId, bool create);

// Appends a style of the first record's kind; answers its index, or kNoIndex
// after the alert when the document holds kMaxStyles entries, or when a record
// cannot be stored.
uint32_t CreateStyle(LumaretDoc *document, const QString &name, uint32_t styleId,
                     uint32_t basedOn, uint32_t nextStyle, PropertyRecord first,
                     PropertyRecord second);

// Stores a paragraph style's records (a paragraph record and the character
// record of its text) in its entry. Answers kStyleStoreFailed,
// kStyleStoreUnchanged or kStyleStoreChanged.
inline constexpr int kStyleStoreFailed = 0;
inline constexpr int kStyleStoreChanged = 1;
inline constexpr int kStyleStoreUnchanged = 23;
int _SetParaStyle(LumaretDoc *document, StyleEntry *entry, PropertyRecord *paragraph,
                  PropertyRecord *characters);

// The style entry at an index (entry 0 for indexes past the table).
StyleEntry StyleEntryAt(const LumaretDoc *document, uint32_t styleIndex);

// The list level 0-8 of a paragraph style "list 1" to "list 9"; -1 for any other style.
int32_t ListLevelOfStyle(const LumaretDoc *document, uint32_t styleIndex);

// A style's base index resolved for storing: built-in encodings to their
// entries (made when missing; kNoIndex when that fails), pseudo-styles to 0.
uint32_t ResolveBaseStyle(LumaretDoc *document, uint32_t basedOn);

// Redefines a style (kind, base, next, records) and rewrites the text that
// uses it, keeping each run's direct formatting; changes flow on to the styles
// based on it. An index of kPseudoStyleBase or above means entry 0 (for kinds
// 4 and 5 the normal table and list properties). Answers success.
bool ChangeStyle(LumaretDoc *document, uint32_t styleIndex, uint32_t kind, uint32_t basedOn,
                 uint32_t nextStyle, PropertyRecord first, PropertyRecord second);

// Deletes a style (indexes 1 ... kMaxStyles - 1): its users are rebased on no
// style, or on "Normal" for paragraphs, keeping their direct formatting, and
// its entry is marked deleted. Answers success.
bool DeleteStyle(LumaretDoc *document, uint32_t styleIndex);

// A dependent record rebased: result = newBase plus the dependent's
// differences from oldBase; the result keeps oldBase's style index.
void _ApplyStyleDifferences(LumaretDoc *document, const PropertyRecord &newBase,
                            PropertyRecord dependent, const PropertyRecord &oldBase, bool check,
                            PropertyRecord *result);

// Gives a paragraph (one or more whole paragraphs) with the record `record`,
// whose style's entry was `old`, the paragraph style newStyle (kNoIndex: its
// own), keeping its direct formatting and that of its text. "Not a paragraph
// style" and no change for another kind. Answers success.
bool _RemapParaStyle(const DocRange &paragraph, const PropertyRecord &record, uint32_t newStyle,
                     const StyleEntry &old);

// Gives a run of text (within one paragraph) with the record `record` the
// character style newStyle (0: none, the paragraph style's characters),
// keeping its direct formatting: measured against `old`, the entry of its own
// character style, or against its paragraph style's characters when it has
// none. Answers success.
bool _RemapCharStyle(const DocRange &run, const PropertyRecord &record, uint32_t newStyle,
                     const StyleEntry &old);

// Rebases a table's or list's record (on the knot's start kink) on a style
// (0: the document's normal properties), keeping its differences from
// oldBase, the record it was based on; a table keeps its own auto-fit flag.
// Answers success.
bool _RemapTableStyle(const DocRange &knot, const PropertyRecord &record, uint32_t newStyle,
                      const PropertyRecord &oldBase);
bool _RemapListStyle(const DocRange &knot, const PropertyRecord &record, uint32_t newStyle,
                     const PropertyRecord &oldBase);

// Every table (kind 4) or list (kind 5) of style fromStyle rebased from
// oldBase on style toStyle. Answers success.
bool RemapKnotStyles(LumaretDoc *document, int32_t kind, uint32_t fromStyle,
                     const PropertyRecord &oldBase, uint32_t toStyle);

// The style index that leads the layout of character, paragraph, chapter,
// table and list records.
uint16_t OwnStyleIndex(const PropertyRecord &record);
void SetOwnStyleIndex(PropertyRecord *record, uint32_t styleIndex);

// Makes the style that a record of the source document names exist in the
// target (found by name for the user's styles, by id for built-in ones, else
// copied with its base and next styles) and points the record at it. Sets
// created when a style was added. Answers success.
bool CopyStyle(LumaretDoc *target, LumaretDoc *source, PropertyRecord *record, bool *created);

// A copy of the record at an index of the document's property table.
PropertyRecord StoredRecordAt(const LumaretDoc *document, uint32_t index);

// Gives a range a built-in style (created when missing), discarding its direct
// formatting; paragraph styles and "Normal" bring their character record too.
// The paragraphs and stretches are those the pane shows. The "link" style keeps
// each run's font and formats the hidden parts of links as well: it reads no
// pane, and its callers may pass null. Answers success.
bool ForceRangeToStyleId(DocRange *range, Pane *pane, uint32_t styleId);

// Whether a character record carries the built-in "link" style.
bool HasLinkStyle(const LumaretDoc *document, const CharProperties &properties);
