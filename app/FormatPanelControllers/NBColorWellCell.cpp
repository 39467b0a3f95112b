/*
 * Paints a button as a framed swatch of one highlight preset. The preset is looked up by tag at
 * each painting, so no colour is stored here; a tag outside the list leaves the swatch unfilled
 * but still framed.
 */
#include "FormatPanelControllers/NBColorWellCell.h"

#include "Controllers/NBPrefController.h"
#include "bwKolor.h"
#include "bwQtColor.h"

#include <QLinearGradient>
#include <QPainter>

NBColorWellCell::NBColorWellCell(int tag, QWidget *parent) : QAbstractButton(parent), m_tag(tag) {}

void NBColorWellCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF frame = rect();
    painter.eraseRect(frame);
    const QColor lightGrey = Qt::lightGray;
    const QRectF outer = frame.adjusted(2, 2, -2, -2);
    painter.setPen(QPen(lightGrey, 1.0));
    painter.drawRect(outer.adjusted(0.5, 0.5, -0.5, -0.5));

    // At 24 by 24, inner is 18 by 18 and the colour 12 by 12; the half-pixel offsets centre the
    // one-pixel lines on pixels.
    const QRectF inner = outer.adjusted(1, 1, -1, -1);
    if (isDown()) {
        QLinearGradient pressed(inner.topLeft(), inner.bottomLeft());
        pressed.setColorAt(0.0, Qt::darkGray);
        pressed.setColorAt(1.0, lightGrey);
        painter.fillRect(inner, pressed);
    }
    const auto &presets = NBPrefController::sharedInstance().highlightDicts();
    if (m_tag >= 0 && size_t(m_tag) < presets.size())
        painter.fillRect(inner.adjusted(3, 3, -3, -3), QColorFromColor(ColorFromKolor(presets[size_t(m_tag)].kolor)));
    painter.drawRect(inner.adjusted(3.5, 3.5, -3.5, -3.5));
}
