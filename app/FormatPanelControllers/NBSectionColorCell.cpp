/*
 * Draws a checkable button filled with the standard section colour for its tag. The colour is
 * looked up at each paint, so a scheme change needs only a repaint.
 */
#include "FormatPanelControllers/NBSectionColorCell.h"

#include "Controllers/NBPrefController.h"
#include "NotificationCenter.h"
#include "OtherSources/sectionColor.h"
#include "bwQtColor.h"

#include <QPainter>

NBSectionColorCell::NBSectionColorCell(int tag, QWidget *parent) : QAbstractButton(parent), m_tag(tag)
{
    setCheckable(true);
    platform::Center().addObserver(this, QStringLiteral("hfquilo.sectionScheme"), nullptr,
                                   [this](const platform::Notification &) { update(); });
}

NBSectionColorCell::~NBSectionColorCell()
{
    // The observer's lambda holds this cell's pointer and must not outlive it.
    platform::Center().removeObserver(this);
}

// The chosen cell is framed in a wide white line, the others in a thin grey one.
void NBSectionColorCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Kolor kolor = StandardSectionKolor(NBPrefController::sharedInstance().sectionColorScheme(), m_tag);
    painter.fillRect(rect(), QColorFromColor(ColorFromKolor(kolor)));
    // A pressed cell is framed as chosen before the click completes.
    const bool highlighted = isChecked() || isDown();
    const double width = highlighted ? 2.0 : 1.0;
    painter.setPen(QPen(highlighted ? QColor(Qt::white) : QColor(128, 128, 128), width));
    // A pen straddles its line, so half its width keeps the frame inside: 1.0 for the wide one.
    const double inset = width / 2;
    painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}
