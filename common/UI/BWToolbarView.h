#pragma once

#include "BWView.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>
#include <vector>

class BWImage;
class BWToolbarView;

// The data source's description of one tool, in a table it owns for the life
// of the process.
struct BWToolbarItem
{
    QString guid;
    QString imageOrClassName;  // an icon tool's image name
    QString label;
    QString paletteLabel;
    QString actionName;
    QString toolTip;
    int64_t tag = 0;
};

// The window controller behind a toolbar.
class BWToolbarDelegate
{
public:
    virtual ~BWToolbarDelegate() = default;
    // Names the kind of toolbar.
    virtual QString toolbarGuid() const = 0;
    virtual std::span<const BWToolbarItem> toolbarItems() const = 0;
    virtual QStringList defaultToolbarItems() const = 0;
    // A clicked tool's action, sent with the toolbar.
    virtual void toolbarAction(const QString &actionName, BWToolbarView &toolbar) = 0;
};

// The system's own toolbar strip across the top of a window. This is its
// preferences-bar form: a centred row of icon tools with labels under them,
// one of them selected (the pane shown), in the icon-and-text look.
//
// Main thread only.
class BWToolbarView : public BWView
{
    Q_OBJECT

public:
    // The gap before and between tools, and the top of the 32-point icon box.
    static constexpr double kGap = 8;
    static constexpr double kTop = 4;
    static constexpr int kBarHeight = 56;
    static constexpr size_t kNotFound = SIZE_MAX;

    // A preferences bar with the data source's default tools.
    BWToolbarView(BWToolbarDelegate &delegate, QWidget *parent = nullptr);

    bool isPreferences() const { return true; }
    // Selects the tool with the tag and redraws; kNotFound when none has it.
    void selectTag(int64_t tag);
    int64_t selectedTag() const;
    // The rectangle of a tool's icon; empty past the last tool.
    QRectF toolRect(size_t index) const;
    size_t toolCount() const { return m_tools.size(); }
    size_t toolIndexAtPoint(QPointF point) const;
    // Lays the tools out again at the next drawing.
    void updateLayout();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Tool
    {
        const BWToolbarItem *item = nullptr;
        BWImage *image = nullptr;
        QRectF rect;
        double labelWidth = 0;
        double x = 0;
    };

    bool setupItem(Tool &tool, const QString &guid);
    void layoutToolbar();
    void invalTool(size_t index);
    QColor viewColor(int role) const;

    BWToolbarDelegate &m_delegate;
    std::vector<Tool> m_tools;
    double m_layoutWidth = 0;
    size_t m_prefSelection = kNotFound;
    size_t m_clickIndex = kNotFound;
    bool m_highlightTool = false;
};
