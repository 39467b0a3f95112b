#pragma once

#include "Views/NBNoteView.h"

#include <QPointF>

#include <cstdint>
#include <memory>

class NBPDFNote;
class NBPDFView;
class QMenu;

// The view of a PDF note: its pages in a scroll view with two small
// scrollers (on a page being printed, the PDF view alone). It loads the
// document at its first drawing (a failed load is not tried again), forwards
// find, zoom, focus and printing to the PDF view, aims the note's context
// menu at itself or, for the items marked for it, at the PDF view, sizes the
// note to its pages, and converts the note into an image note or a text
// note (NBPDFNoteView_Convert.cpp).
class NBPDFNoteView : public NBNoteView
{
    Q_OBJECT

public:
    static constexpr double kMinimumSide = 120;

    // The view of a new or shown PDF note at the position (see
    // NBNoteView::viewForNote). A note without size takes the default size
    // for PDF notes, else its first page's (turned with the page). A note of
    // a page being printed gets the printed form: its pages without a scroll
    // view. Null when the document is needed at once (printing, or to size
    // the note) and cannot be loaded.
    static NBPDFNoteView *create(const std::shared_ptr<NBNote> &note, QPointF position);

    QSizeF minimumSize() const override { return QSizeF(kMinimumSide, kMinimumSide); }
    bool managesCursor() const override { return true; }
    QWidget *clickTarget(const QPointF &globalPoint) const override;
    bool scrollContent(const QWheelEvent &event) override;
    NBPDFView *pdfView() const;
    bool loadFailed() const { return m_loadFailed; }
    // Loads the note's document once; false when there is none.
    bool ensurePdfLoaded();

    QMenu *menuForEvent(QContextMenuEvent *event) override;
    // Aims the items of a menu: those marked for the PDF view at it, the
    // others of the top level (and sizing in a submenu) at this view.
    void retargetContextMenu(QMenu &menu, NBPDFView *pdfView, bool topLevel);
    void becomeFirstResponder(int32_t mode) override;
    // Finds in the document from its start or after the current selection;
    // a match is selected in the PDF view, the note selected alone.
    bool find(const QString &text, bool fromStart, bool ignoreCase) override;
    void clearFindResults() override;
    // Marks every occurrence of the search string (ignoring case), found on a
    // worker with a document of its own.
    void startBackgroundSearch();
    void ensureSelectionVisible() override;
    // A pinch changes the zoom of the pages, not the note's size: 1.0 from
    // fitting the width, else the zoom times the factor.
    void magnifyBy(double factor) override;
    bool isDocumentLocked() const override;

    void printPDFNote();
    // The note takes the size of one row of pages (all rows in the
    // continuous modes) at the current zoom.
    void sizeToFit();
    void convertImageNote();
    void convertToTextNote();

    bool validateMenuItem(const QString &action, QAction *item) override;
    void performAction(const QString &action, QAction *item) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    explicit NBPDFNoteView(const std::shared_ptr<NBNote> &note);

    NBPDFNote &pdfNote() const;
    bool unlocked() const;
    void makeInnerView(bool forPrinting);

    bool m_loadFailed = false;
    // Raised by each background search and by clearing: older results are dropped.
    uint64_t m_searchGeneration = 0;
};
