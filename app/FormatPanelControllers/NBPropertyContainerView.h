#pragma once

#include "BWPropertyView.h"

#include <QPointer>


// The view that holds a format pane's property view (in a scroll view) in the
// inspector's panel background, with a light line along the top of the
// scroll view.
class NBPropertyContainerView : public BWView
{
    Q_OBJECT

public:
    explicit NBPropertyContainerView(QWidget *parent = nullptr);

    BWPropertyView *propertyView() const { return m_propertyView; }
    // Not owned: a descendant of this view.
    void setPropertyView(BWPropertyView *view) { m_propertyView = view; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<BWPropertyView> m_propertyView;
};
