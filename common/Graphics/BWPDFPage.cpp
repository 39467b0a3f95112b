#include "BWPDFPage.h"

#include "BWPDFText.h"

#include "bwImageBitmaps.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>
#include <poppler-qt6.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

namespace {

// Poppler reports every flaw of a damaged document on the standard error;
// the library answers such a document as none and keeps quiet.
void SilencePoppler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, QVariant());
        poppler::set_debug_error_function([](const std::string &, void *) {}, nullptr);
    });
}

// Poppler sizes its table of objects by the highest object number a damaged
// document names (in an object's header, the trailer's /Size or a
// cross-reference section), so a few hundred bytes naming object 4,000,000
// cost seconds and hundreds of megabytes. No sound document numbers its
// objects beyond its own length in bytes.
qsizetype PlausibleObjectCount(const QByteArray &data)
{
    return std::max<qsizetype>(qsizetype(1) << 16, data.size());
}

bool IsPdfWhite(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// The number whose last digit stands just before end (-1 for none; capped
// above any plausible count).
qint64 NumberEndingAt(const QByteArray &data, qsizetype end)
{
    qsizetype start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(data[start - 1])))
        --start;
    if (start == end)
        return -1;
    qint64 value = 0;
    for (qsizetype i = start; i < end && value <= std::numeric_limits<int>::max(); ++i)
        value = value * 10 + (data[i] - '0');
    return value;
}

// The number that starts after white space from at (-1 for none), and where it ends.
qint64 NumberStartingAt(const QByteArray &data, qsizetype at, qsizetype *end)
{
    while (at < data.size() && IsPdfWhite(data[at]))
        ++at;
    *end = at;
    while (*end < data.size() && std::isdigit(static_cast<unsigned char>(data[*end])))
        ++*end;
    return *end > at ? NumberEndingAt(data, *end) : -1;
}

bool NamesTooManyObjects(const QByteArray &data)
{
    const qint64 limit = PlausibleObjectCount(data);
    // "N G obj": the object number before the generation.
    for (qsizetype at = data.indexOf("obj"); at >= 0; at = data.indexOf("obj", at + 3)) {
        qsizetype end = at;
        while (end > 0 && IsPdfWhite(data[end - 1]))
            --end;
        qsizetype generation = end;
        while (generation > 0 && std::isdigit(static_cast<unsigned char>(data[generation - 1])))
            --generation;
        if (generation == end)
            continue;
        end = generation;
        while (end > 0 && IsPdfWhite(data[end - 1]))
            --end;
        if (NumberEndingAt(data, end) > limit)
            return true;
    }
    // "/Size N" and a cross-reference section's "first count".
    for (qsizetype at = data.indexOf("/Size"); at >= 0; at = data.indexOf("/Size", at + 5)) {
        qsizetype end = 0;
        if (NumberStartingAt(data, at + 5, &end) > limit)
            return true;
    }
    for (qsizetype at = data.indexOf("xref"); at >= 0; at = data.indexOf("xref", at + 4)) {
        qsizetype end = 0;
        const qint64 first = NumberStartingAt(data, at + 4, &end);
        const qint64 count = first >= 0 ? NumberStartingAt(data, end, &end) : -1;
        if (first > limit || count > limit || first + count > limit)
            return true;
    }
    return false;
}

QRectF BoxRect(const poppler::page &page, poppler::page_box_enum box)
{
    const poppler::rectf rect = page.page_rect(box);
    return QRectF(rect.x(), rect.y(), rect.width(), rect.height());
}

// A page's /Rotate entry, clockwise.
uint32_t OwnAngle(const Poppler::Page &page)
{
    switch (page.orientation()) {
    case Poppler::Page::Landscape:
        return 90;
    case Poppler::Page::UpsideDown:
        return 180;
    case Poppler::Page::Seascape:
        return 270;
    case Poppler::Page::Portrait:
        break;
    }
    return 0;
}

bool IsQuarterTurn(uint32_t degrees)
{
    return degrees == 90 || degrees == 270;
}

// A rectangle of the page in points (PDF space, y upward) as it lies in the
// crop box turned clockwise by the angle, y downward from its top left.
QRectF TurnedWithinCropBox(const QRectF &rect, const QRectF &cropBox, uint32_t degrees)
{
    const double u = rect.x() - cropBox.x();
    const double v = cropBox.bottom() - rect.bottom();
    const double w = rect.width();
    const double h = rect.height();
    switch (degrees) {
    case 90:
        return QRectF(cropBox.height() - v - h, u, h, w);
    case 180:
        return QRectF(cropBox.width() - u - w, cropBox.height() - v - h, w, h);
    case 270:
        return QRectF(v, cropBox.width() - u - w, h, w);
    default:
        return QRectF(u, v, w, h);
    }
}

// The device pixels the painter can change: its device's, less what its clip
// leaves out. Generous where a device's size is not in device pixels; none for
// a device without a size (one that records drawing).
std::optional<QRect> VisibleDeviceRect(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    bool invertible = false;
    const QTransform world = painter.worldTransform().inverted(&invertible);
    if (device->width() <= 0 || device->height() <= 0 || !invertible)
        return std::nullopt;
    // The device's own area in device pixels: a widget paints into its
    // window's backing store, where it lies at its place in the window.
    const QTransform base = world * painter.deviceTransform();
    QRect visible = base.mapRect(QRectF(0, 0, device->width(), device->height())).toAlignedRect();
    if (painter.hasClipping())
        visible &= painter.deviceTransform().mapRect(painter.clipBoundingRect()).toAlignedRect();
    // A widget repaints only the region its window asked for.
    if (const QPaintEngine *engine = painter.paintEngine(); engine && !engine->systemClip().isEmpty())
        visible &= engine->systemClip().boundingRect();
    return visible;
}

} // namespace

std::shared_ptr<BWPDFDocument> BWPDFDocument::open(const QByteArray &data)
{
    SilencePoppler();
    if (data.size() > std::numeric_limits<int>::max() || NamesTooManyObjects(data))
        return nullptr;
    std::shared_ptr<BWPDFDocument> document(new BWPDFDocument);
    document->m_data = data;
    document->m_renderer = Poppler::Document::loadFromData(document->m_data);
    if (!document->m_renderer || document->m_renderer->isLocked())
        return nullptr;
    document->m_boxes.reset(poppler::document::load_from_raw_data(document->m_data.constData(),
                                                                  int(document->m_data.size())));
    if (!document->m_boxes || document->m_boxes->is_locked() ||
        document->m_boxes->pages() != document->m_renderer->numPages())
        return nullptr;
    document->m_renderer->setRenderHint(Poppler::Document::Antialiasing);
    document->m_renderer->setRenderHint(Poppler::Document::TextAntialiasing);
    return document;
}

std::shared_ptr<BWPDFDocument> BWPDFDocument::openFile(const QString &path)
{
    const std::optional<QByteArray> data = ReadImageFile(path);
    return data ? open(*data) : nullptr;
}

namespace {

// The reader's painter draws letters as shapes, which no reader of the
// printout can find or copy: each word goes on top again as clear text of a
// font the printout can carry, fitted into the word's box.
void DrawSearchableText(QPainter &painter, const Poppler::Page &page)
{
    // Measured at one size, then scaled into each box.
    constexpr int kMeasureSize = 100;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(kMeasureSize);
    const QFontMetricsF metrics(font);
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0, 0));
    // The words as the page runs before its own turn, so that each is set
    // along its line; the page is then turned as it is shown.
    const QSizeF shown = page.pageSizeF();
    Poppler::Page::Rotation unturn = Poppler::Page::Rotate0;
    switch (page.orientation()) {
    case Poppler::Page::Landscape:
        painter.translate(shown.width(), 0);
        painter.rotate(90);
        unturn = Poppler::Page::Rotate270;
        break;
    case Poppler::Page::UpsideDown:
        painter.translate(shown.width(), shown.height());
        painter.rotate(180);
        unturn = Poppler::Page::Rotate180;
        break;
    case Poppler::Page::Seascape:
        painter.translate(0, shown.height());
        painter.rotate(270);
        unturn = Poppler::Page::Rotate90;
        break;
    case Poppler::Page::Portrait:
        break;
    }
    for (const std::unique_ptr<Poppler::TextBox> &word : page.textList(unturn)) {
        const QRectF box = word->boundingBox();
        const double width = metrics.horizontalAdvance(word->text());
        if (!box.isEmpty() && width > 0) {
            painter.save();
            painter.translate(box.topLeft());
            painter.scale(box.width() / width, box.height() / metrics.height());
            painter.drawText(QPointF(0, metrics.ascent()), word->text());
            painter.restore();
        }
    }
    painter.restore();
}

} // namespace

bool BWPDFDocument::printPages(QPagedPaintDevice &device) const
{
    // A document of its own: printing draws through the painter, the screen
    // through pictures.
    const std::unique_ptr<Poppler::Document> printing = Poppler::Document::loadFromData(m_data);
    if (!printing || printing->isLocked())
        return false;
    printing->setRenderBackend(Poppler::Document::QPainterBackend);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double unitsPerPoint = device.logicalDpiX() / 72.0;
    const QSizeF sheet = QSizeF(device.pageLayout().paintRectPixels(device.logicalDpiX()).size()) / unitsPerPoint;
    for (int index = 0; index < printing->numPages(); ++index) {
        if (index > 0 && !device.newPage())
            break;
        const std::unique_ptr<Poppler::Page> page = printing->page(index);
        if (!page)
            continue;
        const QSizeF size = page->pageSizeF();
        const bool turn = (size.width() > size.height()) != (sheet.width() > sheet.height());
        const QSizeF turned = turn ? size.transposed() : size;
        if (turned.isEmpty())
            continue;
        const double scale = std::min({1.0, sheet.width() / turned.width(), sheet.height() / turned.height()});
        painter.save();
        painter.scale(unitsPerPoint, unitsPerPoint);
        painter.translate((sheet.width() - turned.width() * scale) / 2, (sheet.height() - turned.height() * scale) / 2);
        painter.scale(scale, scale);
        if (turn) {
            painter.translate(turned.width(), 0);
            painter.rotate(90);
        }
        page->renderToPainter(&painter);
        DrawSearchableText(painter, *page);
        painter.restore();
    }
    return painter.end();
}

BWPDFDocument::BWPDFDocument() = default;
BWPDFDocument::~BWPDFDocument() = default;

int BWPDFDocument::pageCount() const
{
    return m_renderer->numPages();
}

const BWPDFPageText &BWPDFDocument::pageText(int pageIndex) const
{
    static const BWPDFPageText none;
    if (pageIndex < 0 || pageIndex >= pageCount())
        return none;
    if (m_texts.empty())
        m_texts.resize(size_t(pageCount()));
    std::unique_ptr<BWPDFPageText> &text = m_texts[size_t(pageIndex)];
    if (!text) {
        const std::unique_ptr<Poppler::Page> page = m_renderer->page(pageIndex);
        const std::unique_ptr<poppler::page> boxes(m_boxes->create_page(pageIndex));
        text = page && boxes ? std::make_unique<BWPDFPageText>(ReadPageText(
                                   *page, BoxRect(*boxes, poppler::crop_box), int32_t(OwnAngle(*page))))
                             : std::make_unique<BWPDFPageText>();
    }
    return *text;
}

BWPDFPage::BWPDFPage(std::shared_ptr<const BWPDFDocument> document, int pageIndex,
                     std::unique_ptr<Poppler::Page> renderer, std::unique_ptr<poppler::page> boxes)
    : m_document(std::move(document)), m_pageIndex(pageIndex), m_renderer(std::move(renderer)),
      m_boxes(std::move(boxes))
{
    m_rotation = pageRotation();
}

std::unique_ptr<BWPDFPage> BWPDFPage::initWithPage(std::shared_ptr<const BWPDFDocument> document, int pageIndex)
{
    if (!document || pageIndex < 0 || pageIndex >= document->pageCount())
        return nullptr;
    std::unique_ptr<Poppler::Page> renderer = document->m_renderer->page(pageIndex);
    std::unique_ptr<poppler::page> boxes(document->m_boxes->create_page(pageIndex));
    if (!renderer || !boxes)
        return nullptr;
    return std::unique_ptr<BWPDFPage>(
        new BWPDFPage(std::move(document), pageIndex, std::move(renderer), std::move(boxes)));
}

BWPDFPage::BWPDFPage(const BWPDFPage &other)
    : BWPDFPage(other.m_document, other.m_pageIndex, other.m_document->m_renderer->page(other.m_pageIndex),
                std::unique_ptr<poppler::page>(other.m_document->m_boxes->create_page(other.m_pageIndex)))
{
}

BWPDFPage::~BWPDFPage() = default;

uint32_t BWPDFPage::pageRotation() const
{
    return OwnAngle(*m_renderer);
}

uint32_t BWPDFPage::normalizeRotation(int64_t degrees)
{
    if (degrees >= 0)
        return uint32_t(degrees % 360 / 90 * 90);
    const auto turn = uint32_t(-(degrees % 360) / 90 * 90);
    return turn == 0 ? 0 : 360 - turn;
}

QRectF BWPDFPage::bounds() const
{
    QRectF trimBox = BoxRect(*m_boxes, poppler::trim_box);
    if (IsQuarterTurn(m_rotation))
        trimBox.setSize(trimBox.size().transposed());
    return trimBox;
}

void BWPDFPage::drawInRect(QPainter &painter, const QRectF &rect) const
{
    const QRectF cropBox = BoxRect(*m_boxes, poppler::crop_box);
    // Poppler renders the crop box only.
    const QRectF shown = BoxRect(*m_boxes, poppler::trim_box)
                             .intersected(BoxRect(*m_boxes, poppler::media_box))
                             .intersected(cropBox);
    if (shown.isEmpty() || rect.isEmpty())
        return;
    const QRectF turned = TurnedWithinCropBox(shown, cropBox, m_rotation);
    const double scale = std::min({1.0, rect.width() / turned.width(), rect.height() / turned.height()});
    const QSizeF drawn = turned.size() * scale;
    renderRegion(painter, QRectF(rect.center() - QPointF(drawn.width(), drawn.height()) / 2, drawn), turned);
}

QRectF BWPDFPage::mediaBox() const
{
    return BoxRect(*m_boxes, poppler::media_box);
}

const BWPDFPageText &BWPDFPage::text() const
{
    return m_document->pageText(m_pageIndex);
}

void BWPDFPage::drawMediaBox(QPainter &painter, bool showAnnotations) const
{
    const QRectF mediaBox = this->mediaBox();
    const QRectF cropBox = BoxRect(*m_boxes, poppler::crop_box);
    const QRectF shown = mediaBox.intersected(cropBox);
    if (shown.isEmpty())
        return;
    m_document->m_renderer->setRenderHint(Poppler::Document::HideAnnotations, !showAnnotations);
    renderRegion(painter, TurnedWithinCropBox(shown, mediaBox, m_rotation),
                 TurnedWithinCropBox(shown, cropBox, m_rotation));
}

void BWPDFPage::renderRegion(QPainter &painter, const QRectF &target, const QRectF &turned) const
{
    // Device pixels per point of the page.
    const QTransform device = painter.deviceTransform();
    double pixelsPerPoint = device.mapRect(target).width() / turned.width();
    if (!(pixelsPerPoint > 0) || !std::isfinite(pixelsPerPoint))
        return;
    const std::optional<QRect> visible = VisibleDeviceRect(painter);
    const bool straight = device.type() <= QTransform::TxScale && visible;
    if (straight) {
        // Only what the device shows is rendered (below), so a deep zoom is
        // held only to page coordinates that fit in an int.
        const double extent = std::max({std::abs(turned.left()), std::abs(turned.right()), std::abs(turned.top()),
                                         std::abs(turned.bottom())});
        pixelsPerPoint = std::min(pixelsPerPoint, double(1 << 30) / extent);
    } else {
        // The whole page is rendered, no larger than the largest bitmap the library makes.
        pixelsPerPoint = std::min({pixelsPerPoint, kMaxImageSide / turned.width(), kMaxImageSide / turned.height(),
                                   std::sqrt(double(kMaxImagePixels) / (turned.width() * turned.height()))});
    }
    const QPoint pageOrigin(int(std::floor(turned.x() * pixelsPerPoint)), int(std::floor(turned.y() * pixelsPerPoint)));
    QRect rendered(QPoint(0, 0), QSize(std::max(1, int(std::lround(turned.width() * pixelsPerPoint))),
                                       std::max(1, int(std::lround(turned.height() * pixelsPerPoint)))));
    const QPointF origin = device.map(target.topLeft());
    const QPoint placed(int(std::round(origin.x())), int(std::round(origin.y())));
    if (straight) {
        // A page far larger than the view needs no bitmap of its whole size.
        rendered &= visible->translated(-placed);
        if (rendered.isEmpty())
            return;
    }
    const QRect region = rendered.translated(pageOrigin);
    const auto extra = Poppler::Page::Rotation(normalizeRotation(int64_t(m_rotation) - pageRotation()) / 90);
    const QImage pixels = m_renderer->renderToImage(72.0 * pixelsPerPoint, 72.0 * pixelsPerPoint, region.x(),
                                                    region.y(), region.width(), region.height(), extra);
    if (pixels.isNull())
        return;
    painter.save();
    if (straight) {
        // Rendered at the device's resolution: placed on whole device pixels,
        // not resampled. What the painter adds beyond its world transform (a
        // widget's offset in its window's backing store) stays.
        painter.setWorldTransform((painter.worldTransform().inverted() * device).inverted());
        painter.drawImage(placed + rendered.topLeft(), pixels);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, pixels);
    }
    painter.restore();
}

QImage RenderPdfPageWithoutPaper(const QByteArray &pdf, double pixelsPerPoint)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    if (!document || document->isLocked() || document->numPages() < 1 || !(pixelsPerPoint > 0))
        return QImage();
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    document->setRenderHint(Poppler::Document::IgnorePaperColor);
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page)
        return QImage();
    const QSizeF points = page->pageSizeF();
    if (points.isEmpty())
        return QImage();
    pixelsPerPoint = std::min({pixelsPerPoint, kMaxImageSide / points.width(), kMaxImageSide / points.height(),
                               std::sqrt(double(kMaxImagePixels) / (points.width() * points.height()))});
    return page->renderToImage(72.0 * pixelsPerPoint, 72.0 * pixelsPerPoint);
}
