#pragma once

#include "BWPopoverBaseVC.h"
#include "BWView.h"

#include <QImage>
#include <QColor>
#include <QPointer>

#include <deque>
#include <memory>

class NBNotebook;
class NBPage;
class QScrollArea;
class QTimer;

// The page picker: every page of a notebook as a thumbnail, in rows under a
// header for each section, in a scroll view inside a popover. A click on a
// thumbnail shows that page and closes the popover.
//
// Thumbnails are made one at a time, a page every 0.05 second, while the
// picker shows placeholders, and kept as JPEG files named by the page's GUID
// in the cache folder, where the next opening finds them. A file older than
// the last change of its page is made again. The thumbnails of pages under
// a password are never written: they live in the page (previewImage) only
// while the picker shows and until the password is locked again.
//
// Each section and page keeps its place in the picker in its previewRect.
// Main thread only.
class NBPagePickerView : public BWView, public BWPopoverDependent
{
    Q_OBJECT

public:
    static constexpr double kThumbnailWidth = 157;
    static constexpr double kThumbnailHeight = 202;
    static constexpr int kMaxColumns = 4;
    static constexpr int kPreviewIntervalMs = 50;

    // The picker of the notebook for the popover's controller, not yet laid out.
    NBPagePickerView(BWPopoverBaseVC *controller, NBNotebook *notebook, QWidget *parent = nullptr);
    ~NBPagePickerView() override;

    // Opens the picker of the notebook in a popover of the window, at least
    // as tall as the height given, beside the anchor point (global
    // coordinates): left of it for Qt::LeftEdge, else below it, centred, and
    // kept on the anchor's screen. Answers the popover's controller, which
    // the popover owns.
    static BWPopoverBaseVC *openPicker(NBNotebook &notebook, QWidget *window, QPoint anchor, Qt::Edge edge,
                                       int minimumHeight);

    // Lays out every section and page (awakeFromNib); call once the view
    // stands in its scroll view.
    void awakeFromNib();
    // The thumbnail of the page: in memory, else from its file; without
    // either it is made now (create) or queued (none answered then).
    QImage previewForPage(const std::shared_ptr<NBPage> &page, bool createIfNeeded);
    // Makes the first queued thumbnail.
    void createNextPreview();
    // Scrolls the current page's thumbnail to the middle.
    void scrollToCurrentPage();
    // BWPopoverDependent: no more thumbnails are made.
    void popoverWillClose() override;

    // The thumbnail file of the page: its GUID with "jpg" in the cache folder;
    // empty when there is no cache folder.
    static QString previewPath(const NBPage &page);

    // The layout's figures.
    double lineHeight() const { return m_lineHeight; }
    double headerHeight() const { return m_headerHeight; }
    int columns() const { return m_columns; }
    double gap() const { return m_gap; }
    size_t pendingCount() const { return m_pendingPages.size(); }
    bool shuttingDown() const { return m_shuttingDown; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QScrollArea *scrollView() const;
    QRectF visibleRect() const;
    QString currentPageGuid() const;
    void layOut();
    void dropProtectedPreviews();
    void clearPreviews();

    QPointer<BWPopoverBaseVC> m_controller;
    NBNotebook *m_notebook = nullptr;
    // The section headers' gradient, from the first colour at the top.
    QColor m_gradientStart;
    QColor m_gradientEnd;
    double m_lineHeight = 0;
    double m_headerHeight = 0;
    int m_columns = kMaxColumns;
    double m_gap = 0;
    double m_pendingHeight = 0;
    std::deque<std::weak_ptr<NBPage>> m_pendingPages;
    QPointer<QTimer> m_previewTimer;
    bool m_shuttingDown = false;
};
