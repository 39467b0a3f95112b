#pragma once

#include "BWView.h"

// The eight standard section colours of the current scheme side by side, as
// the preferences window shows them; redrawn by its owner when the scheme
// changes. Transparent around the swatches.
class NBSectionSchemeView : public BWView
{
    Q_OBJECT

public:
    explicit NBSectionSchemeView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
