#pragma once

#include <QStringList>

#include <cstdint>

class NBElement;
class NBNotebook;
class QMimeData;

// The note clipboard's parts that need the UI kit: what the application
// takes from pasteboards, classifying a pasteboard before its zidir are
// made, and putting internal links on the clipboard.

// The pasteboard types the application accepts, in order of preference: its
// own archives and links, files, links, pictures, rich and plain text.
const QStringList &NBPasteboardTypes();
// Makes zidir of the pasteboard's best content at the drop destination.
void CreateNoteFromPasteboard(NBNotebook *notebook, const QMimeData &pasteboard, int32_t dropOption);
// Puts the element's internal link on the clipboard, with its display text
// and under the application's link type; nothing when it has no link.
void CopyLink(const NBElement &element);
