/*
 * Cuts pages into numbered sheets and answers where each sheet lies. A pagination run first
 * settles scope, scale and sheet size from the print job or, without one, from export defaults. It
 * then gathers an entry for each page that has something to print, and last fixes the scale and
 * the overall bounds. The two rectangle lookups read the entries, sheet size and bounds left by
 * that run, so they answer properly only after it.
 */
#include "Views/NBPrintView.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookParts.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Views/NBNoteView.h"

#include <cmath>

namespace {

// The page the notebook's window shows; none without a window.
std::shared_ptr<NBPage> ShownPage(NBNotebook *notebook)
{
    // A null notebook, a notebook without a window, or a shown element that is not a page all end
    // in null, which addPage accepts.
    NBNotebookWindow *window = notebook ? notebook->windowController() : nullptr;
    if (!window)
        return nullptr;
    return std::dynamic_pointer_cast<NBPage>(notebook->elementForGuid(window->shownPageGuid(), kElementPage));
}

// The extent raised to a whole number of printable lengths.
double WholeSheets(double extent, double printable)
{
    if (!(printable > 0))
        return extent;
    // Rounds up in whole points: with 700 printable, an extent of 701 gives 1400 / 700 = 2 sheets,
    // while 700.5 stays at 1, since an excess under a point adds none.
    const float sheets = std::floor(float((extent + printable - 1) / printable));
    return double(sheets) * printable;
}

} // namespace

// The notebook is held by raw pointer and not owned, so it has to outlive later paginations. With
// null, sheets can come only from an export page.
NBPrintView::NBPrintView(NBNotebook *notebook, QWidget *parent) : QWidget(parent), m_notebook(notebook)
{
    // Never shown: its note views are drawn onto sheets, not the screen.
    setAttribute(Qt::WA_DontShowOnScreen);
}

NBPrintView::~NBPrintView()
{
    releasePrintingCopy();
}

// Reads the job, export page and footer suppression as they stand now, so changing one of them
// needs another call. A view with nothing to print answers {1, 0}.
std::pair<uint64_t, uint64_t> NBPrintView::knowsPageRange()
{
    QSizeF printable;
    if (m_printJob) {
        const NBPrefController &preferences = NBPrefController::sharedInstance();
        const NBPrintInfo &info = m_printJob->printInfo;
        m_printScope = preferences.printScope();
        // Fitting applies to the current page alone; the section and notebook scopes are cut along
        // page breaks whatever the preference says.
        m_scaleToFit = preferences.scaleToFit() && m_printScope == kPrintCurrentPage;
        m_obeyNoPrintFlags = true;
        const NBPrintPreferences print = CurrentPrintPreferences();
        m_footerHeight = !m_suppressFooter && preferences.pageFooter() ? print.footerHeight : 0;
        const QMarginsF &margins = m_printJob->margins;
        printable = QSizeF(info.paperSize.width() - margins.left() - margins.right(),
                           info.paperSize.height() - margins.top() - margins.bottom());
        // A factor of 0 counts as 1, which also keeps the division below defined.
        m_pageScale = info.scalingFactor != 0 ? info.scalingFactor : 1.0;
        // The sheet is measured in view units: at a scale of 0.5, paper 500 points wide holds 1000
        // units. When fitting, it stays in points until the scale is worked out below.
        m_pageRect.setSize(m_scaleToFit ? printable : PageSizeForPrint(info) / m_pageScale);
    } else {
        m_footerHeight = 0;
        m_pageScale = 1.0;
        m_obeyNoPrintFlags = false;
        m_scaleToFit = false;
        m_printScope = kPrintCurrentPage;
    }
    m_pageRect.moveTo(0, 0);
    // Results of an earlier run are dropped first, since addPage only adds to them.
    m_totalPages = 0;
    m_maxPageRect = QRectF();
    m_pageDicts.clear();

    if (m_printScope == kPrintSection) {
        const std::shared_ptr<NBPage> shown = ShownPage(m_notebook);
        if (const NBSection *section = shown ? shown->section() : nullptr)
            addSection(*section);
    } else if (m_printScope == kPrintNotebook) {
        addNotebook();
    } else {
        // An export page takes precedence over the shown page here, even with a job set.
        addPage(m_exportPage ? m_exportPage : ShownPage(m_notebook));
    }

    // Runs before the scaling below, which divides by these extents.
    if (!(m_maxPageRect.width() > 0))
        m_maxPageRect.setWidth(kEmptyExtent);
    if (!(m_maxPageRect.height() > 0))
        m_maxPageRect.setHeight(kEmptyExtent);
    m_maxPageRect.moveTo(0, 0);
    if (!m_printJob) {
        // Without a job the sheet becomes the extent itself, so WholeSheets comes to one sheet: an
        // extent of 100 gives 199 / 100, floored to 1.
        m_pageRect = m_maxPageRect;
        printable = m_pageRect.size();
    }

    if (m_scaleToFit) {
        const QSizeF sheet = m_pageRect.size();
        const QSizeF extent = m_maxPageRect.size();
        // A page that already fits is never enlarged; the bounds grow to the sheet instead.
        if (sheet.width() >= extent.width() && sheet.height() >= extent.height()) {
            m_pageScale = 1.0;
            m_maxPageRect = m_pageRect;
        } else {
            // The smaller ratio wins so that both sides fit. A 500 by 700 sheet and a 1000 by 1000
            // extent give 0.5 and 0.7; the scale is 0.5 and the bounds become 1000 by 1400, which
            // scale back to exactly 500 by 700.
            const double byWidth = sheet.width() / extent.width();
            const double byHeight = sheet.height() / extent.height();
            // The bounds take the sheet's proportions.
            if (byHeight > byWidth) {
                m_pageScale = byWidth;
                m_maxPageRect.setHeight(sheet.height() * extent.width() / sheet.width());
            } else {
                m_pageScale = byHeight;
                m_maxPageRect.setWidth(sheet.width() * extent.height() / sheet.height());
            }
        }
    } else {
        m_maxPageRect.setWidth(WholeSheets(m_maxPageRect.width(), printable.width()));
        m_maxPageRect.setHeight(WholeSheets(m_maxPageRect.height(), printable.height()));
    }
    resize(QSize(int(std::ceil(m_maxPageRect.width() * m_pageScale)), int(std::ceil(m_maxPageRect.height() * m_pageScale))));
    return {1, m_totalPages};
}

void NBPrintView::addNotebook()
{
    if (!m_notebook)
        return;
    for (const std::shared_ptr<NBElement> &child : m_notebook->children())
        if (const auto *section = dynamic_cast<const NBSection *>(child.get()))
            addSection(*section);
}

void NBPrintView::addSection(const NBSection &section)
{
    // A section marked this way drops all its pages, whatever their own flags; export mode ignores
    // both kinds of flag.
    if (m_obeyNoPrintFlags && section.noPrint())
        return;
    for (const std::shared_ptr<NBPage> &page : section.pages())
        addPage(page);
}

void NBPrintView::addPage(const std::shared_ptr<NBPage> &page)
{
    if (!page || (m_obeyNoPrintFlags && page->noPrint()))
        return;
    NBPrintPageEntry entry;
    entry.page = page;
    const QSizeF sheet = m_pageRect.size();
    if (!m_scaleToFit && m_printJob) {
        // The layout for this paper has to come before the breaks are read. A page lacking breaks
        // in either direction gets no entry, so columns is never 0 where rectForPage divides by
        // it.
        LayoutPage(*page, m_printJob->printInfo);
        const NBPageBreaks &breaks = page->pageBreaks();
        if (!breaks.pageWidths || !breaks.pageHeights || breaks.pageWidths->empty() || breaks.pageHeights->empty())
            return;
        entry.pageWidths = *breaks.pageWidths;
        entry.pageHeights = *breaks.pageHeights;
        entry.columns = entry.pageWidths.size();
        entry.count = entry.columns * entry.pageHeights.size();
        entry.size = QSizeF(sheet.width() * double(entry.columns), sheet.height() * double(entry.pageHeights.size()));
    } else {
        QRectF extent;
        for (const std::shared_ptr<NBNote> &note : page->notes())
            extent = extent.united(note->adjustedFrame());
        if (extent.isEmpty())
            return;
        entry.count = 1;
        entry.columns = 1;
        // Measured from the page's origin, not from the leftmost note: notes spanning x 100 to 300
        // give a width of 316.
        entry.size = QSizeF(extent.right() + kPageRoom, extent.bottom() + kPageRoom);
    }
    // Each page starts at the origin, so the union keeps the largest width and the largest height,
    // not a sum: 1000 by 700 with 500 by 1400 gives 1000 by 1400.
    m_maxPageRect = m_maxPageRect.united(QRectF(QPointF(0, 0), entry.size));
    m_totalPages += entry.count;
    m_pageDicts.push_back(std::move(entry));
}

const NBPrintPageEntry *NBPrintView::entryOfSheet(uint64_t index, uint64_t *withinPage) const
{
    // Each entry passed takes its sheets off the index: with entries of 2 and 3 sheets, index 3
    // becomes 1 within the second. Past the last sheet the answer is null and withinPage is left
    // untouched.
    for (const NBPrintPageEntry &entry : m_pageDicts) {
        if (index < entry.count) {
            *withinPage = index;
            return &entry;
        }
        index -= entry.count;
    }
    return nullptr;
}

QRectF NBPrintView::rectForPage(uint64_t sheet) const
{
    // Sheet 0 is caught here because the unsigned subtraction below would wrap around.
    if (m_scaleToFit || m_pageDicts.empty() || sheet == 0)
        return m_maxPageRect;
    uint64_t within = 0;
    const NBPrintPageEntry *entry = entryOfSheet(sheet - 1, &within);
    if (!entry)
        return m_maxPageRect;
    // Row by row, from the left: with 3 columns, index 4 is row 1, column 1.
    const uint64_t row = within / entry->columns;
    const uint64_t column = within % entry->columns;
    const QSizeF size = m_pageRect.size();
    // Rows step by the content height alone; the footer only lengthens the rectangle.
    return QRectF(double(column) * size.width(), double(row) * size.height(), size.width(),
                  size.height() + m_footerHeight);
}

QRectF NBPrintView::trueRectForPage(uint64_t index, const NBPrintPageEntry **entry) const
{
    *entry = nullptr;
    if (m_pageDicts.empty())
        return m_maxPageRect;
    // A fitted or exported page is a single sheet, so the index is not looked at.
    if (m_scaleToFit || !m_printJob) {
        *entry = &m_pageDicts.front();
        return m_maxPageRect;
    }
    uint64_t within = 0;
    *entry = entryOfSheet(index, &within);
    if (!*entry)
        return QRectF();
    const uint64_t row = within / (*entry)->columns;
    const uint64_t column = within % (*entry)->columns;
    const std::vector<double> &widths = (*entry)->pageWidths;
    const std::vector<double> &heights = (*entry)->pageHeights;
    if (column >= widths.size() || row >= heights.size())
        return QRectF();
    // The breaks are cumulative edges, so a sheet starts where the one before it ends: widths of
    // 500 and 900 put column 1 at x 500 with a width of 400.
    const double x0 = column == 0 ? 0 : widths[column - 1];
    const double y0 = row == 0 ? 0 : heights[row - 1];
    return QRectF(x0, y0, widths[column] - x0, heights[row] - y0);
}
