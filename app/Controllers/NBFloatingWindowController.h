#pragma once

#include "BWToolbarSegments.h"
#include "BWToolbarView.h"
#include "LBRulerViewDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <span>

class LBDraftScrollView;
class NBFloaterContainerView;
class NBLumaretDocument;
class NBLumaretView;
class NBNotebook;
class NBPage;
class NBTextNote;
class QTimer;
class QWidget;

namespace platform {
struct Notification;
}

// A floating window: one text note edited outside its notebook window, in a
// text view of its own with a ruler and a small toolbar. The text view is a
// second pane of the note's document, which the page's view shares; closing
// the window frees that pane. A window closed with the note's text empty asks
// the notebook window (through "hfquilo.closeFloater") to delete the note.
//
// The note, its page and its notebook are looked up by the note's GUID each
// time: the controller keeps no link to them, and its document only while it
// is still the note's (an undo may give the note a new one).
//
// The controller is a child of its window and goes with it; the window stays
// above the application's other windows (on Wayland as far as the compositor
// allows). The application finds a note's floater with floaterForNote.
// Main thread only.
class NBFloatingWindowController : public QObject,
                                   public BWToolbarDelegate,
                                   public BWToolbarSegmentsDelegate,
                                   public LBRulerViewDelegate
{
    Q_OBJECT

public:
    // Opens a floating window on the text note, made key and in front: for
    // a new note numbered and naming its page after the floater. Null when
    // the note has no text document.
    static NBFloatingWindowController *makeFloaterForNote(NBTextNote &note, bool isNewNote);
    // The open floater of the note, the frontmost first; null for none.
    static NBFloatingWindowController *floaterForNote(const QString &noteGuid);
    // Every open floater, front to back.
    static QList<NBFloatingWindowController *> floaters();

    QWidget *window() const;
    const QString &noteGuid() const { return m_noteGuid; }
    // The note's document while it still is the note's; else null.
    NBLumaretDocument *doc() const;
    NBLumaretView *lumaretView() const { return m_lumaretView; }
    NBFloaterContainerView *containerView() const { return m_containerView; }
    BWToolbarView *toolbarView() const { return m_toolbarView; }

    // Actions.
    void close();
    void showFonts();
    void showColors();
    // Shows the note's page in its notebook window with the note's text
    // selected; a beep when the note or its page is gone.
    void showNote();
    void toggleRuler();
    void toggleInvisibles();
    // A beep when there is nothing to undo or redo; the tool follows.
    void undoEdit();
    void redoEdit();

    // BWToolbarDelegate.
    QString toolbarGuid() const override;
    std::span<const BWToolbarItem> toolbarItems() const override;
    QStringList defaultToolbarItems() const override;
    void toolbarAction(const QString &actionName, BWToolbarView &toolbar) override;
    // BWToolbarSegmentsDelegate: the Text Format bar (tag 2) and the Undo bar (9).
    QList<BWSegmentContent> tabsForSegments(BWToolbarSegments &bar) override;
    void tabWasSelected(uint64_t index, BWToolbarSegments &bar) override;

    // LBRulerViewDelegate: the ruler of the one text, at zoom 1.
    bool mayDrawRuler(LBRulerView *ruler) override;
    bool rulerShouldDrawIndentsAndTabs(LBRulerView *ruler) override;
    int32_t unitsForRuler(LBRulerView *ruler) override;
    double zoomForRuler(LBRulerView *ruler) override;
    bool useBlueRuler(LBRulerView *ruler) override;
    void getDocumentWidth(LBRulerView *ruler, int32_t *width, QRectF *docArea, QRectF *marginRect,
                          QRectF *marginArea) override;
    void blockBlinking(LBRulerView *ruler, bool block) override;
    bool canMoveTableLeftIndent(LBRulerView *ruler, int32_t tableAlignment) override;
    void notifyOfChangedPosition(LBRulerView *ruler, const QString &name) override;
    bool shouldHandleNotification(LBRulerView *ruler, const platform::Notification &notification) override;
    bool rulerMayDragScaleLine(LBRulerView *ruler) override;
    bool rulerShouldBlockActions(LBRulerView *ruler) override;
    QVariantMap paragraphPropertiesForRuler(LBRulerView *ruler) override;
    QVariantMap tablePropertiesForRuler(LBRulerView *ruler) override;
    void releaseProperties() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit NBFloatingWindowController(QWidget &window);
    ~NBFloatingWindowController() override;

    // The window's parts and the notices it follows (awakeFromNib).
    void awake();
    // Shows the document in the text view as a floater pane of its own.
    void setDoc(NBLumaretDocument &document);
    NBTextNote *note() const;
    NBNotebook *notebook() const;
    void windowDidBecomeKey();
    void windowDidResignKey();
    void windowWillClose();
    void blinkTimerFired();
    void selectionChanged(const platform::Notification *notification);
    void updateUndoTool();
    void resetAfterUndo(const platform::Notification &notification);
    void closeIfLocked();
    void toggleMarks();
    BWToolbarSegments *segments(const char *guid) const;

    QString m_noteGuid;
    NBLumaretDocument *m_doc = nullptr;
    NBFloaterContainerView *m_containerView = nullptr;
    LBDraftScrollView *m_scrollView = nullptr;
    NBLumaretView *m_lumaretView = nullptr;
    BWToolbarView *m_toolbarView = nullptr;
    QPointer<QTimer> m_blinkTimer;
    bool m_docWasSet = false;
    bool m_closing = false;
};
