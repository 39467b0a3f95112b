#pragma once

#include "BWXmlDecoder.h"
#include "document/LumaretDoc.h"
#include "host/fontFaces.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Every piece of the engine's mutable process-wide state, each with who writes
// it and on which thread. State the engine adds goes here, with its line, and
// into ResetEngineStateForTests. Tables built at compile time or once under a
// guard and never changed afterwards (tag tables, style names, the format key
// map) are not state and live with their code.
//
// The thread rule. Documents, panes, undo and the views belong to the main
// thread, and every edit of a document runs there. The one exception is a
// background operation (spelling, link detection, word count, find, saving)
// working on a document that it made or copied for itself and that nothing
// else sees while it works: it says so with a ThreadOwnedDocument, and may
// then edit that document on its own thread. The edit entry points (replacing
// a range, opening an undo record, selecting) assert the
// rule and refuse anything else. The scratch state of an edit is kept per
// thread, so an edit on a background operation's own document never meets
// the main thread's edit.

class LumaretHost;
class LumaretPasteboard;
class QMimeData;
struct BrushState;
struct LumaretConfig;
struct RegisteredSlot;
struct TextUndoEntry;
struct TypingHistory;
struct WordImportState;

// True on the process's initial thread; asked of the system once per thread.
bool OnMainThread();

// Marks a document as the calling thread's own while the object lives, so a
// background operation may edit it. Marks nest; each is released in the
// reverse order of making.
class ThreadOwnedDocument
{
public:
    explicit ThreadOwnedDocument(const LumaretDoc *document);
    ~ThreadOwnedDocument();
    ThreadOwnedDocument(const ThreadOwnedDocument &) = delete;
    ThreadOwnedDocument &operator=(const ThreadOwnedDocument &) = delete;

    // Whether this mark or one it nests in covers the document.
    bool covers(const LumaretDoc *document) const;

private:
    const LumaretDoc *m_document;
    const ThreadOwnedDocument *m_outer;
};

// Whether the calling thread may edit the document: the main thread any
// document, another thread only one it has marked as its own.
bool MayEditOnThisThread(const LumaretDoc *document);

// Puts every value below back to its start and frees what the engine owns
// through them (the preferences and global clip documents, the brush's
// molecules). Thread-local values are reset on the calling thread only. For
// tests, between cases: main thread, no background work running.
void ResetEngineStateForTests();

// ---- Installed at start-up; written on the main thread, read anywhere ----

// The host (host/LumaretHost.h): SetLumaretHost at start and quit.
extern LumaretHost *g_host;
// The preferences document (host/lumaret.h): made by FinitLumaret, freed by QuitLumaret.
extern LumaretDoc *g_prefDoc;
// The user's settings (host/lumaretConfig.h): written by the application; the engine only reads.
extern LumaretConfig g_lumaretConfig;
// The platform's font look-up (host/fontFaces.h): SetFontFaceLookup.
extern FontFaceLookup g_fontFaceLookup;
// The general pasteboard (host/pasteboard.h): SetGeneralPasteboard; not owned.
extern LumaretPasteboard *g_generalPasteboard;
// The pasteboard types a paste may read, in order of preference, and the
// classification of a pasteboard's content against them (a content kind and
// the type to read): the application's, set at start (host/pasteboard.h).
using PasteboardClassifier = int32_t (*)(const QMimeData *data, const QStringList &types, QString *type);
extern QStringList g_clipboardTypes;
extern PasteboardClassifier g_pasteboardClassifier;
// The text format's tag tables (lumx/lumxKeys.h): CreateLumaretXmlDecoder at start.
extern std::optional<BWXmlKeyTable> g_documentKeyDecoder;
extern QHash<int32_t, QString> g_keyEncoder;
// The units of a new text chunk (at least the inserted text): written only by
// tests, whose small sizes make every edit split and merge pieces.
inline constexpr uint32_t kDefaultTextChunkUnits = 4096;
extern uint32_t g_textChunkUnits;
// The slots of a block of a pane's display-line table (BWArrayCP): written
// only by tests, whose small sizes put block edges between the lines an edit moves.
inline constexpr uint32_t kDefaultLineTableBlockSlots = 512;
extern uint32_t g_lineTableBlockSlots;
// The size of check boxes on a line and their drop below the baseline, in
// points (layout/formatLine.h, draw/lineRuns.h): written by the application at start.
inline constexpr float kDefaultCheckboxSize = 14.0f;
inline constexpr float kDefaultCheckboxShift = 2.0f;
extern float g_checkboxSize;
extern float g_checkboxShift;

// ---- Shared with other threads under a lock ----

// The font names (properties/fontNames.h): IndexOfFont on any thread
// publishes a new immutable list per added name, under the mutex; any thread
// takes the list through FontNamesSnapshot.
extern std::shared_ptr<const QStringList> g_fontNames;
extern std::mutex g_fontNamesMutex;
// Bumped by ResetEngineStateForTests when it empties the font names; read by
// the per-thread caches keyed by font index (layout/fonts.h) on any thread.
extern std::atomic<uint32_t> g_fontListGeneration;
// The user's text replacements (text/textReplacements.h): written by the
// application, read while typing; any thread, under the mutex.
extern QList<QPair<QString, QString>> g_textReplacements;
extern std::mutex g_textReplacementsMutex;
// Whether short dates put the day first (knots/variable.h): 0 not yet known;
// learnt by whichever thread formats a date first.
extern std::atomic<uint8_t> g_dayFirstDates;

// ---- Per thread: the scratch state of the edit running on the thread ----

// Armed by an EphemeralClear for one deletion: the next ReplaceRangeCore takes
// it and then crosses no knot rules of a deletion.
extern constinit thread_local bool g_ephemeralClearFlag;
// Set by the knot code while it inserts or deletes kinks: edits leave list levels alone.
extern constinit thread_local bool g_editingKnot;
// Set only inside a raw ReplaceRangeCore: allows replacing text in the first piece.
extern constinit thread_local bool g_forceEdit;
// The ranges registered on the thread (edit/registeredRange.h); every edit on
// the thread moves them.
extern thread_local std::vector<RegisteredSlot> g_registeredRanges;
// The innermost ThreadOwnedDocument of the thread; null for none.
extern constinit thread_local const ThreadOwnedDocument *g_ownedDocuments;
// The kink nestings of the last knots tables the thread looked up
// (knots/knotNesting.cpp, kept there with their type): written by the look-ups
// on the thread; checked against each table's stamp on every use, so that
// what they hold never changes an answer and tests need not reset them.

// Arms the ephemeral clear for the next ReplaceRangeCore within its scope and
// disarms it when the scope ends, however it ends.
class EphemeralClear
{
public:
    explicit EphemeralClear(bool armed = true) { g_ephemeralClearFlag = armed; }
    ~EphemeralClear() { g_ephemeralClearFlag = false; }
    EphemeralClear(const EphemeralClear &) = delete;
    EphemeralClear &operator=(const EphemeralClear &) = delete;
};

// ---- Main thread only ----

// The undo entry being built and the one before it, and the open record
// (edit/undoRecord.h): OpenUndoRecord and CommitUndo.
extern TextUndoEntry g_currentEntry;
extern TextUndoEntry g_previousEntry;
extern LumaretDoc *g_pendingDocument;
extern Pane *g_pendingPane;  // whose selections the open record keeps
extern int32_t g_pendingDescriptor;
// The range and undo ID of the last case change (edit/changeCase.h): repeated
// case changes of one range join one step.
extern DocRange g_caseGroupRange;
extern uint32_t g_caseGroupUndoID;
// Display deferral (edit/deferDisplay.h): the nesting depth and the gathered
// range, registered while its document is set.
extern int32_t g_deferCount;
extern DocRange g_deferredRange;
// While bit 0 is set, selecting never scrolls (panes/select.h).
extern uint32_t g_suppressSelectScroll;
// While set, the page of a bookmark or link shows the bookmark's name (knots/variable.h).
extern uint8_t g_suppressVarPageNum;
// The recently typed units (text/typingHistory.h): typing and deleting.
extern TypingHistory g_typingHistory;
// The global clip document, owned (clip/clipDocument.h): each copy replaces it.
extern LumaretDoc *g_clipboardDoc;
// The drag a text view started (the views' drag code): the clip document of
// the dragged selection, owned, and the selection in the document it came
// from; null (and a range of no document) while no such drag runs.
extern LumaretDocPtr g_dragClipboard;
extern DocRange g_dragSourceRange;
// The pasteboard a copy writes to instead of the general one, set around one copy by its caller.
extern LumaretPasteboard *g_copyPasteboard;
// The general pasteboard's change count right after the last copy to it or
// import from it: while it holds, a paste reuses g_clipboardDoc.
extern int32_t g_clipboardCounter;
// While set, a copy adds its types to those on the pasteboard instead of replacing them.
extern bool g_addPasteboardTypes;
// How many units of the source the last smart paste takes (clip/smartPaste.h).
extern int32_t g_smartPasteCount;
// The format brush and the brush put aside while a view borrows its place
// (formatting/brush.h); each owns its molecule.
extern BrushState g_brush;
extern BrushState g_savedBrush;
// The Word import running (word/wordImportState.h): InitWordImport and
// ReleaseWordImport around one import.
extern WordImportState g_wordImport;
