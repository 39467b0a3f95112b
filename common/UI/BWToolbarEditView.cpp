#include "BWToolbarEditView.h"

#include "bwAppearance.h"
#include "bwLog.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include <cmath>

// Layout, in the panel's coordinates: the first line of text, the palette in
// rows 72 points apart, the second line, the default set in its box, a
// separator, then "Show" with the mode pop-up and "Done". Rows of tools wrap
// 60 points short of the view's width; the panel is never narrower than 313
// points and stands centred at the top of the view.

namespace {

constexpr double kPaletteRowHeight = 72;
constexpr double kMinimumInnerWidth = 275;
constexpr double kToolSpacing = 16;
constexpr int kDoneWidth = 96;
constexpr int kPopupWidth = 135;
constexpr int kFocusDelayMs = 100;

const char *const kFirstText = "Drag your favorite items into the toolbar\u2026";
const char *const kSecondText = "\u2026 or drag the default set into the toolbar.";
const char *const kShowText = "Show";

double TextHeight()
{
    static const double height = std::ceil(QFontMetricsF(QApplication::font()).height());
    return height;
}

double LabelHeight()
{
    return std::ceil(QFontMetricsF(BWToolbarView::labelFont()).height());
}

QColor PanelGrey(int level)
{
    return QColor(level, level, level);
}

} // namespace

BWToolbarEditView::BWToolbarEditView(BWToolbarView &toolbar)
    : BWView(toolbar.parentWidget()),
      m_toolbar(toolbar),
      m_doneButton(new QPushButton(tr("Done"), this)),
      m_modePopup(new QPushButton(this)),
      m_displayMode(toolbar.originalDisplayMode()),
      m_originalDisplayMode(toolbar.originalDisplayMode())
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    for (const BWToolbarItem &item : toolbar.delegate().toolbarItems()) {
        BWToolbarView::Tool tool;
        if (toolbar.getCustomizingTool(tool, item.guid))
            m_tools.push_back(tool);
    }
    for (const QString &guid : toolbar.delegate().defaultToolbarItems()) {
        const auto found = std::find_if(m_tools.begin(), m_tools.end(),
                                        [&](const BWToolbarView::Tool &tool) { return tool.item->guid == guid; });
        if (found != m_tools.end())
            m_defaultTools.push_back(*found);
    }

    m_doneButton->setDefault(true);
    m_doneButton->resize(kDoneWidth, m_doneButton->sizeHint().height());
    connect(m_doneButton, &QPushButton::clicked, this, &BWToolbarEditView::done);
    auto *modes = new QMenu(m_modePopup);
    toolbar.addModeItemsToMenu(*modes);
    for (QAction *item : modes->actions()) {
        item->setCheckable(true);
        connect(item, &QAction::triggered, this,
                [this, mode = static_cast<BWToolbarMode>(item->data().toInt())] { setMode(mode); });
    }
    m_modePopup->setMenu(modes);
    m_modePopup->setToolTip(tr("Change the toolbar display; takes effect when you click Done"));
    m_modePopup->resize(kPopupWidth, m_modePopup->sizeHint().height());
    setMode(m_displayMode);

    m_observedWindow = toolbar.window();
    m_observedWindow->installEventFilter(this);
    if (QWidget *parent = parentWidget())
        parent->installEventFilter(this);
    placeInToolbarParent();
    show();
    raise();
    QTimer::singleShot(kFocusDelayMs, this, [this] { setFocus(Qt::OtherFocusReason); });
}

BWToolbarEditView::~BWToolbarEditView()
{
    if (m_observedWindow)
        m_observedWindow->removeEventFilter(this);
}

bool BWToolbarEditView::isCustomizingOver(const QWidget *widget)
{
    const QWidget *top = widget ? widget->window() : nullptr;
    if (!top)
        return false;
    const QList<BWToolbarEditView *> panels = top->findChildren<BWToolbarEditView *>();
    return std::any_of(panels.begin(), panels.end(), [](const BWToolbarEditView *panel) { return !panel->isHidden(); });
}

void BWToolbarEditView::setMode(BWToolbarMode mode)
{
    m_displayMode = mode;
    m_modePopup->setText(QString::fromLatin1(BWToolbarView::modeMetrics(mode).name));
    for (QAction *item : m_modePopup->menu()->actions())
        item->setChecked(item->data().toInt() == static_cast<int>(mode));
}

void BWToolbarEditView::done()
{
    m_toolbar.customizationComplete(m_displayMode);
}

std::vector<BWToolbarView::Tool> BWToolbarEditView::takeTools()
{
    m_defaultTools.clear();
    return std::exchange(m_tools, {});
}

void BWToolbarEditView::placeInToolbarParent()
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return;
    const int top = m_toolbar.geometry().bottom() + 1;
    setGeometry(0, top, parent->width(), std::max(0, parent->height() - top));
}

double BWToolbarEditView::rowHeightOfDefaults() const
{
    return LabelHeight() + 46;
}

BWToolbarEditView::RowLayout BWToolbarEditView::layoutRows(const std::vector<BWToolbarView::Tool> &tools, double left,
                                                           double rowHeight, double maxWidth) const
{
    RowLayout layout;
    double x = left;
    double y = 0;
    layout.rows = tools.empty() ? 0 : 1;
    for (const BWToolbarView::Tool &tool : tools) {
        const double w = m_toolbar.widthOfTool(tool, true);
        if (x + w > maxWidth && x > left) {
            layout.width = std::max(layout.width, x - kToolSpacing);
            y += rowHeight;
            x = left;
            ++layout.rows;
        }
        layout.slots.emplace_back(x, y, w, rowHeight);
        x += w + kToolSpacing;
    }
    if (!tools.empty())
        layout.width = std::max(layout.width, x - kToolSpacing);
    return layout;
}

void BWToolbarEditView::layoutPanel()
{
    if (size() == m_layoutSize)
        return;
    m_layoutSize = size();
    const double th = TextHeight();
    const double rh = rowHeightOfDefaults();
    const double maxWidth = m_layoutSize.width() - 60;
    m_defaultLayout = layoutRows(m_defaultTools, 12, rh, maxWidth);
    const double defaultWidth = m_defaultTools.empty() ? 8 : m_defaultLayout.width + 12;
    for (QRectF &slot : m_defaultLayout.slots)
        slot.translate(0, 12);
    m_paletteLayout = layoutRows(m_tools, 0, kPaletteRowHeight, maxWidth);

    const double pw = std::max({m_paletteLayout.width, defaultWidth, kMinimumInnerWidth});
    const double panelWidth = pw + 38;
    const double inner = pw + 2;
    const double toolRows = double(m_paletteLayout.rows);
    const double defaultRows = double(m_defaultLayout.rows);
    const double panelX = std::floor((m_layoutSize.width() - panelWidth) / 2);
    auto &r = m_panelRects;
    r[Panel] = QRectF(panelX, 0, panelWidth, kPaletteRowHeight * toolRows + rh * defaultRows + 2 * th + 144);
    r[FirstText] = QRectF(18, 18, inner, th);
    r[Palette] = QRectF(18, th + 30, inner, kPaletteRowHeight * toolRows);
    r[SecondText] = QRectF(18, kPaletteRowHeight * toolRows + th + 42, inner, th);
    r[DefaultBox] = QRectF(18, kPaletteRowHeight * toolRows + 2 * th + 54, inner, rh * defaultRows + 12);
    r[Separator] = QRectF(18, r[DefaultBox].bottom() + 12, inner, 1);
    const QSizeF done = m_doneButton->size();
    r[DoneButton] = QRectF(QPointF(panelWidth - 18 - done.width(), r[Separator].y() + 13), done);
    const QFontMetricsF text(QApplication::font());
    const double showWidth = std::ceil(text.horizontalAdvance(QString::fromLatin1(kShowText)));
    r[ShowLabel] = QRectF(18, r[Separator].y() + 19, showWidth, th);
    r[ModePopup] = QRectF(24 + showWidth, r[DoneButton].y() + 5, kPopupWidth, m_modePopup->height());
    for (size_t i = 1; i < RectCount; ++i)
        r[i].translate(panelX, 0);
    m_doneButton->move(r[DoneButton].topLeft().toPoint());
    m_modePopup->move(r[ModePopup].topLeft().toPoint());
}

QRectF BWToolbarEditView::panelRect(PanelRect index) const
{
    const_cast<BWToolbarEditView *>(this)->layoutPanel();
    return m_panelRects[index];
}

QRectF BWToolbarEditView::toolPictureRect(const BWToolbarView::Tool &tool, const QRectF &slot, double top) const
{
    const double boxTop = BWToolbarView::modeMetrics(BWToolbarMode::IconAndText).top;
    const QSizeF size = tool.rect.size();
    return QRectF(slot.x() + std::floor((slot.width() - size.width()) / 2), slot.y() + top + (tool.rect.y() - boxTop),
                  size.width(), size.height());
}

QRectF BWToolbarEditView::paletteToolRect(size_t index) const
{
    const_cast<BWToolbarEditView *>(this)->layoutPanel();
    if (index >= m_tools.size())
        return {};
    return toolPictureRect(m_tools[index], m_paletteLayout.slots[index], 0).translated(m_panelRects[Palette].topLeft());
}

QRectF BWToolbarEditView::defaultToolRect(size_t index) const
{
    const_cast<BWToolbarEditView *>(this)->layoutPanel();
    if (index >= m_defaultTools.size())
        return {};
    return toolPictureRect(m_defaultTools[index], m_defaultLayout.slots[index], 0)
        .translated(m_panelRects[DefaultBox].topLeft());
}

void BWToolbarEditView::drawTools(QPainter &painter, const std::vector<BWToolbarView::Tool> &tools,
                                  const std::vector<QRectF> &slots, QPointF origin, double top) const
{
    painter.setFont(BWToolbarView::labelFont());
    painter.setPen(g_darkMode ? PanelGrey(220) : PanelGrey(0));
    const double ascent = QFontMetricsF(BWToolbarView::labelFont()).ascent();
    for (size_t i = 0; i < tools.size() && i < slots.size(); ++i) {
        const QRectF slot = slots[i].translated(origin);
        const QRectF picture = toolPictureRect(tools[i], slot, top);
        m_toolbar.drawToolPicture(painter, tools[i], picture);
        double width = 0;
        const QString label = m_toolbar.labelForTool(tools[i], true, &width);
        if (!label.isEmpty())
            painter.drawText(QPointF(std::floor(picture.center().x() - width / 2), slot.y() + top + 34 + ascent), label);
    }
}

void BWToolbarEditView::paintEvent(QPaintEvent *)
{
    layoutPanel();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = g_darkMode;
    const QRectF panel = m_panelRects[Panel];
    // A soft shadow around the panel.
    for (int ring = 12; ring > 0; --ring) {
        QPainterPath halo;
        halo.addRoundedRect(panel.adjusted(-ring, -ring, ring, ring), 12 + ring, 12 + ring);
        painter.fillPath(halo, QColor(dark ? 0 : 128, dark ? 0 : 128, dark ? 0 : 128, dark ? 14 : 6));
    }
    QPainterPath outline;
    outline.addRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(outline, dark ? PanelGrey(30) : PanelGrey(236));
    painter.setPen(QPen(dark ? PanelGrey(90) : PanelGrey(170), 1));
    painter.drawPath(outline);

    painter.setFont(QApplication::font());
    painter.setPen(dark ? PanelGrey(230) : PanelGrey(0));
    const double ascent = QFontMetricsF(QApplication::font()).ascent();
    const auto text = [&](PanelRect index, const char *words) {
        painter.drawText(m_panelRects[index].topLeft() + QPointF(0, ascent), tr(words));
    };
    text(FirstText, kFirstText);
    text(SecondText, kSecondText);
    text(ShowLabel, kShowText);
    const QRectF separator = m_panelRects[Separator];
    painter.setPen(QPen(dark ? PanelGrey(128) : PanelGrey(192), 1));
    painter.drawLine(QPointF(separator.left(), separator.y() + 4.5), QPointF(separator.right(), separator.y() + 4.5));

    drawTools(painter, m_tools, m_paletteLayout.slots, m_panelRects[Palette].topLeft(), 0);
    QPainterPath box;
    box.addRoundedRect(m_panelRects[DefaultBox].adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(box, dark ? PanelGrey(39) : PanelGrey(230));
    painter.setPen(QPen(dark ? PanelGrey(70) : PanelGrey(222), 1));
    painter.drawPath(box);
    drawTools(painter, m_defaultTools, m_defaultLayout.slots, m_panelRects[DefaultBox].topLeft(), 0);
}

QString BWToolbarEditView::dragPayloadAt(QPointF point) const
{
    const_cast<BWToolbarEditView *>(this)->layoutPanel();
    const QPointF at(std::floor(point.x()), std::floor(point.y()));
    if (m_panelRects[DefaultBox].contains(at))
        return QString::fromLatin1(kToolbarDefaultSetDrag);
    const QPointF origin = m_panelRects[Palette].topLeft();
    for (size_t i = 0; i < m_tools.size(); ++i) {
        const QRectF slot = m_paletteLayout.slots[i].translated(origin);
        if (QRectF(slot.x(), slot.y(), slot.width(), 34 + LabelHeight()).contains(at))
            return m_tools[i].item->guid;
    }
    return {};
}

QPixmap BWToolbarEditView::pictureOfDefaultSet() const
{
    const QRectF box = m_panelRects[DefaultBox];
    QPixmap picture(box.size().toSize().expandedTo(QSize(1, 1)));
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    for (size_t i = 0; i < m_defaultTools.size(); ++i)
        m_toolbar.drawToolPicture(painter, m_defaultTools[i], defaultToolRect(i).translated(-box.topLeft()));
    return picture;
}

void BWToolbarEditView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF point(std::floor(event->position().x()), std::floor(event->position().y()));
    const QString payload = dragPayloadAt(point);
    if (payload.isEmpty())
        return;
    if (payload == QLatin1String(kToolbarDefaultSetDrag)) {
        startDrag(payload, pictureOfDefaultSet(), point - m_panelRects[DefaultBox].topLeft());
        return;
    }
    for (size_t i = 0; i < m_tools.size(); ++i) {
        if (m_tools[i].item->guid != payload)
            continue;
        const QRectF frame = paletteToolRect(i);
        QPixmap picture(frame.size().toSize().expandedTo(QSize(1, 1)));
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            m_toolbar.drawToolPicture(painter, m_tools[i], QRectF(QPointF(0, 0), frame.size()));
        }
        startDrag(payload, picture, point - frame.topLeft());
        return;
    }
}

void BWToolbarEditView::startDrag(const QString &payload, const QPixmap &picture, QPointF hotSpot)
{
    auto *data = new QMimeData;
    data->setData(QLatin1String(kToolbarDragType), payload.toUtf8());
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(picture);
    drag->setHotSpot(hotSpot.toPoint());
    QPointer<BWToolbarEditView> alive(this);
    const Qt::DropAction result = drag->exec(Qt::CopyAction);
    if (alive)
        m_toolbar.panelDragEnded(result);
}

void BWToolbarEditView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        done();
        return;
    default:
        event->ignore();
    }
}

void BWToolbarEditView::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

bool BWToolbarEditView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_observedWindow && event->type() == QEvent::Close)
        done();
    else if (watched == parentWidget() && event->type() == QEvent::Resize)
        placeInToolbarParent();
    return BWView::eventFilter(watched, event);
}
