#pragma once

#include "Model/NBPageLayout.h"
#include "Views/NBPageBackgroundImage.h"

#include <QHash>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class NBNote;
class NBNoteView;
class NBNotebook;
class NBPage;
class NBSection;
class QPainter;

// What a print job tells the print view: its paper (the printer's own
// printable area included), the margins it prints within (points), the sheet
// being drawn (from 1) and how many sheets the job prints.
struct NBPrintJob {
    NBPrintInfo printInfo;
    QMarginsF margins;
    uint64_t currentPage = 1;
    uint64_t pageRangeLength = 0;
};

// The scope of a print job (the preference printScope).
enum NBPrintScope : int32_t {
    kPrintCurrentPage = 0,
    kPrintSection = 1,
    kPrintNotebook = 2,
};

// One paginated page: its sheets run across its columns first, then down its
// rows. size is the sheets' total extent (columns by rows of sheets); the
// break lists are the page's at pagination (cumulative right and bottom
// edges of the sheet columns and rows), kept so that a later layout of the
// page for the screen does not move the sheets being printed.
struct NBPrintPageEntry {
    std::shared_ptr<NBPage> page;
    uint64_t count = 0;
    QSizeF size;
    uint64_t columns = 1;
    std::vector<double> pageWidths;
    std::vector<double> pageHeights;
};

// The view through which pages become paper and PDF, in view units (points,
// y downwards). In print mode (a job set) it paginates the current page, its
// section or the whole notebook for the job's paper, a page larger than a
// sheet cut along its page-layout breaks or scaled down to one sheet, and
// draws each sheet with an optional footer. In export mode (no job) the
// export page becomes one sheet as large as its zidir; zidir-only mode draws
// only the zidir chosen for a picture, without background or footer.
//
// Each sheet draws a fresh copy of its page (forPrinting, with copies of its
// zidir), whose note views are children of this view while the sheet is
// drawn. Main thread only.
class NBPrintView : public QWidget
{
    Q_OBJECT

public:
    // The clip of zidir-only mode: everything.
    static constexpr double kUnclippedSize = 1000000;
    // Room around the zidir of a page drawn whole.
    static constexpr double kPageRoom = 16;
    // The extent of a view with nothing to print.
    static constexpr double kEmptyExtent = 32;

    // A view of the notebook (the one current when the view is made).
    explicit NBPrintView(NBNotebook *notebook, QWidget *parent = nullptr);
    ~NBPrintView() override;

    // Print mode while a job is set (the job outlives its use here); null
    // for export mode. Set before knowsPageRange.
    void setPrintJob(const NBPrintJob *job) { m_printJob = job; }
    const NBPrintJob *printJob() const { return m_printJob; }
    // Export mode's page; without one the notebook's current page.
    void setExportPage(const std::shared_ptr<NBPage> &page) { m_exportPage = page; }
    bool zidirOnly() const { return m_zidirOnly; }
    void setZidirOnly(bool zidirOnly) { m_zidirOnly = zidirOnly; }
    // Never reserve (when set before pagination) nor draw the footer.
    bool suppressFooter() const { return m_suppressFooter; }
    void setSuppressFooter(bool suppress) { m_suppressFooter = suppress; }
    // The area of the sheet being drawn, which note views that print
    // differently read.
    const QRectF &clipRect() const { return m_clipRect; }
    void setClipRect(const QRectF &rect) { m_clipRect = rect; }

    // Paginates: the sheets are numbered 1 to totalPages; the answer is that
    // range (first, count).
    std::pair<uint64_t, uint64_t> knowsPageRange();
    // The rectangle of a sheet (from 1) in view units, its footer strip
    // below its content.
    QRectF rectForPage(uint64_t sheet) const;
    // The part of its page (page coordinates) that a sheet (from 0) shows,
    // and the page's entry (null without one).
    QRectF trueRectForPage(uint64_t index, const NBPrintPageEntry **entry) const;
    // Draws the job's current sheet (the first without a job), the painter
    // in view units; rect is the sheet's rectangle.
    void drawRect(QPainter &painter, const QRectF &rect);
    // After a sheet: its page copy and note views go.
    void endPage();
    // The union of the frames of the views of the export page's zidir chosen
    // for a picture (exportToImage), in page points, the views made ready to
    // be drawn; empty when none is chosen.
    QRectF chosenZidirFrame();

    // The pagination's results.
    uint64_t totalPages() const { return m_totalPages; }
    double pageScale() const { return m_pageScale; }
    double footerHeight() const { return m_footerHeight; }
    const QRectF &pageRect() const { return m_pageRect; }
    // The view's bounds: every page's extent.
    const QRectF &maxPageRect() const { return m_maxPageRect; }
    const std::vector<NBPrintPageEntry> &pageDicts() const { return m_pageDicts; }
    int32_t printScope() const { return m_printScope; }
    bool scaleToFit() const { return m_scaleToFit; }

private:
    void addNotebook();
    void addSection(const NBSection &section);
    void addPage(const std::shared_ptr<NBPage> &page);
    // The entry holding the sheet (from 0), and the sheet's index within it.
    const NBPrintPageEntry *entryOfSheet(uint64_t index, uint64_t *withinPage) const;

    // Drawing (NBPrintView_Drawing.cpp).
    // Makes the printing copy of the page.
    void preparePrintingCopy(const NBPage &page);
    void releasePrintingCopy();
    // The view of a note of the printing copy, made when first needed: a
    // sheet that shows few of a page's zidir lays out only theirs.
    NBNoteView *noteView(const std::shared_ptr<NBNote> &note);
    void drawBackground(QPainter &painter, const QRectF &rect);
    void drawNote(QPainter &painter, const std::shared_ptr<NBNote> &note, const QRectF &sheet, QPointF offset);
    void drawFooter(QPainter &painter, const NBPage &page, uint64_t sheet, uint64_t total, const QRectF &rect) const;

    const NBPrintJob *m_printJob = nullptr;
    NBNotebook *m_notebook;
    std::shared_ptr<NBPage> m_exportPage;
    std::shared_ptr<NBPage> m_currentPage;
    QHash<const NBNote *, NBNoteView *> m_noteViews;
    QRectF m_pageRect;
    QRectF m_maxPageRect;
    QRectF m_clipRect;
    double m_pageScale = 1.0;
    double m_footerHeight = 0;
    NBPageBackgroundImage m_backgroundImage;
    uint64_t m_totalPages = 0;
    std::vector<NBPrintPageEntry> m_pageDicts;
    int32_t m_printScope = kPrintCurrentPage;
    bool m_scaleToFit = false;
    bool m_zidirOnly = false;
    bool m_suppressFooter = false;
    bool m_obeyNoPrintFlags = false;
};
