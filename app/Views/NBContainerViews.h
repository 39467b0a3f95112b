#pragma once

#include "BWView.h"

#include <QPointer>

class LBRulerView;
class LBRulerViewDelegate;
class QPropertyAnimation;

// The views that hold a scroll view and, on request, the text ruler above
// it: the notebook window's page container and a floating note's container.
// The ruler exists exactly while it shows; hiding it destroys it. Its
// delegate is the window's controller.
class NBRulerContainerView : public BWView
{
    Q_OBJECT

public:
    explicit NBRulerContainerView(QWidget *parent = nullptr);

    QWidget *scrollView() const { return m_scrollView; }
    // The scroll view below the ruler, made a child of the container.
    void setScrollView(QWidget *scrollView);
    // The ruler's delegate: the controller of the container's window.
    void setRulerDelegate(LBRulerViewDelegate *delegate) { m_rulerDelegate = delegate; }

    LBRulerView *rulerView() const { return m_rulerView; }
    bool isRulerShowing() const { return m_rulerView != nullptr; }
    void toggleRuler() { setShowRuler(!isRulerShowing()); }
    // Shows or hides the ruler; nothing when it already is as asked.
    void setShowRuler(bool show);

protected:
    // The scroll view's place below a ruler of the height (0 without one) in
    // a container of the size.
    virtual QRect scrollViewFrame(const QSize &size, int rulerHeight) const = 0;
    // What the kind does once its ruler is made or destroyed.
    virtual void rulerShown(LBRulerView &ruler) = 0;
    virtual void moveScrollView(const QRect &frame, bool showing) = 0;
    void resizeEvent(QResizeEvent *event) override;
    LBRulerViewDelegate *rulerDelegate() const { return m_rulerDelegate; }
    int rulerHeight() const;

private:
    QPointer<QWidget> m_scrollView;
    LBRulerView *m_rulerView = nullptr;
    LBRulerViewDelegate *m_rulerDelegate = nullptr;
};

// The page container of a notebook window: the ruler across its top and the
// page scroll view filling the rest, moved with an animation while the window
// shows. The ruler shows the paragraph of the window's focused text view.
class NBPageContainerView : public NBRulerContainerView
{
    Q_OBJECT

public:
    explicit NBPageContainerView(QWidget *parent = nullptr);
    // The window controller goes: the ruler no longer asks it anything.
    void detachRuler();

protected:
    QRect scrollViewFrame(const QSize &size, int rulerHeight) const override;
    void rulerShown(LBRulerView &ruler) override;
    void moveScrollView(const QRect &frame, bool showing) override;

private:
    QPointer<QPropertyAnimation> m_animation;
};

// The content of a floating note window: painted in the preferences' floater
// colour, with the note's scroll view 2 points in from the left and the top
// (below the ruler while it shows).
class NBFloaterContainerView : public NBRulerContainerView
{
    Q_OBJECT

public:
    explicit NBFloaterContainerView(QWidget *parent = nullptr);
    // The ruler follows the text view the scroll view now shows.
    void refreshRuler();
    // The floating window closes: the ruler no longer asks its controller.
    void closingWindow();

protected:
    QRect scrollViewFrame(const QSize &size, int rulerHeight) const override;
    void rulerShown(LBRulerView &ruler) override;
    void moveScrollView(const QRect &frame, bool showing) override;
    void paintEvent(QPaintEvent *event) override;
};
