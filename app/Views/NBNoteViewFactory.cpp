/*
 * Keeps a table from note type to view class and makes views from it. Lookups go through
 * KindOfType, which runs the built-in registration on the first call. viewForNote lets a maker set
 * through SetNoteViewMaker take the place of the table, while MakeRegisteredNoteView goes straight
 * to the table and ignores that maker.
 */
#include "Views/NBNoteViewFactory.h"

#include "Model/NBNote.h"
#include "Views/NBNoteView.h"
#include "Views/NBNoteViewKinds.h"

#include "bwLog.h"

#include <array>

namespace {

// A filled slot has either make or place set, not both; a slot without a registration has neither.
struct NoteViewKind {
    QString className;
    NBNoteViewMakeFunction make = nullptr;
    NBNoteViewPlaceFunction place = nullptr;
};

constexpr int32_t kLastNoteType = kNoteTypeWeb;

// Indexed by note type; filled at start-up by the kinds.
std::array<NoteViewKind, kLastNoteType + 1> &Kinds()
{
    // A function-local static is built on first use, so a registration that runs during start-up
    // finds the table ready.
    static std::array<NoteViewKind, kLastNoteType + 1> kinds;
    return kinds;
}

bool IsKindType(int32_t noteType)
{
    return noteType >= kNoteTypeAudio && noteType <= kLastNoteType && noteType != kNoteTypeTable;
}

const NoteViewKind *KindOfType(int32_t noteType)
{
    // The static runs the built-in registration once. That code must not look kinds up itself, as
    // it would re-enter this initialisation. A type registered before the first lookup is
    // overwritten here by its built-in kind.
    static const bool builtIn = RegisterContentNoteViews();
    (void)builtIn;
    // Types outside the kinds read slot 0 to keep the index in bounds: -1 would otherwise become a
    // huge size_t. The next test then turns them away.
    const NoteViewKind &kind = Kinds()[size_t(IsKindType(noteType) ? noteType : 0)];
    if (!IsKindType(noteType) || (!kind.make && !kind.place))
        return nullptr;
    return &Kinds()[size_t(noteType)];
}

NBNoteViewMaker *g_noteViewMaker = nullptr;

} // namespace

bool RegisterNoteViewKind(int32_t noteType, const char *className, NBNoteViewMakeFunction make)
{
    if (!IsKindType(noteType) || !make)
        return false;
    Kinds()[size_t(noteType)] = NoteViewKind{QString::fromLatin1(className), make, nullptr};
    return true;
}

bool RegisterPlacingNoteViewKind(int32_t noteType, const char *className, NBNoteViewPlaceFunction place)
{
    if (!IsKindType(noteType) || !place)
        return false;
    Kinds()[size_t(noteType)] = NoteViewKind{QString::fromLatin1(className), nullptr, place};
    return true;
}

QString NoteViewClassName(int32_t noteType)
{
    const NoteViewKind *kind = KindOfType(noteType);
    return kind ? kind->className : QString();
}

NBNoteView *MakeRegisteredNoteView(const std::shared_ptr<NBNote> &note)
{
    const NoteViewKind *kind = note ? KindOfType(note->noteType()) : nullptr;
    BW_ASSERT(kind, "Bad note type", return nullptr);
    return kind->make ? kind->make(note) : kind->place(note, QPointF(0, 0));
}

void SetNoteViewMaker(NBNoteViewMaker *maker)
{
    g_noteViewMaker = maker;
}

NBNoteView *NBNoteView::viewForNote(const std::shared_ptr<NBNote> &note, QPointF position)
{
    if (!note)
        return nullptr;
    NBNoteView *view = nullptr;
    if (g_noteViewMaker) {
        view = g_noteViewMaker->makeView(note);
    } else {
        const NoteViewKind *kind = KindOfType(note->noteType());
        BW_ASSERT(kind, "Bad note type", return nullptr);
        // The note stays on its page; a kind that finds its data gone for
        // good has marked it for purging at the next save.
        if (!note->ensureDataLoaded() && note->purgeIfLoadFails())
            return nullptr;
        // A placing kind has positioned its note already, so this return skips setViewFrame below.
        if (kind->place)
            return kind->place(note, position);
        view = kind->make(note);
    }
    if (view)
        view->setViewFrame(position, true);
    return view;
}
