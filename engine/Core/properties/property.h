#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// The index of a record equal to the given one in the document's property
// table, a copy of it appended when there is none; kNoPropertyIndex when the
// type has no layout or the table cannot grow. Records are compared over their
// type's layout only, after an empty border has been made canonical.
uint32_t IndexForProperties(LumaretDoc *document, const PropertyRecord &record);

// The record with a type's base values (types 0, 1, 4, 7 and 8 have values of
// their own; 2, 3 and 5 are all zero; 255 is an empty record).
void SetBaseProperties(int32_t propType, PropertyRecord *record);

// A document's defaults for a type: its "Normal" character or paragraph
// record, an empty chapter, its normal table or list properties, the document
// property defaults; base values for borders and type 255.
void SetDefaultProperties(LumaretDoc *document, int32_t propType, PropertyRecord *record);

// The document property values of a new document.
DocProperties DefaultDocProperties();

// The normal list record of a document: the preferences document's for a
// document with a window or of kind 4, else the built-in one.
void GetNormalListRecord(const LumaretDoc *document, PropertyRecord *list);

// Appends the document's normal list properties (without a look-up) and keeps
// their index in normalListPropIndex.
bool SetNormalListProps(LumaretDoc *document);

// Stores a new document's first records in its empty property table, in order,
// and answers their indexes. Records of distinct types (the usual defaults) are
// stored as they are, made canonical, without a search; otherwise each goes
// through IndexForProperties. False when a record cannot be stored.
bool StoreFirstRecords(LumaretDoc *document, PropertyRecord *records, uint32_t count,
                       uint32_t *indexes);

// Gives paragraph, frame, table and border records without a border the one
// canonical empty border, so that they all compare equal.
void SanitizeBorder(PropertyRecord *record);

// Removes one tab stop.
void DeleteTab(ParaProperties *properties, uint32_t tabIndex);

// The next larger (step +1) or smaller (step -1) standard size, in points,
// within 4 ... 2000.
int32_t StepOffsetFontSize(int32_t size, int32_t step);

// The size, in points, that a relative size shows: one standard size up or
// down per step.
int32_t RelativeFontSize(int32_t size, int32_t relativeSize);

// Font sizes of character records, in quarter points.
inline constexpr int16_t kMinQuarto = 16;
inline constexpr int16_t kMaxQuarto = 8000;
inline constexpr int16_t kFallbackQuarto = 48;
// The marker of a bulleted list level.
inline constexpr char16_t kBullet = 0x2022;
