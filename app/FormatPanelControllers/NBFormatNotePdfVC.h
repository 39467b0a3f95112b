#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

class NBPDFView;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;

// How one selected PDF note shows its document: zoom (or the pages scaled to
// the note's width), display mode, annotations, which pages are in view and
// a step back or forward by a row of pages. The PDF view saves the note
// itself; scrolling or zooming in the note updates the panel.
class NBFormatNotePdfVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;

    void selectionChanged(const platform::Notification *notice) override;
    // The PDF view of the single selected PDF note; null otherwise.
    NBPDFView *pdfView() const;

    // Reads the zoom from the field or the slider; 0 gives 10 %.
    void setZoom(QWidget *sender);
    void autoSize(bool on);
    // A row of pages forward, or back.
    void navigate(bool forward);
    void setDisplayMode(int mode);
    void showAnnotations(bool on);
    // The note as wide as its widest row of pages.
    void sizeToFit();
    // Which pages are in view, and whether a step back or forward is possible.
    void pdfDidScroll(const platform::Notification *notice);

    QLineEdit *zoomField() const { return m_zoomField; }
    QSlider *zoomSlider() const { return m_zoomSlider; }
    QCheckBox *autoSizeButton() const { return m_autoSizeButton; }
    QCheckBox *showAnnotationsButton() const { return m_showAnnotationsButton; }
    QButtonGroup *displayModeMatrix() const { return m_displayModeMatrix; }
    QLabel *pageCountField() const { return m_pageCountField; }
    QToolButton *backSegment() const { return m_backSegment; }
    QToolButton *forwardSegment() const { return m_forwardSegment; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    QLineEdit *m_zoomField = nullptr;
    QSlider *m_zoomSlider = nullptr;
    QCheckBox *m_autoSizeButton = nullptr;
    QCheckBox *m_showAnnotationsButton = nullptr;
    QButtonGroup *m_displayModeMatrix = nullptr;
    QLabel *m_pageCountField = nullptr;
    QToolButton *m_backSegment = nullptr;
    QToolButton *m_forwardSegment = nullptr;
    QPushButton *m_sizeToFitButton = nullptr;
};

// The text of the pages in view: "Page 3 of 12", "Page 3-4 of 12", or
// without pages in view "1 page" / "12 pages" (numbers grouped as the
// user's locale groups them).
QString VisiblePagesText(uint64_t first, uint64_t count, uint64_t pageCount);
