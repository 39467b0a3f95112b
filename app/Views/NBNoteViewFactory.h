#pragma once

#include <QPointF>
#include <QString>

#include <cstdint>
#include <memory>

class NBNote;
class NBNoteView;

// The view classes of the note kinds, by note type. The kinds are registered
// by RegisterContentNoteViews at the factory's first use (a static library's
// file is linked in only when something names it, so kinds cannot register
// themselves); the factory (NBNoteView::viewForNote) makes the view the
// note's type names. A type that names no kind, table notes' 7 among them,
// gets no view.

using NBNoteViewMakeFunction = NBNoteView *(*)(const std::shared_ptr<NBNote> &note);
// Makes the view and places the note at the position itself (text kinds
// size a new note by its text); null when the note cannot be shown.
using NBNoteViewPlaceFunction = NBNoteView *(*)(const std::shared_ptr<NBNote> &note, QPointF position);

// Registers the class of a note type (the last registration of a type
// holds); false for a type outside the kinds. The class name is kept as the
// factory's answer for the type.
bool RegisterNoteViewKind(int32_t noteType, const char *className, NBNoteViewMakeFunction make);
bool RegisterPlacingNoteViewKind(int32_t noteType, const char *className, NBNoteViewPlaceFunction place);
// The class name registered for a type; empty for none.
QString NoteViewClassName(int32_t noteType);
// A new view of the registered class for the note; null, with one assertion
// line, for a type without a class.
NBNoteView *MakeRegisteredNoteView(const std::shared_ptr<NBNote> &note);
