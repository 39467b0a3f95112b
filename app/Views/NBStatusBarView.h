#pragma once

#include "BWView.h"

#include <QString>

#include <cstdint>

class BWToolbarSegments;
class BWToolbarSegmentsDelegate;
class QToolButton;

// The bar along the bottom of a notebook window. From left to right: the
// navigator's toggle, add-section and add-page buttons, the page-options
// button, the word count of the text being typed (as its poster
// words it), the drawing-tool segments (a second place to choose the page's
// drawing tool, shown with the preference and only where they fit, centred
// between the word count's area and the recorder control) and the recorder
// control, which NBStatusBarController drives.
//
// The bar hears, for its window (the controller's notice object),
// "hfquilo.wordCount" (the "count" text), "hfquilo.setDrawingTool" (the
// "tool" whose tab is selected) and, from anyone, "hfquilo.drawingToggle".
// Both segment bars are filled by one delegate, which also hears their clicks
// (bar tags 3 and 21); without it they stay hidden. Main thread only.
class NBStatusBarView : public BWView
{
    Q_OBJECT

public:
    static constexpr int kBarHeight = 26;
    static constexpr uint64_t kDrawingToolsTag = 3;
    static constexpr uint64_t kRecorderTag = 21;
    // Extra width of the recorder's middle tab, the elapsed time.
    static constexpr double kElapsedTabExtraWidth = 60;

    explicit NBStatusBarView(const void *window, QWidget *parent = nullptr);
    ~NBStatusBarView() override;

    QToolButton *toggleNavButton() const { return m_toggleNavButton; }
    QToolButton *addSectionButton() const { return m_addSectionButton; }
    QToolButton *addPageButton() const { return m_addPageButton; }
    QToolButton *pageOptionsButton() const { return m_pageOptionsButton; }
    BWToolbarSegments *drawingTools() const { return m_drawingTools; }
    BWToolbarSegments *recorderControl() const { return m_recorderControl; }

    // A null text shows nothing.
    const QString &wordCountString() const { return m_wordCountString; }
    void setWordCountString(const QString &text);

    // Not owned; the bars ask it for their tabs from now on.
    void setSegmentsDelegate(BWToolbarSegmentsDelegate *delegate);
    bool hasSegments() const;
    // Selects the drawing tool's tab (an NBDrawingTool code).
    void setDrawingTool(int64_t tool);
    // Shows the drawing tools centred in the room they have, or hides them.
    void showDrawingTool();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeControls();
    int pageOptionsRight() const;

    QToolButton *m_toggleNavButton;
    QToolButton *m_addSectionButton;
    QToolButton *m_addPageButton;
    QToolButton *m_pageOptionsButton;
    BWToolbarSegments *m_drawingTools;
    BWToolbarSegments *m_recorderControl;
    QString m_wordCountString;
};
