/*
 * Gathers stateless helpers for the interface: lock questions and their wording, section-colour
 * menu items, elapsed-time text and page drawing. Two thin wrappers supply what their core
 * procedure needs: the scheme from the preferences, or screen or print from the painter. The two
 * page-drawing procedures leave early when there is nothing to draw, and otherwise save the
 * painter's state and restore it before they return.
 */
#include "uiUtilities.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBElement.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookRegistry.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Views/NBMenuBar.h"
#include "Views/NBPageView.h"
#include "sectionColor.h"

#include "NotificationCenter.h"
#include "bwKolor.h"
#include "bwLog.h"
#include "bwQtColor.h"

#include <QAction>
#include <QIcon>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

// Indexed by reason - 1, so the order is fixed: the constants below are positions in it, counted
// from 1. The first seven texts complete a sentence that LockReasonDescription begins.
const char *const kLockReasonTexts[] = {
    "this is a copy of a notebook backup",
    "the file is read-only: its immutable attribute is set",
    "it's the help notebook",
    "the \"Locked\" option is on in the format panel",
    "one or more files used by the notebook could not be found",
    "it's password-protected and you have not entered the password.",
    "you don't have permission to change the file",
    "This page was locked in the format panel or with Page\u2192Lock Page.",
    "This section is password-protected and you have not entered the password.",
    "This section was locked in the format panel.",
};
constexpr int32_t kFirstOwnSentence = 8;  // reasons from here on are whole sentences
constexpr int32_t kFormatPanelLock = 4;
constexpr int32_t kNoPermission = 7;

constexpr int32_t kSchemeTagUnit = 10000;

constexpr double kRuleTop = 18.0;    // the first horizontal line below the page's top
constexpr double kRuleLeft = 45.0;   // the margin line right of the page's left edge

} // namespace

const float g_ruleLineSpacing[kRuleLineTypes] = {0, 18, 32, 40, 54, 18, 36, 54, 72};

void NormalizeUIState(NBElement *element, bool strong)
{
    QVariantMap userInfo{{QStringLiteral("strong"), strong}};
    if (element) {
        // An element without a notebook still sends the notice, only without the guid.
        if (NBNotebookRegistry *notebook = element->notebook())
            userInfo.insert(QStringLiteral("guid"), notebook->notebookGuid());
    }
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.normalize"), nullptr,
                                                                   userInfo);
}

bool AnyContainerLock(NBElement *element)
{
    if (!element)
        return true;
    // Held as a shared pointer because a note's parent and a view's page come back that way;
    // shared_from_this needs the page to be owned by a shared pointer already.
    std::shared_ptr<NBElement> page;
    if (element->elementType() == kElementPage)
        page = element->shared_from_this();
    else if (element->elementType() == kElementNote)
        page = element->parent();
    else if (NBPageView *pageView = NBPageView::pageViewForElement(element))
        page = pageView->page();
    // A note without a parent, or another element with no page view or no page in it, ends here as
    // not locked.
    if (!page)
        return false;
    BW_ASSERT(!dynamic_cast<NBNotebook *>(element->notebook()) || page->notebook() == element->notebook(),
              "Wrong notebook");
    return PageOrContainerLocked(*page);
}

QString LockReasonDescription(int32_t reason)
{
    // A bad reason is replaced before it is used as an index: 0 or 11 becomes 7, which reads entry
    // 6, so the lookup stays within the ten texts.
    BW_ASSERT(reason >= 1 && reason <= 10, "Bad lock reason", reason = kNoPermission);
    const QString text = QString::fromUtf8(kLockReasonTexts[reason - 1]);
    if (reason >= kFirstOwnSentence)
        return text;
    QString description = QStringLiteral("This notebook is locked because %1.").arg(text);
    if (reason != kFormatPanelLock)
        description += QStringLiteral("\n\nYou can't change the notebook, but File\u2192Save As will create an editable copy.");
    return description;
}

void SetSectionColorMenuItemCore(QAction &item, int32_t colorIndex, int32_t scheme)
{
    BW_ASSERT(colorIndex >= 0 && colorIndex < kStandardSectionColors, "Bad color index", return);
    QImage swatch(kMenuSwatchSize, kMenuSwatchSize, QImage::Format_ARGB32_Premultiplied);
    swatch.fill(QColorFromColor(ColorFromKolor(StandardSectionKolor(scheme, colorIndex))));
    {
        // The painter has a block of its own so that it has finished with the image before the
        // image becomes a pixmap.
        QPainter painter(&swatch);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen frame(QColorFromColor(GrayColor(3)), 1.0);
        frame.setJoinStyle(Qt::MiterJoin);
        painter.setPen(frame);
        // A pen 1 wide is centred on its path, so the half-pixel inset puts the frame exactly on
        // the outermost pixels: the path runs from 0.5 to 14.5 and the ink covers 0 to 1 and 14 to
        // 15, sharp despite antialiasing.
        painter.drawRect(QRectF(0.5, 0.5, kMenuSwatchSize - 1, kMenuSwatchSize - 1));
    }
    item.setIcon(QIcon(QPixmap::fromImage(swatch)));
    // The remainder drops the scheme of an earlier call, so repeated calls do not add up: tag
    // 20003 redrawn for scheme 4 becomes 40000 + 3 = 40003.
    NBMenuBar::setTag(item, scheme * kSchemeTagUnit + NBMenuBar::tag(item) % kSchemeTagUnit);
}

void SetSectionColorMenuItem(QAction &item, int32_t colorIndex)
{
    SetSectionColorMenuItemCore(item, colorIndex, NBPrefController::sharedInstance().sectionColorScheme());
}

QString ElapsedTimeString(int64_t seconds)
{
    if (seconds < 0)
        return QString();
    // For 3725 seconds the parts are 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5. Only minutes
    // and seconds are padded to two digits.
    return QString::asprintf("%lld:%02d:%02d", static_cast<long long>(seconds / 3600),
                             static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
}

void UpdateInsertionForLockedNote(const QRectF &noteFrame, QPointF &point)
{
    const bool besideNote = point.y() >= noteFrame.top() && point.y() < noteFrame.bottom();
    const bool atLeftEdge = noteFrame.left() < 100 && noteFrame.right() < 200;
    // With the note's right edge at 150.4, a point at x 60 goes to 158.4 and is rounded up to 159.
    // A point already farther right keeps its place but for the rounding: 300.2 becomes 301.
    if (besideNote && atLeftEdge)
        point.setX(std::ceil(std::max(point.x(), noteFrame.right() + 8)));
}

void DrawRuleLinesCore(QPainter &painter, int32_t ruleLineType, const QRectF &rect, double originX,
                       double originY, double zoom, bool toScreen)
{
    BW_ASSERT(ruleLineType >= 0 && ruleLineType < kRuleLineTypes, "Bad rule line type", return);
    BW_ASSERT(zoom > 0, "Bad zoom", return);
    const double spacing = g_ruleLineSpacing[ruleLineType];
    if (spacing == 0)
        return;
    // The pen is measured in page points, so dividing by the zoom cancels the painter's scaling:
    // at zoom 2 a line is 0.5 points wide on screen and 0.25 in print.
    const double width = toScreen ? 1.0 / zoom : 0.5 / zoom;

    QPainterPath lines;
    // Skips the rows above the rectangle. With spacing 18, origin 0 and a top of 100, (100 - 18) /
    // 18 rounds down to 4, so drawing starts at the line for 18 + 72 = 90, the last one not below
    // the top. A negative row is raised to 0, since no line lies above the first.
    const float firstRow = std::floor(float(rect.top() - originY - kRuleTop) / float(spacing));
    for (double y = originY + kRuleTop - width / 2 + std::max(0.0f, firstRow) * spacing; y < rect.bottom();
         y += spacing) {
        lines.moveTo(rect.left(), y);
        lines.lineTo(rect.right(), y);
    }
    // Moving the centre back by half the width puts the line's right edge exactly 45 points in;
    // the rows above are shifted the same way.
    const double marginX = originX + kRuleLeft - width / 2;
    if (ruleLineType > 4) {
        // The same search as for the rows, across the page: a grid of spacing 18 has its columns
        // at 45, 63, 81 and so on.
        const float firstColumn = std::floor(float(rect.left() - originX - kRuleLeft) / float(spacing));
        for (double x = marginX + std::max(0.0f, firstColumn) * spacing; x < rect.right(); x += spacing) {
            lines.moveTo(x, rect.top());
            lines.lineTo(x, rect.bottom());
        }
    } else {
        lines.moveTo(marginX, rect.top());
        lines.lineTo(marginX, rect.bottom());
    }

    QPen pen(QColor::fromRgbF(182.0f / 255.0f, 182.0f / 255.0f, 1.0f), width);
    // Flat caps end the lines exactly at the rectangle's edges; square caps would run half a line
    // width past them.
    pen.setCapStyle(Qt::FlatCap);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(lines);
    painter.restore();
}

bool PaintingToScreen(const QPainter &painter)
{
    // Printers and PDF files are drawn through the PDF engine.
    const QPaintEngine *engine = painter.paintEngine();
    // Either sign is enough to mean print, the engine or the device. A painter that has neither
    // counts as drawing to the screen.
    return !(engine && engine->type() == QPaintEngine::Pdf) &&
           !(painter.device() && painter.device()->devType() == QInternal::Printer);
}

void DrawRuleLines(QPainter &painter, int32_t ruleLineType, const QRectF &rect, double originX, double originY,
                   double zoom)
{
    DrawRuleLinesCore(painter, ruleLineType, rect, originX, originY, zoom, PaintingToScreen(painter));
}

void DrawPageBackground(QPainter &painter, const NBPageBackground &page, const QImage &image,
                        const QRectF &pageRect, const QRectF &drawRect)
{
    // One image pixel is taken as one page point before scaling: a 200 × 100 picture at scaling
    // 500 gives tiles of 100 × 50. A null image has size 0 × 0 and is caught by the test below.
    QSizeF tile = image.size();
    if (page.backgroundScaling != 1000)
        tile *= page.backgroundScaling / 1000.0;
    if (!(tile.width() > 0 && tile.height() > 0))
        return;
    painter.save();
    painter.setOpacity(page.backgroundOpacity / 1000.0);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const auto drawTile = [&](const QPointF &corner) {
        const QRectF target(corner, tile);
        // A tile that meets the rectangle is drawn whole; nothing here clips it to the rectangle
        // or the page.
        if (target.intersects(drawRect))
            painter.drawImage(target, image);
    };
    if (!page.tileBackground) {
        drawTile(pageRect.topLeft());
    } else {
        // Rounded up so that a partial tile covers the remaining edge: a page 612 wide with tiles
        // of 200 takes 4 columns, the last reaching to 800.
        const int64_t columns = int64_t(std::ceil(float(pageRect.width()) / float(tile.width())));
        const int64_t rows = int64_t(std::ceil(float(pageRect.height()) / float(tile.height())));
        const int64_t firstColumn = int64_t(drawRect.left() / tile.width());
        const int64_t firstRow = int64_t(drawRect.top() / tile.height());
        for (int64_t row = firstRow; row < rows; ++row) {
            for (int64_t column = firstColumn; column < columns; ++column)
                drawTile(QPointF(pageRect.x() + column * tile.width(), pageRect.y() + row * tile.height()));
        }
    }
    painter.restore();
}
