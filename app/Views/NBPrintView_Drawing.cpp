#include "Views/NBPrintView.h"

#include "BWImage.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBPrefController_Model.h"
#include "Model/NBMediaNote.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBMovieView.h"
#include "Views/NBNoteView.h"
#include "Views/NBTextNoteView.h"
#include "bwGraphics.h"
#include "bwKolor.h"
#include "bwQtColor.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFooterRuleWidth = 0.5;
constexpr double kFooterRuleRise = 1.25;

// The place of the page in its notebook: the notebook's name, then the
// section's when the notebook has other than one, then the page's when its
// section has other than one.
QString FooterLabel(const NBPage &page)
{
    const NBSection *section = page.section();
    const auto *notebook = dynamic_cast<const NBNotebook *>(section ? section->parent().get() : nullptr);
    QString label = notebook ? notebook->name() : QString();
    if (!section)
        return label;
    if (notebook && notebook->children().size() != 1)
        label += QStringLiteral(" / ") + section->name();
    if (section->pages().size() != 1)
        label += QStringLiteral(" / ") + page.name();
    return label;
}

// The rows of a sheet that a text draws: a text draws every line that meets
// the area it is asked for, so a sheet that ends inside a pixel row leaves
// that row to the next sheet, and no line cut between two sheets is printed
// on both (its lines' tops are the sheets' breaks).
QRect LinesOfSheet(const QRectF &sheet)
{
    const int top = int(std::ceil(sheet.top()));
    const int bottom = int(std::floor(sheet.bottom()));
    const int left = int(std::floor(sheet.left()));
    const int right = int(std::ceil(sheet.right()));
    return QRect(left, top, right - left, std::max(0, bottom - top));
}

} // namespace

void NBPrintView::drawRect(QPainter &painter, const QRectF &rect)
{
    const uint64_t index = m_printJob ? m_printJob->currentPage - 1 : 0;
    const NBPrintPageEntry *entry = nullptr;
    const QRectF sheet = trueRectForPage(index, &entry);
    if (sheet.isEmpty() || !entry)
        return;
    const NBPage &page = *entry->page;
    if (const NBSection *section = page.section(); section && section->isLocked())
        return;
    if (!m_currentPage || m_currentPage->guid() != page.guid() || m_currentPage->forceReload())
        preparePrintingCopy(page);
    if (!m_currentPage)
        return;

    QPointF offset;
    QRectF area = rect;
    if (m_zidirOnly) {
        m_clipRect = QRectF(0, 0, kUnclippedSize, kUnclippedSize);
    } else {
        area.setHeight(area.height() - m_footerHeight);
        m_clipRect = area;
        offset = area.topLeft() - sheet.topLeft();
        painter.save();
        painter.setClipRect(m_clipRect, Qt::IntersectClip);
        if (!m_currentPage->suppressPrintBackground())
            drawBackground(painter, area);
    }
    for (const std::shared_ptr<NBNote> &note : m_currentPage->notes())
        drawNote(painter, note, sheet, offset);
    if (m_zidirOnly)
        return;
    painter.restore();
    if (m_printJob && !m_suppressFooter && NBPrefController::sharedInstance().pageFooter())
        drawFooter(painter, *m_currentPage, m_printJob->currentPage, m_printJob->pageRangeLength, area);
}

void NBPrintView::endPage()
{
    releasePrintingCopy();
}

QRectF NBPrintView::chosenZidirFrame()
{
    const NBPrintPageEntry *entry = nullptr;
    trueRectForPage(0, &entry);
    if (!entry)
        return QRectF();
    if (!m_currentPage || m_currentPage->guid() != entry->page->guid())
        preparePrintingCopy(*entry->page);
    QRectF chosen;
    if (!m_currentPage)
        return chosen;
    for (const std::shared_ptr<NBNote> &note : m_currentPage->notes())
        if (const NBNoteView *view = note->exportToImage() ? noteView(note) : nullptr)
            chosen = chosen.isNull() ? view->frame() : chosen.united(view->frame());
    return chosen.width() > 0 ? chosen : QRectF();
}

void NBPrintView::preparePrintingCopy(const NBPage &page)
{
    releasePrintingCopy();
    auto copy = std::dynamic_pointer_cast<NBPage>(page.copy());
    if (!copy)
        return;
    copy->setForPrinting(true);
    copy->copyZidir();
    copy->setForceReload(false);
    m_currentPage = std::move(copy);
}

NBNoteView *NBPrintView::noteView(const std::shared_ptr<NBNote> &note)
{
    if (NBNoteView *made = m_noteViews.value(note.get()))
        return made;
    NBNoteView *view = NBNoteView::viewForNote(note, QPointF(0, 0));
    if (!view)
        return nullptr;
    view->setParent(this);
    view->show();
    m_noteViews.insert(note.get(), view);
    return view;
}

void NBPrintView::releasePrintingCopy()
{
    // The views first: a text's view lets go of its pane in the copy's document.
    qDeleteAll(m_noteViews);
    m_noteViews.clear();
    m_currentPage.reset();
}

void NBPrintView::drawBackground(QPainter &painter, const QRectF &rect)
{
    NBPage &page = *m_currentPage;
    // The picture is read once while the sheets share it.
    if (m_backgroundImage.load(page))
        m_backgroundImage.draw(painter, page, rect);
    else if (KolorIsValid(page.backgroundKolor()))
        painter.fillRect(rect, QColorFromColor(ColorFromKolor(page.backgroundKolor())));
    if (const int32_t ruleLine = DrawnRuleLine(page.ruleLine()); ruleLine != kRuleLineNone)
        DrawRuleLines(painter, ruleLine, rect, 0, 0, 1.0);
}

void NBPrintView::drawNote(QPainter &painter, const std::shared_ptr<NBNote> &note, const QRectF &sheet,
                           QPointF offset)
{
    if ((m_zidirOnly && !note->exportToImage()) || note->noteType() == kNoteTypeWeb)
        return;
    // The original's frame: a text's copy may have grown with its text.
    NBNotebookRegistry *registry = m_zidirOnly ? nullptr : m_currentPage->notebook();
    const auto original =
        std::dynamic_pointer_cast<NBNote>(registry ? registry->elementForGuid(note->guid(), kElementNote) : nullptr);
    const bool originalFrame = original && !original->frame().isEmpty();
    // Where the copy's frame counts, it is the one its view laid out.
    NBNoteView *view = originalFrame ? nullptr : noteView(note);
    QRectF frame = !original      ? note->frame()
                   : originalFrame ? original->frame()
                                   : QRectF(original->frame().topLeft(), note->frame().size());
    if (!frame.intersects(sheet))
        return;
    frame.translate(offset);
    // A note outside the area drawn (with its casing, where its border lies)
    // needs no view.
    const QRectF reach = frame.adjusted(-NBNoteView::kCasingLeft, -NBNoteView::kCasingTop, NBNoteView::kCasingRight,
                                        NBNoteView::kCasingBottom);
    if (!reach.intersects(m_clipRect))
        return;
    if (!view)
        view = noteView(note);
    if (!view)
        return;
    view->setNoteFrame(frame);
    view->setSuppressCasing(true);
    note->setBlocked(true);
    const int32_t type = note->noteType();
    QRect shownArea = m_clipRect.toAlignedRect();
    if (type == kNoteTypeText || type == kNoteTypeTitle) {
        if (auto *text = qobject_cast<NBTextNoteView *>(view)) {
            text->setPrinting();
            shownArea = LinesOfSheet(m_zidirOnly ? sheet : sheet.translated(offset).intersected(m_clipRect));
        }
    } else if (type == kNoteTypeVideo) {
        // A video prints its first picture, fitted into the note.
        auto *video = dynamic_cast<NBVideoNote *>(note.get());
        const std::shared_ptr<NBNoteMovie> movie =
            video && qobject_cast<NBMovieView *>(view->innerView()) ? video->movie() : nullptr;
        const std::shared_ptr<BWImage> still = movie ? movie->stillImage(true) : nullptr;
        if (!still || still->size().isEmpty())
            return;
        QRectF picture(QPointF(0, 0), still->size());
        CenterRectangle(picture, frame);
        painter.drawImage(picture, still->bitmap());
        return;
    }
    const QRect placed = view->geometry();
    const QRegion shown = QRegion(placed.intersected(shownArea)).translated(-placed.topLeft());
    // A widget renders its region's top left at the target point: the part
    // of a note that a sheet shows below the note's top goes that far down.
    if (!shown.isEmpty())
        view->render(&painter, placed.topLeft() + shown.boundingRect().topLeft(), shown, QWidget::DrawChildren);
}

void NBPrintView::drawFooter(QPainter &painter, const NBPage &page, uint64_t sheet, uint64_t total,
                             const QRectF &rect) const
{
    const QFont font = PageFooterFont(NBPrefController::sharedInstance().defaultFont());
    const QFontMetricsF metrics(font);
    const QString label = FooterLabel(page);
    const QString number = QStringLiteral("Page %1 of %2").arg(sheet).arg(total);
    const double y = rect.bottom() + m_footerHeight - metrics.height();
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(rect.left(), y + metrics.ascent()), label);
    painter.drawText(QPointF(rect.right() - metrics.horizontalAdvance(number), y + metrics.ascent()), number);
    painter.setPen(QPen(Qt::black, kFooterRuleWidth));
    painter.drawLine(QPointF(rect.left(), y - kFooterRuleRise), QPointF(rect.right(), y - kFooterRuleRise));
    painter.restore();
}
