/*
 * Shows a notebook's pages as captioned thumbnails under their section headers in a popover, and
 * selects the page that is clicked. openPicker builds the popover and, once it is shown, has
 * awakeFromNib measure the fonts and lay everything out. layOut stores the rectangles in the
 * sections and pages themselves, where painting, clicks and scrolling read them back. Painting
 * never renders a missing picture: it draws a placeholder and queues the page, and a timer renders
 * one page at a time. Finished pictures are also kept in the pages, so the destructor clears them.
 */
#include "Views/NBPagePicker.h"

#include "Controllers/NBNotebookManager.h"
#include "Core/fileSupport.h"
#include "Model/NBLocks.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Views/NBPagePreview.h"

#include "BWImage.h"
#include "NotificationCenter.h"
#include "bwAppearance.h"
#include "bwGraphics.h"
#include "bwKernelGraphics.h"
#include "bwKolor.h"
#include "bwQtColor.h"
#include "bwSystemColor.h"
#include "bwTextDrawing.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QGuiApplication>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Room between a section's header and its first row, and what a row takes
// below its thumbnails besides the caption.
constexpr double kHeaderRoom = 16;
// layOut adds this to the caption's line height to step from the top of one row to the top of the
// next: 236 for a caption 14 high.
constexpr double kRowRoom = 222;
// The caption's position and the cell tested for redrawing both use this gap, so they have to
// change together.
constexpr double kCaptionGap = 4;
constexpr double kCurrentPageMargin = 4;
// The popover's own size (the picker scrolls inside it).
constexpr int kPopoverWidth = 700;
// The least height: openPicker takes the caller's minimum when that is larger.
constexpr int kPopoverHeight = 520;

QFont BoldFont()
{
    QFont font = SystemUIFont();
    font.setBold(true);
    return font;
}

QColor Gray(uint32_t index)
{
    return QColorFromColor(GrayColor(index));
}

// Pages whose section is locked, or whose password has not been given, show
// no picture of their content.
bool PageIsHidden(const NBPage &page)
{
    // A page may have no section; then its own lock status alone decides.
    const NBSection *section = page.section();
    const int32_t status = page.lockStatus();
    return (section && section->isLocked()) || status == kLockStatusNotebookLocked ||
           status == kLockStatusSectionLocked;
}

// Pages under a password of their section or notebook.
bool PageIsProtected(const NBPage &page)
{
    // Any status but kLockStatusNone counts, while PageIsHidden looks for two particular ones.
    // Pictures of these pages stay out of the cache folder and are dropped when a section is
    // locked again.
    return page.lockStatus() != kLockStatusNone;
}

// The placeholder of a page without its thumbnail yet: a blank sheet with a
// folded corner.
const QImage &MissingFileImage()
{
    // Drawn once, at the first call, and shared from then on, which is why a reference can be
    // returned.
    static const QImage image = [] {
        QImage sheet(QSize(int(NBPagePickerView::kThumbnailWidth), int(NBPagePickerView::kThumbnailHeight)),
                     QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::transparent);
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::Antialiasing);
        // Origins at half a pixel let the outline, 1 wide, fill whole pixels: a line at 24.5
        // covers 24 to 25.
        const QRectF paper(24.5, 20.5, 108, 140);
        const double fold = 24;
        QPainterPath outline;
        outline.moveTo(paper.topLeft());
        outline.lineTo(paper.right() - fold, paper.top());
        outline.lineTo(paper.right(), paper.top() + fold);
        outline.lineTo(paper.bottomRight());
        outline.lineTo(paper.bottomLeft());
        outline.closeSubpath();
        painter.fillPath(outline, QColor(244, 244, 244));
        painter.setPen(QPen(QColor(160, 160, 160), 1));
        painter.drawPath(outline);
        // The flap's two inner edges: down from (108.5, 20.5) to (108.5, 44.5), then right to
        // (132.5, 44.5), where the cut corner ends.
        painter.drawPolyline(QPolygonF({QPointF(paper.right() - fold, paper.top()),
                                        QPointF(paper.right() - fold, paper.top() + fold),
                                        QPointF(paper.right(), paper.top() + fold)}));
        return sheet;
    }();
    return image;
}

std::vector<std::shared_ptr<NBSection>> SectionsOf(const NBNotebook *notebook)
{
    std::vector<std::shared_ptr<NBSection>> sections;
    if (!notebook)
        return sections;
    // Only direct children are looked at, in their order, and those that are not sections are
    // passed over. The shared pointers keep the sections alive while a caller walks the list.
    for (const std::shared_ptr<NBElement> &child : notebook->children())
        if (auto section = std::dynamic_pointer_cast<NBSection>(child))
            sections.push_back(std::move(section));
    return sections;
}

} // namespace

NBPagePickerView::NBPagePickerView(BWPopoverBaseVC *controller, NBNotebook *notebook, QWidget *parent)
    : BWView(parent), m_controller(controller), m_notebook(notebook)
{
    // Qt no longer clears the background for this widget, so paintEvent must fill the whole dirty
    // area itself before it draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Thumbnails of pages under a password go with the password.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("hfquilo.relockSection"), nullptr,
        [this](const platform::Notification &) { dropProtectedPreviews(); });
}

NBPagePickerView::~NBPagePickerView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_previewTimer)
        m_previewTimer->stop();
    // The pictures belong to the pages and would otherwise stay in memory after the picker is
    // gone.
    clearPreviews();
}

BWPopoverBaseVC *NBPagePickerView::openPicker(NBNotebook &notebook, QWidget *window, QPoint anchor, Qt::Edge edge,
                                              int minimumHeight)
{
    auto *popover = new QWidget(window, Qt::Popup);
    // Closing the popover deletes it together with its child widgets, the picker among them.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->resize(kPopoverWidth, std::max(kPopoverHeight, minimumHeight));
    auto *controller = new BWPopoverBaseVC(popover);
    auto *scroll = new QScrollArea(popover);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    auto *picker = new NBPagePickerView(controller, &notebook);
    scroll->setWidget(picker);
    const QSize size = popover->size();
    // With the left edge the popover lies to the left of the anchor and is centred on its height;
    // otherwise it hangs below, centred on its width. For an anchor at (1000, 500) and a size of
    // 700 by 520 that gives (300, 240) or (650, 500).
    QRect frame = edge == Qt::LeftEdge ? QRect(QPoint(anchor.x() - size.width(), anchor.y() - size.height() / 2), size)
                                       : QRect(QPoint(anchor.x() - size.width() / 2, anchor.y()), size);
    if (const QScreen *screen = QGuiApplication::screenAt(anchor)) {
        const QRect room = screen->availableGeometry();
        // QRect::right() is the last pixel inside, hence the + 1: on a screen from 0 to 1919, a
        // popover 700 wide can start at 1220 at most. The inner max keeps the upper limit from
        // falling below the lower, which std::clamp requires; a popover too large for the screen
        // then starts at its left or top edge.
        frame.moveLeft(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
        frame.moveTop(std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    }
    popover->move(frame.topLeft());
    controller->setPopover(popover);
    popover->show();
    // Has to follow show(): layOut measures the viewport, which has its final size only once the
    // popover's layout has run.
    picker->awakeFromNib();
    return controller;
}

QString NBPagePickerView::previewPath(const NBPage &page)
{
    // Without a cache folder the path is empty, which previewForPage takes as having no file to
    // look for.
    const std::optional<QString> folder = PathToCacheFolder();
    if (!folder)
        return QString();
    return QDir(*folder).filePath(page.guid() + QStringLiteral(".jpg"));
}

QScrollArea *NBPagePickerView::scrollView() const
{
    // QScrollArea puts its widget inside a viewport, so the scroll area is not the direct parent
    // and has to be searched for upwards.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(up))
            return scroll;
    return nullptr;
}

QRectF NBPagePickerView::visibleRect() const
{
    const QScrollArea *scroll = scrollView();
    if (!scroll)
        return QRectF();
    const QRect viewport = scroll->viewport()->rect();
    // The result is in the picker's own coordinates and moves with the scrolling: 300 points down,
    // its top is 300. Outside a scroll area it is an empty rectangle.
    return QRectF(mapFrom(scroll->viewport(), viewport.topLeft()), QSizeF(viewport.size()));
}

QString NBPagePickerView::currentPageGuid() const
{
    const NBNotebookWindow *window = m_notebook ? m_notebook->windowController() : nullptr;
    return window ? window->shownPageGuid() : QString();
}

void NBPagePickerView::awakeFromNib()
{
    // The headers' gradient: from the accent colour, lightened in the light
    // appearance, to the background.
    const std::optional<BWColor> accent = AccentColor(kNoKolor);
    if (!accent) {
        m_gradientStart = QColor(152, 182, 238);
        m_gradientEnd = Gray(1);
    } else if (g_darkMode) {
        m_gradientStart = QColorFromColor(*accent);
        m_gradientEnd = Gray(4);
    } else {
        m_gradientStart = QColorFromColor(LightenColor(KolorFromColorCore(accent)));
        m_gradientEnd = Gray(1);
    }
    m_lineHeight = SizeOfTextInFont(QStringLiteral(" "), SmallSystemUIFont()).height();
    m_headerHeight = SizeOfTextInFont(QStringLiteral(" "), BoldFont()).height() + 8;
    if (m_controller)
        m_controller->setDependent(this);
    // Comes last because the rows and headers are placed with the two heights measured above.
    layOut();
}

// Four thumbnails and five equal gaps fill the width; a narrower view takes
// fewer columns, at least one, so that thumbnails never overlap.
void NBPagePickerView::layOut()
{
    const QScrollArea *scroll = scrollView();
    const QRectF visible = visibleRect();
    const double scroller = scroll ? scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    const double width = visible.width() - scroller;
    m_columns = kMaxColumns;
    const auto gapFor = [width](int columns) {
        // There is one gap more than there are columns. If a thumbnail were 150 wide, a width of
        // 685 would give (685 - 600) / 5 = 17 for four columns.
        return double(std::floor(float((width - columns * kThumbnailWidth) / (columns + 1))));
    };
    // With the same 150, a width of 500 gives -20 for four columns, so three are tried: 50 / 4,
    // rounded down to 12.
    while (m_columns > 1 && gapFor(m_columns) < 0)
        --m_columns;
    // A single column can still be wider than the view; its gap is then 0 instead of negative.
    m_gap = std::max(0.0, gapFor(m_columns));

    double y = visible.top();
    for (const std::shared_ptr<NBSection> &section : SectionsOf(m_notebook)) {
        section->setPreviewRect(QRectF(visible.left(), y, width, m_headerHeight));
        y += m_headerHeight + kHeaderRoom;
        const std::vector<std::shared_ptr<NBPage>> pages = section->pages();
        for (size_t index = 0; index < pages.size(); ++index) {
            const int column = int(index % size_t(m_columns));
            pages[index]->setPreviewRect(
                QRectF(m_gap + column * (kThumbnailWidth + m_gap), y, kThumbnailWidth, kThumbnailHeight));
            // The row ends at its last column or at the section's last page, whichever comes
            // first: six pages in four columns move y after the fourth and the sixth. A section
            // without pages takes up only its header and the room below it.
            if (column == m_columns - 1 || index + 1 == pages.size())
                y += m_lineHeight + kRowRoom;
        }
    }
    // The height is applied again at the next drawing, which then centres
    // the current page.
    m_pendingHeight = y;
    // The height never shrinks here, since the present one is the lower limit.
    resize(int(std::max(visible.width(), 1.0)), std::max(height(), int(std::ceil(y))));
    update();
}

void NBPagePickerView::paintEvent(QPaintEvent *event)
{
    const QRectF dirty = event->rect();
    QPainter painter(this);
    painter.fillRect(dirty, g_darkMode ? Gray(4) : Gray(1));
    // A value other than 0 means that a layout is waiting to be applied. It is reset before the
    // resize, so this happens once per layout, and the scrolling is put off until this paint has
    // finished.
    if (m_pendingHeight != 0) {
        const int wanted = int(std::max(double(height()), double(float(m_pendingHeight))));
        m_pendingHeight = 0;
        if (wanted != height())
            resize(width(), wanted);
        QTimer::singleShot(0, this, &NBPagePickerView::scrollToCurrentPage);
    }
    const QRectF visible = visibleRect();
    const QString current = currentPageGuid();
    const QFont bold = BoldFont();
    const QFont small = SmallSystemUIFont();
    for (const std::shared_ptr<NBSection> &section : SectionsOf(m_notebook)) {
        // Sections and pages lie in ascending order, so the first one that starts below the dirty
        // area ends its loop.
        if (section->previewRect().top() >= dirty.bottom())
            break;
        QRectF header = section->previewRect();
        // The stored header leaves out the scroll bar's width; it is drawn across the whole
        // visible width instead.
        header.setWidth(visible.width() > 0 ? visible.width() : width());
        if (header.intersects(dirty)) {
            QLinearGradient gradient(header.topLeft(), header.bottomLeft());
            gradient.setColorAt(0, m_gradientStart);
            gradient.setColorAt(1, m_gradientEnd);
            painter.fillRect(header, gradient);
            painter.setFont(bold);
            painter.setPen(Gray(7));
            painter.drawText(header, Qt::AlignCenter, section->safeName());
        }
        for (const std::shared_ptr<NBPage> &page : section->pages()) {
            const QRectF thumbnail = page->previewRect();
            if (thumbnail.top() >= dirty.bottom())
                break;
            // Takes in the caption, so a redraw that touches only the text still draws the page.
            const QRectF cell = thumbnail.adjusted(0, 0, 0, m_lineHeight + kCaptionGap);
            if (!cell.intersects(dirty))
                continue;
            const bool isCurrent = page->guid() == current;
            if (isCurrent)
                painter.fillRect(cell.adjusted(-kCurrentPageMargin, -kCurrentPageMargin, kCurrentPageMargin,
                                               kCurrentPageMargin),
                                 QColorFromColor(LightenedHighlightColor()));
            QImage image;
            // A hidden page never asks for a picture, so it is not queued either. For the others,
            // false means that a missing picture is queued rather than rendered during the paint.
            if (!PageIsHidden(*page))
                image = previewForPage(page, false);
            if (image.isNull())
                image = MissingFileImage();
            QRectF fitted(QPointF(0, 0), QSizeF(image.size()));
            // The inset of 1 leaves room for the frame drawn around the thumbnail below.
            CenterRectangle(fitted, thumbnail.adjusted(1, 1, -1, -1));
            if (const std::unique_ptr<BWImage> drawn = BWImage::initWithCGImage(image, QSizeF(image.size())))
                drawn->drawInRectNormally(painter, fitted);
            painter.setPen(QPen(Gray(4), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(thumbnail.adjusted(0.5, 0.5, -0.5, -0.5));
            painter.setFont(small);
            painter.setPen(isCurrent && g_darkMode ? Qt::white : Qt::black);
            painter.drawText(QRectF(thumbnail.left(), thumbnail.bottom() + kCaptionGap, thumbnail.width(), m_lineHeight),
                             Qt::AlignCenter, page->safeName());
        }
    }
}

void NBPagePickerView::mousePressEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    const double bottom = visibleRect().bottom();
    for (const std::shared_ptr<NBSection> &section : SectionsOf(m_notebook)) {
        for (const std::shared_ptr<NBPage> &page : section->pages()) {
            // Pages from here on start below the visible part and cannot have been clicked.
            if (page->previewRect().top() >= bottom)
                return;
            if (page->previewRect().contains(point)) {
                // The page is selected before the popover closes, and the method returns straight
                // after, because closing ends the life of this view too.
                NBNotebookManager::sharedInstance().selectPage(page);
                if (m_controller)
                    m_controller->closePopover();
                return;
            }
        }
    }
}

// Looks for the picture in the page, then in the cache file, and only then queues the page or
// renders it, as createIfNeeded says. A null image means that there is none for now.
QImage NBPagePickerView::previewForPage(const std::shared_ptr<NBPage> &page, bool createIfNeeded)
{
    if (m_shuttingDown || !page)
        return QImage();
    if (!page->previewImage().isNull())
        return page->previewImage();
    // A protected page's picture is never read from or written to a file.
    const bool isProtected = PageIsProtected(*page);
    const QString path = isProtected ? QString() : previewPath(*page);
    if (!path.isEmpty()) {
        const QFileInfo file(path);
        // A file made before the page last changed is made again.
        if (file.exists() && uint64_t(file.lastModified().toSecsSinceEpoch()) >= page->modificationTime()) {
            // An unreadable file gives a null image and falls through to a new rendering. A
            // picture read here is not stored in the page, so the next call reads the file again.
            const QImage image(path);
            if (!image.isNull())
                return image;
        }
    }
    if (!createIfNeeded) {
        // Repeated paints can queue the same page several times; createNextPreview skips the
        // entries whose page has a picture by then.
        m_pendingPages.push_back(page);
        if (!m_previewTimer) {
            m_previewTimer = new QTimer(this);
            connect(m_previewTimer, &QTimer::timeout, this, &NBPagePickerView::createNextPreview);
            m_previewTimer->start(kPreviewIntervalMs);
        }
        return QImage();
    }
    // Rendering works on a copy of the page, and only the finished picture goes back to the
    // original.
    const auto copy = std::dynamic_pointer_cast<NBPage>(page->copy());
    if (!copy)
        return QImage();
    copy->copyZidir();
    const QImage image = PreviewImageSavedToPath(copy, path);
    // After a failure the page stays without a picture, so the next paint that reaches it queues
    // it again.
    if (!image.isNull())
        page->setPreviewImage(image);
    return image;
}

void NBPagePickerView::createNextPreview()
{
    // Each tick tries at most one page, which leaves time for input in between. With A, A, B
    // queued and nothing cached, the first tick renders A, the second skips the other A and
    // renders B, and the third finds the queue empty and stops the timer.
    while (!m_pendingPages.empty()) {
        // The queue does not keep pages alive; one deleted in the meantime gives null here and is
        // skipped.
        const std::shared_ptr<NBPage> page = m_pendingPages.front().lock();
        m_pendingPages.pop_front();
        if (!page || !page->previewImage().isNull())
            continue;
        if (!previewForPage(page, true).isNull())
            update(page->previewRect().toAlignedRect());
        return;
    }
    if (m_previewTimer) {
        m_previewTimer->stop();
        // This runs from the timer's own timeout signal, so the timer must not be deleted on the
        // spot. Clearing the pointer lets previewForPage start a new one later.
        m_previewTimer->deleteLater();
        m_previewTimer = nullptr;
    }
}

void NBPagePickerView::scrollToCurrentPage()
{
    QScrollArea *scroll = scrollView();
    if (!scroll || !m_notebook)
        return;
    QRectF current;
    // If the page is not found, the rectangle stays empty and the list scrolls to its top.
    if (const auto page = std::dynamic_pointer_cast<NBPage>(m_notebook->elementForGuid(currentPageGuid(), kElementPage)))
        current = page->previewRect();
    const QRectF visible = visibleRect();
    // Centres the page: with its top at 1000, a height of 180 and 520 visible, y is 1000 - 340 / 2
    // = 830. Pages near the start would give a negative value and stop at 0.
    const double y = std::max(0.0, double(std::floor(float(current.top() - (visible.height() - current.height()) * 0.5))));
    scroll->horizontalScrollBar()->setValue(0);
    scroll->verticalScrollBar()->setValue(int(y));
}

void NBPagePickerView::popoverWillClose()
{
    if (m_previewTimer) {
        m_previewTimer->stop();
        m_previewTimer->deleteLater();
        m_previewTimer = nullptr;
    }
    // A paint that still arrives while the popover closes would otherwise queue pages and start
    // the timer again.
    m_shuttingDown = true;
}

void NBPagePickerView::dropProtectedPreviews()
{
    // Unprotected pages keep their pictures. The protected ones have no cache file to fall back
    // on, so theirs must be rendered anew.
    for (const std::shared_ptr<NBSection> &section : SectionsOf(m_notebook))
        for (const std::shared_ptr<NBPage> &page : section->pages())
            if (PageIsProtected(*page))
                page->setPreviewImage(QImage());
    update();
}

void NBPagePickerView::clearPreviews()
{
    // No redraw follows, because this runs from the destructor. The files in the cache folder stay
    // for the next picker.
    for (const std::shared_ptr<NBSection> &section : SectionsOf(m_notebook))
        for (const std::shared_ptr<NBPage> &page : section->pages())
            page->setPreviewImage(QImage());
}
