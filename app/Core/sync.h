#pragma once

#include "Model/NBSyncRecord.h"

#include <QStringList>

#include <cstdint>

// The merge of one level of two element trees (a notebook's sections, a
// section's pages, a page's zidir) in a merge sync of a local copy with its
// shared master. Each side is described by its sync record, whose element is
// the parent whose children are merged and whose level is their element type.

// The GUIDs of both sides' children in one order: the two lists interleaved
// one element at a time, each keeping its own order; an element moved on one
// side takes the place the side with the newer copy gives it. Conflict copies
// are left out and listed in the local notebook's conflict lists instead.
QStringList CreateElementUnion(NBSyncRecord &a, NBSyncRecord &b);

// Brings the children of both sides together, element by element in the
// union's order, then gives both parents the union as their children (the
// local parent also keeps its conflict copies). False when an element could
// not be merged.
bool SyncOneLevel(NBSyncRecord &a, NBSyncRecord &b, QStringList &elementUnion);

// Merges the element of the union at index, which side A has: copies it to
// the side that lacks it, takes the newer content over, resolves a conflict
// or deletes it where the other side deleted it (then index steps back).
bool SyncOneElement(NBSyncRecord &a, NBSyncRecord &b, QStringList &elementUnion, qsizetype &index);

// Merges the children of both records' elements at the level (the element
// type of the children): the union, then the level, on records of their own;
// a conflict found below is reported in the records given.
bool MergeChildren(NBSyncRecord &a, NBSyncRecord &b, int32_t level);
