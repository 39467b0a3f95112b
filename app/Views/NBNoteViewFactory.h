#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class NBNote;
class NBNoteView;

// The view classes of the note kinds, by note type. Each kind registers its
// class from its own source file with NB_REGISTER_NOTE_VIEW; the factory
// (NBNoteView::viewForNote) makes the view the note's type names. A type that
// names no kind, table notes' 7 among them, gets no view.

using NBNoteViewMakeFunction = NBNoteView *(*)(const std::shared_ptr<NBNote> &note);

// Registers the class of a note type (the last registration of a type
// holds); false for a type outside the kinds. The class name is kept as the
// factory's answer for the type.
bool RegisterNoteViewKind(int32_t noteType, const char *className, NBNoteViewMakeFunction make);
// The class name registered for a type; empty for none.
QString NoteViewClassName(int32_t noteType);
// A new view of the registered class for the note; null, with one assertion
// line, for a type without a class.
NBNoteView *MakeRegisteredNoteView(const std::shared_ptr<NBNote> &note);

// Registers Class (constructed from the note) for the type when the program
// starts, from the kind's source file. The interface is a static library: the
// file is linked in only when something else names one of its functions, so
// a kind whose view nothing names registers from a function the factory's
// start-up calls instead (see NBNoteViewKinds.h).
#define NB_REGISTER_NOTE_VIEW(noteType, Class)                                                                       \
    static const bool g_registered##Class = RegisterNoteViewKind(                                                  \
        noteType, #Class, [](const std::shared_ptr<NBNote> &note) -> NBNoteView * { return new Class(note); })
