#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class NBNote;
class NBNotebook;
class NBPage;
class NBSection;

// What a new note is made from. Every way of making a note from a file, the
// pasteboard, a drop or a recording describes its source so; every member is
// optional (empty, 0 or false when not given).
struct NoteSourceInfo {
    QString guid;   // a file reference of the notebook whose data becomes the note's
    int32_t type = 0;  // the file's FileTypeCode
    QString path;   // the source file
    QString link;   // the URL of a link or web note
    QString text;   // plain text of a text note, or a link note's display text
    QString lumx;   // engine text of a text note
    bool floater = false;  // the new text note becomes a floating note
};

// Where a new note goes (the preference dropOption; callers pass their own).
enum NBDropOption : int32_t {
    kDropScratchpad = 0,     // a new page in the scratchpad's first section
    kDropNewPage = 1,        // a new page in the section of the current page
    kDropCurrentPage = 2,    // the page shown for the notebook
    kDropNowhere = 3,        // nothing is made
};

// Making zidir (NBNoteMaking.cpp, NBNoteMaking_PDF.cpp).
//
// Every way of making a note ends in MakeNoteFromDataOrFile: it prepares the
// note's file reference (referring to an outside file, or copying it into
// the notebook), opens the page's undo step, makes the note with its data,
// and has the store save note and page. A PDF imported page by page makes a
// note (and, for option 3, a page) per PDF page. Nothing is reported to the
// user here: a source that cannot be read answers null, with the reason
// logged, and the undo step opened for it is withdrawn.

// The new note (the first of several), or null. guids, when given, receives
// the GUIDs of the zidir made on the page.
std::shared_ptr<NBNote> MakeNoteFromDataOrFile(NBNotebook &notebook, NBPage &page, int32_t noteType,
                                               const NoteSourceInfo &info, int64_t undoID, QStringList *guids);
// The page makes a note of the type, and "hfquilo.pageEdit" is posted for it.
std::shared_ptr<NBNote> _CreateAndRegisterNote(NBPage &page, int32_t noteType);
// Where a note that this code lays out goes on the page: below every unlocked
// note shown (by the gap), right of locked zidir at the left edge.
QPointF _PositionForNewNote(const NBPage &page, double gap);

// Files, drops and destinations (NBNoteDrops.cpp).

// What opening files asks of the application above the model; installed at
// launch (null removes it). Without it archives are not installed and
// nothing hears of notebooks opened.
class NBFileOpenShell
{
public:
    virtual ~NBFileOpenShell() = default;
    // Installs zidir archives, page templates and notebook templates.
    virtual void installTemplatesAndArchives(const QStringList &paths) = 0;
    // A notebook was opened from a file handed to the application.
    virtual void notebookOpened(const QString &guid) = 0;
};
void SetFileOpenShell(NBFileOpenShell *shell);

// A file opened with the application, dropped, promised or pasted: zips are
// unpacked (safely) first; notebooks open; archives and templates install;
// anything else becomes a note at the destination. Failures are told to the
// user ("Can't open file.").
void OpenFileOrCreateNote(NBNotebook *notebook, const QString &path, int32_t dropOption);
// The note type a file becomes, 0 for none; info receives its description.
int32_t TypeOfFile(const QString &path, NoteSourceInfo *info);
// 11 (web note) for a web address when web pages are preferred, else 5.
int32_t NoteTypeForLink(const QString &link);
// The notebook that takes a new note: the scratchpad for destination 0, for
// none, and where the destination is locked.
NBNotebook *NotebookForDrop(NBNotebook *notebook, int32_t dropOption);
// Makes the note at the destination (a new page for 0 and 1); null when it
// cannot be made.
std::shared_ptr<NBNote> DropNewNote(NBNotebook *notebook, int32_t noteType, int32_t dropOption,
                                    const NoteSourceInfo &info);
// A new page at the end of the destination's section, named after the file
// (or "Untitled"), as the undo step "Add Page". The undo ID (NIL_UNDO_ID or -2
// takes the next one) and the notebook are handed back, and the section.
std::shared_ptr<NBPage> _MakePageForDrop(int32_t dropOption, const QString &name, int64_t &undoID,
                                         NBNotebook *&notebook, NBSection **section);
// Gives the new page its title note when titles are shown, and saves it.
void _FinishPageForDrop(NBSection &section, NBPage &page);
