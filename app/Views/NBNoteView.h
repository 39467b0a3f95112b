#pragma once

#include "BWView.h"

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

class NBNote;
class QContextMenuEvent;
class QMenu;
class NBPageView;

// The view of one note on the page canvas, a child of the page view. The page
// view keeps the link between a note and its view (the model builds without
// widgets), places the view at the note's casing times the zoom and stacks it
// in the page's order of children.
//
// This is the part of the note view the canvas relies on: its note, its casing
// around the note's frame, and how it is put on and taken off the canvas. The
// kinds' views and what they draw come with the note views themselves.
class NBNoteView : public BWView
{
    Q_OBJECT

public:
    // Margins of the casing around the note's frame, in page points: the move
    // strip above, room for the handles on the other sides.
    static constexpr double kCasingLeft = 10;
    static constexpr double kCasingTop = 12;
    static constexpr double kCasingRight = 10;
    static constexpr double kCasingBottom = 10;

    explicit NBNoteView(const std::shared_ptr<NBNote> &note, QWidget *parent = nullptr);

    // A new view for the note, made by the installed maker; null when none
    // is installed or it cannot make one. A position other than (0, 0) moves
    // the note's frame there, rounded down; (0, 0) keeps the frame.
    static NBNoteView *viewForNote(const std::shared_ptr<NBNote> &note, QPointF position);

    NBNote *note() const { return m_note.get(); }
    // The casing in page points: the note's frame grown by the margins.
    virtual QRectF frame() const;
    // Stores the frame in the note and places the view for it.
    virtual void setNoteFrame(const QRectF &frame);

    bool keep() const { return m_keep; }
    void setKeep(bool keep) { m_keep = keep; }

    // Puts the view on the page view directly below the overlay when it is
    // not there yet, marks it kept and its note ready.
    void addToView(NBPageView &pageView, QWidget &overlay);
    // Takes the view off the canvas; the page view then deletes it. The note
    // keeps its frame and loses its ready mark.
    void detachView();
    // Places the view at its casing times the page view's zoom.
    void layoutForZoom(double zoom);

    // What the page view asks of a note's view; each kind answers for
    // itself, the base as a view without an inner view.
    // The inner view (text view, drawing, picture...); null in the base.
    virtual QWidget *innerView() const { return nullptr; }
    // Takes the focus into the inner view; for text, mode 0 puts the caret at
    // the start, 23 keeps the selection, any other selects all.
    virtual void becomeFirstResponder(int32_t mode);
    // Scrolls the view's selection, or the view, into the page's visible area.
    virtual void ensureSelectionVisible();
    // Accepts or refuses mouse events (inserting space disables zidir).
    virtual void enable(bool /*enabled*/) {}
    bool hovering() const { return m_hovering; }
    virtual void setHovering(bool hovering) { m_hovering = hovering; }
    // Text: the engine's idle edit step and the caret's blink.
    virtual void idleEdit() {}
    virtual void blinkInsertionPoint() {}
    // Whether the inner view's caret must not blink now.
    virtual bool blockBlink() const { return false; }
    // A title: the page name follows the title text.
    virtual void forceTitleMatch() {}
    // Audio and video: plays from the position in seconds.
    virtual void resumePlayback(double /*seconds*/) {}
    // Text, title and PDF: whether the text holds a match, which is shown.
    virtual bool find(const QString & /*text*/, bool /*fromStart*/, bool /*ignoreCase*/) { return false; }
    // Text: the range of the bookmark (start, length); none when missing.
    virtual std::optional<std::pair<int32_t, int32_t>> rangeOfBookmark(const QString & /*name*/) const
    {
        return std::nullopt;
    }
    virtual void setSelectedRange(int32_t /*start*/, int32_t /*length*/) {}
    virtual void showFindResults(int32_t /*start*/, int32_t /*length*/) {}
    // Text: whether a picture of the text lies under the page point.
    virtual bool isImageUnderPoint(QPointF /*point*/) const { return false; }
    // Pictures and drawings: scaled by a pinch, turned by a rotation.
    virtual void magnifyBy(double /*factor*/) {}
    virtual void setRotation(int32_t /*rotation*/) {}
    // The note's own menu for a right click; null for none.
    virtual QMenu *menuForEvent(QContextMenuEvent * /*event*/) { return nullptr; }
    // Text: whether the note grows with its text as it is typed.
    virtual void setAutoExpand(bool /*autoExpand*/) {}
    // Text and title: hidden text formats are taken out of the whole text.
    virtual void removeHiddenFormats() {}

protected:
    // The note's view draws scaled to the page's zoom, in page points
    // relative to its casing's origin.
    double zoom() const { return m_zoom; }

private:
    std::shared_ptr<NBNote> m_note;
    double m_zoom = 1.0;
    bool m_keep = false;
    bool m_hovering = false;
};

// Makes the view of a note: the note views install theirs at start; tests and
// benchmarks install their own. Null makes none.
class NBNoteViewMaker
{
public:
    virtual ~NBNoteViewMaker() = default;
    virtual NBNoteView *makeView(const std::shared_ptr<NBNote> &note) = 0;
};
void SetNoteViewMaker(NBNoteViewMaker *maker);

// The casing of a note frame, as a note view's frame() answers it.
QRectF CasingForNoteFrame(const QRectF &noteFrame);
// A rectangle in page points as the canvas places it: device pixels at the zoom.
QRect DeviceRectForPageRect(const QRectF &rect, double zoom);
