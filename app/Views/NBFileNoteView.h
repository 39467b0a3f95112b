#pragma once

#include "Views/NBNoteTitleField.h"
#include "Views/NBNoteView.h"

#include <memory>

class BWImage;
class NBFileNote;

// The view of a file on the page (a file note): the file's icon, or a
// preview of its content, with the note's title under it in a field that
// edits it. A double click on the icon opens the file; a single click
// selects the note when the preferences select zidir by a click.
//
// Geometry, inside subviewFrame: the icon is a square of the note's icon
// size at the top, centred, made smaller when the note is smaller; the title
// takes the rest below the icon size and 4 points.
class NBFileNoteView : public NBNoteView
{
    Q_OBJECT

public:
    // The view of the note at the position (see NBNoteView::viewForNote); a
    // note without size takes its natural size there.
    static NBFileNoteView *create(const std::shared_ptr<NBNote> &note, QPointF position);
    ~NBFileNoteView() override;

    // As wide as the title in the small system font and 4 points, or the
    // icon when wider; as high as the icon, 4 points and a line.
    QSizeF bestSize() const override;
    QMenu *menuForEvent(QContextMenuEvent *event) override;
    // The file's path ("<In notebook>" for a file kept in the notebook) and
    // when the file was last modified.
    QString toolTipText(QPointF pagePoint) const override;
    QString displayText() const override;
    // The title field shows the note's title, and the view follows the page.
    void usePageView(NBPageView &pageView) override;

    // The picture drawn; null until the next drawing looks it up again.
    const std::shared_ptr<BWImage> &iconImage() const { return m_iconImage; }
    void setIconImage(const std::shared_ptr<BWImage> &image) override;
    // The icon and title rectangles in the view's coordinates, page points.
    QRectF iconRect() const;
    QRectF titleRect() const;
    NBNoteTitleField *titleField() const { return m_titleField; }

    // The icon size in points, which also becomes the default icon size.
    void setSize(int64_t size);
    // Removes the preview (the icon shows at once), or asks for one, which
    // arrives later; the preferences remember the choice for new notes.
    void useFilePreview();

    bool validateMenuItem(const QString &action, QAction *item) override;
    void performAction(const QString &action, QAction *item) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    explicit NBFileNoteView(const std::shared_ptr<NBNote> &note);

    NBFileNote &fileNote() const;
    bool inIcon(QPointF point) const;
    // A press on the icon: taken by the view unless the page inserts space.
    void iconPress(QMouseEvent *event, int clickCount);
    // The note takes its natural size at its origin and is saved.
    void fitToContent();
    // The title field in the title rectangle, at the page's zoom.
    void layoutTitleField();

    NBNoteTitleField *m_titleField = nullptr;
    std::shared_ptr<BWImage> m_iconImage;
    bool m_usePreview = false;
    bool m_clickInIcon = false;
    int m_clickCount = 0;
};
