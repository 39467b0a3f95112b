#pragma once

#include "Views/NBNoteView.h"

class NBLinkNote;

// The view of a link on the page (a link note): its display text in blue,
// underlined, in the system font at the note's size. A click on the text
// follows the link; the move strip and handles work as on any note.
class NBLinkNoteView : public NBNoteView
{
    Q_OBJECT

public:
    // The view of the note, which keeps its frame (see NBNoteView::viewForNote).
    static NBLinkNoteView *create(const std::shared_ptr<NBNote> &note, QPointF position);

    // The display text's size in the system font at the note's size.
    QSizeF bestSize() const override;
    bool managesCursor() const override { return true; }
    QMenu *menuForEvent(QContextMenuEvent *event) override;
    // The address.
    QString toolTipText(QPointF pagePoint) const override;
    QString displayText() const override;

    // The address and the display text on the clipboard.
    void copyLink();
    // Opens the link sheet on the address and the display text.
    void editLink();
    // The link sheet ended: when it succeeded, the note takes the address
    // and the name and its size, as one "Edit Link" step.
    void linkSheetFinished(const QString &address, const QString &name, bool success);
    // A link to a file opens the file unless the preferences open file links
    // themselves (the file is then shown in its folder); any other link is
    // followed.
    void openNoteFile() override;
    // The text's size in points, which also becomes the default size.
    void setLinkSize(int64_t size);

    bool validateMenuItem(const QString &action, QAction *item) override;
    void performAction(const QString &action, QAction *item) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    explicit NBLinkNoteView(const std::shared_ptr<NBNote> &note);

    NBLinkNote &linkNote() const;
    QFont textFont() const;
    // Whether the view's point (device pixels) lies on the text.
    bool onText(QPointF point) const;
    // The note takes its natural size at its origin and is saved.
    void fitToText();
};
