/*
 * Draws a push button entirely from one of two pictures, chosen by whether it is held down, and
 * takes its preferred size from the normal one.
 */
#include "DialogControllers/NBSnapshotCell.h"

#include "bwNamedImages.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap CellImage(bool pressed)
{
    return QPixmap(ImageResourcePath(pressed ? QStringLiteral("Snapshot Pressed") : QStringLiteral("Snapshot Normal")));
}

} // namespace

NBSnapshotCell::NBSnapshotCell(QWidget *parent) : QPushButton(parent)
{
    setAccessibleName(QStringLiteral("Start"));
    setToolTip(QStringLiteral("Start the countdown"));
    setFocusPolicy(Qt::StrongFocus);
}

QSize NBSnapshotCell::sizeHint() const
{
    const QPixmap image = CellImage(false);
    // Without the picture the button still gets a size, so it can be seen by the layout and
    // clicked.
    return image.isNull() ? QSize(64, 64) : image.size();
}

void NBSnapshotCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawing into rect() stretches the picture to whatever size the layout gave the button.
    painter.drawPixmap(rect(), CellImage(isDown()));
}
