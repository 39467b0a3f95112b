/*
 * Draws whole pages, or chosen notes of one page, through a print view into pictures and PDFs.
 * Each drawing makes a view of its own, readies it, takes from it the rectangle to draw and passes
 * both to a drawing function. Exceptions end here: they are logged and become an empty result or
 * false. PagePdfCollector alone keeps state between calls, one writer and one painter that stay
 * open from the first page until finish.
 */
#include "OtherSources/pageRendering.h"

#include "BWImage.h"
#include "BWPDFPage.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Views/NBNoteView.h"
#include "Views/NBPrintOperation.h"
#include "Views/NBPrintView.h"
#include "bwLog.h"

#include <QPageLayout>
#include <QPageSize>

#include <cmath>
#include <exception>

namespace {

NBNotebook *NotebookOf(NBPage &page)
{
    return dynamic_cast<NBNotebook *>(page.notebook());
}

// At most the limit; a length that is no number is the limit.
double Limited(double length)
{
    // The test for NaN has to come first, because std::min with NaN as its first argument would
    // return NaN. A side of 1500 becomes 1200, one of 800 stays.
    const float single = float(length);
    return std::isnan(single) ? kPagePdfLimit : std::min(double(single), kPagePdfLimit);
}

// The sheet with each side at most the limit; its origin stays.
QRectF LimitedSheet(QRectF sheet)
{
    sheet.setSize(QSizeF(Limited(sheet.width()), Limited(sheet.height())));
    return sheet;
}

// Readies the view to draw the page alone, without a footer; the sheet the
// page takes.
QRectF PrepareExportView(NBPrintView &view, const std::shared_ptr<NBPage> &page)
{
    // The page is set before knowsPageRange, whose result is dropped: it is called for its effect
    // on the view, ahead of asking for the sheet of page 1.
    view.setExportPage(page);
    view.knowsPageRange();
    view.setSuppressFooter(true);
    return view.rectForPage(1);
}

class CoverPictures : public NBCoverPictureMaker
{
public:
    QImage pictureOfPage(const std::shared_ptr<NBPage> &page) override { return CoverPictureOfPage(page); }
};

} // namespace

QImage CoverPictureOfPage(const std::shared_ptr<NBPage> &page)
{
    if (!page)
        return QImage();
    try {
        NBPrintView view(NotebookOf(*page));
        // A sheet of 2000 by 900 points is drawn as 1200 by 900 from the same origin.
        return PictureInsideRect(view, LimitedSheet(PrepareExportView(view, page)));
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("CoverPictureOfPage extract failed"));
        return QImage();
    }
}

void InstallCoverPictures()
{
    // Static, so that the address handed over stays valid after this function returns; a second
    // call hands over the same object.
    static CoverPictures pictures;
    SetCoverPictureMaker(&pictures);
}

QByteArray PdfDataForPage(const std::shared_ptr<NBPage> &page, bool limitSize)
{
    if (!page)
        return QByteArray();
    try {
        NBPrintView view(NotebookOf(*page));
        const QRectF sheet = PrepareExportView(view, page);
        return PdfDataInsideRect(view, limitSize ? LimitedSheet(sheet) : sheet);
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("PdfDataForPage extract failed"));
        return QByteArray();
    }
}

namespace {

// The PDF of the chosen zidir alone (see CreateImageOfZidir); empty when
// nothing is chosen or it cannot be drawn.
QByteArray PdfOfZidir(const std::shared_ptr<NBPage> &page, const QSet<QString> *guids, QRectF *area)
{
    // Both start empty and area is written on every path, so without a page the caller gets an
    // empty rectangle. If drawing throws after the frame is known, area still holds that frame
    // while the PDF is empty: judge success by the PDF.
    QRectF chosen;
    QByteArray pdf;
    if (page) {
        try {
            NBPrintView view(NotebookOf(*page));
            view.setExportPage(page);
            view.setZidirOnly(true);
            view.knowsPageRange();
            view.setSuppressFooter(true);
            // Each note is set to true or false, so no mark from an earlier call lingers. This
            // must precede chosenZidirFrame, which measures the chosen ones. The marks sit on the
            // notes themselves and are not reset here.
            for (const std::shared_ptr<NBNote> &note : page->notes())
                note->setExportToImage(guids ? guids->contains(note->guid()) : note->isSelected());
            chosen = view.chosenZidirFrame();
            if (!chosen.isEmpty()) {
                // The casing around each note is no part of the picture.
                chosen.adjust(NBNoteView::kCasingLeft, NBNoteView::kCasingTop, -NBNoteView::kCasingRight,
                              -NBNoteView::kCasingBottom);
                pdf = PdfDataInsideRect(view, chosen);
            }
        } catch (...) {
            LogException(std::current_exception(), QStringLiteral("CreateImageOfZidir extract failed"));
            pdf.clear();
        }
    }
    if (area)
        *area = chosen;
    return pdf;
}

} // namespace

std::unique_ptr<BWImage> CreateImageOfZidir(const std::shared_ptr<NBPage> &page, const QSet<QString> *guids,
                                            QRectF *area)
{
    const QByteArray pdf = PdfOfZidir(page, guids, area);
    return pdf.isEmpty() ? nullptr : BWImage::initWithData(pdf);
}

QImage CreatePictureOfZidir(const std::shared_ptr<NBPage> &page, const QSet<QString> &guids, double pixelsPerPoint,
                            QRectF *area)
{
    const QByteArray pdf = PdfOfZidir(page, &guids, area);
    return pdf.isEmpty() ? QImage() : RenderPdfPageWithoutPaper(pdf, pixelsPerPoint);
}

PagePdfCollector::PagePdfCollector() : m_buffer(&m_data)
{
    // Only the buffer is opened here. The writer waits for the first page, whose size it needs
    // before painting begins.
    m_buffer.open(QIODevice::WriteOnly);
}

PagePdfCollector::~PagePdfCollector()
{
    // Covers a collector dropped without finish: painting ends while the writer it draws on still
    // exists.
    if (m_painter.isActive())
        m_painter.end();
}

bool PagePdfCollector::appendPage(const std::shared_ptr<NBPage> &page)
{
    if (!page || !m_buffer.isOpen() || m_finished)
        return false;
    try {
        NBPrintView view(NotebookOf(*page));
        const QRectF sheet = PrepareExportView(view, page);
        if (sheet.isEmpty())
            return false;
        // ExactMatch keeps the sheet's own size instead of snapping to a standard paper size near
        // it, and the empty margins let the drawing fill the sheet.
        const QPageLayout layout(QPageSize(sheet.size(), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                 QPageLayout::Portrait, QMarginsF());
        if (!m_writer) {
            m_writer = std::make_unique<QPdfWriter>(&m_buffer);
            // The layout is set before begin, since beginning to paint opens the first sheet;
            // newPage is needed only from the second page on.
            m_writer->setPageLayout(layout);
            if (!m_painter.begin(m_writer.get()))
                return false;
        } else {
            // The layout set now is the next sheet's.
            m_writer->setPageLayout(layout);
            if (!m_writer->newPage())
                return false;
        }
        // Saving and restoring keeps a transform or clip set while drawing this page from reaching
        // the next one.
        m_painter.save();
        DrawViewRect(view, m_painter, sheet);
        m_painter.restore();
        // Counted only once the page is drawn, so finish returns nothing when no page succeeded.
        ++m_pageCount;
        return true;
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("PagePdfCollector page failed"));
        return false;
    }
}

QByteArray PagePdfCollector::finish()
{
    if (m_finished || m_pageCount == 0)
        return QByteArray();
    m_finished = true;
    // Ending the painter completes the PDF in the buffer, so it must happen before m_data is
    // returned. A second call to finish gives an empty array.
    m_painter.end();
    m_writer.reset();
    return m_data;
}
