#include "BWToolbarSegments.h"

#include "BWImage.h"
#include "NotificationCenter.h"
#include "bwAppearance.h"
#include "bwKernelGraphics.h"
#include "bwKolor.h"
#include "bwLog.h"
#include "bwQtColor.h"
#include "bwSystemColor.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

const QString kDetachNotification = QStringLiteral("BWToolbarSegments.detach");
// Each tab's padding on both sides and its divider.
constexpr double kTabPadding = 17;
// The dark appearance's selection colour when the system gives no accent.
constexpr Kolor kDarkSelection{89, 95, 195, 100};

// The heights of a one-space line in both fonts, measured once.
double FontHeight(bool normal)
{
    static const double normalHeight = QFontMetricsF(SystemUIFont()).height();
    static const double smallHeight = QFontMetricsF(SmallSystemUIFont()).height();
    return normal ? normalHeight : smallHeight;
}

// The control colours of the bar in the light or dark appearance.
struct BarColors
{
    QColor control;
    QColor controlText;
    QColor disabledText;
    QColor selection;
    QColor selectedText;
    QColor secondarySelection;
    QColor grid;
    QColor outline;
};

QColor GreyOf(int level)
{
    return QColor(level, level, level);
}

BarColors ColorsFor(bool dark, bool windowActive)
{
    BarColors colors;
    colors.selectedText = Qt::white;
    if (dark) {
        colors.control = GreyOf(0x50);
        colors.controlText = GreyOf(0xDF);
        colors.disabledText = GreyOf(0x78);
        colors.secondarySelection = GreyOf(0x6A);
        colors.grid = GreyOf(0x38);
        const std::optional<BWColor> accent = AccentColor(kDarkSelection);
        colors.selection = QColorFromColor(accent ? *accent : ColorFromKolor(kDarkSelection));
    } else {
        colors.control = Qt::white;
        colors.controlText = Qt::black;
        colors.disabledText = GreyOf(0xA8);
        colors.secondarySelection = GreyOf(0xD4);
        colors.grid = GreyOf(0xC8);
        const std::optional<BWColor> accent = AccentColor(kNoKolor);
        colors.selection = accent ? QColorFromColor(*accent) : QColor(0x30, 0x74, 0xE0);
    }
    // A window in the background shows its selection in grey, its text unemphasised.
    if (!windowActive) {
        colors.selection = colors.secondarySelection;
        colors.selectedText = colors.controlText;
    }
    colors.outline = QColorFromColor(GrayColor(dark ? 5 : 3));
    return colors;
}

// A template image in one colour: the colour kept where the image has ink.
const QImage &InvertedTemplate(const std::shared_ptr<const BWImage> &image, const QColor &color)
{
    static std::map<std::shared_ptr<const BWImage>, QImage> inverted;
    auto found = inverted.find(image);
    if (found != inverted.end())
        return found->second;
    const QSizeF size = image->size();
    QImage tinted(std::max(1, int(std::ceil(size.width()))), std::max(1, int(std::ceil(size.height()))),
                  QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    image->drawInRect(painter, QRectF(QPointF(0, 0), size));
    painter.end();
    return inverted.emplace(image, std::move(tinted)).first->second;
}

} // namespace

BWToolbarSegments::BWToolbarSegments(QWidget *parent) : BWView(parent) {}

BWToolbarSegments::~BWToolbarSegments()
{
    platform::Center().removeObserver(this);
}

void BWToolbarSegments::awakeFromNib()
{
    m_selectedTabs.clear();
    m_useNormalFont = !m_roundEndcaps;
    if (m_tabs.isEmpty())
        setup();
}

void BWToolbarSegments::setup()
{
    if (!m_delegate)
        BW_ASSERT_FAILED("No delegate");
    FontHeight(true);
    m_tabs.clear();
    m_tabWidths.clear();
    m_tabEnabledMask = ~uint64_t{0};
    m_pressedTab = -1;
    setSelectedTab(-1);
    setEnabled(true);
    platform::NotificationCenter &center = platform::Center();
    center.removeObserver(this, kDetachNotification);
    center.addObserver(this, kDetachNotification, nullptr, [this](const platform::Notification &notice) {
        if (notice.object == static_cast<void *>(m_delegate))
            m_delegate = nullptr;
    });
}

void BWToolbarSegments::reloadTabs()
{
    m_tabs.clear();
    m_selectedTab = -1;
    update();
}

void BWToolbarSegments::layoutTabs()
{
    const double width = this->width();
    const double height = this->height();
    m_endcapWidth = m_roundEndcaps ? height / 2 - 0.5 : std::max(std::floor((height + 1) / 4), 2.0);
    m_tabs = m_delegate ? m_delegate->tabsForSegments(*this) : QList<BWSegmentContent>();
    m_tabWidths.clear();
    const int64_t count = m_tabs.size();
    if (count < 2) {
        m_tabWidths.push_back(width);
    } else {
        const double caps = std::ceil(m_endcapWidth);
        double available = width - 2 * caps - kTabPadding * double(count - 1);
        int64_t centre = -1;
        if (m_extraCenterTabWidth != 0) {
            if (count % 2 == 0)
                BW_ASSERT_FAILED("Even number of tabs and center tab width specified");
            available -= m_extraCenterTabWidth;
            centre = count / 2;
            m_useNormalFont = false;
        }
        const double base = std::floor(available / double(count));
        double left = available - double(count) * base;
        if (left >= 2.0 * double(count))
            BW_ASSERT_FAILED("Bad metric logic");
        const double twice = left > double(count) ? left - double(count) : 0;
        double first = caps + base + 9;
        if (left > double(count)) {
            first += 2;
            left -= 2;
        } else if (left > 0) {
            first += 1;
            left -= 1;
        }
        m_tabWidths.push_back(first);
        for (int64_t i = 1; i < count - 1; ++i) {
            double tab = base + kTabPadding + (i == centre ? m_extraCenterTabWidth : 0);
            if (left > 0) {
                const double more = double(i) < twice ? 2 : 1;
                tab += more;
                left -= more;
            }
            m_tabWidths.push_back(tab);
        }
        m_tabWidths.push_back(caps + base + 8 + left);
    }
    if (m_selectedTab >= count)
        setSelectedTab(-1);
}

int64_t BWToolbarSegments::selectedTabIndex() const
{
    return m_isPressed ? m_pressedTab : m_selectedTab;
}

void BWToolbarSegments::selectTab(int64_t index)
{
    if (m_tabs.isEmpty())
        layoutTabs();
    if (index >= m_tabs.size()) {
        BW_ASSERT_FAILED("Bad tab index");
        index = -1;
    }
    m_selectedTab = std::max<int64_t>(index, -1);
    update();
}

void BWToolbarSegments::setSelectedTab(int64_t index)
{
    if (m_selectStyle != BWSegmentStyle::Any) {
        m_selectedTab = index;
        return;
    }
    if (index >= 0)
        BW_ASSERT_FAILED("Selecting tab in multi-selection control");
    m_selectedTabs.clear();
}

void BWToolbarSegments::setSelected(bool selected, int64_t index)
{
    if (m_selectStyle != BWSegmentStyle::Any)
        return;
    if (selected)
        m_selectedTabs.insert(index);
    else
        m_selectedTabs.erase(index);
    update();
}

bool BWToolbarSegments::isTabSelected(int64_t index) const
{
    if (!isEnabled())
        return false;
    switch (m_selectStyle) {
    case BWSegmentStyle::Momentary:
        return false;
    case BWSegmentStyle::One:
        return index == m_selectedTab;
    case BWSegmentStyle::Any:
        return m_selectedTabs.count(index) != 0;
    }
    return false;
}

void BWToolbarSegments::setEnabledForTab(bool enabled, int64_t index)
{
    const uint64_t bit = uint64_t{1} << (uint64_t(index) % 32);
    m_tabEnabledMask = enabled ? m_tabEnabledMask | bit : m_tabEnabledMask & ~bit;
    update();
}

bool BWToolbarSegments::isTabEnabled(int64_t index) const
{
    return index >= 0 && (m_tabEnabledMask & (uint64_t{1} << (uint64_t(index) % 32))) != 0;
}

void BWToolbarSegments::updateContent(const BWSegmentContent &content, int64_t index)
{
    if (index >= 0 && index < m_tabs.size())
        m_tabs[index] = content;
    else
        BW_ASSERT_FAILED("Bad index");
    update();
}

int64_t BWToolbarSegments::tabFromPoint(const QPointF &point) const
{
    if (point.y() < 0 || point.y() > height())
        return -1;
    const int64_t count = int64_t(m_tabWidths.size());
    if (count < 2)
        return 0;
    double start = 0;
    for (int64_t i = 0; i < count - 1; ++i) {
        const double end = start + m_tabWidths[size_t(i)];
        if (point.x() >= start && point.x() < end)
            return i;
        start = end;
    }
    return count - 1;
}

QPainterPath BWToolbarSegments::outline() const
{
    QPainterPath path;
    const double radius = m_endcapWidth;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    return path;
}

// A tab's own shape is the bar's outline cut at its slot's edges: the end
// tabs follow the caps, the middle ones are their slots.
QPainterPath BWToolbarSegments::tabShape(int64_t index) const
{
    if (m_tabWidths.size() < 2)
        return outline();
    double start = 0;
    for (int64_t i = 0; i < index && size_t(i) < m_tabWidths.size(); ++i)
        start += m_tabWidths[size_t(i)];
    const double width = size_t(index) < m_tabWidths.size() ? m_tabWidths[size_t(index)] : 0;
    QPainterPath slot;
    slot.addRect(QRectF(start, 0, width, height()));
    return outline().intersected(slot);
}

void BWToolbarSegments::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF point(std::floor(event->position().x()), std::floor(event->position().y()));
    m_pressedTab = tabFromPoint(point);
    if (m_pressedTab >= 0 && !isTabEnabled(m_pressedTab))
        m_pressedTab = -1;
    if (m_pressedTab >= 0) {
        m_isPressed = true;
        update();
    }
}

void BWToolbarSegments::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressedTab < 0)
        return;
    const bool inside = tabFromPoint(event->position()) == m_pressedTab;
    if (inside != m_isPressed) {
        m_isPressed = inside;
        update();
    }
}

void BWToolbarSegments::leaveEvent(QEvent *)
{
    m_isPressed = false;
    update();
}

void BWToolbarSegments::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int64_t tab = m_pressedTab;
    const bool clicked = tab >= 0 && m_isPressed;
    releaseMouse();
    if (!clicked || !m_delegate)
        return;
    // The delegate may rebuild or remove the bar.
    QPointer<BWToolbarSegments> alive(this);
    switch (m_selectStyle) {
    case BWSegmentStyle::One:
        if (tab == m_selectedTab) {
            m_delegate->sameTabWasSelected(uint64_t(m_selectedTab), *this);
        } else {
            selectTab(tab);
            m_delegate->tabWasSelected(uint64_t(m_selectedTab), *this);
        }
        break;
    case BWSegmentStyle::Any:
        setSelected(m_selectedTabs.count(tab) == 0, tab);
        m_delegate->tabWasSelected(uint64_t(tab), *this);
        if (alive)
            m_selectedTab = -1;
        break;
    case BWSegmentStyle::Momentary:
        m_delegate->tabWasSelected(uint64_t(tab), *this);
        if (alive)
            m_selectedTab = -1;
        break;
    }
}

void BWToolbarSegments::releaseMouse()
{
    m_pressedTab = -1;
    m_isPressed = false;
    update();
}

void BWToolbarSegments::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange)
        update();
    BWView::changeEvent(event);
}

void BWToolbarSegments::paintEvent(QPaintEvent *)
{
    if (m_tabs.isEmpty())
        layoutTabs();
    if (m_tabs.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = g_darkMode.load();
    const BarColors colors = ColorsFor(dark, isActiveWindow());
    const QRectF bounds = rect();

    double textY = std::floor((bounds.height() - FontHeight(m_useNormalFont)) / 2);
    if (m_shiftTextForImage)
        textY = 2 * textY - 1;
    else if (m_extraCenterTabWidth == 0)
        textY -= 1;

    const QPainterPath barOutline = outline();
    painter.fillPath(barOutline, colors.control);
    const int64_t count = m_tabs.size();
    double x = bounds.x() + m_endcapWidth;
    for (int64_t i = 0; i < count; ++i) {
        double width = m_tabWidths[size_t(i)];
        if (i == 0)
            width -= m_endcapWidth;
        else if (i == count - 1)
            width -= m_endcapWidth - 1;
        width -= 1;
        const bool disabled = !isEnabled() || !isTabEnabled(i);
        const bool pressed = m_isPressed && m_pressedTab == i;
        QColor textColor = disabled ? colors.disabledText : colors.controlText;
        if (!disabled && (pressed || isTabSelected(i))) {
            painter.fillPath(tabShape(i), pressed ? colors.secondarySelection : colors.selection);
            textColor = pressed ? colors.controlText : colors.selectedText;
        }
        drawContent(painter, m_tabs[i], QRectF(x, bounds.y(), width, bounds.height()), textY, textColor, disabled);
        x += width + 1;
    }

    painter.setPen(QPen(colors.outline, 1));
    painter.drawPath(barOutline);
    if (count >= 2) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(colors.grid, 1));
        double divider = m_tabWidths[0] - 0.5;
        for (int64_t i = 1; i < count; ++i) {
            painter.drawLine(QPointF(divider, 1), QPointF(divider, bounds.height() - 1));
            divider += m_tabWidths[size_t(i)];
        }
    }
}

void BWToolbarSegments::drawContent(QPainter &painter, const BWSegmentContent &content, const QRectF &slot,
                                    double textY, const QColor &textColor, bool disabled)
{
    if (const QString *text = std::get_if<QString>(&content)) {
        const QFont font = m_useNormalFont ? SystemUIFont() : SmallSystemUIFont();
        const double textWidth = QFontMetricsF(font).horizontalAdvance(*text);
        painter.setFont(font);
        painter.setPen(textColor);
        painter.drawText(QRectF(slot.x() + (slot.width() - textWidth) / 2, textY, textWidth + 1,
                                FontHeight(m_useNormalFont)),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, *text);
        return;
    }
    const auto *image = std::get_if<std::shared_ptr<const BWImage>>(&content);
    if (!image || !*image) {
        BW_ASSERT_FAILED("Unknown tab content type");
        return;
    }
    const QRectF frame(slot.x(), slot.y() + 3, slot.width(), slot.height() - 6);
    QSizeF size = (*image)->size();
    if (size.width() > frame.width() || size.height() > frame.height())
        size.scale(frame.size(), Qt::KeepAspectRatio);
    const QRectF target(frame.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter.save();
    painter.setOpacity(disabled ? 0.25 : 1.0);
    if (g_darkMode.load() && (*image)->isTemplate())
        painter.drawImage(target, InvertedTemplate(*image, ColorsFor(true, true).controlText));
    else
        (*image)->drawInRect(painter, target);
    painter.restore();
}
