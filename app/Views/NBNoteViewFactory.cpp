#include "Views/NBNoteViewFactory.h"

#include "Model/NBNote.h"
#include "Views/NBNoteView.h"
#include "Views/NBNoteViewKinds.h"

#include "bwLog.h"

#include <array>

namespace {

struct NoteViewKind {
    QString className;
    NBNoteViewMakeFunction make = nullptr;
};

constexpr int32_t kLastNoteType = kNoteTypeWeb;

// Indexed by note type; filled at start-up by the kinds.
std::array<NoteViewKind, kLastNoteType + 1> &Kinds()
{
    static std::array<NoteViewKind, kLastNoteType + 1> kinds;
    return kinds;
}

bool IsKindType(int32_t noteType)
{
    return noteType >= kNoteTypeAudio && noteType <= kLastNoteType && noteType != kNoteTypeTable;
}

const NoteViewKind *KindOfType(int32_t noteType)
{
    static const bool builtIn = RegisterContentNoteViews();
    (void)builtIn;
    if (!IsKindType(noteType) || !Kinds()[size_t(noteType)].make)
        return nullptr;
    return &Kinds()[size_t(noteType)];
}

NBNoteViewMaker *g_noteViewMaker = nullptr;

} // namespace

bool RegisterNoteViewKind(int32_t noteType, const char *className, NBNoteViewMakeFunction make)
{
    if (!IsKindType(noteType) || !make)
        return false;
    Kinds()[size_t(noteType)] = NoteViewKind{QString::fromLatin1(className), make};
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
    return kind->make(note);
}

void SetNoteViewMaker(NBNoteViewMaker *maker)
{
    g_noteViewMaker = maker;
}

NBNoteView *NBNoteView::viewForNote(const std::shared_ptr<NBNote> &note, QPointF position)
{
    if (!note)
        return nullptr;
    NBNoteView *view = g_noteViewMaker ? g_noteViewMaker->makeView(note) : MakeRegisteredNoteView(note);
    if (view)
        view->setViewFrame(position, true);
    return view;
}
