#pragma once

#include "BWView.h"

#include <QList>
#include <QPainterPath>
#include <QString>

#include <cstdint>
#include <memory>
#include <set>
#include <variant>
#include <vector>

class BWImage;
class BWToolbarSegments;
class QImage;

// What a tab shows: a short text or an image; none is a fault of the
// delegate and leaves the tab empty.
using BWSegmentContent = std::variant<std::monostate, QString, std::shared_ptr<const BWImage>>;

// Who fills a bar's tabs and hears its clicks; one delegate may serve several
// bars and tell them apart by their bar tag.
class BWToolbarSegmentsDelegate
{
public:
    virtual ~BWToolbarSegmentsDelegate() = default;

    virtual QList<BWSegmentContent> tabsForSegments(BWToolbarSegments &bar) = 0;
    virtual void tabWasSelected(uint64_t index, BWToolbarSegments &bar) = 0;
    // The selected tab of a one-selection bar was clicked again.
    virtual void sameTabWasSelected(uint64_t /*index*/, BWToolbarSegments & /*bar*/) {}
};

// How a bar's tabs stay selected.
enum class BWSegmentStyle : uint64_t {
    Momentary = 0,  // nothing stays selected
    One = 1,        // one tab
    Any = 2,        // any number of tabs
};

// A bar with rounded corners or capsule ends divided into tabs, each showing
// a text or an image that its delegate gives. Each tab has its content width
// and 8 points of padding on each side with a 1-point divider; the ends add
// their caps, and points left over widen the first tabs by one or two.
//
// Whoever makes a bar sets its properties and then calls awakeFromNib. The
// tabs are asked for on the first draw and after reloadTabs. A click acts on
// release over the tab pressed; a tab whose enabled bit is clear cannot be
// pressed (tab i has bit i mod 32). The bar as a whole follows the widget's
// enabled state.
//
// A delegate that goes away before the bar posts "BWToolbarSegments.detach"
// with itself (as a BWToolbarSegmentsDelegate pointer) as object.
//
// Main thread only.
class BWToolbarSegments : public BWView
{
    Q_OBJECT

public:
    explicit BWToolbarSegments(QWidget *parent = nullptr);
    ~BWToolbarSegments() override;

    BWToolbarSegmentsDelegate *delegate() const { return m_delegate; }
    // Not owned.
    void setDelegate(BWToolbarSegmentsDelegate *delegate) { m_delegate = delegate; }
    uint64_t barTag() const { return m_barTag; }
    void setBarTag(uint64_t tag) { m_barTag = tag; }
    BWSegmentStyle selectStyle() const { return m_selectStyle; }
    void setSelectStyle(BWSegmentStyle style) { m_selectStyle = style; }
    bool roundEndcaps() const { return m_roundEndcaps; }
    void setRoundEndcaps(bool round) { m_roundEndcaps = round; }
    // Extra width for the middle tab; odd tab counts only.
    double extraCenterTabWidth() const { return m_extraCenterTabWidth; }
    void setExtraCenterTabWidth(double width) { m_extraCenterTabWidth = width; }
    // The text is placed for drawing the bar into an image.
    bool shiftTextForImage() const { return m_shiftTextForImage; }
    void setShiftTextForImage(bool shift) { m_shiftTextForImage = shift; }

    // Set-up after the properties are set.
    void awakeFromNib();
    void setup();
    // Forgets the tabs (and the selection): the next draw asks again.
    void reloadTabs();
    // Asks the delegate for the tabs and computes their widths.
    void layoutTabs();

    // The tab pressed while it is pressed, else the selected tab (-1 none).
    int64_t selectedTabIndex() const;
    // Selects a tab of a one-selection bar; -1 selects none.
    void selectTab(int64_t index);
    void setSelectedTab(int64_t index);
    // Adds a tab to or removes it from a multi-selection bar's selection.
    void setSelected(bool selected, int64_t index);
    bool isTabSelected(int64_t index) const;
    void setEnabledForTab(bool enabled, int64_t index);
    bool isTabEnabled(int64_t index) const;
    // Replaces one tab's content.
    void updateContent(const BWSegmentContent &content, int64_t index);
    // The tab under a point in the bar's coordinates, or -1.
    int64_t tabFromPoint(const QPointF &point) const;

    qsizetype tabCount() const { return m_tabs.size(); }
    // What the tab shows; none for an index out of range.
    BWSegmentContent tabContent(int64_t index) const
    {
        return index >= 0 && index < m_tabs.size() ? m_tabs[index] : BWSegmentContent();
    }
    const std::vector<double> &tabWidths() const { return m_tabWidths; }
    double endcapWidth() const { return m_endcapWidth; }
    // The bar's outline, and the shape a selected tab fills.
    QPainterPath outline() const;
    QPainterPath tabShape(int64_t index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void releaseMouse();
    void drawContent(QPainter &painter, const BWSegmentContent &content, const QRectF &slot, double textY,
                     const QColor &textColor, bool disabled);

    BWToolbarSegmentsDelegate *m_delegate = nullptr;
    uint64_t m_barTag = 0;
    BWSegmentStyle m_selectStyle = BWSegmentStyle::Momentary;
    bool m_roundEndcaps = false;
    QList<BWSegmentContent> m_tabs;
    std::vector<double> m_tabWidths;
    double m_endcapWidth = 0;
    double m_extraCenterTabWidth = 0;
    uint64_t m_tabEnabledMask = ~uint64_t{0};
    bool m_useNormalFont = true;
    bool m_shiftTextForImage = false;
    bool m_isPressed = false;
    int64_t m_pressedTab = -1;
    int64_t m_selectedTab = -1;
    std::set<int64_t> m_selectedTabs;
};
