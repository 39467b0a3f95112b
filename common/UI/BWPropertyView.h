#pragma once

#include "BWDisclosureCell.h"
#include "BWView.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class BWPropertyView;
class BWViewController;
class QKeyEvent;
class QScrollArea;

// Who supplies a property view's levels. The first three are required; the
// others answer as a delegate that does not care.
class BWPropertyViewDelegate
{
public:
    virtual ~BWPropertyViewDelegate() = default;

    virtual uint64_t numberOfLevelsInPropertyView(BWPropertyView &view) = 0;
    // A new controller; the property view owns it until its next reload.
    virtual BWViewController *controllerForLevel(BWPropertyView &view, uint64_t level) = 0;
    // None: the title is the view's tooltip.
    virtual std::optional<QString> nameForLevel(BWPropertyView &view, uint64_t level) = 0;

    // Shown when there are no levels; none shows "No Selection".
    virtual std::optional<QString> emptyMessage() { return std::nullopt; }
    virtual void didCloseLevel(BWPropertyView &, uint64_t) {}
    virtual void didOpenLevel(BWPropertyView &, uint64_t) {}
    virtual void didMoveToWindow(BWPropertyView &, QWidget * /*window*/) {}
    // Whether the fade of a level's scroll views and sliders looks inside this subview.
    virtual bool mayCheckSubview(BWPropertyView &, QWidget *) { return false; }
    // No: the level stays open, without a triangle, and ignores clicks.
    virtual bool mayCloseLevel(BWPropertyView &, uint64_t) { return true; }
    // No: the level starts closed.
    virtual bool shouldOpenLevel(BWPropertyView &, uint64_t) { return true; }
    virtual bool propertyViewShouldDrawTopLine(BWPropertyView &) { return true; }
};

// A vertical stack of collapsible levels, each a 20-point header (triangle and
// title) above the view of a controller that the delegate supplies. A click on
// a header opens or closes its level with a short animation. Inside a scroll
// area the view grows to its content; on its own it fills its frame and
// stretches its last open level to the bottom ("stretch mode").
//
// The levels are loaded when the view comes into a window and whenever
// "bw.reloadProperties" is posted with its window as object; a reload asked
// for during a reload is ignored. "bw.repositionProperties" (same object)
// stacks the levels again after their views changed height.
//
// Main thread only.
class BWPropertyView : public BWView, private BWDisclosureAnimationDelegate
{
    Q_OBJECT

public:
    static constexpr double kHeaderHeight = 20.0;

    explicit BWPropertyView(QWidget *parent = nullptr);
    ~BWPropertyView() override;

    BWPropertyViewDelegate *delegate() const { return m_delegate; }
    // Not owned.
    void setDelegate(BWPropertyViewDelegate *delegate) { m_delegate = delegate; }
    // Handed to every level's controller at each reload; not owned.
    void setWindowController(QObject *controller) { m_windowController = controller; }

    void reloadProperties();
    void repositionSubviews();
    // Opens a closed level or closes an open one, animated; returns when the
    // animation has ended. An index past the levels does nothing.
    void toggleLevelOpen(uint64_t level);
    bool isLevelOpen(uint64_t level) const;
    uint64_t levelCount() const { return m_levels.size(); }
    // The header title, the controller and the content height of a level.
    QString levelName(uint64_t level) const;
    BWViewController *levelController(uint64_t level) const;
    double levelHeight(uint64_t level) const;
    // The seconds a toggle of the level animates for: its height (at most
    // 400) x 0.2 / 240, ten times that while Shift is held.
    double disclosureDuration(uint64_t level) const;
    // The index of the level whose header holds the point, or -1 (also for a
    // level that stays open); headerRect gets the last header tried.
    int64_t levelForPoint(const QPointF &point, QRectF *headerRect = nullptr) const;

    bool isStretchMode() const { return m_stretchLastView; }
    // The last open level fills the height left below it.
    void stretchLastView();
    // The size the levels are laid out in: the view's own in stretch mode,
    // else the scroll area's, less the width of a vertical scroll bar.
    QSizeF workingSize() const;
    QScrollArea *enclosingScrollView() const;

    // The animation's progress: the animated level's views follow it.
    void setDisclosurePosition(double progress) override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // Escape in a level's text field (which leaves the key to its parents)
    // throws away what was typed there.
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Level
    {
        QPointer<BWViewController> controller;
        QPointer<QWidget> subview;
        QString name;
        double height = 0.0;
        bool opened = false;
        bool stayOpen = false;
    };

    void placedChanged();
    void moveToWindow(QWidget *window);
    void dropLevels();
    void fadeFloatingScrollViews(QWidget *view, bool opening, bool beforeAnimation);
    double lastViewBottom() const;
    double shownHeight(size_t index) const;
    QRectF pressedHeaderRect() const;

    BWPropertyViewDelegate *m_delegate = nullptr;
    QObject *m_windowController = nullptr;
    QPointer<QWidget> m_window;
    std::vector<Level> m_levels;
    BWDisclosureCell m_disclosureCell;
    bool m_initialized = false;
    bool m_drawTopLine = true;
    bool m_delegateCategorized = false;
    bool m_reloadingProps = false;
    bool m_stretchLastView = false;
    bool m_isPressed = false;
    int64_t m_pressedLevel = -1;
    double m_topOfPressedHeader = 0.0;
    double m_animationPosition = -1.0;
};
