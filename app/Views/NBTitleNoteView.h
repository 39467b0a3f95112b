#pragma once

#include "Views/NBTextNoteView.h"

class QMouseEvent;

namespace platform {
struct Notification;
}

// The view of a page's title: the one-line text in a rounded box with the
// page's date below it and, on a locked page, a lock badge before the date.
// Its size comes from the title's first line, never from the text's height.
// Typing renames the page; a rename elsewhere rewrites the title. A click
// into the title's text edits it; a click on the date asks for the page's date.
class NBTitleNoteView : public NBTextNoteView
{
    Q_OBJECT

public:
    // The narrowest title line, in points.
    static constexpr double kMinimumLineWidth = 216;

    static NBTitleNoteView *create(const std::shared_ptr<NBNote> &note, QPointF position);

    // The note's size from its first laid-out line.
    QSizeF bestSize() const override;
    void setNoteFrame(const QRectF &frame) override;
    void resizeNote() override {}
    void documentHeightChanged() override {}
    void didResignFirstResponder() override;
    // A title shows its whole line: the box follows the text.
    void textChanged(bool suppressExpand) override;
    // The title becomes the page's name when they differ.
    void forceTitleMatch() override;

    // The height of one line of the small system font, which the date takes.
    static double dateLineHeight();
    QRectF titleBoxFrame() const;
    QRectF dateLineFrame() const;

    // The page view's mouse events that belong to the title: a press on the
    // date line (released on it), and a press into the text with its drag.
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // A click on the date of an unlocked page: the page's date dialog opens.
    void pageDateRequested();

protected:
    using NBTextNoteView::NBTextNoteView;
    QRectF textViewFrame() const override;
    void install(NBPageView &pageView) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The note takes its best size.
    void followText();
    void externalRename(const platform::Notification &notification);
    // Draws the lock badge at the start of the rectangle, which then begins after it.
    void drawLockImage(QPainter &painter, QRectF &rect) const;
    // The page point of a mouse event of the page view.
    QPointF pagePoint(const QMouseEvent &event) const;
    bool dateTakesClicks() const;
    bool takeMouse(QMouseEvent &event);
    bool m_observingRenames = false;
    // A press that began on the date line, or in the text, is held.
    bool m_clickInDate = false;
    bool m_clickInText = false;
};
