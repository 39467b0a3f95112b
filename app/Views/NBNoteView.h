#pragma once

#include "BWView.h"

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <memory>

class NBNote;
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

protected:
    // The note's view draws scaled to the page's zoom, in page points
    // relative to its casing's origin.
    double zoom() const { return m_zoom; }

private:
    std::shared_ptr<NBNote> m_note;
    double m_zoom = 1.0;
    bool m_keep = false;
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
