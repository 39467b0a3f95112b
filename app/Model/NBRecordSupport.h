#pragma once

#include "Model/NBSaveInfo.h"
#include "bwGeometryText.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BWXmlDecoder;
class NBElement;
class NBContainerElement;
class NBNotebook;

// What the element records of the notebook XML share.

// Text a leaf element can hold: the writer refuses a null value.
QString LeafText(const QString &text);

// A time element's value: whole seconds since 1970, never below 0.
uint64_t RecordTime(const BWXmlDecoder &decoder);

// The GUID an element read under the id takes: with a GUID map, the mapped
// one (a fresh one entered into the map when missing); else the id.
QString MappedGuid(OpenInfo &openInfo, const QString &id);

// The open info's notebook as the notebook element; null for another registry.
NBNotebook *NotebookOf(const OpenInfo &openInfo);

// Whether the element's own record is read in place of a copy nested in its
// parent's record: when reading the notebook's own file, which holds one.
bool ReadsOwnRecord(const OpenInfo &openInfo, const QString &guid);

// Gives the element the GUID its record's "id" maps to (MappedGuid) and
// registers it under it in the notebook; with a GUID map the element is
// marked dirty. False, with nothing changed, when the record has no "id".
bool TakeRecordId(const std::shared_ptr<NBElement> &element, BWXmlDecoder &decoder, OpenInfo &openInfo);

// Calls read for every start event inside the element the decoder stands on,
// until the level drops below it. False when the decoder ran out first (or
// read answered false, which ends the loop at once).
bool ForEachChild(BWXmlDecoder &decoder, const std::function<bool()> &read);

// A reader of a record text (a stored record, or an element cut from a
// larger record) with the notebook key table, standing on its first element;
// none when the text is not XML.
std::unique_ptr<BWXmlDecoder> RecordDecoder(const QString &record);

// Sets the save info up for an archive of the mode (section, page or zidir)
// and writes the archive record of the elements; none when one of them
// cannot be written. Page views are told to store their scroll first.
std::optional<QString> WriteElementArchive(const std::shared_ptr<NBElement> &element, int32_t mode);

// Reads the "tags" the decoder stands on through the tag records (passed
// over while none are installed); false when they cannot be read.
bool ReadCustomTags(BWXmlDecoder &decoder);

// Reconnects the children an undo record lists ("children", the decoder
// standing on it) to the element; logs "connectUnarchivedChilden: failed for
// <kind> <GUID>" and answers false when that fails.
bool ReconnectUndoChildren(NBContainerElement &element, BWXmlDecoder &decoder, OpenInfo &openInfo,
                           const char *kind);

// Passes over the element the decoder stands on, whatever it holds.
void SkipElement(BWXmlDecoder &decoder);

// Reads an archive for the receiver: the open info names the notebook given
// or, with none, the receiver's own with a new GUID map and now as the load
// time (a paste gets new GUIDs and is dated now). Each top-level element of
// the key goes to read, "images" to the notebook; the first failure ends
// reading and is the answer. pasteGuids, when given, receives the new GUID
// map (old GUID -> the copy's) of a read with no notebook given.
bool ReadArchive(const QString &archive, NBElement &receiver, NBNotebookRegistry *notebook, int32_t archiveSource,
                 int32_t key, const std::function<bool(BWXmlDecoder &, OpenInfo &)> &read,
                 GuidMap *pasteGuids = nullptr);
