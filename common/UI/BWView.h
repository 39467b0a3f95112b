#pragma once

#include "BWColor.h"

#include <QWidget>

#include <optional>

// The base of the system's own views. A widget always clips its children to its
// bounds, which is all the base adds on this toolkit; it names the family.
class BWView : public QWidget
{
    Q_OBJECT

public:
    explicit BWView(QWidget *parent = nullptr);
};

// A plain container that fills itself with a background colour. Without one
// (or with the clear colour) it shows the inspector's panel background, which
// follows the light or dark appearance.
class BWContainerView : public BWView
{
    Q_OBJECT

public:
    explicit BWContainerView(QWidget *parent = nullptr);

    std::optional<BWColor> backgroundColor() const { return m_backgroundColor; }
    // Redraws the whole view.
    void setBackgroundColor(const std::optional<BWColor> &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<BWColor> m_backgroundColor;
};
