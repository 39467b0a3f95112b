#pragma once

#include <QString>

#include <cstdint>

class BWUndoManager;
class LBDraftView;
class QMenu;

// What the text view asks of its surroundings. The text note's view
// implements it for itself; other hosts implement it for the view they show.
// The optional requests have default answers, so a host implements only what
// it supports. Main thread only.
class LBViewService
{
public:
    virtual ~LBViewService() = default;

    // Context menus of a click on a page, a paragraph, a picture or text; the
    // view works on a copy. Null for none.
    virtual QMenu *pageContextMenu() = 0;
    virtual QMenu *paragraphContextMenu() = 0;
    virtual QMenu *pictureContextMenu() = 0;
    virtual QMenu *textContextMenu() = 0;
    // A new undo group, and the undo manager the document's edits go to.
    virtual uint32_t newUndoID() = 0;
    virtual BWUndoManager *undoManager() = 0;
    // Spelling: remove the marks on a word now spelt right, clear the error
    // under the selection, correct it to a word, remember a word, and whether
    // an error lies at a cp.
    virtual void clearGoodWordMarks(const QString &word) = 0;
    virtual void clearSpellingError() = 0;
    virtual void correctWord(const QString &word) = 0;
    virtual void rememberWord(const QString &word) = 0;
    virtual bool spellingErrorAt(int32_t cp) = 0;
    // The Plain Style and Select All commands.
    virtual void plain() = 0;
    virtual void selectAll() = 0;
    // Whether text may be dragged; whether the standard key bindings replace
    // the engine's own; the width of the vertical ruler; false while the host
    // is busy (a file progress dialog is up, for instance).
    virtual bool dragAndDrop() = 0;
    virtual bool useStandardKeys() = 0;
    virtual double verticalRulerWidth() = 0;
    virtual bool mayRespond() = 0;

    // Optional.
    virtual double dragZoomForView(LBDraftView *) { return 1.0; }
    virtual QMenu *frameContextMenu() { return nullptr; }
    // Keeps the caret from blinking (while a menu is open or the mouse is down).
    virtual void setBlockBlink(bool) {}
    // Shows a message in the status line (cleared by an empty one).
    virtual void setStatusMessage(const QString &, bool timeOut, bool priority) { (void)timeOut, (void)priority; }
};
