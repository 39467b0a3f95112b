#pragma once

#include "BWView.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// A row of options, each a 64 × 64 image with its title below and a tooltip,
// one of which is current. The arrow keys and clicks choose; every change calls
// the action, a double click the double-click action. Return and Enter go on
// to the window's default button.
class BWServiceOptions : public BWView
{
    Q_OBJECT

public:
    struct Option
    {
        QString imageName;  // an image resource, drawn in the square
        QString title;
        uint64_t tag = 0;
        QString tooltip;
    };

    static constexpr int kImageSide = 64;

    explicit BWServiceOptions(QWidget *parent = nullptr);

    void setOptions(std::vector<Option> options);
    const std::vector<Option> &options() const { return m_options; }
    uint64_t currentOption() const { return m_currentOption; }
    // Redraws on a change; calls no action.
    void setCurrentOption(uint64_t index);
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void setDoubleClickAction(std::function<void()> action) { m_doubleClickAction = std::move(action); }

    // The horizontal step between options; firstSquare gets option 0's image square.
    int getMetrics(QRect *firstSquare) const;
    // The option whose image square holds the point; -1 for none.
    int optionAt(const QPoint &point) const;

    void moveLeft();
    void moveRight();
    void moveUp();
    void moveDown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void choose(uint64_t index);

    std::vector<Option> m_options;
    uint64_t m_currentOption = 0;
    int m_trackingOption = -1;  // the option under a press; -1 when none is tracked
    bool m_highlightTrack = false;
    std::function<void()> m_action;
    std::function<void()> m_doubleClickAction;
};
